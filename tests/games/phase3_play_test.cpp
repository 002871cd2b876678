// Playing the bingo the way a child does: listening to the spoken word and tapping its cell. Right
// and wrong taps, the voice button, the score, the bingo lines (rows before columns), the final
// popup and the new game behind its NEXT button.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "effects/VoiceFeedback.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/games/phase3_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace bingo_test;

namespace {

using harness::at;

bool isFullPraise(const std::string& file) {
    for (int i = 0; i < kFullPraiseFiles; ++i)
        if (file == fullPraiseFile(i, 13)) return true;
    return false;
}

class BingoPlay : public BingoFixture {
protected:
    void SetUp() override { open(); }
};

}  // namespace

// A right tap: the tap sound, then the monster's noise as the cell folds away, the sparkle, the
// praise; the "+5" flies to the middle and on to the score, which shows 5; the next word 2.2 s
// after the tap.
TEST_F(BingoPlay, RightTapOpensTheCellAndScoresFive) {
    speakNext(1, 2);
    EXPECT_EQ(h.effectsPlayed(h.time() - kFrame / 2), std::vector<std::string>{"word1_8_13.mp3"});
    const double tap = h.time() + kFrame;
    h.tap(game->cells[1][2]);
    EXPECT_TRUE(game->touchLock);
    EXPECT_TRUE(game->cellCheckRunning);

    advanceTo(h, entered, tap - entered + 0.2 + kFrame);
    EXPECT_FALSE(game->cellCheckRunning);
    EXPECT_FALSE(game->wordPending);
    EXPECT_EQ(game->cellIndex[1][2], 0) << "open";
    EXPECT_EQ(game->monsterNumber, 7);
    advanceTo(h, entered, tap - entered + 0.6 + 2 * kFrame);
    EXPECT_EQ(game->cells[1][2]->getScaleY(), 0.0f) << "folded in 0.4 s";
    const eng::Rect monster = game->monsters[6]->getBoundingBox();
    EXPECT_TRUE(monster.containsPoint(Phase_3::cellPoint(1, 2) - eng::Vec2(0, 20))) << "the monster behind it shows";
    advanceTo(h, entered, tap - entered + 0.7 + 2 * kFrame);
    EXPECT_TRUE(at(game->cells[1][2], {10000, 10000}));

    // The sounds in order, with their moments after the tap.
    const auto played = h.eventsOf("effect", tap - kFrame / 2);
    std::vector<std::pair<std::string, double>> plays;
    for (auto& e : played)
        if (e.op == "play") plays.push_back({e.file, e.t - tap});
    ASSERT_GE(plays.size(), 4u);
    EXPECT_EQ(plays[0].first, "tap button.mp3");
    EXPECT_EQ(plays[1].first, "monster_7.mp3");
    EXPECT_NEAR(plays[1].second, 0.2, 2.5 * kFrame);
    EXPECT_EQ(plays[2].first, "tap sparkle.mp3");
    EXPECT_NEAR(plays[2].second, 0.3, 2.5 * kFrame);
    EXPECT_TRUE(isFullPraise(plays[3].first)) << plays[3].first;
    EXPECT_NEAR(plays[3].second, 0.4, 2.5 * kFrame);

    // "+5" in the middle at 1.2 s, on its way to the score at 1.7 s; the digits change at 2.6 s.
    advanceTo(h, entered, tap - entered + 1.2 + 2 * kFrame);
    EXPECT_TRUE(at(game->plusFive, {512, 384}));
    EXPECT_FLOAT_EQ(game->plusFive->getScale(), 1.0f);
    EXPECT_EQ(game->score, 0);
    advanceTo(h, entered, tap - entered + 1.7 + 2 * kFrame);
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->scoreDigitLabels[2]->getString(), "0") << "not yet shown";

    random.feed({3, 3});
    advanceTo(h, entered, tap - entered + 2.2 + 2 * kFrame);
    EXPECT_TRUE(game->wordPending) << "the next word";
    EXPECT_EQ(game->spokenRow, 3);
    advanceTo(h, entered, tap - entered + 2.3 + 2 * kFrame);
    EXPECT_TRUE(at(game->plusFive, {385, 1100})) << "waits above the screen";
    EXPECT_FLOAT_EQ(game->plusFive->getScale(), 0.5f);
    advanceTo(h, entered, tap - entered + 2.6 + 2 * kFrame);
    EXPECT_EQ(game->scoreDigitLabels[0]->getString(), "0");
    EXPECT_EQ(game->scoreDigitLabels[1]->getString(), "0");
    EXPECT_EQ(game->scoreDigitLabels[2]->getString(), "5");
    advanceTo(h, entered, tap - entered + 2.8 + 2 * kFrame);
    const auto score = firstPlay(h, "particle 1.mp3", tap);
    ASSERT_TRUE(score) << "the score's burst";
    EXPECT_NEAR(*score - tap, 2.8, 2.5 * kFrame);
}

