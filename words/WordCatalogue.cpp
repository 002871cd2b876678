/*
 * Turns a (type, index) pair into a string-table key, a displayed text and a recording's file
 * name. Text runs from key to table lookup to letter case, with the active language and case style
 * read from globals. Sound runs from file name to a resource check, which may swap in the English
 * name. The key and name builders do not check their arguments.
 */
#include "words/WordCatalogue.hpp"

#include <algorithm>
#include <array>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"

namespace {

constexpr std::array<int, kWordTypeCount> kCounts = {40, 49, 44, 46, 41, 92};

bool isLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
char upperAscii(char c) { return static_cast<char>(c - ('a' - 'A')); }

}  // namespace

bool isWordType(int type) { return type >= 1 && type <= kWordTypeCount; }

int wordCount(int type) { return isWordType(type) ? kCounts[type - 1] : 0; }

// Type 1 allows 40 - 16 = 24; without the type test an invalid type would give 0 - 16 = -16.
int maxExcludedWords(int type) { return isWordType(type) ? wordCount(type) - kMinIncludedWords : 0; }

bool isWord(int type, int index) { return index >= 1 && index <= wordCount(type); }

// Types are one digit, so keys stay unique without a separator: word112 can only be type 1, index
// 12.
std::string wordKey(int type, int index) { return eng::formatv("word%d%d", type, index); }

std::string applyLetterCase(std::string text, int style, size_t limit) {
    if (style == kCaseAllUpper) {
        // The limit counts bytes; clamping it to the size lets the npos default cover the whole
        // text.
        size_t n = std::min(limit, text.size());
        for (size_t i = 0; i < n; ++i)
            if (isLowerAscii(text[i])) text[i] = upperAscii(text[i]);
    } else if (style == kCaseFirstUpper) {
        if (!text.empty() && isLowerAscii(text[0])) text[0] = upperAscii(text[0]);
    }
    return text;
}

std::string shownLetterCase(std::string text) {
    if (LanguageID != kEnglish) return text;
    return applyLetterCase(std::move(text), var_touch_case);
}

size_t wordLength(std::string_view text) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a two-byte letter such
    // as C3 A9 once.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string wordText(int type, int index) {
    // The lookup settles LanguageID, so the case decision below sees the language just used.
    return shownLetterCase(TeskMultiLanguageString(wordKey(type, index)));
}

std::string wordTextEnglish(int type, int index) {
    return shownLetterCase(TeskMultiLanguageString1(wordKey(type, index)));
}

std::string wordSoundName(int type, int index, int language) {
    return eng::formatv("word%d_%d_%d.mp3", type, index, language);
}

std::string wordSound(int type, int index, int language) {
    std::string own = wordSoundName(type, index, language);
    // Resources are queried only after exists() confirms an engine, so this order must stay.
    if (language == kEnglish || !eng::Engine::exists() || eng::resources().exists(own)) return own;
    // No recording of the language's own: its card shows the English word, so the English
    // recording speaks it. A translated text without its recording is a gap in the pack.
    const auto table = multiLanguageTable();
    const std::string key = wordKey(type, index);
    const std::string shown = lookupMultiLanguage(*table, key, language);
    // The file name in the once-key lets each missing recording warn separately.
    if (shown != lookupMultiLanguage(*table, key, kEnglish))
        eng::logOnce(eng::LogLevel::Warn, "word-unrecorded:" + own, "words",
                     eng::formatv("\"%s\" (%s) has no recording; the English one plays instead", shown.c_str(),
                                  own.c_str()));
    return wordSoundName(type, index, kEnglish);
}

std::string wordSound(int type, int index) { return wordSound(type, index, LanguageID); }

std::string wordSoundEnglish(int type, int index) { return wordSound(type, index, kEnglish); }
