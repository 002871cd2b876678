// PNG saving and picture decoding through SDL2_image.
#include "engine/backend/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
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

}  // namespace

PictureShape findShape(const Image& image, int tile, size_t maxRuns) {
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
    // in one and not in the other. That is harmless only where the edge texels are transparent.
    auto shows = [&](int x, int y) { return image.pixel(x, y)[3] != 0; };
    for (int x = 0; x < w; ++x)
        if (shows(x, 0) || shows(x, h - 1)) return shape;
    for (int y = 0; y < h; ++y)
        if (shows(0, y) || shows(w - 1, y)) return shape;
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
