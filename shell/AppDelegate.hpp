// The game's launch handler and its background/foreground handlers.
#pragma once

#include <memory>

#include "engine/application.hpp"

// Creates the game's application object; the front end calls its launch handler once the engine
// has booted.
std::unique_ptr<eng::Application> createLumirrowApplication();
