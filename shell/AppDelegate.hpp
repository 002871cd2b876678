// The game's launch handler and its background/foreground handlers.
#pragma once

#include <memory>

#include "engine/application.hpp"

// Creates the game's application object; the front end calls its launch handler once the engine
// has booted.
std::unique_ptr<eng::Application> createLumirrowApplication();

// Puts every process-wide global of the game back to its start value, as in a freshly started
// process. The test harness calls it before each boot of the game.
void resetGlobalsForNewProcess();
