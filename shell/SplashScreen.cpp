#include "shell/SplashScreen.hpp"

#include "bridge/demoClass.hpp"
#include "engine/engine.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"

std::shared_ptr<eng::Scene> SplashScreen::createScene() { return eng::sceneWith<SplashScreen>(); }

std::shared_ptr<SplashScreen> SplashScreen::create() { return eng::createNode<SplashScreen>(); }

bool SplashScreen::init() {
    demoClass::TESKPromotion_HideMoreButton();
    demoClass::TESKPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);  // touches are taken and ignored

    auto sprite = eng::Sprite::create(kPicture);
    fillScreen(*sprite);
    splash = sprite.get();
    addChild(sprite);

    // The main screen follows in half a second: its pictures (those it asked for last time) are
    // decoded meanwhile, so its first frame does not wait for them.
    eng::textures().warmScene("Main_Screen");
    // Its texts come from the string table (55 languages), which takes some 10-30 ms to read:
    // read while the splash stands still instead of in the frame the main screen is built in.
    scheduleOnce<&SplashScreen::ReadTexts>(kReadTextsAt);
    scheduleOnce<&SplashScreen::RunMyScene>(0.5f);
    return true;
}

void SplashScreen::ReadTexts() { multiLanguageTable(); }

void SplashScreen::RunMyScene() {
    // Without a registered main screen the directory logs it and the splash stays.
    if (auto next = makeScreen(ScreenId::Main_Screen)) eng::director().replaceScene(next);
}
