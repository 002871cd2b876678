// Every one of the 55 languages, played as a child of that language plays: the flash cards and
// listen and tap speak every word they show, with a recording of the pack ("sound file not found"
// is never logged) in the language of the shown text — the language's own recording, or the
// English one where the card shows the English word. The shown words fit their card and doors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/games/flashcard_support.hpp"
#include "tests/games/phase1_support.hpp"
#include "tests/support/log_capture.hpp"
#include "words/WordCatalogue.hpp"

namespace {

struct Heard {
    int type = 0, index = 0, language = -1;
};

// The word recordings among the effects played since `since`.
std::vector<std::pair<std::string, Heard>> wordsHeard(const harness::Harness& h, double since) {
    std::vector<std::pair<std::string, Heard>> out;
    for (const auto& file : h.effectsPlayed(since)) {
        Heard w;
        char tail = 0;
        if (std::sscanf(file.c_str(), "word%d_%d_%d.mp%c", &w.type, &w.index, &w.language, &tail) == 4)
            out.push_back({file, w});
    }
    return out;
}

class EveryLanguage : public ::testing::TestWithParam<int> {
protected:
    int n() const { return GetParam(); }
    std::string code() const { return std::string(kLanguageCodes[size_t(n())]); }

    // A word recording heard in this language: in the pack, and in the shown text's language.
    void expectSpokenAsShown(const std::string& file, const Heard& w) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(eng::resources().exists(file)) << "the recording is in the pack";
        const std::string key = wordKey(w.type, w.index);
        if (w.language == n()) return;
        EXPECT_EQ(w.language, kEnglish) << "a recording of another language";
        EXPECT_EQ(TeskMultiLanguageString(key), TeskMultiLanguageString1(key))
            << "the English recording speaks a word the card shows translated";
    }
    void expectNothingMissing(const LogCapture& log) {
        for (const auto& line : log.lines())
            EXPECT_EQ(line.text.find("not found"), std::string::npos) << "[" << line.tag << "] " << line.text;
    }
};

TEST_P(EveryLanguage, FlashCardsSpeakEveryWordTheyShow) {
    LogCapture log;
    harness::Harness h({.language = code()});
    FleshCard* game = flashcard_test::openFlashCards(h, {.types = {1, 3, 6}});
    ASSERT_TRUE(game);
    ASSERT_EQ(LanguageID, n());
    const double entered = h.time();
    harness::advanceTo(h, entered, 10.6);  // past the opening instructions
    // The instructions speak in the language's own voice where the pack has its version (in the
    // language's folder), in English otherwise.
    const std::string instructions = "TO LEARN NEW WORDS TAP ON THE CARDS AND HEAR PROPERLY .mp3";
    EXPECT_EQ(harness::count(h.effectsPlayed(entered - 1), instructions), 1);
    const std::string own = harness::packDir() + "/lang/" + code() + "/" + instructions;
    const std::string english = harness::packDir() + "/" + instructions;
    EXPECT_EQ(eng::resources().fullPath(instructions),
              n() != kEnglish && std::filesystem::exists(own) ? own : english);
    int spoken = 0;
    for (int page = 0; page < 6; ++page) {
        const double since = h.time();
        h.tap(game->nextButton);
        h.advance(1.0);
        const auto heard = wordsHeard(h, since);
        ASSERT_EQ(heard.size(), 1u) << "page " << page << " speaks its word once";
        EXPECT_EQ(heard[0].second.type, game->wordType);
        EXPECT_EQ(heard[0].second.index, game->wordIndex);
        expectSpokenAsShown(heard[0].first, heard[0].second);
        EXPECT_EQ(game->wordLabel->getString(), wordText(game->wordType, game->wordIndex));
        EXPECT_LE(game->wordLabel->getRenderedWidth(), 590.0f) << game->wordLabel->getString();
        ++spoken;
    }
    EXPECT_EQ(spoken, 6);
    expectNothingMissing(log);
}

TEST_P(EveryLanguage, ListenAndTapSpeaksEveryWordItAsks) {
    LogCapture log;
    harness::Harness h({.language = code()});
    phase1* game = phase1_test::openListenAndTap(h, {.types = {2, 4, 5}});
    ASSERT_TRUE(game);
    ASSERT_EQ(LanguageID, n());
    double since = h.time();
    harness::advanceTo(h, since, 10.9);  // the first doors take taps
    for (int turn = 0; turn < 3; ++turn) {
        if (turn > 0) h.advance(1.0);  // the doors close before they open on the next word
        ASSERT_TRUE(phase1_test::waitForDoors(h, *game)) << "turn " << turn;
        // The machine says the word a moment after the doors open.
        auto heard = wordsHeard(h, since);
        for (int frame = 0; frame < 8 * 60 && heard.empty(); ++frame) {
            h.frames(1);
            heard = wordsHeard(h, since);
        }
        ASSERT_FALSE(heard.empty()) << "turn " << turn << ": the machine said its word";
        const Heard& w = heard.back().second;
        EXPECT_EQ(w.type, RandomWord_type);
        EXPECT_EQ(w.index, game->rightWord);
        expectSpokenAsShown(heard.back().first, w);
        for (int door = 1; door <= phase1::kDoors; ++door) {
            if (!game->doorInLevel(door)) continue;
            const eng::Label* word = game->doorWords[door - 1];
            EXPECT_LE(word->getRenderedWidth(), 150.0f) << word->getString();
        }
        since = h.time() + harness::Harness::kFrame / 2;
        ASSERT_NE(phase1_test::tapSpokenWord(h, *game), 0);
    }
    expectNothingMissing(log);
}

INSTANTIATE_TEST_SUITE_P(All55, EveryLanguage, ::testing::Range(0, kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_" + std::string(kLanguageCodes[size_t(info.param)]);
                         });

}  // namespace
