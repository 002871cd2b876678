// The matching cards reached the way a child reaches them: from the game selection screen's icon;
// a whole game, NEXT to a new game, and home back to the game selection screen.
#include <gtest/gtest.h>

#include "menus/Level_Screen.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/games/phase7_support.hpp"

using namespace phase7_test;

TEST(MatchingCardsJourney, FromTheGameIconThroughAWholeGameAndNextToHome) {
    harness::Harness h;
    h.advance(1.0);  // the splash has led to the main screen, which set up the first run
    eng::director().replaceScene(makeScreen(ScreenId::Level_Screen), eng::FadeTransition{1.0f});
    h.advance(9.0);
    ASSERT_EQ(h.sceneName(), "Level_Screen");
    auto* level = h.find<Level_Screen>();
    ASSERT_TRUE(level);
    h.tap(level->gameIcon(7));
    EXPECT_EQ(Selected_Level, 7);
    h.advance(1.1);
    ASSERT_EQ(h.sceneName(), "Phase_7");
    auto* game = h.find<Phase_7>();
    ASSERT_TRUE(game);

    h.advance(6.5);  // dealt, instructions begun
    for (int card = 0; card < Phase_7::kPairs; ++card) {
        EXPECT_EQ(game->cardType[card], 1) << "the first run switches type 1 on";
        playPair(h, *game, card);
    }
    EXPECT_EQ(game->score, 30);
    h.advance(1.0);
    ASSERT_TRUE(h.isOnScreen(game->nextButton));

    h.tap(game->nextButton);
    h.advance(0.3 + 1.5 + 0.1);
    ASSERT_EQ(h.sceneName(), "Phase_7");
    auto* fresh = h.find<Phase_7>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, game);
    EXPECT_EQ(fresh->score, 0);
    EXPECT_EQ(fresh->pairsFound, 0);

    h.advance(7.0);
    h.tap(fresh->homeButton());
    h.advance(2.1);  // 1.0 s, then a fade of 1.0 s
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}
