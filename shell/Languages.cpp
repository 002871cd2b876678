#include "shell/Languages.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"
#include "shell/StoredKeys.hpp"

int languageNumberForDeviceCode(std::string_view code) {
    if (code == "em" || code == "px") return kEnglish;
    for (int n = 0; n < kLanguageCount; ++n)
        if (kLanguageCodes[size_t(n)] == code) return n;
    return kEnglish;
}

int getDeviceLanguageNumber() {
    if (!eng::Engine::exists()) return kEnglish;
    return languageNumberForDeviceCode(eng::Engine::get().deviceLanguage());
}

void settleLanguageID() {
    LanguageID = getDeviceLanguageNumber();
    if (!eng::Engine::exists()) return;
    auto& store = eng::store();
    if (!store.getBoolForKey(kKeyIsLocalAppLanguage, false)) return;
    int chosen = store.getIntegerForKey(kKeyMyMultiLanguageID, 0);
    if (chosen < 0 || chosen >= kLanguageCount) {
        eng::logOnce(eng::LogLevel::Warn, "settle-language-" + std::to_string(chosen), "shell",
                     eng::formatv("stored language number %d is not a language; using English", chosen));
        chosen = kEnglish;
    }
    LanguageID = chosen;
}
