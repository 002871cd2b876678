// Headless pictures of the gears at a few moments of a whole game, drawn by the software renderer
// into build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include "tests/games/gearview_support.hpp"
#include "tests/support/screenshots.hpp"

using namespace gearview_test;
using harness::saveScreenshotAs;

namespace {

// Plays a whole game, saving pictures along the way under `prefix`.
void playAndSave(harness::Harness& h, const std::string& prefix, int layout) {
    GearView* game = openGears(h, {.types = {1, 2}, .letterCase = 20, .layout = layout});
    ASSERT_TRUE(game);
    const double entered = h.time();

    advanceTo(h, entered, 3.0);
    saveScreenshotAs(h, prefix + "_1_loading.png");
    advanceTo(h, entered, 13.0);
    saveScreenshotAs(h, prefix + "_2_rings.png");

    h.tap(game->speakers[2]);
    h.advance(0.25);
    saveScreenshotAs(h, prefix + "_3_speaker.png");

    for (int k = 0; k < GearView::kSlots; ++k) {
        ASSERT_TRUE(waitForFreeDrag(h, *game)) << k;
        if (k == 3) {
            // Held halfway to its speaker.
            const eng::Vec2 from = centre(game->wordGears[k]), to = fingerOverSpeaker(*game, k);
            h.touchDown(from);
            h.frames(1);
            h.touchMove(from + (to - from) * 0.5f);
            h.frames(1);
            saveScreenshotAs(h, prefix + "_4_dragging.png");
            h.touchMove(to);
            h.frames(1);
            h.touchUp(to);
            h.frames(1);
            h.advance(0.4);
            saveScreenshotAs(h, prefix + "_5_placed.png");
            continue;
        }
        placeGear(h, *game, k);
    }
    h.advance(5.5);
    saveScreenshotAs(h, prefix + "_6_well_done.png");
    EXPECT_EQ(game->score, 45);
}

}  // namespace

TEST(GearsScreenshots, DrawsAWholeGame) {
    harness::Harness h({.screenshots = true});
    playAndSave(h, "gears", 1);
}

// The tall phone and another layout.
TEST(GearsScreenshots, DrawsTheWideDisplay) {
    harness::Harness h({.width = 1136, .height = 640, .screenshots = true});
    playAndSave(h, "gears_wide", 3);
}

// German: the popup's titles as text.
TEST(GearsScreenshots, DrawsTheTitlesInGerman) {
    harness::Harness h({.language = "de", .screenshots = true});
    GearView* game = openGears(h, {.layout = 4});
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), 3.0);
    // Straight to the end, to see the popup's texts.
    game->placed = GearView::kSlots;
    game->phase_complete();
    h.advance(1.5);
    saveScreenshotAs(h, "gears_de_well_done.png");
}
