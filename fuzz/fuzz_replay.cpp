// Fuzz target: the recording parser. A recording that parses writes out as one that parses to the
// same events (times to a thousandth, coordinates to a hundredth), and writing that again gives the
// same text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    lumirrow::Recording first, second;
    std::string error;
    if (!lumirrow::parseRecording(text, first, error)) return 0;
    const std::string written = lumirrow::formatRecording(first);
    if (!lumirrow::parseRecording(written, second, error)) std::abort();
    if (second.seed != first.seed || second.events.size() != first.events.size()) std::abort();
    for (size_t i = 0; i < first.events.size(); ++i) {
        const auto& a = first.events[i];
        const auto& b = second.events[i];
        if (!std::isfinite(b.t) || !std::isfinite(b.design.x) || !std::isfinite(b.design.y)) std::abort();
        if (std::fabs(a.t - b.t) > 0.0005 + 1e-9 || a.type != b.type || a.touchId != b.touchId) std::abort();
        if (std::fabs(a.design.x - b.design.x) > 0.01 || std::fabs(a.design.y - b.design.y) > 0.01) std::abort();
    }
    if (lumirrow::formatRecording(second) != written) std::abort();
    return 0;
}
