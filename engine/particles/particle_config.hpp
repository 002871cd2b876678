// The settings of a particle emitter as particle plist files write them (the format particle
// editors export: maxParticles, duration, emitterType, gravity- and radius-mode values with their
// variances, colours, sizes, spin, blend functions, textureFileName / textureImageData).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backend/renderer.hpp"
#include "engine/math.hpp"

namespace eng {

enum class EmitterMode { Gravity = 0, Radius = 1 };

// How particles relate to the emitter once emitted.
//  Free:     they stay where they were emitted in the scene; moving the emitter leaves them behind.
//  Relative: they stay where they were emitted in the emitter's parent; moving the parent drags them.
//  Grouped:  they move with the emitter node.
enum class PositionType { Free = 0, Relative = 1, Grouped = 2 };

struct ParticleConfig {
    // A negative duration means endless (the files write -1).
    static constexpr float kDurationInfinity = -1;
    // End size key value meaning "same as the start size".
    static constexpr float kStartSizeEqualToEndSize = -1;
    // Files asking for more particles than this are clamped (one warning): nothing the game shows
    // needs more, and a broken file must not make the game allocate without bound.
    static constexpr int kMaxParticlesLimit = 10000;

    int maxParticles = 0;
    float duration = kDurationInfinity;
    EmitterMode mode = EmitterMode::Gravity;
    PositionType positionType = PositionType::Free;

    float life = 0, lifeVar = 0;         // seconds
    float angle = 0, angleVar = 0;       // degrees, counter-clockwise from +x (y up)
    Vec2 sourcePosition;                 // where the node is placed on creation
    Vec2 posVar;                         // emission spread around the node's origin

    float startSize = 0, startSizeVar = 0;
    float endSize = kStartSizeEqualToEndSize, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0;  // degrees, clockwise
    float endSpin = 0, endSpinVar = 0;

    Color4F startColor{0, 0, 0, 0}, startColorVar{0, 0, 0, 0};
    Color4F endColor{0, 0, 0, 0}, endColorVar{0, 0, 0, 0};

    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    bool rotationIsDir = false;

    // Radius mode: the radius goes from the max value at birth to the min value at death while the
    // particle turns about the emitter.
    float startRadius = 0, startRadiusVar = 0;  // "maxRadius", "maxRadiusVariance"
    float endRadius = 0, endRadiusVar = 0;      // "minRadius", "minRadiusVariance"
    float rotatePerSecond = 0, rotatePerSecondVar = 0;  // degrees

    BlendFunc blend = BlendFunc::alpha();
    std::string textureFileName;
    std::string textureImageData;  // base64 of a gzip- or zlib-compressed picture file

    // Particles per second: maxParticles / particleLifespan, the rate that keeps a full system
    // full. A lifespan of 0 (or less) with a variance that lets particles live means "as fast as
    // the system allows" (the common engines' reading of such files): infinity, and the emitter
    // then refills the system every step. 0 when no particle can live (or maxParticles is 0).
    float emissionRate() const;
};

// Parses particle plist text (XML or binary). Missing keys keep the defaults above; values of the
// wrong type count as missing. Returns false (with a reason) when the data is not a property list
// whose root is a dictionary.
bool parseParticleConfig(const std::string& data, ParticleConfig& out, std::string* error = nullptr);

// Decodes textureImageData: base64, then gzip or zlib inflation (raw picture bytes are accepted
// as they are). The result is capped at kMaxEmbeddedImageBytes. False when nothing usable came out.
inline constexpr size_t kMaxEmbeddedImageBytes = 32u << 20;
bool decodeEmbeddedImage(const std::string& base64, std::vector<uint8_t>& out);

}  // namespace eng
