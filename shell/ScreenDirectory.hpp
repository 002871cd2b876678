// Screens are made through this directory, so that a lower layer can lead to a higher one (the
// splash to the main screen, the settings screen back to the main screen, a game's panel to the next
// game) without including it. The top layer registers every screen once at start-up
// (registerLumirrowScreens in games/Screens.hpp).
#pragma once

#include <functional>
#include <memory>

#include "engine/node.hpp"

enum class ScreenId {
    Main_Screen,
    Player_Selection_View,
    Level_Screen,
    Setting_Screen,
    Parent_Gate,
    Parents_Area,
};

using SceneFactory = std::function<std::shared_ptr<eng::Scene>()>;

void registerScreen(ScreenId id, SceneFactory factory);
// Games by their game number (`Selected_Level`, 1..7).
void registerGameScreen(int selectedLevel, SceneFactory factory);

bool hasScreen(ScreenId id);

// A new scene of the screen; null (with one logged warning) when nothing is registered for it.
std::shared_ptr<eng::Scene> makeScreen(ScreenId id);
std::shared_ptr<eng::Scene> makeGameScreen(int selectedLevel);
// Whether a game is registered for the number (without making its scene).
bool hasGameScreen(int selectedLevel);
