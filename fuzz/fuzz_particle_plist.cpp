// Fuzz target: particle plist loading and a short run of the emitter it configures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/particles/particle_config.hpp"
#include "engine/particles/particle_emitter.hpp"
#include "engine/random.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogLevel(eng::LogLevel::Off);
    // The fixed seed makes the engine's random draws repeat from one process to the next, so an
    // input can be replayed.
    eng::setRandomSource(eng::seededRandomSource(7));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    eng::ParticleConfig config;
    if (!eng::parseParticleConfig(text, config)) return 0;
    std::vector<uint8_t> picture;
    if (!config.textureImageData.empty()) eng::decodeEmbeddedImage(config.textureImageData, picture);
    eng::ParticleEmitter emitter(config);
    // Ordinary frames alternate with stalls of 0.5 s and 3 s. The emitter is then updated again
    // after reset and after stop, so update runs in each of these states.
    for (float dt : {1.0f / 60, 0.5f, 1.0f / 60, 3.0f}) emitter.update(dt, {12, 34});
    emitter.reset();
    emitter.update(1.0f / 30);
    emitter.stop();
    emitter.update(1.0f);
    return 0;
}
