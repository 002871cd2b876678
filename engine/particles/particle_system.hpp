// ParticleSystem: a node that runs a ParticleEmitter, stepped every frame by the scheduler while it
// is in the running scene, and draws each particle as a textured, tinted, turned square.
//
// A system starts emitting as soon as it is created. One with a duration stops emitting when the
// duration is over and, unless auto-remove is set, stays in the scene with no particles (it can be
// restarted with resetSystem). A file that is missing or cannot be read logs a warning and gives an
// empty system that still works as a node.
#pragma once

#include <memory>
#include <string>

#include "engine/node.hpp"
#include "engine/sprite.hpp"
#include "engine/particles/particle_config.hpp"
#include "engine/particles/particle_emitter.hpp"

namespace eng {

struct Texture;

class ParticleSystem : public Node {
public:
    using PositionType = eng::PositionType;
    // setDuration value for a system that never stops emitting.
    static constexpr float kDurationInfinity = ParticleConfig::kDurationInfinity;

    ParticleSystem();
    static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
    static std::shared_ptr<ParticleSystem> createWithConfig(const ParticleConfig& config,
                                                            const std::string& name = "");

    // Emission starts over from the beginning (living particles are dropped).
    void resetSystem();
    // Emission stops; living particles run out their lives.
    void stopSystem();
    bool isActive() const { return emitter_.isActive(); }
    int getParticleCount() const { return emitter_.count(); }
    int getTotalParticles() const { return emitter_.config().maxParticles; }

    void setPositionType(PositionType t) { emitter_.mutableConfig().positionType = t; }
    PositionType getPositionType() const { return emitter_.config().positionType; }
    // Seconds of emission; negative: endless. Takes effect on the running system.
    void setDuration(float seconds) { emitter_.mutableConfig().duration = seconds; }
    float getDuration() const { return emitter_.config().duration; }
    // When set, a system that has finished (not emitting, no particle left) removes itself from its
    // parent. Off by default: finished systems stay.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setBlendFunc(BlendFunc b) { emitter_.mutableConfig().blend = b; }
    BlendFunc getBlendFunc() const { return emitter_.config().blend; }
    void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    const std::shared_ptr<Texture>& getTexture() const { return texture_; }
    // The file the system was made from ("" for a configuration given directly).
    const std::string& getFileName() const { return file_; }

    const ParticleEmitter& emitter() const { return emitter_; }
    // Where a particle is in scene coordinates now.
    Vec2 particleWorldPosition(const Particle& p) const;

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) override;

private:
    void loadTexture(const std::string& plistFile);
    Vec2 currentOrigin() const;
    // Transform from a particle's own space (centred on it, unturned) to the scene.
    AffineTransform particleToWorld(const Particle& p, const AffineTransform& nodeToWorld) const;

    ParticleEmitter emitter_;
    std::shared_ptr<Texture> texture_;
    std::string file_;
    bool autoRemove_ = false;
    QuadBatch batch_;  // reused every frame
};

}  // namespace eng
