// ParticleSetup: a layer that fires one-shot particle bursts with their sounds. One instance serves
// any number of bursts; the games add it to their scene at a high drawing order.
//
//   timer         burst                        sound                          file                           z       restarted
//   ResetTimer    small (big = false) at point "particle 1.mp3"               ToolCompleteParticle.plist     10000   yes
//   ResetTimer    big (big = true) at (512,384) "particle 2.mp3"              PhaseCompleteParticle.plist    100000  no
//   ResetTimer1   sparkle (big = false)        "match sparkle.mp3" in game 7, ToolCompleteParticle.plist     10000   yes
//                                              else "tap sparkle.mp3"
//   ResetTimer1   big = true                   none                           ToolCompleteParticle.plist     100000  no
//   SoundTimer1   note burst                   none                           SoundParticle.plist            10000   yes
//
// Every system is scaled by (POSX, POSY) and stays in the layer when it has finished. Each operation
// has one pending timer: a call made while an earlier call of the same operation still waits only
// replaces the flag and point it will use, and a single burst fires when the first call's delay
// runs out. The three operations keep their pending flag and point apart, so a pending burst of one
// never moves to the point of another.
#pragma once

#include <memory>
#include <string>

#include "engine/math.hpp"
#include "engine/node.hpp"

namespace eng {
class ParticleSystem;
}

class ParticleSetup : public eng::Layer {
public:
    static std::shared_ptr<ParticleSetup> create();
    // A new particle layer added to `screen` at drawing order `z` and kept in the screen's global
    // (when one is given); null when it cannot be made.
    static ParticleSetup* addTo(eng::Node& screen, std::weak_ptr<ParticleSetup>* global = nullptr, int z = 100);
    bool init();

    void ResetParticle(bool big, eng::Vec2 point, float delay);
    void ResetParticle1(bool big, eng::Vec2 point, float delay);
    // `flag` is not used.
    void SoundParticle(bool flag, eng::Vec2 point, float delay);

    // The timers' callbacks.
    void ResetTimer(float dt);
    void ResetTimer1(float dt);
    void SoundTimer1(float dt);

private:
    struct Pending {
        bool big = false;
        eng::Vec2 point;
    };
    // One pending timer per operation: Fire (ResetTimer, ResetTimer1 or SoundTimer1) under its own name.
    template <auto Fire>
    void request(Pending& pending, bool big, eng::Vec2 point, float delay);
    eng::ParticleSystem* burst(const std::string& file, eng::Vec2 position, int z, bool restart);

    Pending reset_;
    Pending reset1_;
    Pending sound_;
};
