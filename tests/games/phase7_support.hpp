// Helpers of the matching-cards tests: word selections for player 1, the way into the game the game
// selection screen takes (a round fade of 1 s), a scripted draw of the six words, and a child's
// moves: turn a card, find its partner, play a pair.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "games/Phase_7.hpp"
#include "shell/Globals.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace phase7_test {

inline constexpr double kFrame = 1.0 / 60;

using harness::advanceTo;
using harness::count;
using harness::firstPlay;
using harness::ScriptedRandom;

// The six words of cards 0..5, the pair order and the card design a scripted deal gives.
struct Deal {
    std::array<Word, 6> words;
    std::array<int, 6> order = {0, 1, 2, 3, 4, 5};
    int design = 1;
};

// The random numbers that make the draw give `deal`, for a selection in which the words' types are
// switched on and nothing below them is excluded: one fresh type draw per card (v % 6 + 1), then
// the fix-up pass re-draws cards 0..5 in turn from index 1 (v % count + 1), then the pair order and
// the design (v % 3 + 1). The words must be different and none of them index 1.
inline std::vector<uint32_t> scriptFor(const Deal& deal) {
    std::vector<uint32_t> v;
    for (const Word& w : deal.words) v.push_back(uint32_t(w.type - 1));
    for (const Word& w : deal.words) v.push_back(uint32_t(w.index - 1));
    for (int o : deal.order) v.push_back(uint32_t(o));
    v.push_back(uint32_t(deal.design - 1));
    return v;
}

struct Selection {
    std::vector<int> types = {1};                             // switched on for the player slot
    std::initializer_list<std::pair<int, int>> excluded = {};  // (type, index) for the player slot
    std::optional<int> letterCase;                             // var_touch_case as the game selection leaves it
    int slot = 0;                                              // the active player slot (lblvalue)
};

struct Opened {
    Phase_7* game = nullptr;
    double entered = 0;  // game seconds when the scene entered (its clock starts then)
    std::unique_ptr<ScriptedRandom> random;
};

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the matching cards from the main screen. With a deal, runs to 1.2 s (the fade from the main
// screen is over, the words are not drawn yet) and scripts the draw.
inline Opened openMatchingCards(harness::Harness& h, const Selection& selection = {},
                                std::optional<Deal> deal = std::nullopt) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    store.setIntegerForKey("lblvalue", selection.slot);
    lblvalue = selection.slot;
    harness::switchOnWordTypes(selection.slot, selection.types);
    harness::excludeWords(selection.slot, selection.excluded);
    if (selection.letterCase) {
        store.setIntegerForKey("var_touch_case", *selection.letterCase);
        var_touch_case = *selection.letterCase;
    }
    store.flush();
    Selected_Level = 7;

    Opened opened;
    opened.game = harness::enterGame<Phase_7>(h, Phase_7::createScene());
    if (!opened.game) return opened;
    opened.entered = h.time();
    if (deal) {
        advanceTo(h, opened.entered, 1.2);
        opened.random = std::make_unique<ScriptedRandom>(scriptFor(*deal));
    }
    return opened;
}

// The other card of the pair card `card` belongs to.
inline int partnerOf(const Phase_7& game, int card) {
    for (int i = 0; i < Phase_7::kCards; ++i)
        if (i != card && game.sameWord(i, card)) return i;
    return -1;
}

// A card of another word than `card`'s that is still in play (face down and not found).
inline int otherCard(const Phase_7& game, int card) {
    for (int i = 0; i < Phase_7::kCards; ++i)
        if (i != card && !game.sameWord(i, card) && game.backs[i]->getScaleY() > 0) return i;
    return -1;
}

inline bool faceDown(const Phase_7& game, int card) {
    return game.backs[card]->getScaleY() == 1.0f && game.fronts[card]->getScaleY() == 0.0f;
}
inline bool faceUp(const Phase_7& game, int card) {
    return game.backs[card]->getScaleY() == 0.0f && game.fronts[card]->getScaleY() == 1.0f;
}

// The child taps the card where its back is seen.
inline void tapCard(harness::Harness& h, const Phase_7& game, int card) { h.tap(game.backs[card]); }

// Runs to 7.0 s: the cards are dealt, the instructions have begun and touches are on.
inline void waitForTheDeal(harness::Harness& h, const Opened& opened) { advanceTo(h, opened.entered, 7.0); }

// Turns `card` and its partner and waits until the next turn may begin (1.5 s after judging).
inline void playPair(harness::Harness& h, const Phase_7& game, int card) {
    const int partner = partnerOf(game, card);
    ASSERT_GE(partner, 0);
    tapCard(h, game, card);
    h.advance(0.3);
    tapCard(h, game, partner);
    h.advance(0.5 + 1.5 + 0.1);
}

}  // namespace phase7_test
