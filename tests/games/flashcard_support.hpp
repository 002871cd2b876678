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
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

namespace flashcard_test {

struct Selection {
    std::initializer_list<int> types = {1};                   // switched on for player slot 0
    std::initializer_list<std::pair<int, int>> excluded = {};  // (type, index)
    std::optional<int> letterCase;                             // stored "var_touch_case"; else as left
};

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the flash cards from the main screen. The scene enters with the next frame, which this runs; its clock starts then.
inline FleshCard* openFlashCards(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    store.setIntegerForKey("lblvalue", 0);
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2 + 0] = 0;
    for (int t : selection.types) yes_button_show[t * 2 + 0] = 1;
    for (auto [type, index] : selection.excluded) store.setIntegerForKey(exclusionKey(type, index, 0), 1);
    if (selection.letterCase) store.setIntegerForKey("var_touch_case", *selection.letterCase);
    store.flush();
    Selected_Level = 6;

    auto scene = FleshCard::createScene();
    EXPECT_TRUE(scene);
    if (!scene) return nullptr;
    auto* game = dynamic_cast<FleshCard*>(scene->getChildren().front().get());
    eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
    h.frames(1);
    return game;
}

// Runs until `seconds` have passed since the flash cards entered at `entered`.
inline void advanceTo(harness::Harness& h, double entered, double seconds) {
    const long frames = std::lround((entered + seconds - h.time()) * 60.0);
    if (frames > 0) h.frames(int(frames));
}

inline int count(const std::vector<std::string>& files, const std::string& file) {
    return int(std::count(files.begin(), files.end(), file));
}

}  // namespace flashcard_test
