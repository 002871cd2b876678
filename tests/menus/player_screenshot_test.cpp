// Headless pictures of the player selection screen at a few moments, drawn by the software renderer
// into build/screenshots/ so the art and layout can be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

namespace {

// The player selection screen 6 s after it opened, with these stored names (and, when `typed` is
// not empty, box 1 being typed into).
eng::Image playerSelection(const std::string& name1, const std::string& name2, const std::string& typed,
                           std::vector<eng::Rect>* boxes = nullptr, const std::string& saveAs = "") {
    harness::Harness h({.renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }});
    initialiseStoreOrLoadPlayerState();
    h.store().setStringForKey("Player1", name1);
    h.store().setStringForKey("Player2", name2);
    h.store().flush();
    menus_test::ScreenClock clock{h};
    auto* screen = menus_test::openScreen<Player_Selection_View>(h, clock);
    EXPECT_NE(screen, nullptr);
    if (!screen) return {};
    clock.advanceTo(6.0);
    if (!typed.empty()) {
        h.tap(screen->nameBox(1));
        for (char c : typed) h.type(std::string(1, c));
        clock.advanceTo(7.0);
    } else {
        clock.advanceTo(7.0);
    }
    if (boxes)
        for (int k : {1, 2}) boxes->push_back(harness::Harness::worldBox(screen->nameBox(k)));
    if (!saveAs.empty()) harness::saveScreenshotAs(h, saveAs);
    return h.screenshot();
}

}  // namespace

// Names wider than their boxes (ten wide letters stored or typed, a stored name of 40 and of
// 20,000 letters) are drawn inside the boxes only: compared with the same screen with blank names,
// every pixel that differs lies inside one of the two boxes, and a name still shows in its box.
TEST(PlayerSelectionScreenshots, WideNamesStayInsideTheirBoxes) {
    std::vector<eng::Rect> boxes;
    // Names of one space: the boxes as they stand, without a placeholder.
    const eng::Image empty = playerSelection(" ", " ", "", &boxes);
    ASSERT_EQ(boxes.size(), 2u);
    const std::string ten(10, 'W');
    const struct {
        const char* what;
        std::string name1, name2, typed;
        const char* picture;
    } cases[] = {
        {"ten wide letters in each box", ten, ten, "", "player_selection_5_wide_names.png"},
        {"ten wide letters being typed", "", ten, ten, "player_selection_6_typing_wide.png"},
        {"40 letters stored", std::string(40, 'M'), ten, "", ""},
        {"20,000 letters stored", std::string(20000, 'W'), "Sam", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const eng::Image named = playerSelection(c.name1, c.name2, c.typed, nullptr, c.picture);
        ASSERT_EQ(named.width, empty.width);
        ASSERT_EQ(named.height, empty.height);
        int outside = 0, inside1 = 0;
        for (int y = 0; y < named.height; ++y) {
            for (int x = 0; x < named.width; ++x) {
                const uint8_t* a = named.pixel(x, y);
                const uint8_t* b = empty.pixel(x, y);
                if (std::equal(a, a + 3, b)) continue;
                const eng::Vec2 design(x + 0.5f, float(named.height - y) - 0.5f);
                if (boxes[0].containsPoint(design)) ++inside1;
                else if (!boxes[1].containsPoint(design)) ++outside;
            }
        }
        EXPECT_EQ(outside, 0) << "pixels of a name outside its box";
        EXPECT_GT(inside1, 50) << "box 1 shows its name";
    }
}
