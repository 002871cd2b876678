// Listen and tap's words, with a scripted random source around single turns: which words and doors
// are drawn, the rules against repeats, the distractors' duplicate check, letter case and font sizes.
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "shell/Languages.hpp"
#include "tests/games/phase1_support.hpp"

using namespace phase1_test;

namespace {

class ListenAndTapWords : public ::testing::Test {
protected:
    phase1* open(const Selection& selection, double at = 1.0) {
        game = openListenAndTap(h, selection);
        entered = h.time();
        advanceTo(h, entered, at);
        return game;
    }
    // One turn drawn with these random numbers: the type, the spoken word, the distractor type, the
    // five distractors (and whatever the duplicate check needs), the right door.
    void turn(std::initializer_list<uint32_t> numbers) {
        ScriptedRandom script(numbers);
        game->random_sound_generate();
        EXPECT_EQ(script.left(), 0u) << "every scripted number was used";
    }
    std::vector<int> distractorWords() const { return game->distractors.words; }

    harness::Harness h;
    phase1* game = nullptr;
    double entered = 0;
};

std::string upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Numbers are reduced modulo the choice: type = n % 6 + 1, word = n % count + 1, door k = n % 5.
TEST_F(ListenAndTapWords, ATurnTakesTheWordsAndTheDoorTheRandomSourceGives) {
    open({.types = {1, 3}});
    // Type 3 (n = 2), word 10 of it; distractors of type 1: 2, 3, 4, 6, 7; k = 3 gives door 5.
    turn({2, 9, 0, 1, 2, 3, 5, 6, 3});
    EXPECT_EQ(RandomWord_type, 3);
    EXPECT_EQ(game->rightWord, 10);
    EXPECT_EQ(RandomWord_type_wrong, 1);
    EXPECT_EQ(distractorWords(), (std::vector<int>{2, 3, 4, 6, 7}));
    EXPECT_EQ(game->rightDoor, 5);
    EXPECT_EQ(game->doorWords[4]->getString(), wordText(3, 10));
    EXPECT_EQ(game->doorWords[0]->getString(), wordText(1, 2));
    EXPECT_EQ(game->doorWords[2]->getString(), wordText(1, 4));
    EXPECT_TRUE(game->isScheduled("word_vocal"));
    EXPECT_TRUE(game->isScheduled("sound_play_continuous"));

    // A type that is off is replaced by fresh draws until one is on: 2 is off, 4 is off, 3 is on.
    turn({1, 3, 2, 4, 2, 9, 10, 11, 12, 13, 0});
    EXPECT_EQ(RandomWord_type, 3);
    EXPECT_EQ(game->rightWord, 5);
    EXPECT_EQ(RandomWord_type_wrong, 3);
    EXPECT_EQ(distractorWords(), (std::vector<int>{10, 11, 12, 13, 14}));
}

// Level 1 uses doors 1, 3 and 5 (door 1 for k = 0, door 3 for k = 1 and 2, door 5 for k = 3 and 4);
// level 2 any door.
TEST_F(ListenAndTapWords, TheRightDoorIsOneOfTheDoorsOfTheLevel) {
    open({});
    turn({0, 4, 0, 1, 2, 3, 5, 6, 0});
    struct Case {
        int level;
        uint32_t k;
        int door;
    };
    const Case cases[] = {{1, 0, 1}, {1, 1, 3}, {1, 2, 3}, {1, 3, 5}, {1, 4, 5}, {1, 8, 5},
                          {2, 0, 1}, {2, 1, 2}, {2, 2, 3}, {2, 3, 4}, {2, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", k " + std::to_string(c.k));
        game->level = c.level;
        ScriptedRandom script({c.k});
        game->right_lable_set_pos();
        EXPECT_EQ(game->rightDoor, c.door);
        EXPECT_EQ(game->doorWords[c.door - 1]->getString(), wordText(1, 5));
    }
}

// The duplicate check: a distractor with index 1 and one equal to an earlier one are drawn again.
// A redraw that lands on the spoken word itself is drawn again too, so no door but the right one
// shows the word the machine says.
TEST_F(ListenAndTapWords, DistractorsAreDifferentNeverIndexOneAndNeverTheSpokenWord) {
    open({});
    turn({0, 4, 0,
          /* distractors */ 0, 6, 6, 7, 8,
          /* slot 1 held index 1: drawn again, onto word 5, the spoken one */ 4,
          /* slot 3 repeated slot 2: drawn again */ 9,
          /* slot 1 shows the spoken word: drawn again, 5 is refused, 11 taken */ 4, 10,
          /* k */ 0});
    EXPECT_EQ(game->rightWord, 5);
    EXPECT_EQ(distractorWords(), (std::vector<int>{11, 7, 10, 8, 9}));
    EXPECT_EQ(game->rightDoor, 1);
    EXPECT_EQ(doorsShowing(*game, spokenText(*game)), std::vector<int>{1});

    // Over many seeded turns with one type on: five different distractors, none index 1, none the
    // spoken word.
    for (int i = 0; i < 300; ++i) {
        game->random_sound_generate();
        std::set<int> seen;
        for (int w : distractorWords()) {
            EXPECT_NE(w, 1);
            EXPECT_NE(w, game->rightWord);
            seen.insert(w);
        }
        EXPECT_EQ(seen.size(), 5u);
        ASSERT_EQ(doorsShowing(*game, spokenText(*game)), std::vector<int>{game->rightDoor});
    }
}

// The spoken word skips excluded words and every index already answered in this game, whatever its
// type; distractors skip excluded words and the spoken word's index.
TEST_F(ListenAndTapWords, ExcludedAndAnsweredWordsAreSkipped) {
    open({.types = {1, 2}, .excluded = {{1, 6}, {2, 3}, {2, 20}}});
    turn({0, 6, 0, 1, 2, 3, 4, 7, 0});
    ASSERT_EQ(game->rightWord, 7);
    game->panel_open_animation();
    advanceTo(h, entered, 2.1);
    tapDoor(h, *game, game->rightDoor);
    ASSERT_EQ(game->totalRight, 1);

    // Type 2: 7 was answered (in type 1), 20 is excluded, 9 is taken. Distractors of type 2: 3 is
    // excluded and 9 is the spoken index.
    turn({1, 6, 19, 8, 1, 2, 1, 8, 3, 4, 5, 10, 1});
    EXPECT_EQ(RandomWord_type, 2);
    EXPECT_EQ(game->rightWord, 9);
    EXPECT_EQ(distractorWords(), (std::vector<int>{2, 4, 5, 6, 11}));
}

// Letter case on the doors: 40 all capitals, 30 a capital first letter, anything else as stored;
// in another language always as stored.
TEST(ListenAndTapLetterCase, DoorsShowTheWordsInTheChosenCase) {
    struct Case {
        const char* language;
        int letterCase;
        int style;  // 0 as stored, 1 first capital, 2 all capitals
    };
    const Case cases[] = {{"en", 40, 2}, {"en", 30, 1}, {"en", 20, 0}, {"en", 10, 0}, {"de", 40, 0}, {"de", 30, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.letterCase));
        harness::Harness h({.language = c.language});
        phase1* game = openListenAndTap(h, {.letterCase = c.letterCase});
        advanceTo(h, h.time(), 5.1);  // the game reads the stored case as the loading ends
        ASSERT_EQ(var_touch_case, c.letterCase);
        {
            ScriptedRandom script({0, 5, 0, 1, 2, 3, 4, 7, 2});
            game->random_sound_generate();
        }
        auto shown = [&](int index) {
            std::string stored = TeskMultiLanguageString(wordKey(1, index));
            if (c.style == 2) return upper(stored);
            if (c.style == 1 && !stored.empty()) stored[0] = char(std::toupper(static_cast<unsigned char>(stored[0])));
            return stored;
        };
        EXPECT_EQ(game->doorWords[2]->getString(), shown(6)) << "the right word";
        EXPECT_EQ(game->doorWords[0]->getString(), shown(2)) << "a distractor";
        EXPECT_EQ(game->doorWords[4]->getString(), shown(8));
    }
}

