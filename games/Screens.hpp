// Registers every screen and game of Lumirrow in the screen directory (shell/ScreenDirectory.hpp).
// The desktop program and the test harness call it once before the launch handler runs.
#pragma once

void registerLumirrowScreens();
