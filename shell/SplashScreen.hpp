// The first scene: the splash picture for half a second, then the main screen without a transition.
#pragma once

#include <memory>

#include "engine/node.hpp"
#include "engine/sprite.hpp"

class SplashScreen : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<SplashScreen> create();
    bool init();

    // The picture it shows (a program with a window starts decoding it while the window is made).
    static constexpr const char* kPicture = "Default~ipad 2.png";

    // Replaces the running scene with the main screen's scene (from the screen directory), without
    // a transition.
    void RunMyScene();
    // Reads the string table the main screen's texts come from (kept in memory from then on).
    void ReadTexts();
    // In the second frame: the first is drawn before it.
    static constexpr float kReadTextsAt = 1.5f / 60.0f;

    eng::Sprite* splash = nullptr;
};
