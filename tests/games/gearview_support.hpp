// Helpers of the gears tests: a word selection for player 1, the way into the game the game
// selection screen takes (a round fade of 1 s) with a chosen layout, scripted words, and a child's
// moves: tap a speaker, drag a word gear onto a speaker or anywhere else.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "games/GearView.hpp"
#include "shell/Globals.hpp"
#include "tests/support/harness.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace gearview_test {

inline constexpr double kFrame = 1.0 / 60;

// While it lives, the random source gives these numbers first (then what it gave before).
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<uint32_t> values) : values_(values.begin(), values.end()) {
        previous_ = eng::setRandomSource([this]() -> uint32_t {
            if (values_.empty()) return previous_ ? previous_() : 0u;
            uint32_t v = values_.front();
            values_.pop_front();
            return v;
        });
    }
    ~ScriptedRandom() { eng::setRandomSource(previous_); }
    size_t left() const { return values_.size(); }

private:
    std::deque<uint32_t> values_;
    eng::RandomSource previous_;
};

// Keeps the log lines of one tag while it lives.
class LogLines {
public:
    explicit LogLines(std::string tag) : tag_(std::move(tag)) {
        previousLevel_ = eng::logLevel();
        eng::setLogLevel(eng::LogLevel::Debug);
        previous_ = eng::setLogSink([this](eng::LogLevel, const std::string& tag, const std::string& text) {
            if (tag == tag_) lines.push_back(text);
        });
    }
    ~LogLines() {
        eng::setLogSink(previous_);
        eng::setLogLevel(previousLevel_);
    }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;

private:
    std::string tag_;
    eng::LogSink previous_;
    eng::LogLevel previousLevel_;
};

struct Selection {
    std::vector<int> types = {1};                   // switched on for the player
    std::vector<std::pair<int, int>> excluded = {};  // (type, index) of the player
    int player = 0;                                  // the active slot lblvalue
    std::optional<int> letterCase;                   // stored "var_touch_case"; else as left
    int layout = 1;                                  // 1..4
};

// Applies the selection (store and switches, as the game selection screen leaves them) and opens
// the game from the main screen with the chosen layout. The scene enters with the next frame,
// which this runs; its clock starts then.
inline GearView* openGears(harness::Harness& h, const Selection& selection = {}) {
    h.advance(1.0);  // past the splash, which leads to the main screen on its own
    auto& store = eng::store();
    const int p = selection.player;
    store.setIntegerForKey("lblvalue", p);
    lblvalue = p;
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2 + p] = 0;
    for (int t : selection.types) yes_button_show[t * 2 + p] = 1;
    for (auto [type, index] : selection.excluded) store.setIntegerForKey(exclusionKey(type, index, p), 1);
    if (selection.letterCase) store.setIntegerForKey("var_touch_case", *selection.letterCase);
    store.flush();
    Selected_Level = 1;

    std::shared_ptr<eng::Scene> scene;
    {
        ScriptedRandom layoutNumber({uint32_t(selection.layout - 1)});
        scene = GearView::createScene();
    }
    EXPECT_TRUE(scene);
    if (!scene) return nullptr;
    auto* game = dynamic_cast<GearView*>(scene->getChildren().front().get());
    eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
    h.frames(1);
    return game;
}

// Runs until `seconds` have passed since the game entered at `entered`.
inline void advanceTo(harness::Harness& h, double entered, double seconds) {
    const long frames = std::lround((entered + seconds - h.time()) * 60.0);
    if (frames > 0) h.frames(int(frames));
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

// The first play of `file` at or after `since` (game seconds).
inline std::optional<double> firstPlay(const harness::Harness& h, const std::string& file, double since) {
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "play" && e.file == file) return e.t;
    return std::nullopt;
}

inline int count(const std::vector<std::string>& files, const std::string& file) {
    return int(std::count(files.begin(), files.end(), file));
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