// A wrong tap shakes the cell and puts it back, plays "wrong tap.mp3" and leaves the same word
// waiting; taps count again 1.0 s after it, and the voice button repeats the word meanwhile.
TEST_F(BingoPlay, WrongTapShakesTheCellAndKeepsTheWord) {
    speakNext(0, 1);
    eng::Sprite* cell = game->cells[2][3];
    const eng::Vec2 home = cell->getPosition();
    double since = h.time() + kFrame / 2;
    h.tap(cell);
    h.advance(0.2 + 3 * kFrame);
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"tap button.mp3", "wrong tap.mp3"}));
    bool moved = false;
    for (int i = 0; i < 12; ++i) {
        h.frames(1);
        moved = moved || !at(cell, home, 0.01f);
    }
    EXPECT_TRUE(moved) << "it shakes";
    h.advance(0.3);
    EXPECT_TRUE(at(cell, home, 0.01f)) << "and is back in its place";
    EXPECT_TRUE(game->wordPending);
    EXPECT_EQ(game->cellIndex[2][3], 13) << "still covered";

    // Locked until 1.0 s after the tap.
    since = h.time() + kFrame / 2;
    h.tap(game->cells[0][1]);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    h.advance(0.4);
    since = h.time() + kFrame / 2;
    h.tap(game->voiceButton);
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"word1_3_13.mp3"}) << "the same word again";
    EXPECT_TRUE(game->touchLock) << "for 0.5 s";
    h.advance(0.5 + kFrame);
    h.tap(game->cells[0][1]);
    h.advance(0.3);
    EXPECT_EQ(game->cellIndex[0][1], 0) << "the right cell still opens";
    EXPECT_EQ(count(h.effectsPlayed(since), "monster_2.mp3"), 1);
}

// The monster's noise is always that of the cell that opened (its number 1..16), whatever was
// tapped before it.
TEST_F(BingoPlay, MonsterVoiceCarriesTheTappedCellsNumber) {
    struct Case {
        int wrongR, wrongC;  // tapped first
        int r, c;            // the spoken cell
        const char* voice;
    };
    const Case cases[] = {{3, 3, 0, 0, "monster_1.mp3"}, {0, 0, 3, 3, "monster_16.mp3"}, {1, 0, 2, 2, "monster_11.mp3"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.voice);
        speakNext(k.r, k.c);
        tapCell(k.wrongR, k.wrongC);
        const double since = h.time() + kFrame / 2;
        tapCell(k.r, k.c);
        const auto played = h.effectsPlayed(since);
        EXPECT_EQ(count(played, k.voice), 1);
        int monsterVoices = 0;
        for (auto& f : played) monsterVoices += f.rfind("monster_", 0) == 0;
        EXPECT_EQ(monsterVoices, 1);
    }
}

// Four cells of column 2 opened first: a column bingo on (482, 384). "BINGO" 1.2 s after the last
// tap, the line grows along its length, and the final popup comes 3.7 s after the tap.
TEST_F(BingoPlay, FullColumnIsABingo) {
    for (int r : {0, 1, 2}) openCell(r, 2);
    speakNext(3, 2);
    const double tap = h.time() + kFrame;
    h.tap(game->cells[3][2]);
    h.advance(0.2 + 2 * kFrame);
    EXPECT_TRUE(game->bingo);
    EXPECT_TRUE(game->columnBingo);
    EXPECT_FALSE(game->rowBingo);
    EXPECT_EQ(game->bingoLine, 2);
    EXPECT_FALSE(game->isScheduled("SpeakSound")) << "no next word";

    advanceTo(h, entered, tap - entered + 1.2 - 2 * kFrame);
    EXPECT_TRUE(at(game->columnLine, {482, 384}));
    EXPECT_TRUE(at(game->rowLine, {10000, 10000}));
    EXPECT_EQ(game->columnLine->getScaleX(), 1.0f);
    EXPECT_EQ(game->columnLine->getScaleY(), 0.0f) << "waits 0.5 s";
    advanceTo(h, entered, tap - entered + 1.2 + 2 * kFrame);
    const auto bingo = firstPlay(h, "BINGO.mp3", tap);
    ASSERT_TRUE(bingo);
    EXPECT_NEAR(*bingo - tap, 1.2, 2.5 * kFrame);
    EXPECT_GT(game->columnLine->getScaleY(), 0.0f) << "growing";
    advanceTo(h, entered, tap - entered + 1.7 + 2 * kFrame);
    EXPECT_NEAR(game->columnLine->getScaleY(), 1.0f, 1e-3f) << "grown to its length";

    advanceTo(h, entered, tap - entered + 3.7 - 2 * kFrame);
    EXPECT_GT(game->popup->getPositionX(), 1000.0f);
    advanceTo(h, entered, tap - entered + 3.7 + 2 * kFrame);
    EXPECT_EQ(game->popup->getPositionX(), 0.0f);
    EXPECT_EQ(game->score, 20);
}

