// Shared helpers of the player selection and game selection tests: the game booted headless with
// its store initialised as the main screen leaves it, one screen opened in place of the running
// one, and the clock read from the moment that screen entered.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/director.hpp"
#include "engine/engine.hpp"
#include "shell/Globals.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/StoredKeys.hpp"
#include "tests/support/harness.hpp"

namespace menus_test {

// An empty screen standing in for one that is not under test (the main screen, a game).
class StubScreen : public eng::Layer {};

inline std::shared_ptr<eng::Scene> stubScene(const std::string& name) {
    auto scene = eng::Scene::create();
    scene->addChild(std::make_shared<StubScreen>());
    scene->setSceneName(name);
    return scene;
}

// Keeps a stand-in registered for a screen or a game while a test runs, and takes it away after.
class RegisteredStub {
public:
    RegisteredStub(ScreenId id, std::string name) : id_(id) {
        registerScreen(id, [name] { return stubScene(name); });
    }
    RegisteredStub(int game, std::string name) : game_(game) {
        registerGameScreen(game, [name] { return stubScene(name); });
    }
    ~RegisteredStub() {
        if (game_) registerGameScreen(game_, nullptr);
        else registerScreen(id_, nullptr);
    }

private:
    ScreenId id_ = ScreenId::Main_Screen;
    int game_ = 0;
};

struct ScreenClock {
    harness::Harness& h;
    double entered = 0;

    // Game seconds since the screen entered.
    double now() const { return h.time() - entered; }
    // Advances to `t` seconds after the screen entered (whole frames).
    void advanceTo(double t) {
        const long n = std::lround((entered + t - h.time()) * 60.0);
        if (n > 0) h.frames(static_cast<int>(n));
    }
};

// Opens `Screen` in place of the running scene. Call initialiseStoreOrLoadPlayerState() first
// (as the main screen does) when the screen needs the first-run keys.
template <class Screen>
Screen* openScreen(harness::Harness& h, ScreenClock& clock) {
    eng::director().replaceScene(Screen::createScene());
    h.frames(1);
    clock.entered = h.time();
    return h.find<Screen>();
}

// Platform-side methods called since a moment, in order.
inline std::vector<std::string> platformMethods(const harness::Harness& h, double since) {
    std::vector<std::string> out;
    for (auto& e : h.platformCalls(since)) out.push_back(e.method);
    return out;
}

// Scene names that entered since a moment, with the time each entered.
struct SceneEntry {
    std::string name;
    double t;
};
inline std::vector<SceneEntry> scenesEntered(const harness::Harness& h, double since) {
    std::vector<SceneEntry> out;
    for (auto& e : h.eventsOf("scene", since)) out.push_back({e.name, e.t});
    return out;
}

inline int count(const std::vector<std::string>& v, const std::string& s) {
    int n = 0;
    for (auto& x : v) n += x == s;
    return n;
}

}  // namespace menus_test
