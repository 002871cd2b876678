// UTF-8 and base64 decoding (engine/codec.hpp).
#include <gtest/gtest.h>

#include <string>

#include "engine/codec.hpp"

using eng::Utf8Char;

namespace {

TEST(Codec, Utf8FirstCharacter) {
    using S = Utf8Char::State;
    struct Case {
        std::string bytes;
        S state;
        char32_t value;
        size_t length;
    } cases[] = {
        {"a", S::Valid, U'a', 1},
        {"\xc3\xa9x", S::Valid, U'\u00e9', 2},             // é, then more text
        {"\xe0\xa4\x95", S::Valid, U'\u0915', 3},          // Devanagari ka
        {"\xf0\x9f\x98\x80", S::Valid, U'\U0001F600', 4},  // an emoji
        {"\xf4\x8f\xbf\xbf", S::Valid, U'\U0010FFFF', 4},  // the last code point
        {"\x80", S::Invalid, 0, 0},                        // a continuation byte alone
        {"\xc0\xaf", S::Invalid, 0, 0},                    // overlong '/'
        {"\xe0\x80\xaf", S::Invalid, 0, 0},                // overlong, three bytes
        {"\xed\xa0\x80", S::Invalid, 0, 0},                // a surrogate
        {"\xf4\x90\x80\x80", S::Invalid, 0, 0},            // past U+10FFFF
        {"\xff", S::Invalid, 0, 0},
        {"\xc3x", S::Invalid, 0, 0},                       // lead byte, then not a continuation
        {"\xe0\xa4", S::Incomplete, 0, 0},                 // cut short
        {"", S::Invalid, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        Utf8Char got = eng::decodeUtf8(c.bytes);
        EXPECT_EQ(got.state, c.state);
        EXPECT_EQ(got.length, c.length);
        if (c.state == S::Valid) {
            EXPECT_EQ(uint32_t(got.value), uint32_t(c.value));
        }
    }
}

TEST(Codec, NextAndLastCharacterStart) {
    EXPECT_EQ(eng::nextUtf8Start("abc", 0), 1u);
    EXPECT_EQ(eng::nextUtf8Start("\xc3\xa9x", 0), 2u);
    EXPECT_EQ(eng::nextUtf8Start("a\xf0\x9f\x98\x80", 1), 5u);  // past the end of the text
    EXPECT_EQ(eng::nextUtf8Start("a", 0), 1u);
    EXPECT_EQ(eng::lastUtf8Start("abc"), 2u);
    EXPECT_EQ(eng::lastUtf8Start("a\xc3\xa9"), 1u);
    EXPECT_EQ(eng::lastUtf8Start("\xf0\x9f\x98\x80"), 0u);
    EXPECT_EQ(eng::lastUtf8Start("\x80\x80"), std::string::npos);
    EXPECT_EQ(eng::lastUtf8Start(""), std::string::npos);
}

TEST(Codec, Base64) {
    auto text = [](std::string_view b64) {
        auto bytes = eng::decodeBase64(b64);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("TWFu"), "Man");
    EXPECT_EQ(text("TWE="), "Ma");
    EXPECT_EQ(text("TQ=="), "M");
    EXPECT_EQ(text("TQ"), "M");  // padding left out
    EXPECT_EQ(text(""), "");
    // Line breaks and spaces of exported files are skipped; all 64 letters of the alphabet decode.
    EXPECT_EQ(text("SGVs\nbG8g\r\n d29y bGQ="), "Hello world");
    auto all = eng::decodeBase64("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    ASSERT_EQ(all.size(), 48u);
    EXPECT_EQ(all.front(), 0x00);
    EXPECT_EQ(all[1], 0x10);
    EXPECT_EQ(all.back(), 0xbf);  // "89+/" = f3 df bf
    EXPECT_EQ(eng::decodeBase64("////"), std::vector<uint8_t>(3, 0xff));
    // Nothing after the padding counts.
    EXPECT_EQ(text("TQ==TWFu"), "M");
}

}  // namespace