// A tap that completes row 0 and column 3 together is a row bingo, on the row's line point.
TEST_F(BingoPlay, RowWinsOverAColumnCompletedByTheSameTap) {
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 3}}) openCell(r, c);
    EXPECT_FALSE(game->bingo);
    openCell(0, 3);
    EXPECT_TRUE(game->bingo);
    EXPECT_TRUE(game->rowBingo);
    EXPECT_FALSE(game->columnBingo);
    EXPECT_EQ(game->bingoLine, 0);
    h.advance(0.5);
    EXPECT_TRUE(at(game->rowLine, {396, 638}));
    EXPECT_TRUE(at(game->columnLine, {10000, 10000}));
    h.advance(0.6);
    EXPECT_NEAR(game->rowLine->getScaleX(), 1.0f, 1e-3f);
}

// Diagonals do not count: all four cells of a diagonal open, the game goes on with a new word.
TEST_F(BingoPlay, DiagonalIsNoBingo) {
    for (int i = 0; i < 4; ++i) openCell(i, i);
    EXPECT_FALSE(game->bingo);
    EXPECT_TRUE(game->isScheduled("SpeakSound"));
}

// A cell that holds the spoken word's index in another word type is a wrong cell.
class BingoTwoTypes : public BingoFixture {};

TEST_F(BingoTwoTypes, SameIndexOfAnotherTypeIsAWrongTap) {
    Board board = firstBoard();
    board[5] = {2, 4};  // cell (1, 1): word 4 of type 2; cell (0, 2) holds word 4 of type 1
    open({.types = {1, 2}}, board);
    ASSERT_EQ(game->cellIndex[0][2], 4);
    ASSERT_EQ(game->cellType[1][1], 2);
    ASSERT_EQ(game->cellIndex[1][1], 4);
    speakNext(0, 2);
    const double since = h.time() + kFrame / 2;
    tapCell(1, 1);
    EXPECT_EQ(count(h.effectsPlayed(since), "wrong tap.mp3"), 1);
    EXPECT_EQ(game->cellIndex[1][1], 4) << "still covered";
    EXPECT_TRUE(game->wordPending);
}

// Should a language's lists hold one text under two words (here German word 35 of grade 3 made to
// read like word 19 of pre-K), a cell that reads like the spoken word is right, whichever of the
// two it is.
struct GermanTwins {
    harness::TempFolder twins{harness::twinWordsFolder(10, 1, 19, 5, 35)};
};
// The twins' folder is a base before the fixture, so it exists when the harness boots on it.
class BingoGerman : protected GermanTwins, public BingoFixture {
protected:
    BingoGerman() : BingoFixture({.language = "de", .overlays = {twins.path}}) {}
};

TEST_F(BingoGerman, ACellThatReadsLikeTheSpokenWordIsRight) {
    Board board = firstBoard();
    board[0] = {1, 19};
    board[5] = {5, 35};
    open({.types = {1, 5}}, board);
    ASSERT_EQ(game->cellWords[0][0]->getString(), game->cellWords[1][1]->getString()) << "one text, two words";
    speakNext(0, 0);
    const double since = h.time() + kFrame / 2;
    tapCell(1, 1);
    const auto played = h.effectsPlayed(since);
    EXPECT_EQ(count(played, "wrong tap.mp3"), 0);
    EXPECT_EQ(count(played, "monster_6.mp3"), 1) << "the tapped cell opens";
    EXPECT_EQ(game->cellIndex[1][1], 0);
    EXPECT_EQ(game->cellIndex[0][0], 19) << "its twin stays covered";
    h.advance(0.8);
    EXPECT_EQ(game->score, 5);
}

