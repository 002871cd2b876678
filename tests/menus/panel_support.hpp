// Helpers of the settings-panel tests: a plain screen that carries a panel the way the main screen
// does, stand-in destinations for the panel's navigation, and a platform side that never answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bridge/PlatformSide.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "games/Screens.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/ScreenLayer.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"

namespace panel_test {

// A screen with a timer and a moving child, so that a pause shows.
class PanelHost : public ScreenLayer {
public:
    static std::shared_ptr<PanelHost> create() { return eng::createNode<PanelHost>(); }
    bool init() {
        setTouchEnabled(true);
        schedule("tick", [this](float) { ++ticks; });
        auto child = eng::Node::create();
        mover = child.get();
        addChild(child);
        return true;
    }
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override { ++touchesSeen; }

    int ticks = 0;
    int touchesSeen = 0;
    eng::Node* mover = nullptr;
    SettingPanel* panel = nullptr;
};

// Runs `host` in a new scene at once (no fade); the scene enters with the next frame.
inline void show(harness::Harness& h, const std::shared_ptr<PanelHost>& host) {
    auto scene = eng::Scene::create();
    scene->addChild(host);
    eng::director().replaceScene(scene);
    h.frames(1);
}

// A host carrying a configured panel at z-order 100. `hideLoading`: as the main screen does.
inline std::shared_ptr<PanelHost> hostWithPanel(bool previous, bool next, int mode, bool hideLoading = true) {
    auto host = PanelHost::create();
    auto panel = SettingPanel::create();
    host->panel = panel.get();
    host->addChild(panel, 100);
    panel->setSettingPanel(previous, next, mode);
    if (hideLoading) panel->loading_screen_hide();
    return host;
}

using harness::standInScene;

// The game selection screen and the seven games replaced by named empty scenes ("Level_Screen",
// "Game 1" .. "Game 7"), so the tests see where the panel leads without depending on those
// screens. The real registrations come back afterwards.
class StandInScreens {
public:
    StandInScreens() {
        registerScreen(ScreenId::Level_Screen, [] { return standInScene("Level_Screen"); });
        for (int n = 1; n <= 7; ++n)
            registerGameScreen(n, [n] { return standInScene("Game " + std::to_string(n)); });
    }
    ~StandInScreens() {
        registerScreen(ScreenId::Level_Screen, {});
        for (int n = 1; n <= 7; ++n) registerGameScreen(n, {});
        registerLumirrowScreens();
    }
};

// A platform side that has every method and does nothing: the share sheet never reports back.
class SilentPlatformSide : public PlatformSide {
public:
    std::unique_ptr<PlatformMethod> findStaticMethod(PlatformClass, const std::string&, const std::string&) override {
        struct Nop : PlatformMethod {
            void call(const std::optional<std::string>&) override {}
        };
        return std::make_unique<Nop>();
    }
};

class SilentPlatform {
public:
    SilentPlatform() { installPlatformSide(std::make_unique<SilentPlatformSide>()); }
    ~SilentPlatform() { installPlatformSide(nullptr); }
};

inline int count(const std::vector<std::string>& files, const std::string& file) {
    return int(std::count(files.begin(), files.end(), file));
}

}  // namespace panel_test
