// Headless pictures of the settings screen into build/screenshots/, to look at layout and art.
#include <gtest/gtest.h>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/screenshots.hpp"
#include "menus/Setting_Screen.hpp"

TEST(SettingScreenScreenshots, PagesAndThePopup) {
    harness::Harness h({.screenshots = true});
    h.advance(1.0);
    eng::director().replaceScene(Setting_Screen::createScene());
    h.frames(1);
    auto* s = h.find<Setting_Screen>();
    // Fatal, since everything below uses the pointer.
    ASSERT_NE(s, nullptr);
    for (int i : {2, 5, 11, 23, 38}) h.tap(s->wordButton(1, i));
    h.advance(0.5);
    harness::saveScreenshotAs(h, "settings_1_prek.png");
    h.tap(s->tabs[5]);
    h.advance(0.5);
    harness::saveScreenshotAs(h, "settings_2_nouns.png");
    // Back to the first page, whose word buttons the loop taps.
    h.tap(s->tabs[0]);
    // Taps only buttons that are green when reached, and stops once the popup opens.
    for (int i = 1; i <= 40 && !s->isPopupOpen(); ++i)
        if (s->wordButton(1, i)->getFileName() == "Text_Buttons_Green.png") h.tap(s->wordButton(1, i));
    h.advance(0.5);
    // Not fatal, so the last picture is still saved for inspection if the popup stays closed.
    EXPECT_TRUE(s->isPopupOpen());
    harness::saveScreenshotAs(h, "settings_3_popup.png");
}
