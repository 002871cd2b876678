/*
 * Simulates particles in steps: update first ages the living ones through advance and drops the
 * dead, then works out which births fall inside the step and passes those there is room for to
 * spawn. spawn draws the starting values, turns start and end values into rates per second, and
 * runs the same advance for the time since the birth was due. Ageing therefore has to come before
 * births, or new particles would be aged twice. elapsed_ and nextIndex_ together say where
 * emission stands, so they are reset together.
 */
#include "engine/particles/particle_emitter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/random.hpp"

namespace eng {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Each channel is drawn in its own statement, which fixes the order r, g, b, a. Variance can leave
// the range, hence the clamp: 0.9 with a variance of 0.3 and a draw of 1 gives 1.2, kept as 1.
Color4F varied(const Color4F& base, const Color4F& var) {
    Color4F c;
    c.r = clamp01(base.r + var.r * randomMinus1To1());
    c.g = clamp01(base.g + var.g * randomMinus1To1());
    c.b = clamp01(base.b + var.b * randomMinus1To1());
    c.a = clamp01(base.a + var.a * randomMinus1To1());
    return c;
}

}  // namespace

float randomMinus1To1() { return static_cast<float>(static_cast<double>(random32()) / 4294967295.0 * 2.0 - 1.0); }

ParticleEmitter::ParticleEmitter(ParticleConfig config) : config_(std::move(config)) {
    particles_.reserve(static_cast<size_t>(std::max(0, config_.maxParticles)));
}

void ParticleEmitter::reset() {
    particles_.clear();
    active_ = true;
    elapsed_ = 0;
    nextIndex_ = 0;
}

void ParticleEmitter::stop() { active_ = false; }

void ParticleEmitter::spawn(Vec2 origin, float age) {
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVar * randomMinus1To1());
    p.pos.x = c.posVar.x * randomMinus1To1();
    p.pos.y = c.posVar.y * randomMinus1To1();
    p.origin = origin;
    p.color = varied(c.startColor, c.startColorVar);
    Color4F end = varied(c.endColor, c.endColorVar);
    // A particle without life divides by 1 instead of 0. It is dropped only after its remaining
    // draws, so the number of random values used does not depend on the life drawn.
    float life = p.timeToLive > 0 ? p.timeToLive : 1.0f;
    p.deltaColor = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};
    p.size = std::max(0.0f, c.startSize + c.startSizeVar * randomMinus1To1());
    if (c.endSize == ParticleConfig::kStartSizeEqualToEndSize) {
        p.deltaSize = 0;
    } else {
        float endSize = std::max(0.0f, c.endSize + c.endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - p.size) / life;
    }
    p.rotation = c.startSpin + c.startSpinVar * randomMinus1To1();
    float endSpin = c.endSpin + c.endSpinVar * randomMinus1To1();
    p.deltaRotation = (endSpin - p.rotation) / life;

    if (c.mode == EmitterMode::Gravity) {
        float a = degToRad(c.angle + c.angleVar * randomMinus1To1());
        float speed = c.speed + c.speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * speed;
        p.radialAccel = c.radialAccel + c.radialAccelVar * randomMinus1To1();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * randomMinus1To1();
        // Negated because atan2 counts counter-clockwise and rotation clockwise: a particle
        // heading straight up gets -90.
        if (c.rotationIsDir) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        p.radius = c.startRadius + c.startRadiusVar * randomMinus1To1();
        float endRadius = c.endRadius + c.endRadiusVar * randomMinus1To1();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = degToRad(c.angle + c.angleVar * randomMinus1To1());
        // Held in radians per second despite the field's name; advance adds it straight to angle.
        p.degreesPerSecond = degToRad(c.rotatePerSecond + c.rotatePerSecondVar * randomMinus1To1());
        // Replaces the posVar offset drawn above. The minus signs put angle 0 to the left of the
        // emitter, at (-radius, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    if (p.timeToLive <= 0) return;
    if (age > 0 && !advance(p, age)) return;
    particles_.push_back(p);
}

bool ParticleEmitter::advance(Particle& p, float dt) const {
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) return false;
    p.age += dt;
    if (config_.mode == EmitterMode::Gravity) {
        Vec2 radial;
        float len = p.pos.length();
        if (len > 0) radial = p.pos / len;
        Vec2 tangential(-radial.y, radial.x);
        Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
        // The velocity changes first and the position uses the new value; swapping these steps
        // would change the paths.
        p.dir += accel * dt;
        p.pos += p.dir * dt;
        if (config_.rotationIsDir) p.rotation = -radToDeg(std::atan2(p.dir.y, p.dir.x));
    } else {
        p.angle += p.degreesPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    p.color.r += p.deltaColor.r * dt;
    p.color.g += p.deltaColor.g * dt;
    p.color.b += p.deltaColor.b * dt;
    p.color.a += p.deltaColor.a * dt;
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    if (!config_.rotationIsDir || config_.mode != EmitterMode::Gravity) p.rotation += p.deltaRotation * dt;
    return true;
}

void ParticleEmitter::update(float dt, Vec2 origin) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    size_t kept = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        if (advance(particles_[i], dt)) particles_[kept++] = particles_[i];
    }
    particles_.resize(kept);
    double start = elapsed_, end = elapsed_ + dt;
    elapsed_ = end;
    if (!active_) return;
    float rate = config_.emissionRate();
    bool endless = config_.duration < 0;
    double stopAt = endless ? end : std::min(end, static_cast<double>(config_.duration));
    // Tries are counted as well as particles, because a draw that gives no life leaves count()
    // unchanged.
    if (std::isinf(rate) && start < stopAt - 1e-6) {
        // No lifespan: as fast as the system allows, a step's births due at its start.
        for (int attempts = 0; count() < config_.maxParticles && attempts < config_.maxParticles; ++attempts)
            spawn(origin, static_cast<float>(end - start));
    } else if (rate > 0 && std::isfinite(rate)) {
        double interval = 1.0 / rate;
        // At most one system's worth of births per step: with absurdly short lives nothing ever
        // fills the system, and the loop must still end.
        int attempts = 0;
        while (true) {
            // Multiplying the index, instead of summing intervals, keeps rounding errors from
            // piling up. At rate 50 a step from 0.10 to 0.15 takes indices 5, 6 and 7, due at
            // 0.10, 0.12 and 0.14, with ages 0.05, 0.03 and 0.01.
            double due = static_cast<double>(nextIndex_) * interval;
            // The tolerance keeps a birth due exactly at the end of a duration written as a float
            // (0.1f is a little more than 0.1) out of the burst.
            if (due >= stopAt - 1e-6) break;
            if (count() >= config_.maxParticles || attempts++ >= config_.maxParticles) {
                // Full: skip every due time up to the end of this step at once.
                // (Capped: with absurd rates the index would not fit the counter.)
                double skipTo = std::min(std::ceil(stopAt / interval), 9e18);
                // With stopAt 0.15 and interval 0.02 the quotient 7.5 rounds up to 8, whose due
                // time 0.16 lies past the step. The max keeps the index moving forward.
                nextIndex_ = std::max(nextIndex_ + 1, static_cast<uint64_t>(skipTo));
                break;
            }
            ++nextIndex_;
            // A birth held back by the tolerance can be due just before this step; measuring from
            // start keeps its age within dt.
            spawn(origin, static_cast<float>(end - std::max(due, start)));
        }
    }
    if (!endless && elapsed_ >= config_.duration) active_ = false;
}

}  // namespace eng
