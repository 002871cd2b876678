/*
 * Turns burst requests into delayed particle systems. A public call stores its flag and point in
 * that operation's Pending and makes sure its timer is set. The timer callback reads the Pending
 * when it fires, plays a sound where the case has one, and lets burst() build the system as a
 * child of this layer. The Pending is thus the only link between a request and its burst.
 */
#include "effects/ParticleSetup.hpp"

#include "engine/engine.hpp"
#include "engine/particles/particle_system.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"

namespace {

constexpr int kMatchingCardsGame = 7;

}  // namespace

std::shared_ptr<ParticleSetup> ParticleSetup::create() { return eng::createNode<ParticleSetup>(); }

ParticleSetup* ParticleSetup::addTo(eng::Node& screen, std::weak_ptr<ParticleSetup>* global, int z) {
    auto layer = create();
    if (!layer) return nullptr;
    // The weak global and the raw pointer are both taken before the move below, which leaves
    // `layer` empty.
    if (global) *global = layer;
    ParticleSetup* raw = layer.get();
    screen.addChild(std::move(layer), z);
    return raw;
}

bool ParticleSetup::init() {
    setTouchEnabled(true);
    return true;
}

template <auto Fire>
void ParticleSetup::request(Pending& pending, bool big, eng::Vec2 point, float delay) {
    // Stored before the scheduled check, so a waiting timer sees the new values too. If one call
    // asks for 1 s and another follows 0.4 s later, the burst comes 0.6 s after the second call,
    // at the second point.
    pending.big = big;
    pending.point = point;
    if (isScheduled<Fire>()) return;  // the waiting call fires, with the newest flag and point
    scheduleOnce<Fire>(delay);
}

void ParticleSetup::ResetParticle(bool big, eng::Vec2 point, float delay) {
    request<&ParticleSetup::ResetTimer>(reset_, big, point, delay);
}

void ParticleSetup::ResetParticle1(bool big, eng::Vec2 point, float delay) {
    request<&ParticleSetup::ResetTimer1>(reset1_, big, point, delay);
}

void ParticleSetup::SoundParticle(bool flag, eng::Vec2 point, float delay) {
    request<&ParticleSetup::SoundTimer1>(sound_, flag, point, delay);
}

eng::ParticleSystem* ParticleSetup::burst(const std::string& file, eng::Vec2 position, int z, bool restart) {
    auto system = eng::ParticleSystem::create(file);
    eng::ParticleSystem* raw = system.get();
    raw->setScale(POSX(), POSY());
    raw->setPosition(position);
    addChild(system, z);
    if (restart) raw->resetSystem();
    return raw;
}

void ParticleSetup::ResetTimer(float) {
    if (reset_.big) {
        eng::audio().playEffect("particle 2.mp3", false);
        burst("PhaseCompleteParticle.plist", atPos(512, 384), 100000, false);
    } else {
        eng::audio().playEffect("particle 1.mp3", false);
        burst("ToolCompleteParticle.plist", reset_.point, 10000, true);
    }
}

void ParticleSetup::ResetTimer1(float) {
    if (reset1_.big) {
        burst("ToolCompleteParticle.plist", reset1_.point, 100000, false);
        return;
    }
    eng::audio().playEffect(Selected_Level == kMatchingCardsGame ? "match sparkle.mp3" : "tap sparkle.mp3", false);
    burst("ToolCompleteParticle.plist", reset1_.point, 10000, true);
}

void ParticleSetup::SoundTimer1(float) { burst("SoundParticle.plist", sound_.point, 10000, true); }
