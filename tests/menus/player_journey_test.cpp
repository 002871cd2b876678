// The whole path a child takes through the menus, from the launch: splash, main screen, player
// selection, game selection, the flash cards, and back again to the main screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "games/FleshCard.hpp"
#include "menus/Level_Screen.hpp"
#include "menus/Main_Screen.hpp"
#include "menus/Player_Selection_View.hpp"
#include "shell/Globals.hpp"
#include "tests/menus/level_fixture.hpp"

namespace {

// Waits until `name` is the running scene and its fade is over; false after `limit` seconds.
bool waitFor(harness::Harness& h, const std::string& name, double limit = 3.0) {
    for (int f = 0; f < limit * 60; ++f) {
        if (h.sceneName() == name && !eng::director().isInTransition()) return true;
        h.frames(1);
    }
    return h.sceneName() == name;
}

}  // namespace

TEST(PlayerJourney, FromTheLaunchToAGameAndBack) {
    harness::Harness h;
    ASSERT_TRUE(waitFor(h, "Main_Screen"));
    h.advance(2.5);  // the play button is up and takes taps
    auto* main = h.find<Main_Screen>();
    ASSERT_NE(main, nullptr);
    h.tap(main->playButton);
    ASSERT_TRUE(waitFor(h, "Player_Selection_View"));

    // The second player chooses, after the loading panel has gone.
    auto* players = h.find<Player_Selection_View>();
    h.advance(5.0);
    h.tap(players->character(2));
    EXPECT_EQ(lblvalue, 1);
    ASSERT_TRUE(waitFor(h, "Level_Screen"));

    // Game selection: the second player's own switches, then the flash cards.
    auto* levels = h.find<Level_Screen>();
    h.advance(8.0);
    h.tap(levels->groupCircle(4));
    h.advance(0.3);
    EXPECT_EQ(h.store().getIntegerForKey("yes_button_show41"), 1);
    EXPECT_EQ(h.store().getIntegerForKey("yes_button_show40"), 0);
    eng::Sprite* icon = levels->gameIcon(6);
    h.tap(eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20));
    EXPECT_EQ(Selected_Level, 6);
    ASSERT_TRUE(waitFor(h, "FleshCard"));

    // The back key leads from the game to game selection, then player selection, then the main screen.
    h.advance(5.5);
    h.back();
    ASSERT_TRUE(waitFor(h, "Level_Screen"));
    h.advance(5.7);
    h.back();
    ASSERT_TRUE(waitFor(h, "Player_Selection_View"));
    h.advance(5.0);
    h.back();
    ASSERT_TRUE(waitFor(h, "Main_Screen"));
}

TEST(PlayerJourney, GameSelectionOfTheOtherPlayerShowsItsOwnTicks) {
    harness::Harness h;
    ASSERT_TRUE(waitFor(h, "Main_Screen"));
    h.store().setIntegerForKey("yes_button_show31", 1);
    h.store().setIntegerForKey("tap_count1", 2);
    h.store().flush();
    h.advance(2.5);
    h.tap(h.find<Main_Screen>()->playButton);
    ASSERT_TRUE(waitFor(h, "Player_Selection_View"));
    for (int k : {2, 1}) {
        SCOPED_TRACE(k);
        h.advance(5.0);
        h.tap(h.find<Player_Selection_View>()->character(k));
        ASSERT_TRUE(waitFor(h, "Level_Screen"));
        h.advance(2.0);
        auto* levels = h.find<Level_Screen>();
        EXPECT_TRUE(levels->tickMark(1)->isVisible());
        EXPECT_EQ(levels->tickMark(3)->isVisible(), k == 2);
        h.advance(6.0);  // the back button has flown in
        ASSERT_TRUE(h.isOnScreen(levels->backButton()));
        h.tap(levels->backButton());
        ASSERT_TRUE(waitFor(h, "Player_Selection_View"));
    }
}