// An open cell is away from the board: it is never spoken again and a tap where it was is nothing.
TEST_F(BingoPlay, OpenCellsAreNeitherSpokenNorTapped) {
    openCell(1, 2);
    random.feed({1, 2, 0, 3});  // the draw points at the open cell first
    for (int i = 0; i < 60 * 3 && !game->wordPending; ++i) h.frames(1);
    ASSERT_TRUE(game->wordPending);
    EXPECT_EQ(game->spokenRow, 0);
    EXPECT_EQ(game->spokenColumn, 3);
    const double since = h.time() + kFrame / 2;
    h.tap(Phase_3::cellPoint(1, 2));
    h.advance(0.5);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    EXPECT_FALSE(game->touchLock);
}

// Should no covered cell be left when a word is wanted, none is spoken (the draw would never end).
TEST_F(BingoPlay, NoCoveredCellLeftSpeaksNothing) {
    for (auto& row : game->cellIndex)
        for (int& index : row) index = 0;
    const double since = h.time() + kFrame / 2;
    game->SpeakSound();
    h.frames(1);
    EXPECT_FALSE(game->wordPending);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
}

// Taps count only while a word waits: not before the first word, and not after the bingo (only the
// NEXT and home buttons then).
TEST_F(BingoPlay, TapsAreIgnoredWithoutAWordAndAfterTheBingo) {
    advanceTo(h, entered, 9.0);
    double since = h.time() + kFrame / 2;
    h.tap(game->cells[0][0]);
    h.tap(game->voiceButton);
    EXPECT_TRUE(h.effectsPlayed(since).empty());

    for (int c = 0; c < 4; ++c) openCell(2, c);
    ASSERT_TRUE(game->bingo);
    // Even a word left pending would not reopen the board.
    game->wordPending = true;
    since = h.time() + kFrame / 2;
    h.tap(game->cells[0][0]);
    h.tap(game->voiceButton);
    h.advance(0.5);
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 0);
    EXPECT_EQ(game->cellIndex[0][0], 2);
}

// The final popup: music down, the aliens' music looping, the NEXT button pulsing, the aliens
// dancing to random moves; the panel is told the round is complete. NEXT starts a new bingo.
TEST_F(BingoPlay, FinalPopupLeadsToANewGame) {
    for (int c = 0; c < 4; ++c) openCell(1, c);
    ASSERT_TRUE(game->bingo);
    const double popupAt = h.time() + 2.7;  // 3.7 s after the last tap, which was 1.0 s ago
    advanceTo(h, entered, popupAt - entered + 2 * kFrame);
    ASSERT_EQ(game->popup->getPositionX(), 0.0f);
    EXPECT_EQ(eng::audio().getBackgroundMusicVolume(), 0.0f);
    EXPECT_TRUE(game->helpBusy);
    bool looping = false;
    for (auto& e : h.eventsOf("effect", popupAt - 0.1))
        looping = looping || (e.op == "play" && e.file == "ZOMBIE MUSIC.mp3" && e.loop);
    EXPECT_TRUE(looping);
    EXPECT_EQ(game->popupTitle->getString(), "GREAT WORK");
    EXPECT_EQ(game->nextCaption->getString(), "NEXT");
    EXPECT_TRUE(h.isOnScreen(game->nextButton));
    const eng::Rect alien = game->aliens[3]->getBoundingBox();  // in the popup, which now covers the screen
    EXPECT_GT(alien.size.width, 0);
    EXPECT_TRUE(alien.containsPoint({736, 360})) << "the fourth alien stands at (736, 340)";
    EXPECT_EQ(game->alienShadows[0]->getScale(), 0.0f);

    // The aliens dance: one number per alien each second (and each shadow follows its alien).
    random.feed({0, 1, 2, 3, 0, 1, 2, 3});
    h.advance(1.0 + kFrame);
    EXPECT_EQ(random.left(), 0u);
    EXPECT_GE(game->nextButton->getScale(), 1.7f) << "pulsing between 1.8 and 2.0";
    SettingPanel* panel = game->settingPanel();
    EXPECT_GT(panel->nextButton()->getNumberOfRunningActions(), 0u) << "the panel offers the next game";

    const double since = h.time() + kFrame / 2;
    h.tap(game->nextButton);
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    bool stopped = false;
    for (auto& e : h.eventsOf("effect", since)) stopped = stopped || e.op == "stopAll";
    EXPECT_TRUE(stopped) << "the music stops";
    EXPECT_FALSE(game->isTouchEnabled());
    h.advance(0.3 + 2 * kFrame);
    const auto scenes = h.eventsOf("scene", since);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Phase_3");
    h.advance(1.6);
    auto* again = h.find<Phase_3>();
    ASSERT_TRUE(again);
    EXPECT_NE(again, game);
    EXPECT_EQ(again->score, 0);
}

