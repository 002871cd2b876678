// The words of speakers and train: the start-up draw and the fix-up for the active player, the
// shuffled windows, and the words' texts and recordings in the active language and letter case.
#include <gtest/gtest.h>

#include <set>

#include "engine/engine.hpp"
#include "tests/games/phase4_support.hpp"
#include "engine/log.hpp"
#include "shell/MultiLanguage.hpp"
#include "words/WordCatalogue.hpp"

using namespace phase4_test;

namespace {

// Checks the five speakers and five windows after the house is built.
void expectAWellDrawnGame(const Phase_4& game, const std::set<int>& types, const std::set<std::pair<int, int>>& excluded) {
    std::set<std::pair<int, int>> words;
    std::set<int> order;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("speaker " + std::to_string(i) + ": word " + std::to_string(game.Arrayrandom[i]) + "/" +
                     std::to_string(game.SpeakerVoice[i]));
        EXPECT_TRUE(types.count(game.Arrayrandom[i])) << "a switched-on type";
        EXPECT_TRUE(isWord(game.Arrayrandom[i], game.SpeakerVoice[i]));
        EXPECT_NE(game.SpeakerVoice[i], 1) << "index 1 is never used here";
        EXPECT_FALSE(excluded.count({game.Arrayrandom[i], game.SpeakerVoice[i]})) << "an excluded word";
        words.insert({game.Arrayrandom[i], game.SpeakerVoice[i]});
        order.insert(game.windowOrder[i]);
    }
    EXPECT_EQ(words.size(), 5u) << "no word twice";
    EXPECT_EQ(order, (std::set<int>{0, 1, 2, 3, 4})) << "every speaker has its window";
    for (int i = 0; i < 5; ++i) {
        const int s = game.windowOrder[i];
        EXPECT_EQ(game.windowType[i], game.Arrayrandom[s]);
        EXPECT_EQ(game.windowWord[i], game.SpeakerVoice[s]);
        EXPECT_EQ(game.windowPending[i], game.windowWord[i]);
        EXPECT_EQ(game.windowLabels[i]->getString(), wordText(game.windowType[i], game.windowWord[i]));
    }
}

}  // namespace

// The start-up draw gives every speaker the lowest included index of a freshly drawn type; the
// fix-up at 1.5 s replaces index 1 and repeats.
TEST(Phase4Draws, OnTheFirstStartEverySpeakerHoldsAWordOfTypeOne) {
    harness::Harness h;
    Phase_4* game = openPhase4(h);
    ASSERT_TRUE(game);
    const double entered = h.time();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(game->Arrayrandom[i], 1);
        EXPECT_EQ(game->SpeakerVoice[i], 1) << "the lowest included index, before the fix-up";
    }
    EXPECT_EQ(game->drawCount, 5);
    EXPECT_EQ(EndTheloop, 40);
    advanceTo(h, entered, 1.5);
    expectAWellDrawnGame(*game, {1}, {});
}

TEST(Phase4Draws, TheStartUpDrawSkipsExcludedWords) {
    harness::Harness h;
    Phase_4* game = openPhase4(h, {.types = {3}, .excluded = {{3, 1}, {3, 2}}});
    ASSERT_TRUE(game);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game->SpeakerVoice[i], 3);
}

// Drawn for the active player only: that player's switches and excluded words, whatever the other
// player has chosen. Several runs of the random source each.
TEST(Phase4Draws, DrawsFromTheActivePlayersSelection) {
    struct Case {
        const char* what;
        Selection selection;
        std::set<int> types;
        std::set<std::pair<int, int>> excluded;
    };
    const Case cases[] = {
        {"two types", {.types = {2, 6}, .excluded = {{2, 2}, {2, 3}, {6, 2}, {6, 3}, {6, 4}}}, {2, 6},
         {{2, 2}, {2, 3}, {6, 2}, {6, 3}, {6, 4}}},
        {"player 2, one type", {.types = {5}, .excluded = {{5, 2}, {5, 5}, {5, 8}}, .player = 1}, {5},
         {{5, 2}, {5, 5}, {5, 8}}},
        {"every type", {.types = {1, 2, 3, 4, 5, 6, 7}}, {1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Case& c : cases) {
        for (uint64_t seed : {1u, 7u, 42u}) {
            SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
            harness::Harness h({.seed = seed});
            if (c.selection.player == 1) {
                // The other player switched on only type 1: none of it may leak in.
                yes_button_show[1 * 2 + 0] = 1;
            }
            Phase_4* game = openPhase4(h, c.selection);
            ASSERT_TRUE(game);
            advanceTo(h, h.time(), 1.5);
            expectAWellDrawnGame(*game, c.types, c.excluded);
        }
    }
}

// The game keeps the flags of the type it re-draws from at element index x 5 + player slot.
TEST(Phase4Draws, KeepsTheFlagsItDrawsFromForTheActivePlayer) {
    harness::Harness h;
    eng::store().setIntegerForKey(exclusionKey(4, 9, 0), 1);  // the other player's: not read
    Phase_4* game = openPhase4(h, {.types = {4}, .excluded = {{4, 7}, {4, 11}}, .player = 1});
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), 1.5);
    EXPECT_EQ(game->lockTable[7 * 5 + 1], 1);
    EXPECT_EQ(game->lockTable[11 * 5 + 1], 1);
    EXPECT_EQ(game->lockTable[9 * 5 + 1], 0);
    EXPECT_EQ(game->lockTable[9 * 5 + 0], 0);
    EXPECT_EQ(game->lockTable[7 * 5 + 0], 0);
}

// Texts in the active language, in the letter case when it is English; recordings by type, index
// and language number.
TEST(Phase4Draws, ShowsAndSpeaksTheWordsInTheActiveLanguage) {
    struct Case {
        const char* language;
        int letterCase;
        bool capitals;
    };
    const Case cases[] = {{"en", 40, true}, {"en", 20, false}, {"de", 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.letterCase));
        harness::Harness h({.language = c.language});
        Phase_4* game = openPhase4(h, {.types = {1, 2}, .letterCase = c.letterCase});
        ASSERT_TRUE(game);
        const double entered = h.time();
        untilSpeakersListen(h, entered);
        for (int i = 0; i < 5; ++i) {
            const std::string stored = TeskMultiLanguageString(wordKey(game->windowType[i], game->windowWord[i]));
            const std::string shown = game->windowLabels[i]->getString();
            EXPECT_EQ(shown, c.capitals ? applyLetterCase(stored, 40) : stored);
            if (c.capitals) {
                EXPECT_NE(shown, stored) << "English words in capitals";
            }
        }
        const double since = h.time() + kFrame / 2;
        h.tap(game->speakers[2]);
        EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{eng::formatv(
                                              "word%d_%d_%d.mp3", game->Arrayrandom[2], game->SpeakerVoice[2], LanguageID)}));
        if (std::string(c.language) == "de") {
            EXPECT_NE(LanguageID, 13);
        }
    }
}
