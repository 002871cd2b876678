#include "engine/random.hpp"

#include <cstdlib>
#include <memory>

namespace eng {
namespace {
RandomSource g_source;
}

uint32_t random32() { return g_source ? g_source() : arc4random(); }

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
