/*
 * Fills the screen directory with a factory for each menu screen and each game. A factory is a
 * lambda that calls the class's createScene, so a scene is built when the factory is called and
 * not here. Menu screens go in under a ScreenId, games under a number.
 */
#include "games/Screens.hpp"

#include "games/FleshCard.hpp"
#include "games/GearView.hpp"
#include "games/Phase_3.hpp"
#include "games/Phase_4.hpp"
#include "games/Phase_7.hpp"
#include "games/phase1.hpp"
#include "games/phase5.hpp"
#include "menus/Level_Screen.hpp"
#include "menus/Main_Screen.hpp"
#include "menus/Parent_Gate.hpp"
#include "menus/Parents_Area.hpp"
#include "menus/Player_Selection_View.hpp"
#include "shell/ScreenDirectory.hpp"
#include "menus/Setting_Screen.hpp"

void registerLumirrowScreens() {
    // Each screen adds itself here as it is built.
    registerScreen(ScreenId::Main_Screen, [] { return Main_Screen::createScene(); });
    registerScreen(ScreenId::Player_Selection_View, [] { return Player_Selection_View::createScene(); });
    registerScreen(ScreenId::Level_Screen, [] { return Level_Screen::createScene(); });
    registerScreen(ScreenId::Setting_Screen, [] { return Setting_Screen::createScene(); });
    registerScreen(ScreenId::Parent_Gate, [] { return Parent_Gate::createScene(); });
    registerScreen(ScreenId::Parents_Area, [] { return Parents_Area::createScene(); });
    // The number picks the game, not the order of these lines or a digit in the class name: phase1
    // is game 2, the gameNumber its constructor gives.
    registerGameScreen(3, [] { return Phase_3::createScene(); });
    registerGameScreen(4, [] { return Phase_4::createScene(); });
    registerGameScreen(5, [] { return phase5::createScene(); });
    registerGameScreen(6, [] { return FleshCard::createScene(); });
    registerGameScreen(2, [] { return phase1::createScene(); });
    registerGameScreen(7, [] { return Phase_7::createScene(); });
    registerGameScreen(1, [] { return GearView::createScene(); });
}
