// UTF-8 and base64 decoding: the few text-codec steps the engine needs, with no library behind them
// so that every build (the browser's too) has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

// The character at the start of `text`, strictly checked: overlong forms, surrogates, values past
// U+10FFFF and stray continuation bytes are invalid.
struct Utf8Char {
    enum class State { Valid, Invalid, Incomplete };
    State state = State::Invalid;
    char32_t value = 0;
    size_t length = 0;  // bytes of a valid character; 0 otherwise
};
Utf8Char decodeUtf8(std::string_view text);

// The offset of the next character's first byte after `pos` (the next byte that is not a
// continuation byte), or text.size() when there is none.
size_t nextUtf8Start(std::string_view text, size_t pos);

// The offset of the last character's first byte (the last byte that is not a continuation byte),
// or npos when every byte is a continuation byte.
size_t lastUtf8Start(std::string_view text);

// Decodes base64 (standard alphabet). Characters outside the alphabet (line breaks, spaces) are
// skipped; decoding ends at the first '='. Bits left over at the end are dropped.
std::vector<uint8_t> decodeBase64(std::string_view text);

}  // namespace eng
