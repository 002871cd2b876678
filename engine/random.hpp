// The game's random source: libc's arc4random() (in the browser, its crypto source through
// getentropy()) unless a test or --seed installs another.
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

uint32_t random32();

// Replaces the source; an empty function restores the system's source. Returns the previous source.
using RandomSource = std::function<uint32_t()>;
RandomSource setRandomSource(RandomSource source);

// A deterministic source for replays (--seed N): the same seed gives the same sequence.
RandomSource seededRandomSource(uint64_t seed);

}  // namespace eng
