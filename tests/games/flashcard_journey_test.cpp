// The flash cards reached the way a child reaches them: from the game selection screen's icon, and
// back there with the home button and with the back key.
#include <gtest/gtest.h>

#include "menus/Level_Screen.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/games/flashcard_support.hpp"

namespace {

// The game selection screen, opened from the main screen and given time for its icons to rise.
Level_Screen* openGameSelection(harness::Harness& h) {
    h.advance(1.0);  // the splash has led to the main screen
    eng::director().replaceScene(makeScreen(ScreenId::Level_Screen), eng::FadeTransition{1.0f});
    h.advance(9.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
    return h.find<Level_Screen>();
}

}  // namespace

TEST(FlashCardJourney, FromTheGameIconAndBackWithHomeAndTheBackKey) {
    harness::Harness h;
    Level_Screen* level = openGameSelection(h);
    ASSERT_TRUE(level);
    h.tap(level->gameIcon(6));
    EXPECT_EQ(Selected_Level, 6);
    h.advance(1.1);
    ASSERT_EQ(h.sceneName(), "FleshCard");
    FleshCard* game = h.find<FleshCard>();
    ASSERT_TRUE(game);
    EXPECT_EQ(game->wordLabel->getString(), wordText(1, 1)) << "the first run switches type 1 on";

    h.advance(1.0);
    h.tap(game->homeButton());
    h.advance(2.1);  // 1.0 s, then a fade of 1.0 s
    EXPECT_EQ(h.sceneName(), "Level_Screen");

    level = h.find<Level_Screen>();
    h.advance(9.0);
    h.tap(level->gameIcon(6));
    h.advance(1.1);
    ASSERT_EQ(h.sceneName(), "FleshCard");
    h.advance(5.0);
    h.back();
    h.advance(1.1);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}
