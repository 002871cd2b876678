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
// Keeps the top-left `width` x `height` pixels (in place; nothing when the picture is not larger).
void keepTopLeft(Image& image, int width, int height);
// Every pixel fully opaque.
bool isOpaque(const Image& image);

// Where a picture shows. A picture is drawn with bilinear filtering, so a drawn pixel mixes the
// 2 x 2 texels around its sample point: a texel one step away from a visible texel can still
// colour a pixel. The shape is a grid of square tiles; its runs (texels x0..x1 of a row of tiles,
// left to right) cover every tile in which, or one texel around which, some texel has alpha.
// What they leave out is fully transparent: drawing it with the alpha blend would not change a
// single pixel. Rows are listed from the top; rows with no run are left out. No rows mean "the
// whole picture": nothing worth leaving out. A picture whose edge texels are not all transparent
// has rows too, marked `edgesShow`: they are used only where it is drawn texel for pixel (see
// findShape).
struct ShapeRun {
    int x0 = 0, x1 = 0;
    bool opaque = false;  // every texel that reaches a pixel drawn inside it is fully opaque
    constexpr bool operator==(const ShapeRun&) const = default;
};
struct ShapeRow {
    int y0 = 0, y1 = 0;
    std::vector<ShapeRun> runs;
    bool operator==(const ShapeRow&) const = default;
};
// A band of texel rows y0..y1 whose shown parts are trapezoids: each span runs from top0 to top1
// (texels) along the band's top edge and from bottom0 to bottom1 along its bottom edge, and holds
// every texel of the band that is visible or next to a visible one. Its slanted sides follow a
// picture's diagonal edges (turning rays, a wedge) that rows of tiles could only follow in steps.
struct ShapeSpan {
    float top0 = 0, top1 = 0, bottom0 = 0, bottom1 = 0;
    constexpr bool operator==(const ShapeSpan&) const = default;
};
struct ShapeBand {
    int y0 = 0, y1 = 0;
    std::vector<ShapeSpan> spans;
    bool operator==(const ShapeBand&) const = default;
};
struct PictureShape {
    std::vector<ShapeRow> rows;
    // Set for a picture with little that is opaque (nothing worth drawing unblended), when its
    // trapezoids cover less than its rows of tiles: a software GL then draws these instead, as few
    // large triangles (it shades every 4 x 4 block a triangle touches, so many small ones cost
    // more than the pixels they leave out).
    std::vector<ShapeBand> bands;
    double bandsFraction = 1;  // the spans' share of the picture's area
    bool opaque = false;       // every texel fully opaque
    bool edgesShow = false;    // some edge texel is not transparent: rows only, texel for pixel only
    double shownFraction = 1;  // the runs' share of the picture's area
    size_t runCount() const {
        size_t n = 0;
        for (const ShapeRow& r : rows) n += r.runs.size();
        return n;
    }
};

// Finds the shape of a picture in tiles of `tile` texels, or of larger tiles when that would give
// more than `maxRuns` runs, and its trapezoids in bands of at most `band` texel rows (0: none). A few passes
// over the texels: it runs where the picture is decoded.
PictureShape findShape(const Image& image, int tile = 16, size_t maxRuns = 192, int band = 64);

}  // namespace eng
