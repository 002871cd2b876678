// Small helpers shared by the SDL backends.
#pragma once

#include <string>

namespace eng::sdl {

// Loads SDL_image's PNG and JPEG decoders once per process (decoding works without it, but the
// first picture would pay for loading them).
void ensureImageInit();

// Decodes UTF-8 into code points; a broken sequence becomes U+FFFD and decoding goes on.
std::u32string decodeUtf8(const std::string& text);
std::string encodeUtf8(const std::u32string& text);
void appendUtf8(std::string& out, char32_t cp);

}  // namespace eng::sdl
