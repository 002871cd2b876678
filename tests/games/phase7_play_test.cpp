// Matching cards played the way a child plays them: a pair found, two different words, the turn
// rules, a tap on the stack before the deal, the help button, the voices, a whole game with its
// completion popup and NEXT.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/ParticleSetup.hpp"
#include "effects/VoiceFeedback.hpp"
#include "engine/particles/particle_system.hpp"
#include "menus/SettingPanel.hpp"
#include "tests/games/phase7_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase7_test;

namespace {

using harness::at;

// Cards 0..5 show words 2..7 of type 1; card 6 + j shows word order[j], so with the reversed order
// card 0 pairs with card 11, card 1 with card 10, and so on.
const Deal kTypeOneDeal{.words = {{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}}, .order = {5, 4, 3, 2, 1, 0}};

std::vector<std::string> allFullPraise(int language) {
    std::vector<std::string> files;
    for (int i = 0; i < kFullPraiseFiles; ++i) files.push_back(fullPraiseFile(i, language));
    return files;
}

bool contains(const std::vector<std::string>& files, const std::string& file) {
    return std::find(files.begin(), files.end(), file) != files.end();
}

class MatchingCardsPlay : public ::testing::Test {
protected:
    void open(const Selection& selection = {}, std::optional<Deal> deal = kTypeOneDeal) {
        opened = openMatchingCards(h, selection, deal);
        game = opened.game;
        ASSERT_TRUE(game);
        entered = opened.entered;
    }
    // The time just before the next frame, from which what a tap plays is collected.
    double now() const { return h.time() + kFrame / 2; }

    harness::Harness h;
    panel_test::StandInScreens screens;
    Opened opened;
    Phase_7* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(MatchingCardsPlay, AMatchSpeaksTheWordClearsThePairAndScoresFive) {
    open();
    waitForTheDeal(h, opened);
    ASSERT_EQ(partnerOf(*game, 0), 11);

    // The first card: tap sound, turned up in 0.2 s, wobbling; touches off for 0.25 s.
    const double first = now();
    tapCard(h, *game, 0);
    EXPECT_EQ(h.effectsPlayed(first), (std::vector<std::string>{"tap button.mp3"}));
    EXPECT_EQ(game->firstCard, 0);
    EXPECT_EQ(game->firstWord, 2);
    EXPECT_FALSE(game->isTouchEnabled());
    h.advance(0.15);
    EXPECT_NE(game->fronts[0]->getRotation(), 0.0f) << "the first card wobbles";
    h.advance(0.05);
    EXPECT_TRUE(faceUp(*game, 0));
    h.advance(0.1);
    EXPECT_TRUE(game->isTouchEnabled());

    // Its partner: spoken 0.1 s later, judged 0.5 s later.
    const double second = now();
    tapCard(h, *game, 11);
    EXPECT_EQ(game->secondCard, 11);
    EXPECT_EQ(game->secondWord, 2);
    h.advance(0.45);
    auto spoken = firstPlay(h, "word1_2_13.mp3", second);
    ASSERT_TRUE(spoken);
    EXPECT_NEAR(*spoken - second, 0.1, 1.5 * kFrame);
    EXPECT_TRUE(faceUp(*game, 11));

    const double judged = second + 0.5;
    h.advance(0.3);  // judged + 0.25: praise and sparkle at judged + 0.2, the pair gone
    std::vector<std::string> heard = h.effectsPlayed(judged);
    ASSERT_EQ(heard.size(), 2u) << "a praise voice and the sparkle";
    EXPECT_TRUE(contains(allFullPraise(13), heard[0])) << heard[0];
    EXPECT_EQ(heard[1], "match sparkle.mp3");
    auto sparkle = firstPlay(h, "match sparkle.mp3", judged);
    EXPECT_NEAR(*sparkle - judged, 0.2, 1.5 * kFrame);
    for (int card : {0, 11}) {
        EXPECT_EQ(game->fronts[card]->getScaleY(), 0.0f);
        EXPECT_EQ(game->backs[card]->getScaleX(), 0.0f);
        EXPECT_FALSE(h.isOnScreen(game->frontWords[card]));
    }
    EXPECT_EQ(game->fronts[0]->getRotation(), 0.0f) << "the wobble has stopped";
    // The bursts: the sparkle at the first card, the silent one at the second.
    auto* sparkleBurst = dynamic_cast<eng::ParticleSystem*>(game->particles[0]->getChildren().back().get());
    auto* silentBurst = dynamic_cast<eng::ParticleSystem*>(game->particles[1]->getChildren().back().get());
    ASSERT_TRUE(sparkleBurst && silentBurst);
    EXPECT_EQ(sparkleBurst->getPosition(), Phase_7::cardPlace(0));
    EXPECT_EQ(silentBurst->getPosition(), Phase_7::cardPlace(11));
    EXPECT_EQ(silentBurst->getLocalZOrder(), 100000);

    // The "+5" flies to the middle, then into the score; the digits change 0.9 s later.
    advanceTo(h, entered, judged - entered + 0.55);
    EXPECT_TRUE(at(game->plusFive, {512, 550}));
    EXPECT_EQ(game->score, 0);
    advanceTo(h, entered, judged - entered + 1.0 + kFrame);
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->scoreLabels[2]->getString(), "0") << "the digits change later";

