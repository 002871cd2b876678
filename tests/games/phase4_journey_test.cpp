// Speakers and train reached the way a child reaches it, from the game selection screen's icon:
// what the game tells the platform side, its start, and the panel's way on to the next game.
#include <gtest/gtest.h>

#include "menus/Level_Screen.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/games/phase4_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase4_test;

TEST(Phase4Journey, FromTheGameIconToTheNextGame) {
    harness::Harness h;
    h.advance(1.0);  // the splash has led to the main screen
    eng::director().replaceScene(makeScreen(ScreenId::Level_Screen), eng::FadeTransition{1.0f});
    h.advance(9.0);
    auto* level = h.find<Level_Screen>();
    ASSERT_TRUE(level);
    const double since = h.time() + kFrame / 2;
    h.tap(level->gameIcon(4));
    EXPECT_EQ(Selected_Level, 4);
    h.advance(1.1);
    ASSERT_EQ(h.sceneName(), "Phase_4");
    Phase_4* game = h.find<Phase_4>();
    ASSERT_TRUE(game);

    // Sound effects stop, the promotion popup goes off and the screen is reported, in that order.
    const std::vector<std::string> calls = harness::platformCallTexts(h, since);
    auto popupOff = std::find(calls.begin(), calls.end(), "mainScreenFalse");
    auto screen = std::find(calls.begin(), calls.end(), "sendScreen:Lumirrow_Phase_4");
    ASSERT_NE(screen, calls.end());
    EXPECT_LT(popupOff, screen);
    bool stopped = false;
    for (auto& e : h.eventsOf("effect", since)) stopped = stopped || e.op == "stopAll";
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(game->isTouchEnabled());
    EXPECT_FALSE(game->isKeypadEnabled());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game->Arrayrandom[i], 1) << "the first run switches type 1 on";

    // The start, 5 s after the game was made: the back key and the sound-effect volume.
    h.advance(4.0);
    EXPECT_TRUE(game->isKeypadEnabled());
    bool volume = false;
    for (auto& e : h.eventsOf("volume", since)) volume = volume || (e.target == "effects" && e.value == 1.0);
    EXPECT_TRUE(volume);

    // The panel, though out of sight, still leads on to the next game.
    game->settingPanel()->NextView();
    EXPECT_EQ(Selected_Level, 5);
    h.advance(1.6);
    EXPECT_EQ(h.sceneName(), "phase5");
}
