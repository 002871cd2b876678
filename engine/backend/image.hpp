// A picture in memory: 8-bit RGBA, rows from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes

    // A picture of one colour.
    static Image filled(int width, int height, Color4B colour);

    bool empty() const { return width <= 0 || height <= 0; }
    uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

// Saves as PNG; with `withAlpha` false the file holds RGB only (colour type 2). False on failure.
bool savePng(const Image& image, const std::string& path, bool withAlpha);
// Decodes any picture format SDL_image reads. False (and `out` untouched) when it cannot.
bool loadImage(const std::string& path, Image& out);
bool loadImageFromMemory(const void* data, size_t size, Image& out);
// loadImage without a log line: safe on a worker thread.
bool decodeImageFile(const std::string& path, Image& out);
// Every pixel fully opaque.
bool isOpaque(const Image& image);

}  // namespace eng
