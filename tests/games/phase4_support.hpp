// Helpers of the speakers-and-train tests: a word selection for player 1, the way into the game as
// the game selection screen opens it (a round fade of 1 s), and a child's moves: tap a speaker,
// tap a window, play a whole match.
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
#include "games/Phase_4.hpp"
#include "shell/Globals.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

namespace phase4_test {

constexpr double kFrame = 1.0 / 60;

using harness::advanceTo;
using harness::count;
using harness::firstPlay;

struct Selection {
    std::initializer_list<int> types = {1};                   // switched on for the player
    std::initializer_list<std::pair<int, int>> excluded = {};  // (type, index)
    int letterCase = 20;                                       // var_touch_case
    int player = 0;                                            // lblvalue
};

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the game from the main screen. The scene enters with the next frame, which this runs; its clock
// starts then.
inline Phase_4* openPhase4(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    lblvalue = selection.player;
    harness::switchOnWordTypes(selection.player, selection.types);
    harness::excludeWords(selection.player, selection.excluded);
    eng::store().flush();
    var_touch_case = selection.letterCase;
    Selected_Level = 4;
    return harness::enterGame<Phase_4>(h, Phase_4::createScene());
}

// The window that shows the word of speaker `s`.
inline int windowOf(const Phase_4& game, int s) {
    for (int i = 0; i < Phase_4::kColumns; ++i)
        if (game.windowOrder[i] == s) return i;
    return -1;
}

// A window that shows another speaker's word (and is not matched yet), or -1.
inline int otherWindow(const Phase_4& game, int s) {
    for (int i = 0; i < Phase_4::kColumns; ++i)
        if (game.windowOrder[i] != s && game.windowPending[i] != 0) return i;
    return -1;
}

// Taps speaker `s`, waits `wait` seconds, taps window `w` and lets the judging run out (1.5 s).
inline void tapSpeakerThenWindow(harness::Harness& h, Phase_4& game, int s, int w, double wait = 0.2) {
    h.tap(game.speakers[s]);
    h.advance(wait);
    h.tap(game.windowBacks[w]);
    h.advance(1.5 + 2 * kFrame);
}

// Plays the game up to the moment the speakers take taps (9 s after it entered).
inline void untilSpeakersListen(harness::Harness& h, double entered) { advanceTo(h, entered, 9.0 + 2 * kFrame); }

}  // namespace phase4_test
