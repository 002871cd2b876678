// PNG saving and picture decoding through SDL2_image.
#include "engine/backend/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/log.hpp"

namespace eng {

Image Image::filled(int width, int height, Color4B colour) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0) * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = colour.r;
        img.rgba[i + 1] = colour.g;
        img.rgba[i + 2] = colour.b;
        img.rgba[i + 3] = colour.a;
    }
    return img;
}

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Copies any surface into `out` as RGBA bytes, top row first.
bool surfaceToImage(SDL_Surface* surface, Image& out) {
    // A picture without a palette or a colour key (an opaque RGB PNG) is converted straight into
    // the Image's pixels: no third copy of it in memory while the worker decodes it.
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32 && !surface->format->palette &&
        !SDL_HasColorKey(surface) && !SDL_ISPIXELFORMAT_FOURCC(surface->format->format)) {
        Image img;
        img.width = surface->w;
        img.height = surface->h;
        img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        int failed = SDL_ConvertPixels(img.width, img.height, surface->format->format, surface->pixels, surface->pitch,
                                       SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        if (failed == 0) {
            out = std::move(img);
            return true;
        }
    }
    // ABGR8888 is R, G, B, A in memory on little-endian machines; RGBA32 names that order everywhere.
    // A PNG with alpha decodes to that already: no converted copy then.
    SurfacePtr converted;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) return false;
        rgba = converted.get();
    }
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.pixel(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(img.width) * 4);
    if (SDL_MUSTLOCK(rgba)) SDL_UnlockSurface(rgba);
    out = std::move(img);
    return true;
}

}  // namespace

