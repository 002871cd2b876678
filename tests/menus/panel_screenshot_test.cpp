// A headless picture of the main screen with the settings panel's column open, drawn by the
// software renderer into build/screenshots/.
#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "shell/Globals.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/screenshots.hpp"

TEST(PanelScreenshots, DrawsTheOpenColumnOnTheMainScreen) {
    harness::Harness h({.renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }});
    h.advance(6.0);  // the main screen has been up for 5 s: its panel takes touches
    auto panel = MainScreen_SettingPanel.lock();
    ASSERT_TRUE(panel);
    h.tap(panel->gearPlace());
    h.advance(1.1);
    EXPECT_EQ(panel->isOpen(), 1);
    for (int n = 2; n <= 5; ++n) EXPECT_TRUE(h.isOnScreen(panel->button(n))) << "button " << n;
    harness::saveScreenshotAs(h, "panel_open_on_main_screen.png");
}
