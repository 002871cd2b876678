// Helpers of the flash-card tests: word selections for player 1 and a way into the game the way the
// game selection screen opens it (a round fade of 1 s).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "engine/engine.hpp"
#include "games/FleshCard.hpp"
#include "shell/Globals.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

namespace flashcard_test {

struct Selection {
    std::initializer_list<int> types = {1};                   // switched on for player slot 0
    std::initializer_list<std::pair<int, int>> excluded = {};  // (type, index)
    std::optional<int> letterCase;                             // stored "var_touch_case"; else as left
};

using harness::advanceTo;
using harness::count;

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the flash cards from the main screen. The scene enters with the next frame, which this runs; its clock starts then.
inline FleshCard* openFlashCards(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    store.setIntegerForKey("lblvalue", 0);
    harness::switchOnWordTypes(0, selection.types);
    harness::excludeWords(0, selection.excluded);
    if (selection.letterCase) store.setIntegerForKey("var_touch_case", *selection.letterCase);
    store.flush();
    Selected_Level = 6;
    return harness::enterGame<FleshCard>(h, FleshCard::createScene());
}

}  // namespace flashcard_test
