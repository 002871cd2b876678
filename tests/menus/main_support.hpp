// Helpers of the main-screen tests: a harness that has reached the main screen, stand-in scenes
// for the screens it leads to, and small skeleton files that know the characters' animations.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "games/Screens.hpp"
#include "menus/Main_Screen.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"

namespace main_test {

// Player selection and the settings screen replaced by named empty scenes, so the tests see where
// the main screen leads whether or not those screens are built. The real ones come back afterwards.
class StandInScreens {
public:
    explicit StandInScreens(bool withSettings = true) {
        if (!hasScreen(ScreenId::Main_Screen)) registerLumirrowScreens();  // the real ones first
        registerScreen(ScreenId::Player_Selection_View, [] { return harness::standInScene("Player_Selection_View"); });
        registerScreen(ScreenId::Setting_Screen, withSettings ? SceneFactory([] { return harness::standInScene("Setting_Screen"); })
                                                              : SceneFactory());
    }
    ~StandInScreens() {
        registerScreen(ScreenId::Player_Selection_View, {});
        registerScreen(ScreenId::Setting_Screen, {});
        registerLumirrowScreens();
    }

};

// Skeletons for the boy and the girl that have every animation the main screen plays (and no
// pictures), for a pack that does not have the characters yet. A pack that has them wins.
inline std::string writeCharacterSkeletons() {
    const std::string dir = harness::makeTempDir("lumirrow-characters");
    // Each animation lasts a second.
    const char* names[] = {"Idle_Eb", "idle_EB", "idle", "Dance", "Down_cross_left_talk", "Happy", "Left_side",
                           "Right_side", "Think", "cute_smile", "jump", "say_yes", "up", "clap_happy"};
    std::string animations;
    for (const char* n : names) {
        if (!animations.empty()) animations += ",";
        animations += std::string("\"") + n +
                      R"(":{"bones":{"root":{"rotate":[{"time":0,"angle":0},{"time":1,"angle":5}]}}})";
    }
    for (const char* who : {"boy", "girl"}) {
        std::ofstream(dir + "/" + who + ".json")
            << R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"root"}],"animations":{)" << animations << "}}";
        std::ofstream(dir + "/" + who + ".atlas") << who << ".png\nsize: 4,4\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
    }
    return dir;
}

// A fresh game on the headless backends, advanced until the main screen has entered.
class MainScreenFixture {
public:
    explicit MainScreenFixture(harness::Options options = {}) : h(std::move(options)) {
        characters = writeCharacterSkeletons();
        eng::resources().addSearchPath(characters);
        reachMain();
    }
    ~MainScreenFixture() {
        std::error_code ec;
        std::filesystem::remove_all(characters, ec);
    }

    // Advances to the next main screen's entry and remembers when it entered.
    void reachMain() {
        for (int i = 0; i < 120 && !entered(); ++i) h.frames(1);
        ASSERT_EQ(h.sceneName(), "Main_Screen");
        for (auto& e : h.eventsOf("scene"))
            if (e.name == "Main_Screen") t0 = e.t;
    }
    // Advances to `seconds` after the main screen entered.
    void at(double seconds) {
        const double wait = t0 + seconds - h.time();
        if (wait > 0) h.advance(wait);
    }
    Main_Screen* screen() const { return dynamic_cast<Main_Screen*>(h.root()); }

    harness::Harness h;
    std::string characters;
    double t0 = 0;

private:
    bool entered() const { return h.sceneName() == "Main_Screen" && dynamic_cast<Main_Screen*>(h.root()); }
};

}  // namespace main_test
