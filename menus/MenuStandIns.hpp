// ADAPTER — temporary stand-ins for pieces that another part of the code base is about to provide:
// the particle layer and the sound action (effects/).
//
// Each function names the call it stands for. They do the least that keeps the player selection
// and game selection screens running (an empty node, a plain delay); none of them imitates the
// real piece. When a piece is on main its call replaces the function here, and this file goes
// away with the last of them.
#pragma once

#include <memory>
#include <string>

#include "engine/action.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"

namespace standin {

// ParticleSetup::create(): the screen's particle layer.
std::shared_ptr<eng::Node> createParticleLayer();
// ParticleSetup::ResetParticle(false, point, 0) on that layer: the small burst at a point.
void resetParticle(eng::Node* particleLayer, eng::Vec2 point);

// SoundAction::create(file, seconds): plays the effect for the action's duration.
eng::FiniteActionPtr createSoundAction(const std::string& file, float seconds);

}  // namespace standin
