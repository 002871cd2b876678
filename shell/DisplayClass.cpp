/*
 * Compares the window size with fixed lists of phone sizes for each orientation and copies the
 * result into the globals. An unlisted size becomes a small phone only in portrait with both sides
 * at most 1000.
 */
#include "shell/DisplayClass.hpp"

#include "shell/Globals.hpp"

namespace {

struct PixelSize {
    float w, h;
};

bool isOneOf(float w, float h, std::initializer_list<PixelSize> sizes) {
    for (const PixelSize& s : sizes)
        if (w == s.w && h == s.h) return true;
    return false;
}

DisplayClass smallPhone() { return {true, false, 0, 0}; }

}  // namespace

DisplayClass classifyDisplay(float w, float h) {
    if (w <= h) {
        if (isOneOf(w, h, {{320, 480}, {640, 960}})) return smallPhone();
        // Tested before the size limit below, because 640 x 1136 exceeds it and would get the
        // default class.
        if (isOneOf(w, h, {{320, 568}, {640, 1136}, {750, 1334}, {1242, 2208}})) return {false, true, 0, 44};
        if (w == 1536 || h == 2048) return {};
        if (w > 1000 || h > 1000) return {};
        return smallPhone();
    }
    if (isOneOf(w, h, {{480, 320}, {960, 640}})) return smallPhone();
    if (isOneOf(w, h, {{568, 320}, {1136, 640}, {1334, 750}, {2208, 1242}})) return {false, true, 44, 0};
    return {};
}

void applyDisplayClass(const DisplayClass& display) {
    isIphone = display.isIphone;
    isIphone5 = display.isIphone5;
    I5_Width = display.I5_Width;
    I5_Height = display.I5_Height;
}
