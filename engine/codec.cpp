/*
 * Decodes UTF-8 one character at a time and base64 in one go, working on the bytes passed in and
 * keeping no state between calls. The two search functions look only at the top two bits of each
 * byte, so they also work on text that decodeUtf8 rejects.
 */
#include "engine/codec.hpp"

namespace eng {

Utf8Char decodeUtf8(std::string_view text) {
    Utf8Char c;
    if (text.empty()) return c;
    const auto b0 = static_cast<uint8_t>(text[0]);
    size_t length;
    char32_t value;
    char32_t least;  // the smallest value this length may carry (shorter forms are overlong)
    if (b0 < 0x80) {
        c.state = Utf8Char::State::Valid;
        c.value = b0;
        c.length = 1;
        return c;
    } else if ((b0 & 0xe0) == 0xc0) {
        length = 2, value = b0 & 0x1f, least = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        length = 3, value = b0 & 0x0f, least = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        length = 4, value = b0 & 0x07, least = 0x10000;
    } else {
        return c;  // a continuation byte or 0xf8..0xff
    }
    for (size_t i = 1; i < length; ++i) {
        // Incomplete means the bytes so far fit but the text ends too early, so more input may
        // finish the character. The range check has not run yet.
        if (i >= text.size()) {
            c.state = Utf8Char::State::Incomplete;
            return c;
        }
        const auto b = static_cast<uint8_t>(text[i]);
        if ((b & 0xc0) != 0x80) return c;
        // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac.
        value = (value << 6) | (b & 0x3f);
    }
    if (value < least || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return c;
    c.state = Utf8Char::State::Valid;
    c.value = value;
    c.length = length;
    return c;
}

size_t nextUtf8Start(std::string_view text, size_t pos) {
    for (size_t i = pos + 1; i < text.size(); ++i)
        if ((static_cast<uint8_t>(text[i]) & 0xc0) != 0x80) return i;
    return text.size();
}

size_t lastUtf8Start(std::string_view text) {
    // The test comes before the decrement, so the unsigned index stops at zero and empty text
    // gives npos.
    for (size_t i = text.size(); i-- > 0;)
        if ((static_cast<uint8_t>(text[i]) & 0xc0) != 0x80) return i;
    return std::string_view::npos;
}

std::vector<uint8_t> decodeBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') break;
        else continue;
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<uint8_t>(bits >> count));
            // Keeps just the unused low bits, at most six. For "TW", 19 and 22 make 1238; the byte
            // is 77 and 6 stays behind.
            bits &= (1u << count) - 1;
        }
    }
    return out;
}

}  // namespace eng
