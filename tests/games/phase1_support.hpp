// Helpers of the listen-and-tap tests: word selections for player 1, the way into the game the game
// selection screen takes (a round fade of 1 s), a scripted random source for single draws, and a
// child's moves: find the door that shows the spoken word and tap it.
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
#include "games/phase1.hpp"
#include "shell/Globals.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace phase1_test {

inline constexpr double kFrame = 1.0 / 60;

struct Selection {
    std::initializer_list<int> types = {1};                   // switched on for player slot 0
    std::initializer_list<std::pair<int, int>> excluded = {};  // (type, index)
    std::optional<int> letterCase;                             // stored "var_touch_case"; else as left
};

using harness::advanceTo;
using harness::count;
using harness::firstPlay;
using harness::ScriptedRandom;

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the game from the main screen. The scene enters with the next frame, which this runs; its clock
// starts then.
inline phase1* openListenAndTap(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    store.setIntegerForKey("lblvalue", 0);
    lblvalue = 0;
    harness::switchOnWordTypes(0, selection.types);
    harness::excludeWords(0, selection.excluded);
    if (selection.letterCase) store.setIntegerForKey("var_touch_case", *selection.letterCase);
    store.flush();
    Selected_Level = 2;
    return harness::enterGame<phase1>(h, phase1::createScene());
}

// The word the machine speaks in this turn, as shown on a door.
inline std::string spokenText(const phase1& game) { return wordText(RandomWord_type, game.rightWord); }

// The doors (1..5) of the level whose word reads `text`.
inline std::vector<int> doorsShowing(const phase1& game, const std::string& text) {
    std::vector<int> out;
    for (int door = 1; door <= phase1::kDoors; ++door)
        if (game.doorInLevel(door) && game.doorWords[door - 1]->getString() == text) out.push_back(door);
    return out;
}

// Taps door n (1..5) where the child sees its sign.
inline void tapDoor(harness::Harness& h, const phase1& game, int door) { h.tap(game.doorPanels[door - 1]); }

// All doors of the level open and answerable.
inline bool doorsAnswerable(const phase1& game) {
    for (int door = 1; door <= phase1::kDoors; ++door)
        if (game.doorInLevel(door) && game.doorPanels[door - 1]->getOpacity() != phase1::kDoorOpen) return false;
    return true;
}

// Runs frame by frame (at most `limit` seconds) until the doors take taps; false when they never do.
inline bool waitForDoors(harness::Harness& h, const phase1& game, double limit = 10.0) {
    for (int i = 0; i < int(limit * 60); ++i) {
        if (doorsAnswerable(game) && game.getScene() && eng::director().getRunningScene() == game.getScene() &&
            game.isTouchEnabled())
            return true;
        h.frames(1);
    }
    return false;
}

// The child's move: the door that shows the spoken word (the only one), tapped.
inline int tapSpokenWord(harness::Harness& h, const phase1& game) {
    auto doors = doorsShowing(game, spokenText(game));
    EXPECT_EQ(doors.size(), 1u) << "the spoken word \"" << spokenText(game) << "\" on exactly one door";
    if (doors.empty()) return 0;
    tapDoor(h, game, doors.front());
    return doors.front();
}

// An open door of the level that does not show the spoken word.
inline int wrongDoor(const phase1& game) {
    for (int door = 1; door <= phase1::kDoors; ++door)
        if (game.doorInLevel(door) && door != game.rightDoor) return door;
    return 0;
}

// Index of a word of `type` whose English text is `length` bytes long (0 if none).
inline int wordOfLength(int type, size_t length, int after = 1) {
    for (int i = after + 1; i <= wordCount(type); ++i)
        if (TeskMultiLanguageString(wordKey(type, i)).size() == length) return i;
    return 0;
}

}  // namespace phase1_test
