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
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

namespace phase4_test {

constexpr double kFrame = 1.0 / 60;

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
    auto& store = eng::store();
    lblvalue = selection.player;
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2 + selection.player] = 0;
    for (int t : selection.types) yes_button_show[t * 2 + selection.player] = 1;
    for (auto [type, index] : selection.excluded) store.setIntegerForKey(exclusionKey(type, index, selection.player), 1);
    store.flush();
    var_touch_case = selection.letterCase;
    Selected_Level = 4;

    auto scene = Phase_4::createScene();
    EXPECT_TRUE(scene);
    if (!scene) return nullptr;
    auto* game = dynamic_cast<Phase_4*>(scene->getChildren().front().get());
    eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
    h.frames(1);
    return game;
}

// Runs until `seconds` have passed since the game entered at `entered`.
inline void advanceTo(harness::Harness& h, double entered, double seconds) {
    const long frames = std::lround((entered + seconds - h.time()) * 60.0);
    if (frames > 0) h.frames(int(frames));
}

inline int count(const std::vector<std::string>& files, const std::string& file) {
    return int(std::count(files.begin(), files.end(), file));
}

// When `file` was first played at or after `since`, if it was.
inline std::optional<double> firstPlay(const harness::Harness& h, const std::string& file, double since) {
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "play" && e.file == file) return e.t;
    return std::nullopt;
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
