// Language numbers: the position of a language in the fixed list of 55 two-letter codes. The same
// numbering serves the device language, the language popup's rows, both string tables and the
// language-dependent file names.
#pragma once

#include <array>
#include <string_view>

inline constexpr int kLanguageCount = 55;
inline constexpr int kEnglish = 13;

inline constexpr std::array<std::string_view, kLanguageCount> kLanguageCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};

// The number of a device language code, compared exactly; 13 for a code not in the list. "em" and
// "px" are in the list for the popup only: no device language matches them.
int languageNumberForDeviceCode(std::string_view code);

// The number of the language the engine reports for the device.
int getDeviceLanguageNumber();

// LanguageID := the stored choice ("MyMultiLanguageID") when the user chose a language in the app
// ("IsLocalAppLanguage"), else the device language number. A stored number outside 0..54 (a
// damaged store) counts as English and is left in the store as it is.
void settleLanguageID();
