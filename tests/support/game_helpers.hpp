// Helpers the screen and game suites share on top of the harness: a scripted random source, the
// clock of a screen counted from the moment it entered, what was played or asked of the platform
// side, node positions, the word selection the game selection screen leaves behind, the way a game
// is opened (the round fade of 1 s) and named stand-in scenes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "engine/node.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

namespace harness {

// --- random numbers --------------------------------------------------------------------------------

// While it lives, the random source gives the scripted numbers first, in order; once they are used
// up the source installed before it (the harness's seeded one) goes on. Numbers can be fed later,
// just before the moment a game draws them.
class ScriptedRandom {
public:
    ScriptedRandom() : ScriptedRandom(std::vector<uint32_t>{}) {}
    ScriptedRandom(std::initializer_list<uint32_t> values) : ScriptedRandom(std::vector<uint32_t>(values)) {}
    explicit ScriptedRandom(const std::vector<uint32_t>& values) : values_(values.begin(), values.end()) {
        previous_ = eng::setRandomSource([this]() -> uint32_t {
            if (values_.empty()) return previous_ ? previous_() : 0u;
            uint32_t v = values_.front();
            values_.pop_front();
            return v;
        });
    }
    ~ScriptedRandom() { eng::setRandomSource(previous_); }
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    void feed(std::initializer_list<uint32_t> values) { values_.insert(values_.end(), values); }
    void feed(const std::vector<uint32_t>& values) { values_.insert(values_.end(), values.begin(), values.end()); }
    // Scripted numbers not drawn yet.
    size_t left() const { return values_.size(); }

private:
    std::deque<uint32_t> values_;
    eng::RandomSource previous_;
};

// --- time ------------------------------------------------------------------------------------------

// Runs whole frames until `seconds` have passed since `from` (game seconds, as a rule the moment a
// screen entered); nothing when that moment has passed.
inline void advanceTo(Harness& h, double from, double seconds) {
    const long frames = std::lround((from + seconds - h.time()) * 60.0);
    if (frames > 0) h.frames(static_cast<int>(frames));
}

// --- what was heard and asked ------------------------------------------------------------------------

// How often `file` stands in `files`.
inline int count(const std::vector<std::string>& files, const std::string& file) {
    return static_cast<int>(std::count(files.begin(), files.end(), file));
}

// When `file` was first played at or after `since` (game seconds), if it was.
inline std::optional<double> firstPlay(const Harness& h, const std::string& file, double since) {
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "play" && e.file == file) return e.t;
    return std::nullopt;
}

// The platform-side methods called at or after `since`, in order.
inline std::vector<std::string> platformMethods(const Harness& h, double since = -1) {
    std::vector<std::string> out;
    for (auto& e : h.platformCalls(since)) out.push_back(e.method);
    return out;
}

// The same calls as "method" or "method:argument".
inline std::vector<std::string> platformCallTexts(const Harness& h, double since = -1) {
    std::vector<std::string> out;
    for (auto& e : h.platformCalls(since)) out.push_back(e.method + (e.arg ? ":" + *e.arg : ""));
    return out;
}

// --- nodes ---------------------------------------------------------------------------------------

// Two points within `tolerance` of each other on both axes.
inline bool near(eng::Vec2 a, eng::Vec2 b, float tolerance = 0.5f) {
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// A node (that exists) whose position in its parent is `p`, within `tolerance`.
inline bool at(const eng::Node* n, eng::Vec2 p, float tolerance = 0.5f) {
    return n && near(n->getPosition(), p, tolerance);
}

// A control laid out at `p` (in its parent) that the wide display's shifts put partly past an edge
// of the screen: it keeps the other coordinate and stands moved back until its box lies
// kEdgeMargin inside that edge (keepInsideScreen, shell/Layout.hpp).
inline bool pulledBackInside(const eng::Node* n, eng::Vec2 p) {
    if (!n) return false;
    const eng::Rect box = Harness::worldBox(n);
    const eng::Size win = eng::director().getWinSize();
    const eng::Vec2 at = n->getPosition();
    const bool right = std::fabs(at.y - p.y) < 0.5f && at.x < p.x && std::fabs(box.getMaxX() - (win.width - kEdgeMargin)) < 0.5f;
    const bool left = std::fabs(at.y - p.y) < 0.5f && at.x > p.x && std::fabs(box.getMinX() - kEdgeMargin) < 0.5f;
    const bool top = std::fabs(at.x - p.x) < 0.5f && at.y < p.y && std::fabs(box.getMaxY() - (win.height - kEdgeMargin)) < 0.5f;
    return right || left || top;
}

// The name of the animation a skeleton node plays on `track`; empty when there is none (or the
// node is no skeleton).
inline std::string currentAnimation(eng::Node* node, int track = 1) {
    auto* s = dynamic_cast<eng::SkeletonAnimation*>(node);
    if (!s || !s->getCurrent(track) || !s->getCurrent(track)->animation) return "";
    return s->getCurrent(track)->animation->name;
}

// --- opening a game ------------------------------------------------------------------------------------

// The word-type switches of a player slot as the game selection screen leaves them: `types` on,
// every other switch (the "all words" one included) off.
inline void switchOnWordTypes(int player, const std::vector<int>& types) {
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2 + player] = 0;
    for (int t : types) yes_button_show[t * 2 + player] = 1;
}

// Single words (type, index) of a player slot excluded in the store (not flushed).
inline void excludeWords(int player, const std::vector<std::pair<int, int>>& words) {
    for (auto [type, index] : words) eng::store().setIntegerForKey(exclusionKey(type, index, player), 1);
}

// Replaces the running scene by `scene` through the round fade of 1 s, as the game selection screen
// opens a game, and runs the frame in which it enters (its clock starts then). The scene's game
// layer, or nullptr when there is no scene.
template <class Game>
Game* enterGame(Harness& h, const std::shared_ptr<eng::Scene>& scene) {
    EXPECT_TRUE(scene);
    if (!scene) return nullptr;
    auto* game = dynamic_cast<Game*>(scene->getChildren().front().get());
    eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
    h.frames(1);
    return game;
}

// --- stand-ins -------------------------------------------------------------------------------------------

// An empty scene that reports `name` when it enters: a stand-in for a screen not under test.
inline std::shared_ptr<eng::Scene> standInScene(const std::string& name) {
    auto scene = eng::Scene::create();
    scene->addChild(eng::Layer::create());
    scene->setSceneName(name);
    return scene;
}

}  // namespace harness
