// The particle simulation, independent of any node: emits, ages and moves particles by dt.
//
// Emission follows a fixed timetable: particle k is due at k / rate seconds after the start
// (rate = maxParticles / particleLifespan), for as long as the duration lasts (for ever when it is
// negative). A particle that falls due inside a step is aged by the part of the step after its due
// time, so the picture does not depend on the frame rate. A due particle that finds the system full
// is not made up for later.
//
// Each particle lives max(0, particleLifespan + particleLifespanVariance × r) seconds, r in
// [-1, 1]; one that gets no life is not shown. A base lifespan of 0 with a variance means the
// maximum rate: every step while emitting fills the system up to maxParticles (at most that many
// births a step), the births counting from the step's start.
//
// Random draws per particle, in this order, each in [-1, 1] from eng::random32(): life, position
// x, y, start colour r, g, b, a, end colour r, g, b, a, start size, end size (only when the end
// size is not "same as start"), start spin, end spin, then for gravity mode direction angle, speed,
// radial and tangential acceleration, for radius mode start radius, end radius, angle and turn rate.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"
#include "engine/particles/particle_config.hpp"

namespace eng {

struct Particle {
    Vec2 pos;        // offset from the emitter's origin, in the emitter's units
    Vec2 origin;     // the emitter's origin at birth (scene or parent space; see PositionType)
    Color4F color, deltaColor;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;  // degrees, clockwise
    float timeToLive = 0;                   // seconds left
    float age = 0;
    // Gravity mode
    Vec2 dir;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode
    float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;  // radians for the angles
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleConfig config = {});

    const ParticleConfig& config() const { return config_; }
    ParticleConfig& mutableConfig() { return config_; }

    // Starts over: no particles, emission from the beginning of the timetable.
    void reset();
    // Stops emitting; living particles run out their lives.
    void stop();
    bool isActive() const { return active_; }
    // Not emitting and no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }

    // One step. `origin` is where the emitter's origin is now in the space new particles record
    // (the node passes the scene or parent position for free/relative systems).
    void update(float dt, Vec2 origin = {});

    const std::vector<Particle>& particles() const { return particles_; }
    int count() const { return static_cast<int>(particles_.size()); }
    double elapsed() const { return elapsed_; }

private:
    void spawn(Vec2 origin, float age);
    bool advance(Particle& p, float dt) const;  // false when the particle died

    ParticleConfig config_;
    std::vector<Particle> particles_;
    bool active_ = true;
    double elapsed_ = 0;
    uint64_t nextIndex_ = 0;  // index of the next particle in the emission timetable
};

// A random value in [-1, 1] from the engine's random source.
float randomMinus1To1();

}  // namespace eng
