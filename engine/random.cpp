#include "engine/random.hpp"

#include <cstdlib>
#include <memory>

#if defined(__EMSCRIPTEN__)
#include <unistd.h>

#include <chrono>
#endif

namespace eng {
namespace {
RandomSource g_source;

#if defined(__EMSCRIPTEN__)
// The browser has no arc4random: getentropy() reads the page's crypto source, a block at a time
// (each call crosses into JavaScript). Should that fail, a clock-seeded generator takes over.
uint32_t systemRandom32() {
    static uint32_t block[64];
    static size_t next = sizeof block / sizeof block[0];
    static RandomSource fallback;
    if (fallback) return fallback();
    if (next == sizeof block / sizeof block[0]) {
        if (getentropy(block, sizeof block) != 0) {
            fallback = seededRandomSource(
                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
            return fallback();
        }
        next = 0;
    }
    return block[next++];
}
#else
uint32_t systemRandom32() { return arc4random(); }
#endif
}  // namespace

uint32_t random32() { return g_source ? g_source() : systemRandom32(); }

RandomSource setRandomSource(RandomSource source) {
    std::swap(g_source, source);
    return source;
}

RandomSource seededRandomSource(uint64_t seed) {
    // splitmix64: small, well distributed, and stable across platforms.
    auto state = std::make_shared<uint64_t>(seed);
    return [state]() {
        uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
    };
}

}  // namespace eng
