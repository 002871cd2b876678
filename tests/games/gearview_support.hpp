// Helpers of the gears tests: a word selection for player 1, the way into the game the game
// selection screen takes (a round fade of 1 s) with a chosen layout, scripted words, and a child's
// moves: tap a speaker, drag a word gear onto a speaker or anywhere else.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "games/GearView.hpp"
#include "shell/Globals.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace gearview_test {

inline constexpr double kFrame = 1.0 / 60;

struct Selection {
    std::vector<int> types = {1};                   // switched on for the player
    std::vector<std::pair<int, int>> excluded = {};  // (type, index) of the player
    int player = 0;                                  // the active slot lblvalue
    std::optional<int> letterCase;                   // stored "var_touch_case"; else as left
    int layout = 1;                                  // 1..4
};

using harness::advanceTo;
using harness::count;
using harness::firstPlay;
using harness::ScriptedRandom;

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the game from the main screen with the chosen layout. The scene enters with the next frame,
// which this runs; its clock starts then.
inline GearView* openGears(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    const int p = selection.player;
    store.setIntegerForKey("lblvalue", p);
    lblvalue = p;
    harness::switchOnWordTypes(p, selection.types);
    harness::excludeWords(p, selection.excluded);
    if (selection.letterCase) store.setIntegerForKey("var_touch_case", *selection.letterCase);
    store.flush();
    Selected_Level = 1;

    std::shared_ptr<eng::Scene> scene;
    {
        ScriptedRandom layoutNumber({uint32_t(selection.layout - 1)});
        scene = GearView::createScene();
    }
    return harness::enterGame<GearView>(h, scene);
}

// Random numbers for the word draw with only type 1 switched on: every slot draws type 1 (0 mod 6)
// and starts on index 1, which the fix-up pass draws again, slot by slot, as `indices[k]`.
inline std::vector<uint32_t> typeOneWords(const std::vector<int>& indices) {
    std::vector<uint32_t> script(GearView::kSlots, 0u);
    for (int index : indices) script.push_back(uint32_t(index - 1));
    return script;
}
inline const std::vector<int> kWords = {2, 3, 4, 5, 6, 7, 8, 9, 10};

// Runs to the word draw at 2.0 s with these random numbers.
inline void drawWordsWith(harness::Harness& h, double entered, const std::vector<uint32_t>& script) {
    advanceTo(h, entered, 2.0 - kFrame);
    ScriptedRandom words(script);
    advanceTo(h, entered, 2.0 + kFrame);
    EXPECT_EQ(words.left(), 0u) << "the draw took fewer numbers than scripted";
}

// The world centre of a node.
inline eng::Vec2 centre(const eng::Node* n) { return harness::Harness::centerOf(n); }

// Where the finger must be for the dragged gear (held 80 above it) to sit on slot k's speaker.
inline eng::Vec2 fingerOverSpeaker(const GearView& game, int k) {
    return centre(game.speakers[k]) - eng::Vec2(0, GearView::kDragLift);
}

// Picks up word gear `k`, moves the finger in `steps` frames to `to`, and (unless `lift` is false)
// lifts it in the next frame.
inline void dragGear(harness::Harness& h, const GearView& game, int k, eng::Vec2 to, int steps = 6, bool lift = true,
                     int id = 0) {
    const eng::Vec2 from = centre(game.wordGears[k]);
    h.touchDown(from, id);
    h.frames(1);
    for (int i = 1; i <= steps; ++i) {
        const float f = float(i) / float(steps);
        h.touchMove(from + (to - from) * f, id);
        h.frames(1);
    }
    if (lift) {
        h.touchUp(to, id);
        h.frames(1);
    }
}

// The right drop: word gear k onto its own speaker.
inline void placeGear(harness::Harness& h, const GearView& game, int k) { dragGear(h, game, k, fingerOverSpeaker(game, k)); }

// Runs frame by frame (at most `limit` seconds) until a drag may start; false when it never may.
inline bool waitForFreeDrag(harness::Harness& h, const GearView& game, double limit = 5.0) {
    for (int i = 0; i < int(limit * 60); ++i) {
        if (game.dragState == GearView::kDragFree && game.plusFive->getNumberOfRunningActions() == 0) return true;
        h.frames(1);
    }
    return false;
}

}  // namespace gearview_test
