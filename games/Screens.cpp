#include "games/Screens.hpp"

#include "shell/ScreenDirectory.hpp"

void registerLumirrowScreens() {
    // Each screen adds itself here as it is built, e.g.
    // registerScreen(ScreenId::Main_Screen, [] { return Main_Screen::createScene(); });
}
