// The start-up runs the screens share.
//
// beginScreen (the games and the player selection): sound effects stopped, the promotion's home
// popup off, the analytics screen view, back key off, touches on.
//
// startMenuScreen (the player and game selection screens): the particle layer (drawing order
// 100, kept in the screen's global), the background (the wide picture on the tall phone), the
// promotion's "more" button hidden, and the settings panel whose loading screen covers the screen
// until the screen is ready (drawing order 100, kept in its global).
#pragma once

#include <memory>

namespace eng {
class Layer;
class Node;
class Sprite;
}  // namespace eng
class ParticleSetup;
class SettingPanel;

struct MenuScreenStart {
    std::weak_ptr<ParticleSetup>* particles = nullptr;
    const char* background = "";
    const char* wideBackground = "";
    std::weak_ptr<SettingPanel>* panel = nullptr;
};

void beginScreen(eng::Layer& screen, const char* analyticsName);

// Runs the steps on `screen`; returns the background.
eng::Sprite* startMenuScreen(eng::Node& screen, const MenuScreenStart& start);

// The top bar's player switcher of the settings screen and the parents' area: the previous and
// next arrows and the name box between them, added to `screen` in that order.
struct PlayerSwitcher {
    eng::Sprite* leftArrow = nullptr;
    eng::Sprite* rightArrow = nullptr;
    eng::Sprite* nameBox = nullptr;
};
PlayerSwitcher addPlayerSwitcher(eng::Node& screen);
