// Headless pictures of the player selection screen at a few moments, drawn by the software renderer
// into build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include <string>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "menus/Player_Selection_View.hpp"
#include "tests/menus/level_fixture.hpp"
#include "tests/support/screenshots.hpp"

TEST(PlayerSelectionScreenshots, DrawsTheScreenAtAFewMoments) {
    harness::Harness h({.renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }});
    initialiseStoreOrLoadPlayerState();
    h.store().setStringForKey("Player2", "Sam");
    h.store().flush();
    menus_test::ScreenClock clock{h};
    auto* screen = menus_test::openScreen<Player_Selection_View>(h, clock);
    ASSERT_NE(screen, nullptr);

    clock.advanceTo(1.0);
    harness::saveScreenshotAs(h, "player_selection_1_loading.png");
    clock.advanceTo(6.0);
    harness::saveScreenshotAs(h, "player_selection_2_ready.png");
    h.tap(screen->nameBox(1));
    h.type("Alexandra");
    harness::saveScreenshotAs(h, "player_selection_3_typing.png");
    h.enter();
    h.tap(screen->languageButton());
    h.advance(0.5);
    harness::saveScreenshotAs(h, "player_selection_4_language_popup.png");
}
