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
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"

namespace menus_test {

using harness::count;
using harness::platformMethods;
using harness::standInScene;

// Keeps a stand-in registered for a screen or a game while a test runs, and takes it away after.
class RegisteredStub {
public:
    RegisteredStub(ScreenId id, std::string name) : id_(id) {
        registerScreen(id, [name] { return standInScene(name); });
    }
    RegisteredStub(int game, std::string name) : game_(game) {
        registerGameScreen(game, [name] { return standInScene(name); });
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
    void advanceTo(double t) { harness::advanceTo(h, entered, t); }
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

}  // namespace menus_test