bool savePng(const Image& image, const std::string& path, bool withAlpha) {
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4) {
        ENG_LOGW("image", "cannot save %s: the picture is empty", path.c_str());
        return false;
    }
    SurfacePtr surface;
    if (withAlpha) {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_RGBA32));
        if (surface) {
            for (int y = 0; y < image.height; ++y)
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                            image.pixel(0, y), static_cast<size_t>(image.width) * 4);
        }
    } else {
        // A 24-bit surface makes SDL_image write colour type 2 (RGB, no alpha channel).
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 24, SDL_PIXELFORMAT_RGB24));
        if (surface) {
            for (int y = 0; y < image.height; ++y) {
                uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
                const uint8_t* src = image.pixel(0, y);
                for (int x = 0; x < image.width; ++x) {
                    dst[x * 3 + 0] = src[x * 4 + 0];
                    dst[x * 3 + 1] = src[x * 4 + 1];
                    dst[x * 3 + 2] = src[x * 4 + 2];
                }
            }
        }
    }
    if (!surface) {
        ENG_LOGW("image", "cannot save %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    if (IMG_SavePNG(surface.get(), path.c_str()) != 0) {
        ENG_LOGW("image", "cannot save %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

bool loadImage(const std::string& path, Image& out) {
    SurfacePtr surface(IMG_Load(path.c_str()));
    if (!surface) {
        ENG_LOGD("image", "cannot read %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return surfaceToImage(surface.get(), out);
}

bool decodeImageFile(const std::string& path, Image& out) {
    SurfacePtr surface(IMG_Load(path.c_str()));
    return surface && surfaceToImage(surface.get(), out);
}

void keepTopLeft(Image& image, int width, int height) {
    if (width <= 0 || height <= 0 || width > image.width || height > image.height) return;
    if (width == image.width && height == image.height) return;
    // Row y moves to y * width: never past where it was, so rows in order do not overwrite one
    // another before they are moved.
    for (int y = 0; y < height; ++y)
        std::memmove(image.rgba.data() + static_cast<size_t>(y) * width * 4, image.pixel(0, y),
                     static_cast<size_t>(width) * 4);
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * height * 4);
}

bool isOpaque(const Image& image) {
    const uint8_t* p = image.rgba.data();
    const size_t n = image.rgba.size();
    for (size_t i = 3; i < n; i += 4)
        if (p[i] != 255) return false;
    return !image.empty();
}

namespace {

// Counts of texels over rectangles in constant time: sums over the picture from its top-left.
class TexelCounts {
public:
    TexelCounts(const Image& image, bool (*pred)(uint8_t alpha)) : w_(image.width), h_(image.height) {
        sums_.assign(size_t(w_ + 1) * size_t(h_ + 1), 0);
        for (int y = 0; y < h_; ++y) {
            uint32_t row = 0;
            const uint8_t* p = image.pixel(0, y);
            for (int x = 0; x < w_; ++x) {
                row += pred(p[size_t(x) * 4 + 3]) ? 1u : 0u;
                at(x + 1, y + 1) = at(x + 1, y) + row;
            }
        }
    }
    // Texels of [x0, x1) x [y0, y1), clamped to the picture.
    uint32_t count(int x0, int y0, int x1, int y1) const {
        x0 = std::clamp(x0, 0, w_), x1 = std::clamp(x1, 0, w_);
        y0 = std::clamp(y0, 0, h_), y1 = std::clamp(y1, 0, h_);
        if (x1 <= x0 || y1 <= y0) return 0;
        return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
    }

private:
    uint32_t& at(int x, int y) { return sums_[size_t(y) * size_t(w_ + 1) + size_t(x)]; }
    uint32_t at(int x, int y) const { return sums_[size_t(y) * size_t(w_ + 1) + size_t(x)]; }
    int w_, h_;
    std::vector<uint32_t> sums_;
};

// Pictures that show at their edges get a shape only from this size on (half of 1024 x 768).
constexpr double kEdgeShowingTexels = 1024.0 * 768.0 / 2;

// Each row of tiles as runs of tiles of one kind: partly shown or opaque (the empty ones left out).
std::vector<ShapeRow> shapeInTiles(const Image& image, const TexelCounts& visible, const TexelCounts& solid, int tile) {
    const int w = image.width, h = image.height;
    std::vector<ShapeRow> rows;
    for (int ty = 0; ty < h; ty += tile) {
        const int y1 = std::min(ty + tile, h);
        ShapeRow row{ty, y1, {}};
        int kindBefore = 0;
        for (int tx = 0; tx < w; tx += tile) {
            const int x1 = std::min(tx + tile, w);
            // One texel around the tile: its pixels' samples reach that far.
            const int ax = std::max(tx - 1, 0), ay = std::max(ty - 1, 0), bx = std::min(x1 + 1, w), by = std::min(y1 + 1, h);
            const uint32_t all = uint32_t(bx - ax) * uint32_t(by - ay);
            const int kind = visible.count(ax, ay, bx, by) == 0 ? 0 : solid.count(ax, ay, bx, by) == all ? 2 : 1;
            if (kind != 0 && kind == kindBefore) row.runs.back().x1 = x1;
            else if (kind != 0) row.runs.push_back(ShapeRun{tx, x1, kind == 2});
            kindBefore = kind;
        }
        if (!row.runs.empty()) rows.push_back(std::move(row));
    }
    return rows;
}

// The left side of a trapezoid over `rows` texel rows: a line from x = top (the band's top edge) to
// x = bottom (its bottom edge) that no texel of row i from x = at[i] on (NaN: none) lies left of,
// with its ends in [lo, hi]. It starts from the line through the first and last rows' texels and
// moves left until it holds; an end left of `lo` is held there and the line turns about it.
// Moving an end left never lets a texel out, so ends right of `hi` are simply brought back. False
// when no such line is found.
bool leftSide(const std::vector<float>& at, int rows, float lo, float hi, float& top, float& bottom) {
    int f = 0, l = rows - 1;
    while (f < rows && std::isnan(at[size_t(f)])) ++f;
    while (l > f && std::isnan(at[size_t(l)])) --l;
    if (f >= rows) return false;
    const float n = float(rows);
    auto line = [&](float t, float d, int y) { return t + (d - t) * float(y) / n; };
    auto holds = [&](float t, float d) {
        for (int i = f; i <= l; ++i) {
            if (std::isnan(at[size_t(i)])) continue;
            if (line(t, d, i) > at[size_t(i)] + 1e-4f || line(t, d, i + 1) > at[size_t(i)] + 1e-4f) return false;
        }
        return true;
    };
    const float slope = l > f ? (at[size_t(l)] - at[size_t(f)]) / float(l - f) : 0;
    float base = at[size_t(f)] - slope * float(f), over = 0;
    for (int i = f; i <= l; ++i)
        if (!std::isnan(at[size_t(i)]))
            over = std::max({over, base + slope * float(i) - at[size_t(i)], base + slope * float(i + 1) - at[size_t(i)]});
    base -= over;
    top = std::min(base, hi);
    bottom = std::min(base + slope * n, hi);
    // An end held at `lo`: the other end as far right as the texels let it.
    auto turn = [&](float held, bool heldAtTop) {
        float other = hi;
        for (int i = f; i <= l; ++i) {
            if (std::isnan(at[size_t(i)])) continue;
            for (int y = i; y <= i + 1; ++y) {
                const float k = heldAtTop ? float(y) / n : float(rows - y) / n;  // the other end's weight
                if (k > 0) other = std::min(other, held + (at[size_t(i)] - held) / k);
            }
        }
        return other;
    };
    if (top < lo) {
        top = lo;
        bottom = std::min(turn(lo, true), hi);
    } else if (bottom < lo) {
        bottom = lo;
        top = std::min(turn(lo, false), hi);
    }
    return top >= lo && bottom >= lo && holds(top, bottom);
}

// The picture in bands of `band` texel rows, each as trapezoids that hold every texel that is
// visible or next to a visible one (`visible` counts texels with alpha): the runs of such texels
// over the band's rows, each narrowed to the lines along its left and right ends.
std::vector<ShapeBand> shapeInBands(const Image& image, const TexelCounts& visible, int band) {
    const int w = image.width, h = image.height;
    // Visible or next to a visible texel: a pixel drawn there samples it.
    auto near = [&](int x, int y) { return visible.count(x - 1, y - 1, x + 2, y + 2) != 0; };
    std::vector<ShapeBand> bands;
    std::vector<uint8_t> column(static_cast<size_t>(w));
    std::vector<float> left, right;
    for (int y0 = 0; y0 < h; y0 += band) {
        const int y1 = std::min(y0 + band, h), rows = y1 - y0;
        // The columns where some row of the band has such a texel: each run of them is a span.
        for (int x = 0; x < w; ++x) column[size_t(x)] = visible.count(x - 1, y0 - 1, x + 2, y1 + 1) != 0;
        ShapeBand out{y0, y1, {}};
        int gapStart = 0, spansBefore = 0;  // where the last run ended, and how many came before
        for (int x = 0; x < w;) {
            if (!column[size_t(x)]) {
                ++x;
                continue;
            }
            const int a = x;
            while (x < w && column[size_t(x)]) ++x;
            const int b = x;
            // Each row's first and last such texel inside the run (none: NaN).
            constexpr float none = std::numeric_limits<float>::quiet_NaN();
            left.assign(size_t(rows), none);
            right.assign(size_t(rows), none);
            for (int i = 0; i < rows; ++i) {
                int l = a;
                while (l < b && !near(l, y0 + i)) ++l;
                if (l == b) continue;
                int r = b - 1;
                while (r > l && !near(r, y0 + i)) --r;
                left[size_t(i)] = float(l);
                right[size_t(i)] = float(r + 1);
            }
            // The columns up to the middle of the gaps beside the run hold nothing that shows in
            // this band: a side may lean out into them, never into the next run's half.
            int after = b;
            while (after < w && !column[size_t(after)]) ++after;
            const float lo = spansBefore > 0 ? 0.5f * float(gapStart + a) : 0.0f;
            const float hi = after < w ? 0.5f * float(b + after) : float(w);
            gapStart = b;
            ++spansBefore;
            ShapeSpan span{float(a), float(b), float(a), float(b)};
            float t = 0, d = 0;
            if (leftSide(left, rows, lo, float(b), t, d)) span.top0 = t, span.bottom0 = d;
            // The right side is a left side with x mirrored.
            for (float& x : right) x = -x;
            if (leftSide(right, rows, -hi, -float(a), t, d)) span.top1 = -t, span.bottom1 = -d;
            // Sides that cross inside the band would make a bow tie: the run's rectangle instead.
            if (span.top0 > span.top1 || span.bottom0 > span.bottom1) span = ShapeSpan{float(a), float(b), float(a), float(b)};
            out.spans.push_back(span);
        }
        if (!out.spans.empty()) bands.push_back(std::move(out));
    }
    // Where a span meets exactly one span of the next band, both take the same edge there (the
    // wider of the two): the renderer then joins them without extra points, in two triangles a
    // span. Widening keeps every texel inside; it is done only where it overlaps no other span.
    for (size_t k = 0; k + 1 < bands.size(); ++k) {
        if (bands[k].y1 != bands[k + 1].y0) continue;
        std::vector<ShapeSpan>& upper = bands[k].spans;
        std::vector<ShapeSpan>& lower = bands[k + 1].spans;
        auto meets = [](float a0, float a1, float b0, float b1) { return a0 <= b1 && b0 <= a1; };
        for (size_t j = 0; j < upper.size(); ++j) {
            size_t found = lower.size(), count = 0;
            for (size_t i = 0; i < lower.size(); ++i)
                if (meets(upper[j].bottom0, upper[j].bottom1, lower[i].top0, lower[i].top1)) found = i, ++count;
            if (count != 1) continue;
            size_t back = 0;
            for (size_t m = 0; m < upper.size(); ++m)
                back += meets(upper[m].bottom0, upper[m].bottom1, lower[found].top0, lower[found].top1);
            if (back != 1) continue;
            const float a = std::min(upper[j].bottom0, lower[found].top0), b = std::max(upper[j].bottom1, lower[found].top1);
            const bool clearAbove = (j == 0 || upper[j - 1].bottom1 < a) && (j + 1 == upper.size() || upper[j + 1].bottom0 > b);
            const bool clearBelow = (found == 0 || lower[found - 1].top1 < a) &&
                                    (found + 1 == lower.size() || lower[found + 1].top0 > b);
            if (!clearAbove || !clearBelow) continue;
            upper[j].bottom0 = lower[found].top0 = a;
            upper[j].bottom1 = lower[found].top1 = b;
        }
    }
    return bands;
}

}  // namespace

PictureShape findShape(const Image& image, int tile, size_t maxRuns, int band) {
    PictureShape shape;
    if (image.empty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) return shape;
    const int w = image.width, h = image.height;
    // A plain pass first: most pictures are opaque or show at their edges, and need no tiles (the
    // splash's picture is decoded while the first frame waits for it).
    const size_t texels = size_t(w) * size_t(h);
    shape.opaque = true;
    for (size_t i = 0; i < texels && shape.opaque; ++i) shape.opaque = image.rgba[i * 4 + 3] == 255;
    if (shape.opaque) return shape;
    // Drawn in parts, the picture's outer edges are cut into pieces whose ends the rasteriser
    // rounds a little differently from the whole edge's: a pixel right on the edge may come out
    // in one and not in the other. That is harmless only where the edge texels are transparent,
    // or where the picture is drawn texel for pixel (every edge on a pixel boundary, no pixel
    // centre on one): a picture that shows at its edges gets rows for that case alone.
    auto shows = [&](int x, int y) { return image.pixel(x, y)[3] != 0; };
    for (int x = 0; x < w && !shape.edgesShow; ++x) shape.edgesShow = shows(x, 0) || shows(x, h - 1);
    for (int y = 0; y < h && !shape.edgesShow; ++y) shape.edgesShow = shows(0, y) || shows(w - 1, y);
    // Drawn texel for pixel only when it fills much of the window (a background, an overlay):
    // smaller ones are not worth the tables.
    if (shape.edgesShow && double(w) * double(h) < kEdgeShowingTexels) return shape;
    TexelCounts visible(image, [](uint8_t a) { return a != 0; });
    TexelCounts solid(image, [](uint8_t a) { return a == 255; });
    const double area = double(w) * double(h);
    tile = std::max(tile, 4);
    shape.rows = shapeInTiles(image, visible, solid, tile);
    while (shape.runCount() > maxRuns && tile < std::max(image.width, image.height)) {
        tile *= 2;
        shape.rows = shapeInTiles(image, visible, solid, tile);
    }
    double shown = 0, opaque = 0;
    for (const ShapeRow& row : shape.rows)
        for (const ShapeRun& run : row.runs) {
            double a = double(run.x1 - run.x0) * double(row.y1 - row.y0);
            shown += a;
            if (run.opaque) opaque += a;
        }
    shape.shownFraction = shown / area;
    // Worth it when it leaves out a tenth of the picture or finds opaque parts to draw unblended.
    if (shape.runCount() > maxRuns || (shape.shownFraction > 0.9 && opaque < 0.1 * area)) {
        shape.rows.clear();
        shape.shownFraction = 1;
    }
    // Trapezoids for a picture with little that is opaque, when they leave out more than the
    // tiles do, and at least a tenth.
    if (band > 0 && opaque < 0.1 * area && !shape.edgesShow) {
        // Bands of an eighth of the picture, 16 to `band` texels high: few enough triangles,
        // fine enough to follow the edges.
        const int height = std::clamp(std::min(w, h) / 8, std::min(16, band), band);
        std::vector<ShapeBand> bands = shapeInBands(image, visible, std::max(height, 4));
        double covered = 0;
        for (const ShapeBand& b : bands)
            for (const ShapeSpan& s : b.spans)
                covered += 0.5 * double((s.top1 - s.top0) + (s.bottom1 - s.bottom0)) * double(b.y1 - b.y0);
        if (covered / area < std::min(shape.shownFraction, 0.9)) {
            shape.bands = std::move(bands);
            shape.bandsFraction = covered / area;
        }
    }
    return shape;
}

bool loadImageFromMemory(const void* data, size_t size, Image& out) {
    if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    SurfacePtr surface(IMG_Load_RW(rw, 1));
    if (!surface) {
        ENG_LOGD("image", "cannot decode a picture in memory: %s", IMG_GetError());
        return false;
    }
    return surfaceToImage(surface.get(), out);
}

}  // namespace eng
