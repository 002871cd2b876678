// The word catalogue: six word types of fixed length, each word named by (type, index). Word texts
// come from the string table under "word%d%d", recordings are "word%d_%d_%d.mp3"; the program holds
// no word list of its own.
#pragma once

#include <string>
#include <string_view>

inline constexpr int kWordTypeCount = 6;
// Switch 7 of the type switches is "All Words"; it names no list of its own.
inline constexpr int kAllWordsSwitch = 7;
// Every switched-on type keeps at least this many included words (the settings screen's rule).
inline constexpr int kMinIncludedWords = 16;
// The longest list (type 6).
inline constexpr int kMaxWordCount = 92;

// A word: type 1..6 and index 1..wordCount(type). Index 0 means "no word yet".
struct Word {
    int type = 0;
    int index = 0;
    bool operator==(const Word&) const = default;
};

// 40, 49, 44, 46, 41 and 92 for types 1..6; 0 for anything else.
int wordCount(int type);
// How many words of the type may be excluded per player: the count less 16 (0 outside 1..6).
int maxExcludedWords(int type);
bool isWordType(int type);
bool isWord(int type, int index);

// "word%d%d": type 3, index 12 give "word312".
std::string wordKey(int type, int index);

// Letter-case styles of var_touch_case.
inline constexpr int kCaseAsStored = 20;   // "abc"
inline constexpr int kCaseFirstUpper = 30; // "Abc"
inline constexpr int kCaseAllUpper = 40;   // "ABC"
inline constexpr int kCaseDragging = 10;   // held only while a case selector is dragged

// The text in a letter-case style. Only the letters a-z change: style 40 makes every one of them
// upper case, style 30 only a first character a-z; any other style, and every other character
// (digits, punctuation, bytes of non-ASCII letters), is kept. `limit` caps how many leading
// characters style 40 may change.
std::string applyLetterCase(std::string text, int style, size_t limit = std::string::npos);
// The style applies only while the active language is English (13); other languages show the
// text as stored. Uses LanguageID and var_touch_case.
std::string shownLetterCase(std::string text);

// How many characters a word's text has (UTF-8 code points), for the games' length-based font
// sizes: a letter of a non-Latin script is one character, not two or three bytes.
size_t wordLength(std::string_view text);

// The shown text of a word: the entry of "word%d%d" in the active language, in the letter-case
// style of var_touch_case when the language is English.
std::string wordText(int type, int index);
// The same with the English entry whatever the active language (the build-the-word game); the
// letter-case style still applies only while the active language is English.
std::string wordTextEnglish(int type, int index);

// "word%d_%d_%d.mp3": type 3, index 12 in language 13 give "word3_12_13.mp3".
std::string wordSoundName(int type, int index, int language);
// The recording that speaks a word as a language shows it: the language's own
// ("word%d_%d_%d.mp3" with its number) when the pack has it, otherwise the English one, because a
// language without its own recording shows the English word. No word is ever silent. Without a
// running engine (no pack to look in) the language's own name. The first form uses LanguageID.
std::string wordSound(int type, int index);
std::string wordSound(int type, int index, int language);
// The English recording "word%d_%d_13.mp3" whatever the active language.
std::string wordSoundEnglish(int type, int index);
