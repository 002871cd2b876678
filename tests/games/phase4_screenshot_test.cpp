// Headless pictures of the speakers-and-train game at a few moments, drawn by the software renderer
// into build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "tests/games/phase4_support.hpp"
#include "tests/support/screenshots.hpp"

using namespace phase4_test;
using harness::saveScreenshotAs;

TEST(Phase4Screenshots, DrawsTheGameAtAFewMoments) {
    harness::Harness h({.screenshots = true});
    Phase_4* game = openPhase4(h, {.types = {1, 2}, .letterCase = 40});
    ASSERT_TRUE(game);
    const double entered = h.time();


    advanceTo(h, entered, 3.0);
    saveScreenshotAs(h, "phase4_1_house_closed.png");
    advanceTo(h, entered, 7.5);
    saveScreenshotAs(h, "phase4_2_windows_open.png");
    // The same moment with the house front half see-through, so the speakers and windows under it
    // can be checked whatever the wall picture lets through.
    game->houseFront->setOpacity(90);
    saveScreenshotAs(h, "phase4_2b_windows_open_wall_see_through.png");
    game->houseFront->setOpacity(255);
    untilSpeakersListen(h, entered);

    // A wrong window, caught while its red marks show.
    h.tap(game->speakers[0]);
    h.advance(0.2);
    h.tap(game->windowBacks[otherWindow(*game, 0)]);
    h.advance(1.2);
    saveScreenshotAs(h, "phase4_3_wrong_window.png");
    h.advance(1.0);

    // Four matches, then the fifth caught while the +5 flies.
    for (int s = 0; s < 4; ++s) tapSpeakerThenWindow(h, *game, s, windowOf(*game, s));
    h.tap(game->speakers[4]);
    saveScreenshotAs(h, "phase4_4_speaker_speaking.png");
    h.advance(0.2);
    h.tap(game->windowBacks[windowOf(*game, 4)]);
    h.advance(1.6);
    saveScreenshotAs(h, "phase4_5_last_match.png");

    // The train on its way, and at the end.
    h.advance(8.0);
    saveScreenshotAs(h, "phase4_6_train_coming.png");
    h.advance(12.0);
    saveScreenshotAs(h, "phase4_7_train_arrived.png");
}

// The tall phone: its own sky, ground and house pictures over the wider window.
TEST(Phase4Screenshots, DrawsTheTallPhone) {
    harness::Harness h({.width = 1136, .height = 640, .screenshots = true});
    Phase_4* game = openPhase4(h, {.types = {1, 6}});
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), 7.5);
    saveScreenshotAs(h, "phase4_wide_windows_open.png");
}