    // Until 1.5 s after judging no card takes a tap.
    advanceTo(h, entered, judged - entered + 1.45);
    tapCard(h, *game, 1);
    EXPECT_EQ(game->firstWord, 2) << "the turn is not over yet";
    EXPECT_FALSE(faceUp(*game, 1));

    advanceTo(h, entered, judged - entered + 1.9 + kFrame);
    EXPECT_EQ(game->scoreLabels[0]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[1]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[2]->getString(), "5");
    EXPECT_TRUE(at(game->plusFive, {385, 1100})) << "waiting above the screen";
    advanceTo(h, entered, judged - entered + 2.1 + kFrame);
    auto scoreBurst = firstPlay(h, "particle 1.mp3", judged);
    ASSERT_TRUE(scoreBurst);
    EXPECT_NEAR(*scoreBurst - judged, 2.1, 1.5 * kFrame);
    EXPECT_EQ(game->particles[0]->getChildren().back()->getPosition(), eng::Vec2(86, 740));

    // A found pair takes no taps, not even one on the very point it shrank to.
    EXPECT_EQ(game->firstWord, -1);
    const double late = now();
    h.tap(Phase_7::cardPlace(0));
    EXPECT_EQ(game->firstWord, -1);
    EXPECT_TRUE(h.effectsPlayed(late).empty());
    tapCard(h, *game, 1);
    EXPECT_EQ(game->firstCard, 1) << "the next turn begins";
}

TEST_F(MatchingCardsPlay, TwoDifferentWordsTurnBackAndCostNothing) {
    open();
    waitForTheDeal(h, opened);
    tapCard(h, *game, 0);
    h.advance(0.3);
    const double second = now();
    tapCard(h, *game, 1);
    const double judged = second + 0.5;
    advanceTo(h, entered, judged - entered + 0.1 + kFrame);
    std::vector<std::string> heard = h.effectsPlayed(second);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], "tap button.mp3");
    std::vector<std::string> corrections;
    for (int i = 0; i < kFullCorrectionFiles; ++i) corrections.push_back(fullCorrectionFile(i, 13));
    EXPECT_TRUE(contains(corrections, heard[1])) << heard[1] << ": a correction, no word";
    auto correction = firstPlay(h, heard[1], judged);
    EXPECT_NEAR(*correction - judged, 0.1, 1.5 * kFrame);

    h.advance(0.15);  // judged + 0.25
    EXPECT_TRUE(faceDown(*game, 0));
    EXPECT_TRUE(faceDown(*game, 1));
    EXPECT_EQ(game->fronts[0]->getRotation(), 0.0f);
    EXPECT_EQ(game->secondWord, 3) << "card taps wait until 0.3 s after judging";
    tapCard(h, *game, 2);
    EXPECT_FALSE(faceUp(*game, 2));
    advanceTo(h, entered, judged - entered + 0.3 + kFrame);
    EXPECT_EQ(game->firstWord, -1);
    EXPECT_EQ(game->secondWord, -1);
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->pairsFound, 0);
    tapCard(h, *game, 0);
    EXPECT_EQ(game->firstCard, 0) << "a card turned back can be taken again";
}

