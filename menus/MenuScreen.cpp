#include "menus/MenuScreen.hpp"

#include "bridge/GoogleAnalytics.hpp"
#include "bridge/demoClass.hpp"
#include "effects/ParticleSetup.hpp"
#include "menus/SettingPanel.hpp"
#include "engine/engine.hpp"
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
