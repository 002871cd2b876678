// Helpers of the build-the-word tests: a word selection for player 1, a way into the game the way
// the game selection screen opens it (a round fade of 1 s), the game's timeline and a child's
// moves: dragging a letter piece to a pipe, building a whole word.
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
#include "games/phase5.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace phase5_test {

constexpr double kFrame = 1.0 / 60;
// The game's timeline, in seconds after it entered.
constexpr double kStart = 5.0;       // background_create
constexpr double kInstruction = 5.1;  // first_vocal
constexpr double kFirstWord = 9.8;    // the first generate_lable
// In seconds after a word starts.
constexpr double kWordShown = 0.5;
constexpr double kTouchesOn = 5.0;
// Every piece can be dragged (the last wave: 1.5 + 3.5 + 0.5 + 0.26 + 0.3).
constexpr double kPiecesReady = 6.1;

using harness::advanceTo;
using harness::count;
using harness::firstPlay;

struct Selection {
    std::initializer_list<int> types = {1};  // switched on for player slot 0
    // When not empty: the only words of the switched-on types that are included (type, index).
    std::initializer_list<std::pair<int, int>> only = {};
    std::optional<int> letterCase;  // var_touch_case; else 20 (as stored)
};

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the game from the main screen. The scene enters with the next frame, which this runs.
inline phase5* openPhase5(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    lblvalue = 0;
    store.setIntegerForKey("lblvalue", 0);
    harness::switchOnWordTypes(0, selection.types);
    if (selection.only.size() > 0) {
        for (int t : selection.types)
            for (int i = 1; i <= wordCount(t); ++i) {
                bool kept = std::any_of(selection.only.begin(), selection.only.end(),
                                        [&](auto w) { return w.first == t && w.second == i; });
                store.setIntegerForKey(exclusionKey(t, i, 0), kept ? 0 : 1);
            }
    }
    var_touch_case = selection.letterCase.value_or(20);
    store.setIntegerForKey("var_touch_case", var_touch_case);
    store.flush();
    Selected_Level = 5;
    return harness::enterGame<phase5>(h, phase5::createScene());
}

inline eng::Vec2 positionOf(const eng::Node* n) { return n->getPosition(); }

// A finger path from `from` to `to` in `steps` moves.
inline std::vector<eng::Vec2> path(eng::Vec2 from, eng::Vec2 to, int steps = 12) {
    std::vector<eng::Vec2> points;
    for (int k = 0; k <= steps; ++k) {
        const float f = float(k) / float(steps);
        points.push_back(from + (to - from) * f);
    }
    return points;
}

// Drags piece `piece` so that it arrives over target pipe `target` (the piece floats 80 units
// above the finger), then lifts the finger.
inline void dragPieceTo(harness::Harness& h, phase5& game, int piece, int target) {
    const eng::Vec2 start = game.pieces[size_t(piece)]->getPosition();
    const eng::Vec2 goal = game.targets[size_t(target)]->getPosition() - eng::Vec2(0, 80 * POSY());
    h.drag(path(start, goal));
    h.frames(1);
}

// The first target pipe that is still empty and carries the piece's letter, or -1.
inline int freeTargetFor(const phase5& game, int piece) {
    for (int i = 0; i < game.wordLength; ++i)
        if (game.targets[size_t(i)]->getTag() == game.pieces[size_t(piece)]->getTag()) return i;
    return -1;
}

// Runs until the current word's pieces can all be dragged (at most `limit` seconds); false if
// that did not happen.
inline bool waitForPieces(harness::Harness& h, phase5& game, double limit = 20) {
    const double until = h.time() + limit;
    auto ready = [&] {
        if (!game.isTouchEnabled() || game.wordLength < 1 || game.placedCount != -1) return false;
        for (int i = 0; i < game.wordLength; ++i)
            if (game.pieces[size_t(i)]->getOpacity() != 255) return false;
        return true;
    };
    while (!ready()) {
        if (h.time() > until) return false;
        h.frames(1);
    }
    return true;
}

// Places every letter of the current word, piece by piece; the pieces must be ready.
inline void buildWord(harness::Harness& h, phase5& game) {
    for (int p = 0; p < game.wordLength; ++p) {
        const int t = freeTargetFor(game, p);
        ASSERT_GE(t, 0) << "no free pipe for piece " << p << " of " << game.wordText;
        dragPieceTo(h, game, p, t);
        ASSERT_NE(game.pieces[size_t(p)]->getOpacity(), 255) << "piece " << p << " of " << game.wordText << " placed";
    }
}

// When the last placement was heard ("put sound.mp3"), or -1.
inline double lastPlacement(harness::Harness& h) {
    double t = -1;
    for (auto& e : h.eventsOf("effect"))
        if (e.op == "play" && e.file == "put sound.mp3") t = e.t;
    return t;
}

}  // namespace phase5_test
