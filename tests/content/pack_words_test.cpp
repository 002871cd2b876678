// Every word of every language speaks: the pack holds the language's own recording of each word it
// shows translated, and each word it shows in English has the English recording. A language that
// claims words of its own without their recordings fails here, naming them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "engine/resources.hpp"
#include "tests/content/pack_sources.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kEnglish = 13;
constexpr int kCounts[] = {40, 49, 44, 46, 41, 92};

std::string recording(int type, int index, int language) {
    return pack::packDir() + "/word" + std::to_string(type) + "_" + std::to_string(index) + "_" +
           std::to_string(language) + ".mp3";
}

TEST(PackWords, NoWordOfAnyLanguageIsSilentOrSpokenInAnotherLanguage) {
    bool ok = false;
    auto data = pack::readFile(pack::packDir() + "/MultiLanguage.plist");
    ASSERT_TRUE(data.has_value()) << "the pack has no string table";
    const eng::StringArrayDict table = eng::parseStringArrayDict(*data, &ok);
    ASSERT_TRUE(ok);
    std::map<std::string, std::vector<std::string>> gaps;  // language code -> words
    for (const auto& lang : pack::languages()) {
        for (int type = 1; type <= 6; ++type)
            for (int i = 1; i <= kCounts[type - 1]; ++i) {
                const auto& row = table.at("word" + std::to_string(type) + std::to_string(i));
                ASSERT_EQ(row.size(), 55u);
                const std::string& shown = row[size_t(lang.number)];
                const bool own = fs::exists(recording(type, i, lang.number));
                // Without its own recording a word must show the English text, which the English
                // recording then speaks.
                const bool english = shown == row[kEnglish] && fs::exists(recording(type, i, kEnglish));
                if (!own && !english) gaps[lang.code].push_back(shown);
            }
    }
    std::ostringstream report;
    for (const auto& [code, words] : gaps) {
        report << "\n  " << code << ": " << words.size() << " words without a recording of their own:";
        for (size_t k = 0; k < words.size() && k < 8; ++k) report << " " << words[k];
        if (words.size() > 8) report << " ...";
    }
    EXPECT_TRUE(gaps.empty()) << report.str();
}

// The languages with a word file and a voice have their own recording of every word; the others
// have none of their own (their words are English and so is what speaks them).
TEST(PackWords, RecordedLanguagesHaveEveryWordAndOthersNone) {
    for (const auto& lang : pack::languages()) {
        if (lang.number == kEnglish) continue;
        const bool recorded = !lang.voice.empty() && pack::hasWordFile(lang.code);
        int own = 0;
        for (int type = 1; type <= 6; ++type)
            for (int i = 1; i <= kCounts[type - 1]; ++i) own += fs::exists(recording(type, i, lang.number));
        EXPECT_EQ(own, recorded ? 312 : 0) << lang.code;
    }
}

}  // namespace