// Words of different types that share an index are different words: not spoken, not a pair.
TEST_F(MatchingCardsPlay, TheSameIndexOfAnotherTypeIsNoMatch) {
    open({.types = {1, 2}}, Deal{.words = {{{1, 5}, {2, 5}, {1, 6}, {2, 6}, {1, 7}, {2, 7}}}});
    waitForTheDeal(h, opened);
    ASSERT_EQ(game->cardWord[0], game->cardWord[1]);
    ASSERT_NE(game->cardType[0], game->cardType[1]);
    tapCard(h, *game, 0);
    h.advance(0.3);
    const double second = now();
    tapCard(h, *game, 1);
    h.advance(1.0);
    for (const std::string& file : h.effectsPlayed(second)) EXPECT_EQ(file.rfind("word", 0), std::string::npos) << file;
    EXPECT_TRUE(faceDown(*game, 0));
    EXPECT_TRUE(faceDown(*game, 1));
    EXPECT_EQ(game->score, 0);
}

// A turn takes two different cards, and only two: the first card cannot be taken again (its back is
// folded, also for a tap right on the line it folded to), a third card waits, and a tap within 0.25 s
// of a card tap goes nowhere.
TEST_F(MatchingCardsPlay, ATurnTakesTwoDifferentCardsAndNoMore) {
    open();
    waitForTheDeal(h, opened);
    tapCard(h, *game, 0);
    const double early = now();
    h.advance(0.1);
    tapCard(h, *game, 4);
    EXPECT_EQ(game->secondWord, -1) << "touches are off for 0.25 s";
    EXPECT_TRUE(h.effectsPlayed(early).empty());

    h.advance(0.2);
    const double again = now();
    tapCard(h, *game, 0);  // the centre of the folded back
    EXPECT_EQ(game->secondWord, -1) << "the face-up card is not taken twice";
    EXPECT_TRUE(h.effectsPlayed(again).empty());
    EXPECT_EQ(game->score, 0);

    tapCard(h, *game, 4);
    EXPECT_EQ(game->secondCard, 4);
    h.advance(0.3);
    const double third = now();
    tapCard(h, *game, 5);
    EXPECT_EQ(game->secondCard, 4) << "no third card while two are up";
    EXPECT_FALSE(faceUp(*game, 5));
    EXPECT_TRUE(h.effectsPlayed(third).empty());
}

// Touches are on from the start: a tap on the stack turns its top card, which opens in its place
// in the grid; the next tap on the same spot takes the card under it.
TEST_F(MatchingCardsPlay, ATapOnTheStackBeforeTheDealTurnsTheTopCard) {
    open();
    advanceTo(h, entered, 2.0);
    h.tap(Phase_7::stackPlace(0));
    EXPECT_EQ(game->firstCard, 0);
    h.advance(0.3);
    EXPECT_TRUE(faceUp(*game, 0));
    EXPECT_TRUE(at(game->fronts[0], Phase_7::cardPlace(0)));
    EXPECT_TRUE(h.isOnScreen(game->frontWords[0]));
    h.tap(Phase_7::stackPlace(0));
    EXPECT_EQ(game->secondCard, 1);
    h.advance(1.0);
    EXPECT_TRUE(faceDown(*game, 0));
    EXPECT_TRUE(faceDown(*game, 1));
    // The deal still brings every card to its place.
    advanceTo(h, entered, 7.0);
    for (int i = 0; i < Phase_7::kCards; ++i) EXPECT_TRUE(at(game->backs[i], Phase_7::cardPlace(i))) << i;
}

// The help button is blocked for the first 3.5 s and for 2 s after each use.
TEST_F(MatchingCardsPlay, HelpRepeatsTheInstructionsWhenNotBlocked) {
    open();
    struct Try {
        double at;
        bool answered;
    };
    const Try tries[] = {{3.3, false}, {3.6, true}, {5.4, false}, {5.7, true}};
    for (const Try& t : tries) {
        advanceTo(h, entered, t.at);
        const double before = now();
        h.tap(game->helpButton());
        const auto heard = h.effectsPlayed(before);
        if (t.answered) {
            EXPECT_EQ(heard, (std::vector<std::string>{"tap button.mp3", Phase_7::kInstructions})) << t.at;
        } else {
            EXPECT_TRUE(heard.empty()) << t.at;
        }
    }
    h.advance(0.3);
    EXPECT_NEAR(game->helpButton()->getScaleX(), 1.1f, 0.01f) << "the button swells";
}