// The shown letter case: in English as var_touch_case says; other languages as stored.
TEST(BingoLetterCase, CellWordsFollowTheCaseStyle) {
    struct Case {
        const char* language;
        int style;
        bool firstUpper, allUpper;
    };
    const Case cases[] = {{"en", 20, false, false}, {"en", 30, true, false}, {"en", 40, true, true}, {"de", 40, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.language) + " " + std::to_string(k.style));
        harness::Harness h({.language = k.language});
        ScriptedRandom random;
        Phase_3* game = openBingo(h, random, {.letterCase = k.style});
        ASSERT_TRUE(game);
        h.advance(2.1);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const std::string stored = TeskMultiLanguageString(wordKey(game->cellType[r][c], game->cellIndex[r][c]));
                const std::string shown = game->cellWords[r][c]->getString();
                ASSERT_EQ(shown.size(), stored.size());
                if (!std::islower(static_cast<unsigned char>(stored[0]))) continue;
                EXPECT_EQ(bool(std::isupper(static_cast<unsigned char>(shown[0]))), k.firstUpper) << shown;
                EXPECT_EQ(shown.substr(1) == stored.substr(1), !k.allUpper || stored.size() == 1) << shown;
            }
    }
}

// With words excluded, index 1 among them, the board still holds sixteen different included
// words and none of them is the first of its list.
TEST(BingoBoard, SixteenDifferentIncludedWordsWithoutTheFirst) {
    struct Case {
        Selection selection;
        const char* what;
        bool needsFirstWord = false;  // the type has no seventeenth included word
    };
    const Case cases[] = {
        {{.types = {1}, .excluded = {{1, 1}, {1, 2}, {1, 3}, {1, 20}, {1, 21}}}, "one type, some excluded"},
        {{.types = {1, 6}}, "two types"},
        {{.types = {5}, .excluded = {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 9}, {5, 10}, {5, 11},
                                      {5, 12}, {5, 13}, {5, 14}, {5, 15}, {5, 16}, {5, 17}, {5, 18}, {5, 19}, {5, 20},
                                      {5, 21}, {5, 22}, {5, 23}, {5, 24}, {5, 25}, {5, 26}}},
         "exactly sixteen included words, index 1 among them", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        harness::Harness h;
        ScriptedRandom random;
        Phase_3* game = openBingo(h, random, k.selection);
        ASSERT_TRUE(game);
        h.advance(2.1);
        std::set<std::pair<int, int>> words;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                const int t = game->cellType[r][c], i = game->cellIndex[r][c];
                EXPECT_TRUE(isWord(t, i));
                EXPECT_EQ(storedExclusionFlag(t, i, 0), 0) << "word " << t << "/" << i << " is excluded";
                words.insert({t, i});
                bool typeOn = false;
                for (int on : k.selection.types) typeOn = typeOn || on == t;
                EXPECT_TRUE(typeOn);
            }
        EXPECT_EQ(words.size(), 16u);
        // Only when the type has no seventeenth word is its first word used.
        bool first = false;
        for (auto [t, i] : words) first = first || i == 1;
        EXPECT_EQ(first, k.needsFirstWord);
    }
}

// A damaged store that excludes every word of the only type switched on still gives a full board
// of different words, every cell covered: none counts as open before it is found.
TEST(BingoBoard, EveryWordOfTheOnlyTypeExcluded) {
    harness::Harness h;
    ScriptedRandom random;
    Phase_3* game = openBingo(h, random, {.types = {2}});
    ASSERT_TRUE(game);
    for (int i = 1; i <= 49; ++i) eng::store().setIntegerForKey(exclusionKey(2, i, 0), 1);
    h.advance(2.1);
    std::set<std::pair<int, int>> words;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(game->cellType[r][c], 2);
            EXPECT_NE(game->cellIndex[r][c], 0) << "covered";
            words.insert({game->cellType[r][c], game->cellIndex[r][c]});
        }
    EXPECT_EQ(words.size(), 16u);
    EXPECT_FALSE(game->bingo);
}
