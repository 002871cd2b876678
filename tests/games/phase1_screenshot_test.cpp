// Headless pictures of listen and tap at a few moments of a whole game, drawn by the software
// renderer into build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "tests/games/phase1_support.hpp"
#include "tests/support/screenshots.hpp"

using namespace phase1_test;
using harness::saveScreenshotAs;

TEST(ListenAndTapScreenshots, DrawsAWholeGame) {
    harness::Harness h({.screenshots = true});
    phase1* game = openListenAndTap(h, {.types = {1, 2}, .letterCase = 20});
    ASSERT_TRUE(game);
    const double entered = h.time();

    advanceTo(h, entered, 3.0);
    saveScreenshotAs(h, "listen_and_tap_1_loading.png");
    advanceTo(h, entered, 11.5);
    saveScreenshotAs(h, "listen_and_tap_2_doors_open.png");

    for (int turn = 1; turn <= 12; ++turn) {
        ASSERT_TRUE(waitForDoors(h, *game)) << turn;
        if (turn == 2) {
            tapDoor(h, *game, wrongDoor(*game));
            h.advance(0.05);  // the cross shows until the door starts closing at 0.1 s
            saveScreenshotAs(h, "listen_and_tap_3_wrong_door.png");
            h.advance(0.3);
            saveScreenshotAs(h, "listen_and_tap_3b_door_closing.png");
        }
        tapSpokenWord(h, *game);
        const double tapped = h.time();
        if (turn == 3) {
            advanceTo(h, tapped, 0.3);
            saveScreenshotAs(h, "listen_and_tap_4_right_door.png");
        }
        if (turn == 6) {
            advanceTo(h, tapped, 1.0);
            saveScreenshotAs(h, "listen_and_tap_5_level_two.png");
        }
        if (turn == 8) {
            advanceTo(h, tapped, 4.2);
            saveScreenshotAs(h, "listen_and_tap_6_five_doors.png");
        }
        if (turn == 12) {
            advanceTo(h, tapped, 3.4);
            saveScreenshotAs(h, "listen_and_tap_7_praise.png");
            advanceTo(h, tapped, 5.5);
            saveScreenshotAs(h, "listen_and_tap_8_next.png");
        }
    }
    EXPECT_EQ(game->score, 60);
}

// The tall phone: the wide scenery and bottom panel, the layer moved right.
TEST(ListenAndTapScreenshots, DrawsTheTallPhone) {
    harness::Harness h({.width = 1136, .height = 640, .screenshots = true});
    phase1* game = openListenAndTap(h, {.letterCase = 30});
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), 11.5);
    saveScreenshotAs(h, "listen_and_tap_9_tall_phone.png");
}
