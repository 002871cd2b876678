/*
 * Turns UTF-8 into code points and back, and starts SDL_image once per process. Decoding gives a
 * result for any bytes, since damage becomes U+FFFD. Encoding applies appendUtf8 to one code point
 * after another, so well-formed text survives the round trip byte for byte.
 */
#include "engine/backend/sdl/sdl_common.hpp"

#include <SDL_image.h>

#include <mutex>

namespace eng::sdl {

void ensureImageInit() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    // Each turn of the loop eats at least one byte and adds one code point, so this is enough
    // room.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        int extra;
        // The lead byte tells how many bytes follow and gives the top bits: E2 82 AC starts as 0x2
        // with two to come and ends as 0x20AC.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        int k = 1;
        for (; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80) break;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Cut sequences, overlong forms, surrogates and values past U+10FFFF are not characters:
        // one U+FFFD stands for the bytes read so far.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        // After a break, k is the offset of the byte that did not fit, so that byte is read again
        // as a lead: E2 82 41 gives U+FFFD, then "A".
        if (k <= extra || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            i += size_t(k);
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) appendUtf8(out, cp);
    return out;
}

}  // namespace eng::sdl
