/*
 * Turns device codes, locale names and stored numbers into positions in the language list, falling
 * back to English for what it cannot place. settleLanguageID sets LanguageID and then points the
 * resource search at that language's folder. Code that changes LanguageID later has to call
 * useLanguageFolder itself, as the folder does not follow the variable.
 */
#include "shell/Languages.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"
#include "shell/StoredKeys.hpp"

namespace {

// Exact, case-sensitive search; -1 tells the callers to apply their own fallback.
int numberOfCode(std::string_view code) {
    for (int n = 0; n < kLanguageCount; ++n)
        if (kLanguageCodes[size_t(n)] == code) return n;
    return -1;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Locales whose language has a country form of its own in the list, and language codes that stand
// for a language of the list under another code.
struct LocaleRule {
    std::string_view language, country, code;  // an empty country matches every country
};
// The first matching rule wins, and a pair without a rule, such as en_US, goes on to the plain
// list search.
constexpr LocaleRule kLocaleRules[] = {
    {"en", "GB", "em"}, {"en", "IE", "em"}, {"en", "AU", "em"}, {"en", "NZ", "em"},
    {"pt", "BR", "px"}, {"nb", "", "no"},   {"nn", "", "no"},
};

}  // namespace

int languageNumberForDeviceCode(std::string_view code) {
    // The list holds only "no", so both written forms are replaced before the search.
    if (code == "nb" || code == "nn") code = "no";
    int n = numberOfCode(code);
    return n < 0 ? kEnglish : n;
}

// For "pt_BR.UTF-8" the base is "pt_BR", split into "pt" and "BR", and the rule gives "px". Letter
// case does not matter: "PT-br" gives the same.
std::string_view languageCodeForLocale(std::string_view locale) {
    // language[_COUNTRY][.charset][@modifier]
    size_t end = locale.find_first_of(".@");
    std::string_view base = locale.substr(0, end);
    size_t sep = base.find_first_of("_-");
    std::string_view lang = base.substr(0, sep);
    std::string_view country = sep == std::string_view::npos ? std::string_view() : base.substr(sep + 1);
    if (lang.size() != 2 || !isAsciiLetter(lang[0]) || !isAsciiLetter(lang[1])) return "en";
    const char l[2] = {lowerAscii(lang[0]), lowerAscii(lang[1])};
    std::string c(country);
    for (char& ch : c) ch = upperAscii(ch);
    const std::string_view language(l, 2);
    for (const auto& rule : kLocaleRules)
        if (rule.language == language && (rule.country.empty() || rule.country == c)) return rule.code;
    int n = numberOfCode(language);
    // "em" and "px" are this list's own codes, not languages a locale can name.
    if (n < 0 || language == "em" || language == "px") return "en";
    // Returns the list's own view, because language points into the local array l, which ends with
    // this call.
    return kLanguageCodes[size_t(n)];
}

std::string languageFolder(int language) {
    // English and numbers outside the list both give an empty folder, which also keeps the array
    // index in range.
    if (language < 0 || language >= kLanguageCount || language == kEnglish) return {};
    return "lang/" + std::string(kLanguageCodes[size_t(language)]);
}

void useLanguageFolder() {
    if (eng::Engine::exists()) eng::resources().setLanguageFolder(languageFolder(LanguageID));
}

int getDeviceLanguageNumber() {
    if (!eng::Engine::exists()) return kEnglish;
    return languageNumberForDeviceCode(eng::Engine::get().deviceLanguage());
}

void settleLanguageID() {
    // Set before the engine check, so LanguageID holds a valid number on every path, even without
    // a store to read.
    LanguageID = getDeviceLanguageNumber();
    if (!eng::Engine::exists()) return;
    auto& store = eng::store();
    if (!store.getBoolForKey(kKeyIsLocalAppLanguage, false)) {
        useLanguageFolder();
        return;
    }
    int chosen = store.getIntegerForKey(kKeyMyMultiLanguageID, 0);
    if (chosen < 0 || chosen >= kLanguageCount) {
        eng::logOnce(eng::LogLevel::Warn, "settle-language-" + std::to_string(chosen), "shell",
                     eng::formatv("stored language number %d is not a language; using English", chosen));
        chosen = kEnglish;
    }
    LanguageID = chosen;
    useLanguageFolder();
}
