/*
 * Fills a ReportChild from a finished PlayerSummary and supplies the lookup for the report's fixed
 * texts. Labels and fixed texts follow the active language while word texts follow the summary's,
 * so one report can mix two languages.
 */
#include "progress/ReportTexts.hpp"

#include "engine/engine.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/StoredKeys.hpp"

namespace progress {

std::string groupLabel(int type) {
    static const char* const keys[kWordTypeCount] = {"Pre-K", "Grade K", "Grade 1", "Grade 2", "Grade 3", "Noun"};
    if (!isWordType(type)) return {};
    return TeskMultiLanguageString(keys[type - 1]);
}

std::string playerName(int slot) {
    // Slot 1 reads the second player's key and any other value the first's; the key itself is the
    // name when nothing is stored or no engine exists.
    const char* key = slot == 1 ? kKeyPlayer2 : kKeyPlayer1;
    std::string name = eng::Engine::exists() ? eng::store().getStringForKey(key) : std::string();
    return name.empty() ? std::string(key) : name;
}

ReportChild reportChildFromGame(PlayerSummary summary, const std::string& folder) {
    ReportChild c;
    c.name = playerName(summary.slot);
    c.folder = folder;
    // The number indexes the code array below, so one outside the list becomes English; the
    // summary itself keeps its number.
    const int lang = summary.lang >= 0 && summary.lang < kLanguageCount ? summary.lang : kEnglish;
    const eng::StringArrayDict names = eng::resources().readStringArrayDict(kLanguageNameFile);
    auto it = names.find("Name");
    c.languageName = it != names.end() && lang < static_cast<int>(it->second.size()) ? it->second[static_cast<size_t>(lang)]
                                                                                     : std::string(kLanguageCodes[static_cast<size_t>(lang)]);
    auto table = multiLanguageTable();
    for (int t = 1; t <= kWordTypeCount; ++t) {
        c.groupNames[static_cast<size_t>(t - 1)] = groupLabel(t);
        auto& texts = c.wordTexts[static_cast<size_t>(t - 1)];
        for (int i = 1; i <= wordCount(t); ++i)
            texts.push_back(table ? lookupMultiLanguage(*table, wordKey(t, i), lang) : wordKey(t, i));
    }
    // Moved last, because slot and lang are read from it above.
    c.summary = std::move(summary);
    return c;
}

ReportText gameReportText() {
    return [](const std::string& key) { return TeskMultiLanguageString(key); };
}

}  // namespace progress