// The full family of voices, chosen by the random number: plain English recordings in English,
// numbered ones elsewhere.
struct VoiceCase {
    const char* language;
    bool pair;
    uint32_t random;
    const char* english;  // expected in English; for another language the numbered file
};

class MatchingCardsVoices : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(MatchingCardsVoices, PraiseAndCorrectionComeFromTheFullSets) {
    const VoiceCase c = GetParam();
    harness::Harness h({.language = c.language});
    panel_test::StandInScreens screens;
    Opened opened = openMatchingCards(h, {}, kTypeOneDeal);
    Phase_7* game = opened.game;
    ASSERT_TRUE(game);
    waitForTheDeal(h, opened);
    tapCard(h, *game, 0);
    h.advance(0.3);
    tapCard(h, *game, c.pair ? 11 : 1);
    h.advance(0.55);  // judged; the voice comes 0.2 s (praise) or 0.1 s (correction) later
    ScriptedRandom voice({c.random});
    const double judged = h.time();
    h.advance(0.3);
    const std::string expected = LanguageID == 13 ? std::string(c.english)
                                 : c.pair         ? fullPraiseFile(int(c.random), LanguageID)
                                                  : fullCorrectionFile(int(c.random), LanguageID);
    EXPECT_TRUE(contains(h.effectsPlayed(judged), expected)) << expected;
    if (LanguageID != 13) {
        EXPECT_NE(expected.find("_" + std::to_string(LanguageID) + ".mp3"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, MatchingCardsVoices,
                         ::testing::Values(VoiceCase{"en", true, 4, "COOL.mp3"}, VoiceCase{"en", true, 10, "AMAZING .mp3"},
                                           VoiceCase{"en", false, 1, "BETTER LUCK.mp3"},
                                           VoiceCase{"en", false, 9, "TRY AGAIN .mp3"}, VoiceCase{"de", true, 2, ""},
                                           VoiceCase{"de", false, 4, ""}));

// Six pairs: a score of 030; 2.5 s after the last pair the score and timer go, the completion
// popup comes with a pulsing NEXT, the panel opens, the big burst and the cheer; help stays blocked.
// NEXT starts a new game.
TEST_F(MatchingCardsPlay, SixPairsEndTheGameAndNextStartsANewOne) {
    open();
    waitForTheDeal(h, opened);
    for (int card = 0; card < Phase_7::kPairs - 1; ++card) playPair(h, *game, card);
    EXPECT_EQ(game->pairsFound, 5);

    const int last = Phase_7::kPairs - 1;
    tapCard(h, *game, last);
    h.advance(0.3);
    tapCard(h, *game, partnerOf(*game, last));
    const double judged = h.time() + 0.5;
    advanceTo(h, entered, judged - entered + 2.0);
    EXPECT_EQ(game->pairsFound, 6);
    EXPECT_TRUE(game->helpBusy);
    EXPECT_EQ(game->scoreLabels[0]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[1]->getString(), "3");
    EXPECT_EQ(game->scoreLabels[2]->getString(), "0");
    EXPECT_TRUE(h.isOnScreen(game->scoreLabels[1]));
    EXPECT_FALSE(firstPlay(h, "Well Done Cheer.mp3", judged));

    advanceTo(h, entered, judged - entered + 2.5 + kFrame);
    auto cheer = firstPlay(h, "Well Done Cheer.mp3", judged);
    ASSERT_TRUE(cheer);
    EXPECT_NEAR(*cheer - judged, 2.5, 1.5 * kFrame);
    const int secondsAtEnd = game->seconds;
    for (const eng::Node* gone : {static_cast<const eng::Node*>(game->scoreBoxes[0]), static_cast<const eng::Node*>(game->scoreLabels[1]),
                                  static_cast<const eng::Node*>(game->timerBoxes[2]), static_cast<const eng::Node*>(game->timerLabels[2]),
                                  static_cast<const eng::Node*>(game->scoreCaption), static_cast<const eng::Node*>(game->timerCaption)})
        EXPECT_TRUE(at(gone, {10000, 10000}));
    EXPECT_EQ(game->completionLayer->getPosition(), eng::Vec2(0, 0));
    EXPECT_TRUE(h.isOnScreen(game->popup));
    EXPECT_TRUE(h.isOnScreen(game->veil));
    SettingPanel* panel = game->settingPanel();
    EXPECT_EQ(panel->isOpen(), 1) << "the panel's column opens";
    EXPECT_GT(panel->button(2)->getNumberOfRunningActions(), 0u) << "its home button pulses";

    advanceTo(h, entered, judged - entered + 3.5 + 2 * kFrame);
    auto bigBurst = firstPlay(h, "particle 2.mp3", judged);
    ASSERT_TRUE(bigBurst);
    EXPECT_NEAR(*bigBurst - judged, 3.5, 1.5 * kFrame);
    EXPECT_EQ(game->seconds, secondsAtEnd) << "the timer has stopped";
    EXPECT_TRUE(h.isOnScreen(game->nextButton));
    float low = 10, high = 0;
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        low = std::min(low, game->nextButton->getScaleX());
        high = std::max(high, game->nextButton->getScaleX());
    }
    EXPECT_NEAR(low, 1.8f, 0.05f);
    EXPECT_NEAR(high, 2.0f, 0.05f);

    // Help stays blocked for good.
    h.advance(3.0);
    const double help = now();
    h.tap(game->helpButton());
    EXPECT_TRUE(h.effectsPlayed(help).empty());

    // NEXT: the effects stop, the tap sound, touches off; this game again 0.3 s later through a 1.5 s
    // fade (here the stand-in "Game 7").
    const double next = now();
    h.tap(game->nextButton);
    EXPECT_EQ(h.effectsPlayed(next), (std::vector<std::string>{"tap button.mp3"}));
    bool stopped = false;
    for (auto& e : h.eventsOf("effect", next)) stopped = stopped || e.op == "stopAll";
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(game->isTouchEnabled());
    h.advance(0.3);
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(1.4);
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(0.2);
    EXPECT_EQ(h.sceneName(), "Game 7");
}

// Should a language write two words of the lists alike (here German word 35 of grade 3 made to
// read like word 19 of pre-K), two cards that read the same are a pair, spoken and scored, so the
// child is never told a pair of identical cards is wrong.
TEST(MatchingCardsAlike, TwoWordsThatReadAlikeArePaired) {
    harness::TempFolder twins{harness::twinWordsFolder(10, 1, 19, 5, 35)};
    harness::Harness h({.language = "de", .overlays = {twins.path}});
    panel_test::StandInScreens screens;
    h.advance(0.1);
    ASSERT_NE(LanguageID, 13);
    // The first two words (index above 1) that read alike in German.
    std::optional<std::pair<Word, Word>> alike;
    std::vector<Word> words;
    for (int t = 1; t <= kWordTypeCount; ++t)
        for (int i = 2; i <= wordCount(t); ++i) words.push_back({t, i});
    for (size_t a = 0; a < words.size() && !alike; ++a)
        for (size_t b = a + 1; b < words.size() && !alike; ++b)
            if (wordText(words[a].type, words[a].index) == wordText(words[b].type, words[b].index)) alike = {words[a], words[b]};
    ASSERT_TRUE(alike) << "the German lists hold two words written alike";
    // Four more words that read like nothing else on the cards.
    Deal deal{.words = {{alike->first, alike->second}}};
    int filled = 2;
    for (int i = 2; filled < 6; ++i) {
        const Word w{1, i};
        bool clash = w == alike->first || w == alike->second ||
                     wordText(1, i) == wordText(alike->first.type, alike->first.index);
        for (int k = 2; k < filled; ++k) clash = clash || wordText(1, i) == wordText(1, deal.words[size_t(k)].index);
        if (!clash) deal.words[size_t(filled++)] = w;
    }
    Opened opened = openMatchingCards(h, {.types = {1, alike->first.type, alike->second.type}}, deal);
    Phase_7* game = opened.game;
    ASSERT_TRUE(game);
    waitForTheDeal(h, opened);
    ASSERT_EQ(game->frontWords[0]->getString(), game->frontWords[1]->getString());
    ASSERT_FALSE(game->sameWord(0, 1));

    tapCard(h, *game, 0);
    h.advance(0.3);
    const double second = h.time() + kFrame / 2;
    tapCard(h, *game, 1);
    h.advance(1.6);
    EXPECT_TRUE(firstPlay(h, wordSound(alike->second.type, alike->second.index, LanguageID), second))
        << "the second card's word is spoken";
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->pairsFound, 1);
    EXPECT_EQ(game->backs[0]->getScaleX(), 0.0f);
    EXPECT_EQ(game->backs[1]->getScaleX(), 0.0f);
}
