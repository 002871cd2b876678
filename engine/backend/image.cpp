// PNG saving and picture decoding through SDL2_image.
#include "engine/backend/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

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
    // ABGR8888 is R, G, B, A in memory on little-endian machines; RGBA32 names that order everywhere.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return false;
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.pixel(0, y), static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(img.width) * 4);
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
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

bool isOpaque(const Image& image) {
    const uint8_t* p = image.rgba.data();
    const size_t n = image.rgba.size();
    for (size_t i = 3; i < n; i += 4)
        if (p[i] != 255) return false;
    return !image.empty();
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
