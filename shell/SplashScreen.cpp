#include "shell/SplashScreen.hpp"

#include "bridge/demoClass.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Layout.hpp"

namespace {

SceneFactory& mainScreenFactory() {
    static SceneFactory factory;
    return factory;
}

}  // namespace

void setMainScreenSceneFactory(SceneFactory factory) { mainScreenFactory() = std::move(factory); }

std::shared_ptr<eng::Scene> SplashScreen::createScene() {
    auto scene = eng::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

std::shared_ptr<SplashScreen> SplashScreen::create() { return eng::createNode<SplashScreen>(); }

bool SplashScreen::init() {
    demoClass::TESKPromotion_HideMoreButton();
    demoClass::TESKPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);  // touches are taken and ignored

    auto sprite = eng::Sprite::create("Default~ipad 2.png");
    fillScreen(*sprite);
    splash = sprite.get();
    addChild(sprite);

    scheduleOnce("RunMyScene", [this](float) { RunMyScene(); }, 0.5f);
    return true;
}

void SplashScreen::RunMyScene() {
    const SceneFactory& factory = mainScreenFactory();
    std::shared_ptr<eng::Scene> next = factory ? factory() : nullptr;
    if (!next) {
        eng::logOnce(eng::LogLevel::Error, "splash-no-main-screen", "shell",
                     "no main screen is registered: the splash stays");
        return;
    }
    eng::director().replaceScene(next);
}
