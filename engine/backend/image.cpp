// Picture files through SDL_image.
#include "engine/backend/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/log.hpp"

namespace eng {
namespace {

bool fromSurface(SDL_Surface* s, Image& out) {
    if (!s) return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba) return false;
    Image img;
    img.width = rgba->w;
    img.height = rgba->h;
    img.rgba.resize(size_t(img.width) * img.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(img.pixel(0, y), static_cast<uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(img.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    out = std::move(img);
    return true;
}

}  // namespace

bool savePng(const Image& image, const std::string& path, bool withAlpha) {
    if (image.empty() || image.rgba.size() < size_t(image.width) * image.height * 4) return false;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                          image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!src) return false;
    SDL_Surface* out = withAlpha ? src : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_RGB24, 0);
    bool ok = out && IMG_SavePNG(out, path.c_str()) == 0;
    if (!ok) ENG_LOGW("image", "cannot save %s: %s", path.c_str(), SDL_GetError());
    if (out && out != src) SDL_FreeSurface(out);
    SDL_FreeSurface(src);
    return ok;
}

bool loadImage(const std::string& path, Image& out) { return fromSurface(IMG_Load(path.c_str()), out); }

bool loadImageFromMemory(const void* data, size_t size, Image& out) {
    if (!data || size == 0 || size > 0x7fffffff) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return false;
    return fromSurface(IMG_Load_RW(rw, 1), out);
}

}  // namespace eng
