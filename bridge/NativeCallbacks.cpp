#include "bridge/NativeCallbacks.hpp"

#include <climits>
#include <cstdint>

#include "engine/log.hpp"

std::atomic<float> ScalePixels{100.0f};
std::atomic<bool> IsScaleWithAnimation{false};
std::atomic<bool> isShareDoen{false};

static_assert(std::atomic<float>::is_always_lock_free, "the callbacks must not take a lock");

int parseCallbackInteger(std::string_view text) {
    size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (i < text.size() && blank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate in 64 bits and stop growing far beyond the 32-bit range, so a long run of
    // digits can neither overflow nor wrap round.
    constexpr int64_t kFarBeyond = int64_t(1) << 40;
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value < kFarBeyond) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}

void nativeScaleMyView(std::string_view text) {
    int n = parseCallbackInteger(text);
    // n + 1 in 64 bits: the largest n must not wrap round to a negative height.
    ScalePixels.store(float(int64_t(n) + 1), std::memory_order_release);
    IsScaleWithAnimation.store(true, std::memory_order_release);
    ENG_LOGD("bridge", "%d View Scale", n);
}

void nativeSaveShareCallback() {
    ENG_LOGD("bridge", "Sharing Done");
    isShareDoen.store(true, std::memory_order_release);
}

std::optional<float> takeViewScaleRequest() {
    // A plain load first keeps the every-frame poll free of a read-modify-write when idle.
    if (!IsScaleWithAnimation.load(std::memory_order_acquire)) return std::nullopt;
    if (!IsScaleWithAnimation.exchange(false, std::memory_order_acq_rel)) return std::nullopt;
    return ScalePixels.load(std::memory_order_acquire);
}

float takeViewScaleForNewScreen() {
    // Clear first, then read: a request that lands after the clear raises the flag again and is
    // animated on the next frame instead of being lost.
    IsScaleWithAnimation.exchange(false, std::memory_order_acq_rel);
    return ScalePixels.load(std::memory_order_acquire);
}

bool takeShareDone() {
    if (!isShareDoen.load(std::memory_order_acquire)) return false;
    return isShareDoen.exchange(false, std::memory_order_acq_rel);
}
