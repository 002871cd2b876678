// Headless pictures of build the word at a few moments, drawn by the software renderer into
// build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "tests/games/phase5_support.hpp"
#include "tests/support/screenshots.hpp"

using namespace phase5_test;
using harness::saveScreenshotAs;

TEST(Phase5Screenshots, DrawsTheGameAtAFewMoments) {
    harness::Harness h({.screenshots = true});
    // Ten short words of type 1, capital first letters.
    phase5* game = openPhase5(h, {.types = {1}, .only = {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8},
                                                         {1, 9}, {1, 10}, {1, 11}},
                                  .letterCase = 30});
    ASSERT_TRUE(game);
    const double entered = h.time();

    advanceTo(h, entered, 3.0);
    saveScreenshotAs(h, "phase5_1_loading.png");
    advanceTo(h, entered, kFirstWord + 1.5);
    saveScreenshotAs(h, "phase5_2_word_shown.png");
    advanceTo(h, entered, kFirstWord + 4.6);
    saveScreenshotAs(h, "phase5_3_pieces_arriving.png");
    advanceTo(h, entered, kFirstWord + kPiecesReady + 0.5);
    saveScreenshotAs(h, "phase5_4_pieces_ready.png");

    // A piece held half way up.
    const eng::Vec2 start = game->pieces[0]->getPosition();
    h.touchDown(start);
    h.frames(1);
    h.touchMove(start + eng::Vec2(60, 200));
    h.frames(1);
    saveScreenshotAs(h, "phase5_5_dragging.png");
    h.touchUp(start + eng::Vec2(60, 200));
    h.frames(1);

    // All but the last letter, then the last one and the machine run.
    for (int p = 0; p + 1 < game->wordLength; ++p) dragPieceTo(h, *game, p, freeTargetFor(*game, p));
    saveScreenshotAs(h, "phase5_6_partly_built.png");
    const int last = game->wordLength - 1;
    dragPieceTo(h, *game, last, freeTargetFor(*game, last));
    const double built = h.time();
    advanceTo(h, built, 0.9);
    saveScreenshotAs(h, "phase5_7_word_built.png");
    advanceTo(h, built, 1.5 + 2.0);
    saveScreenshotAs(h, "phase5_8_machine_running.png");

    // The other nine words, then the completion popup.
    for (int w = 1; w < 10; ++w) {
        // Wait for the next word's pieces.
        while (h.isOnScreen(game->pieces[0]) == false || game->pieces[0]->getOpacity() != 255 ||
               !game->isTouchEnabled())
            h.frames(6);
        advanceTo(h, h.time(), 1.2);
        buildWord(h, *game);
        h.frames(60);
    }
    advanceTo(h, h.time(), 1.0 + 3.1 + 1.5 + 1.2);
    saveScreenshotAs(h, "phase5_9_completion.png");
    EXPECT_EQ(game->score, 50);
}

// The tall phone in landscape: the layer moved right by 44, the edges shifted back.
TEST(Phase5Screenshots, DrawsTheWideDisplay) {
    harness::Harness h({.width = 1136, .height = 640, .screenshots = true});
    phase5* game = openPhase5(h, {.types = {1}, .only = {{1, 32}}, .letterCase = 40});  // "THREE"
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), kFirstWord + 0.1);
    ASSERT_TRUE(waitForPieces(h, *game));
    saveScreenshotAs(h, "phase5_wide_pieces_ready.png");
}