// Font sizes by the byte length of the text: the right word and the distractors have their own
// tables (a five-letter right word at 27 beside five-letter distractors at 35).
TEST_F(ListenAndTapWords, FontSizesFollowTheLengthOfTheWord) {
    open({.types = {1, 2, 3, 4, 5, 6}});
    struct Case {
        size_t length;
        int right;
        int distractor;
    };
    const Case cases[] = {{2, 50, 50}, {3, 40, 40}, {4, 40, 40}, {5, 27, 35}, {6, 24, 18}, {7, 20, 18}, {8, 18, 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        // A word of that length for the right door and one for door 3, from the types that have them.
        int rightType = 0, right = 0, otherType = 0, other = 0;
        for (int t = 1; t <= 6 && !right; ++t)
            if (int i = wordOfLength(t, c.length)) rightType = t, right = i;
        // (only the index is compared with the spoken word's, so the two indexes differ)
        for (int t = 6; t >= 1 && !other; --t)
            for (int i = wordOfLength(t, c.length); i && !other; i = wordOfLength(t, c.length, i))
                if (i != right) otherType = t, other = i;
        ASSERT_TRUE(right && other) << "the word lists have words of this length";
        // Distractors 2, 3, 4 and 5 of their type around the one of that length (door 3).
        std::vector<int> fill;
        for (int i = 2; fill.size() < 4; ++i)
            if (i != other && i != right) fill.push_back(i);
        ScriptedRandom script({uint32_t(rightType - 1), uint32_t(right - 1), uint32_t(otherType - 1), uint32_t(fill[0] - 1),
                               uint32_t(fill[1] - 1), uint32_t(other - 1), uint32_t(fill[2] - 1), uint32_t(fill[3] - 1),
                               0});
        game->random_sound_generate();
        ASSERT_EQ(game->rightDoor, 1);
        EXPECT_EQ(game->rightTextLength, c.length);
        EXPECT_EQ(game->doorWords[0]->getFontSize(), c.right);
        EXPECT_EQ(game->textLengths[2], c.length);
        EXPECT_EQ(game->doorWords[2]->getFontSize(), c.distractor);
    }
}

// A damaged store that excludes every word of the only type switched on: the turn still comes, with
// five different distractors and the spoken word on its door alone.
TEST_F(ListenAndTapWords, ATypeWithEveryWordExcludedStillGivesATurn) {
    open({.types = {1}});
    for (int i = 1; i <= 40; ++i) eng::store().setIntegerForKey(exclusionKey(1, i, 0), 1);
    game->random_sound_generate();
    EXPECT_GE(game->rightWord, 1);
    EXPECT_LE(game->rightWord, 40);
    std::set<int> seen(game->distractors.words.begin(), game->distractors.words.end());
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(doorsShowing(*game, spokenText(*game)), std::vector<int>{game->rightDoor});
}
