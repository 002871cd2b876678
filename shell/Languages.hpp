// Language numbers: the position of a language in the fixed list of 55 two-letter codes. The same
// numbering serves the device language, the language popup's rows, both string tables and the
// language-dependent file names.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr int kLanguageCount = 55;
inline constexpr int kEnglish = 13;

inline constexpr std::array<std::string_view, kLanguageCount> kLanguageCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

// The number of a device language code, compared exactly; 13 for a code not in the list. The
// codes of Norwegian's two written forms, "nb" and "nn", give Norsk ("no").
int languageNumberForDeviceCode(std::string_view code);

// The language code of a POSIX locale name such as "pt_BR.UTF-8" or "nb_NO@euro": English (UK)
// "em" for en_GB, en_IE, en_AU and en_NZ, Brazilian Portuguese "px" for pt_BR, Norsk "no" for nb
// and nn, otherwise the two-letter language when it is one of the 55; "en" for anything else
// ("C", "POSIX", an unknown language, a malformed name).
std::string_view languageCodeForLocale(std::string_view locale);

// The folder of the pack with the language's own recordings and pictures ("lang/de"); empty for
// English, whose files are the pack's own.
std::string languageFolder(int language);

// The number of the language the engine reports for the device.
int getDeviceLanguageNumber();

// Makes LanguageID the active language: its folder of the pack is searched first.
void useLanguageFolder();

// LanguageID := the stored choice ("MyMultiLanguageID") when the user chose a language in the app
// ("IsLocalAppLanguage"), else the device language number. A stored number outside 0..54 (a
// damaged store) counts as English and is left in the store as it is.
void settleLanguageID();
