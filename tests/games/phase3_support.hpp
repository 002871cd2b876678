// Helpers of the bingo tests: a word selection for player 1, a random source the test feeds just
// before the game draws, and a way into the game the way the game selection screen opens it (a round
// fade of 1 s), with a known board.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "games/Phase_3.hpp"
#include "shell/Globals.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace bingo_test {

constexpr double kFrame = 1.0 / 60;

using harness::advanceTo;
using harness::count;
using harness::firstPlay;
// The game's random numbers are few and come at known moments, so a test feeds each draw just
// before it happens.
using harness::ScriptedRandom;

struct Selection {
    std::initializer_list<int> types = {1};                   // switched on for player slot 0
    std::initializer_list<std::pair<int, int>> excluded = {};  // (type, index)
    std::optional<int> letterCase;                             // var_touch_case; else as left
};

// Sixteen words, slot 4r + c for cell (r, c).
using Board = std::vector<Word>;

// Words 2..17 of type 1, row by row.
inline Board firstBoard() {
    Board b;
    for (int i = 0; i < Phase_3::kCells; ++i) b.push_back({1, i + 2});
    return b;
}

// The numbers that make the board draw give `board`, when index 1 of every type on the board is
// included: a type draw per slot (slot 0 first), which gives each slot index 1, then the fix-up pass
// draws every slot again in order.
inline std::vector<uint32_t> boardScript(const Board& board) {
    std::vector<uint32_t> v;
    for (const Word& w : board) v.push_back(uint32_t(w.type - 1));
    for (const Word& w : board) v.push_back(uint32_t(w.index - 1));
    return v;
}

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the bingo from the main screen with the background variant `variant`. The scene enters with the
// next frame, which this runs; its clock starts then.
inline Phase_3* openBingo(harness::Harness& h, ScriptedRandom& random, const Selection& selection = {},
                          uint32_t variant = 0) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    lblvalue = 0;
    harness::switchOnWordTypes(0, selection.types);
    harness::excludeWords(0, selection.excluded);
    eng::store().flush();
    if (selection.letterCase) var_touch_case = *selection.letterCase;
    Selected_Level = 3;

    random.feed({variant});
    auto scene = Phase_3::createScene();
    if (scene) {
        EXPECT_EQ(random.left(), 0u) << "the background variant is drawn when the scene is made";
    }
    return harness::enterGame<Phase_3>(h, scene);
}

// A bingo game being played with a known board: the board is drawn at 2.0 s from the numbers fed
// at 1.5 s (the main screen has stopped drawing by then, its fade being over).
class BingoFixture : public ::testing::Test {
protected:
    explicit BingoFixture(harness::Options options = {}) : h(std::move(options)) {}

    // `stillDog`: the dog's random moves are stopped once it is there, so that the words spoken
    // are the only numbers the game draws until the end.
    void open(const Selection& selection = {}, const Board& board = firstBoard(), bool stillDog = true) {
        game = openBingo(h, random, selection);
        ASSERT_TRUE(game);
        entered = h.time();
        advanceTo(h, entered, 1.5);
        random.feed(boardScript(board));
        advanceTo(h, entered, 2.0 + 2 * kFrame);
        ASSERT_EQ(random.left(), 0u) << "the board drew all its numbers at 2.0 s";
        ASSERT_TRUE(game->cells[0][0]);
        if (stillDog) game->unschedule("DogRndAnimation");
    }

    // The word of cell (r, c) is the next one spoken; runs until it is (the first word at 10.5 s,
    // later ones 2.2 s after a right tap).
    void speakNext(int r, int c) {
        random.feed({uint32_t(r), uint32_t(c)});
        for (int i = 0; i < 60 * 12 && !game->wordPending; ++i) h.frames(1);
        ASSERT_TRUE(game->wordPending);
        ASSERT_EQ(game->spokenRow, r);
        ASSERT_EQ(game->spokenColumn, c);
    }

    // Taps cell (r, c) and lets the tap be judged (0.2 s) and the touch lock clear (1.0 s).
    void tapCell(int r, int c) {
        h.tap(game->cells[r][c]);
        h.advance(1.0);
    }

    // Speaks cell (r, c) and taps it.
    void openCell(int r, int c) {
        speakNext(r, c);
        tapCell(r, c);
    }

    // Time since the bingo entered.
    double now() const { return h.time() - entered; }

    harness::Harness h;
    ScriptedRandom random;
    Phase_3* game = nullptr;
    double entered = 0;
};

}  // namespace bingo_test
