#include "games/Screens.hpp"

#include "menus/Main_Screen.hpp"
#include "shell/ScreenDirectory.hpp"

void registerLumirrowScreens() {
    // Each screen adds itself here as it is built.
    registerScreen(ScreenId::Main_Screen, [] { return Main_Screen::createScene(); });
}
