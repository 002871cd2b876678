/*
 * Brings screens to a common starting state and builds pieces that several of them share. The
 * functions keep no state: what they create goes to the given screen as its child, and the raw
 * pointers they return last only as long as that child does.
 */
#include "menus/MenuScreen.hpp"

#include "bridge/GoogleAnalytics.hpp"
#include "bridge/demoClass.hpp"
#include "effects/ParticleSetup.hpp"
#include "menus/SettingPanel.hpp"
#include "engine/engine.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"

void beginScreen(eng::Layer& screen, const char* analyticsName) {
    eng::audio().stopAllEffects();
    demoClass::TESKPromotion_ShowHomeScreenPopup(false);
    GoogleAnalytics::sendScreen(analyticsName);
    screen.setKeypadEnabled(false);
    screen.setTouchEnabled(true);
}

eng::Sprite* startMenuScreen(eng::Node& screen, const MenuScreenStart& start) {
    ParticleSetup::addTo(screen, start.particles);
    eng::Sprite* background = addScreenBackground(screen, start.background, start.wideBackground);
    demoClass::TESKPromotion_HideMoreButton();
    SettingPanel::addTo(screen, start.panel);
    return background;
}

PlayerSwitcher addPlayerSwitcher(eng::Node& screen) {
    const float I5 = float(I5_Width);
    PlayerSwitcher bar;
    auto add = [&](const char* picture, float x, float y, bool flipped) {
        auto sprite = eng::Sprite::create(picture);
        sprite->setFlippedX(flipped);
        sprite->setPosition(atPos(x - I5, y));
        setScaledBy(*sprite, 1);
        // Taken before the local pointer goes away; after the return it is the screen's child list
        // that keeps the sprite alive.
        eng::Sprite* raw = sprite.get();
        screen.addChild(sprite);
        return raw;
    };
    // Both arrows use one picture, mirrored for the left one.
    bar.leftArrow = add("Setting_NextPrev_Buttons.png", 42, 717, true);
    bar.rightArrow = add("Setting_NextPrev_Buttons.png", 332, 715, false);
    bar.nameBox = add("Setting_User_Name_Box.png", 185, 716, false);
    return bar;
}
