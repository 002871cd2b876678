// The first scene: the splash picture for half a second, then the main screen without a transition.
#pragma once

#include <functional>
#include <memory>

#include "engine/node.hpp"
#include "engine/sprite.hpp"

class SplashScreen : public eng::Layer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<SplashScreen> create();
    bool init();

    // Replaces the running scene with the main screen's scene, without a transition.
    void RunMyScene();

    eng::Sprite* splash = nullptr;
};

// Where RunMyScene finds the main screen: the menus register Main_Screen's scene constructor here
// before the launch (the shell does not depend on the menus).
using SceneFactory = std::function<std::shared_ptr<eng::Scene>()>;
void setMainScreenSceneFactory(SceneFactory factory);
