// Headless pictures of the bingo at a few moments, drawn by the software renderer into
// build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "tests/games/phase3_support.hpp"
#include "tests/support/screenshots.hpp"

using namespace bingo_test;
using harness::saveScreenshotAs;

TEST(BingoScreenshots, DrawsTheGameAtAFewMoments) {
    harness::Harness h({.screenshots = true});
    ScriptedRandom random;
    Phase_3* game = openBingo(h, random, {.types = {1, 6}, .letterCase = 30});
    ASSERT_TRUE(game);
    const double entered = h.time();

    advanceTo(h, entered, 3.5);
    saveScreenshotAs(h, "bingo_1_board.png");

    // Open three cells of row 1 and tap a wrong one; then complete the row.
    game->unschedule("DogRndAnimation");
    auto play = [&](int r, int c) {
        random.feed({uint32_t(r), uint32_t(c)});
        for (int i = 0; i < 60 * 12 && !game->wordPending; ++i) h.frames(1);
        h.tap(game->cells[r][c]);
        h.advance(1.0);
    };
    for (int c : {0, 1, 2}) play(1, c);
    random.feed({1, 3});
    for (int i = 0; i < 60 * 3 && !game->wordPending; ++i) h.frames(1);
    h.tap(game->cells[2][2]);
    h.advance(0.3);
    saveScreenshotAs(h, "bingo_2_three_open_wrong_tap.png");
    h.advance(0.8);
    h.tap(game->cells[1][3]);
    h.advance(1.9);
    saveScreenshotAs(h, "bingo_3_bingo_line.png");
    h.advance(2.5);
    saveScreenshotAs(h, "bingo_4_final_popup.png");
}

// The tall phone in landscape: its own wide sky and backdrop, the board and buttons shifted right.
TEST(BingoScreenshots, DrawsTheTallPhone) {
    harness::Harness h({.width = 1136, .height = 640, .screenshots = true});
    ScriptedRandom random;
    Phase_3* game = openBingo(h, random, {}, 1);
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), 4.0);
    saveScreenshotAs(h, "bingo_5_tall_phone.png");
}
