// On the wide display class (the tall phone, in landscape and held upright) the layouts keep their
// shifts, but every control a child must touch lies whole inside the visible area: where the sum
// of the shifts pushed one past the edge, it is pulled back just inside (shell/Layout.hpp).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "games/FleshCard.hpp"
#include "games/GearView.hpp"
#include "games/Phase_3.hpp"
#include "games/Phase_4.hpp"
#include "games/Phase_7.hpp"
#include "games/phase1.hpp"
#include "games/phase5.hpp"
#include "menus/Level_Screen.hpp"
#include "menus/Main_Screen.hpp"
#include "menus/Player_Selection_View.hpp"
#include "menus/SettingPanel.hpp"
#include "menus/Setting_Screen.hpp"
#include "shell/Globals.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/support/game_helpers.hpp"

namespace {

using harness::Harness;
using Controls = std::vector<const eng::Node*>;

// Finds the layer of the screen that is running now. The cases below use the pointer straight
// away, so they may be called only once their screen has been entered.
template <class Screen>
Screen* layerOf(Harness& h) {
    return h.find<Screen>();
}

// One screen and how to reach its controls. Both functions are stored rather than run when the
// table is built: create needs a live harness with word types switched on, and controls needs the
// entered screen, whose nodes exist only as long as that harness does.
struct ScreenCase {
    const char* name;
    std::function<std::shared_ptr<eng::Scene>()> create;
    double restAt;  // seconds after entering, when the controls have come to rest
    std::function<Controls(Harness&)> controls;
};

}  // namespace

TEST(WideDisplayControls, EveryControlLiesInsideTheVisibleArea) {
    // The lambdas capture nothing, so one table serves both displays.
    const ScreenCase screens[] = {
        {"main screen", [] { return makeScreen(ScreenId::Main_Screen); }, 12.0,
         [](Harness& h) {
             auto* s = layerOf<Main_Screen>(h);
             Controls c{s->languageButton, s->settingsButton, s->playButton};
             auto* panel = h.find<SettingPanel>();
             // A missing panel still adds five null entries, so the loop below fails at control 3,
             // the first one after the three buttons, instead of quietly checking less.
             for (int n = 1; n <= 5; ++n) c.push_back(panel ? panel->button(n) : nullptr);
             return c;
         }},
        {"player selection", [] { return makeScreen(ScreenId::Player_Selection_View); }, 6.0,
         [](Harness& h) {
             auto* s = layerOf<Player_Selection_View>(h);
             return Controls{s->character(1), s->character(2), s->nameBox(1), s->nameBox(2), s->homeButton(),
                             s->languageButton()};
         }},
        {"game selection", [] { return makeScreen(ScreenId::Level_Screen); }, 9.0,
         [](Harness& h) {
             auto* s = layerOf<Level_Screen>(h);
             Controls c{s->backButton(), s->languageButton(), s->caseKnob()};
             // Three controls come before the icons, so game g is reported as control g + 2; the
             // icon of game 7 is control 9.
             for (int g = 1; g <= 7; ++g) c.push_back(s->gameIcon(g));
             return c;
         }},
        {"settings", [] { return makeScreen(ScreenId::Setting_Screen); }, 3.0,
         [](Harness& h) {
             auto* s = layerOf<Setting_Screen>(h);
             Controls c{s->homeButton, s->casePanel, s->caseKnob, s->musicSwitch};
             for (auto* tab : s->tabs) c.push_back(tab);
             return c;
         }},
        {"gears", [] { return makeGameScreen(1); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<GearView>(h);
             Controls c{g->homeButton(), g->helpButton()};
             for (auto* n : g->wordGears) c.push_back(n);
             for (auto* n : g->speakers) c.push_back(n);
             return c;
         }},
        {"listen and tap", [] { return makeGameScreen(2); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<phase1>(h);
             Controls c{g->homeButton(), g->helpButton(), g->voiceButton};
             for (auto* n : g->sideBoxes) c.push_back(n);
             for (auto* n : g->doorPanels) c.push_back(n);
             return c;
         }},
        {"bingo", [] { return makeGameScreen(3); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<Phase_3>(h);
             return Controls{g->homeButton(), g->helpButton(), g->voiceButton};
         }},
        {"speakers and train", [] { return makeGameScreen(4); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<Phase_4>(h);
             Controls c{g->homeButton(), g->helpButton()};
             // Speakers and windows alternate after the two buttons: column i gives controls 2 +
             // 2i and 3 + 2i.
             for (int i = 0; i < Phase_4::kColumns; ++i) c.insert(c.end(), {g->speakers[i], g->windowFrames[i]});
             return c;
         }},
        {"build the word", [] { return makeGameScreen(5); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<phase5>(h);
             return Controls{g->homeButton(), g->helpButton(), g->voiceButton};
         }},
        {"flash cards", [] { return makeGameScreen(6); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<FleshCard>(h);
             return Controls{g->homeButton(), g->helpButton(), g->voiceButton, g->previousButton, g->nextButton};
         }},
        {"matching cards", [] { return makeGameScreen(7); }, 3.0,
         [](Harness& h) {
             auto* g = layerOf<Phase_7>(h);
             return Controls{g->homeButton(), g->helpButton()};
         }},
    };
    // The same two sides, swapped, cover both ways of holding the phone.
    const struct {
        const char* name;
        int width, height;
    } displays[] = {{"wide, landscape", 1136, 640}, {"wide, held upright", 640, 1136}};
    for (const auto& d : displays) {
        for (const auto& s : screens) {
            SCOPED_TRACE(std::string(s.name) + " on the " + d.name + " display");
            // Each pairing of screen and display gets its own harness, so no scene or clock
            // carries over from the pairing before.
            Harness h({.width = d.width, .height = d.height});
            // Proves that this size selects the wide display class. Without it the checks could
            // pass on a layout that never applies the wide shifts.
            ASSERT_TRUE(isIphone5);
            h.advance(1.0);
            // Has to come before create, so that the game screens find words to draw from when
            // they are built.
            harness::switchOnWordTypes(0, {1});
            auto scene = s.create();
            ASSERT_TRUE(scene);
            eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
            // One frame lets the new scene enter. Subtracting that frame again on the next line
            // gives the moment of entry, so restAt = 3.0 means 3 s after entering, with the 1 s
            // fade included.
            h.frames(1);
            harness::advanceTo(h, h.time() - Harness::kFrame, s.restAt);
            const eng::Size win = eng::director().getWinSize();
            int k = 0;
            for (const eng::Node* n : s.controls(h)) {
                // Stops the test at a null control, because worldBox needs a node. The bounds
                // check below uses EXPECT instead, so one run reports every control of the screen
                // that sticks out.
                ASSERT_NE(n, nullptr) << "control " << k;
                const eng::Rect box = Harness::worldBox(n);
                // The margin of 0.01 absorbs float rounding: a control flush with the edge passes,
                // while one reaching 0.02 past it fails.
                EXPECT_TRUE(box.getMinX() >= -0.01f && box.getMaxX() <= win.width + 0.01f && box.getMinY() >= -0.01f &&
                            box.getMaxY() <= win.height + 0.01f)
                    << "control " << k << " spans [" << box.getMinX() << ", " << box.getMaxX() << "] x ["
                    << box.getMinY() << ", " << box.getMaxY() << "]";
                ++k;
            }
        }
    }
}
