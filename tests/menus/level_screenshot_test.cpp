// Headless pictures of the game selection screen at a few moments, in English and in German, drawn
// by the software renderer into build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include <string>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "menus/Level_Screen.hpp"
#include "tests/menus/level_fixture.hpp"
#include "tests/support/screenshots.hpp"

using harness::saveScreenshotAs;

// Boots the game with a software renderer, walks the screen to chosen moments and saves a picture
// at each. Nothing compares the pictures; the tests check just that the screen opened. The moments
// follow the screen's timeline: under the loading panel, with icons rising, and at rest, when taps
// are answered.
TEST(LevelScreenScreenshots, DrawsTheScreenAtAFewMoments) {
    harness::Harness h({.renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }});
    initialiseStoreOrLoadPlayerState();
    menus_test::ScreenClock clock{h};
    auto* screen = menus_test::openScreen<Level_Screen>(h, clock);
    ASSERT_NE(screen, nullptr);
    clock.advanceTo(2.0);
    saveScreenshotAs(h, "level_screen_1_loading.png");
    clock.advanceTo(6.2);
    saveScreenshotAs(h, "level_screen_2_icons_rising.png");
    clock.advanceTo(9.0);
    h.tap(screen->groupCircle(3));
    // Longer than the 0.3 s touch lock after a switch tap, so the next tap isn't dropped.
    h.advance(0.4);
    h.tap(screen->groupCircle(6));
    h.advance(0.4);
    saveScreenshotAs(h, "level_screen_3_ready.png");
    h.tap(screen->languageButton());
    h.advance(0.5);
    saveScreenshotAs(h, "level_screen_4_language_popup.png");
}

TEST(LevelScreenScreenshots, DrawsTheGermanLayout) {
    harness::Harness h({.language = "de", .renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }});
    initialiseStoreOrLoadPlayerState();
    menus_test::ScreenClock clock{h};
    auto* screen = menus_test::openScreen<Level_Screen>(h, clock);
    ASSERT_NE(screen, nullptr);
    clock.advanceTo(9.0);
    // Switch 7 turns on the other six as well, so the picture shows every tick mark in the German
    // layout.
    h.tap(screen->groupCircle(7));
    h.advance(0.4);
    saveScreenshotAs(h, "level_screen_5_german_all_words.png");
}

TEST(LevelScreenScreenshots, DrawsTheTallPhone) {
    // The renderer gets the same size as the harness window, so the picture has the phone's
    // proportions.
    harness::Harness h({.width = 1136, .height = 640, .renderer = [] { return eng::makeSoftwareRenderer(1136, 640); }});
    initialiseStoreOrLoadPlayerState();
    menus_test::ScreenClock clock{h};
    ASSERT_NE(menus_test::openScreen<Level_Screen>(h, clock), nullptr);
    clock.advanceTo(9.0);
    saveScreenshotAs(h, "level_screen_6_tall_phone.png");
}
