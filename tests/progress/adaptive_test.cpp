// Adaptive practice: the planner's mix and order, and the chooser inside the real word draws —
// off (the default) and for a child who knows nothing yet the draws are exactly the plain ones;
// on, the draws keep their rules and the words being learned come back every round.
#include <gtest/gtest.h>

#include <set>

#include "engine/random.hpp"
#include "progress/AdaptiveChoice.hpp"
#include "progress/Recorder.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/words/words_fixture.hpp"
#include "words/WordChoice.hpp"
#include "words/WordDraws.hpp"

namespace {

using namespace progress;
using progress_test::ClockHand;
using progress_test::inlineOptions;
using progress_test::TempDir;

CandidateStatus status(int index, Mastery state, long lastSeq = 0, bool due = false, int dueDay = 0) {
    CandidateStatus s;
    s.index = index;
    s.state = state;
    s.lastSeq = lastSeq;
    s.due = due;
    s.dueDay = dueDay;
    return s;
}

// Ten words of each kind: 1..10 learning (answered in the order 10, 9, ...), 11..20 due,
// 21..30 new, 31..40 known.
std::vector<CandidateStatus> mixed() {
    std::vector<CandidateStatus> v;
    for (int i = 1; i <= 10; ++i) v.push_back(status(i, Mastery::Learning, 100 - i));
    for (int i = 11; i <= 20; ++i) v.push_back(status(i, Mastery::Known, 0, true, 50 - i));
    for (int i = 21; i <= 30; ++i) v.push_back(status(i, Mastery::New, -1));
    for (int i = 31; i <= 40; ++i) v.push_back(status(i, Mastery::Known));
    return v;
}

// The random source of the planner: always the first of the words.
int firstOf(int) { return 0; }

TEST(AdaptivePlanner, AboutSeventyPercentOfARoundAreKnownWords) {
    AdaptivePlanner p;
    p.beginRound();
    std::vector<bool> notKnown;
    std::vector<CandidateStatus> all;  // plenty of both kinds: 1..300 being learned, 301..1000 known
    for (int i = 1; i <= 1000; ++i) all.push_back(status(i, i <= 300 ? Mastery::Learning : Mastery::Known, i));
    for (int k = 0; k < 10; ++k) {
        auto pick = p.choose(1, all, false, 0, firstOf);
        ASSERT_TRUE(pick);
        notKnown.push_back(*pick <= 300);
    }
    // Pick k is not-known while fewer than ceil(0.3 (k + 1)) were: picks 0, 3 and 6.
    EXPECT_EQ(notKnown, (std::vector<bool>{true, false, false, true, false, false, true, false, false, false}));
    for (int k = 10; k < 100; ++k) p.choose(1, all, false, 0, firstOf);
    EXPECT_EQ(p.picks(), 100);
    EXPECT_EQ(p.notKnownPicks(), 30);
}

TEST(AdaptivePlanner, NotKnownPicksTakeLearningThenDueThenNewWords) {
    AdaptivePlanner p(AdaptiveSettings{0.0, 4});  // every pick a not-known one
    p.beginRound();
    auto all = mixed();
    std::vector<int> order;
    for (int k = 0; k < 21; ++k) order.push_back(*p.choose(1, all, false, 0, firstOf));
    // Learning words, the one answered longest ago first; then due ones, the longest due first;
    // then a new one.
    std::vector<int> expected = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 21};
    EXPECT_EQ(order, expected);
}

TEST(AdaptivePlanner, NewWordsComeInOnlyWhileTheLearningSetHasRoom) {
    std::vector<CandidateStatus> all;
    for (int i = 2; i <= 5; ++i) all.push_back(status(i, Mastery::New, -1));
    for (int i = 6; i <= 20; ++i) all.push_back(status(i, Mastery::Known));
    AdaptivePlanner p;  // a learning set of 4
    p.beginRound();
    auto pick = p.choose(1, all, false, 4, firstOf);  // four being learned: no new word
    EXPECT_GE(*pick, 6);
    p.beginRound();
    pick = p.choose(1, all, false, 3, firstOf);
    EXPECT_LE(*pick, 5);
    EXPECT_EQ(p.introduced().count({1, *pick}), 1u);
    // Brought in, it is offered again in the next rounds whatever the set's size.
    all[static_cast<size_t>(*pick - 2)].introduced = true;
    const int introduced = *pick;
    for (int round = 0; round < 3; ++round) {
        p.beginRound();
        EXPECT_EQ(p.choose(1, all, false, 4, firstOf), introduced);
    }
}

TEST(AdaptivePlanner, DistractorsAreKnownWordsAndARoundDoesNotRepeatAWord) {
    AdaptivePlanner p;
    p.beginRound();
    auto all = mixed();
    std::set<int> seen;
    for (int k = 0; k < 10; ++k) {
        auto d = p.choose(1, all, true, 0, [](int n) { return n - 1; });
        ASSERT_TRUE(d);
        EXPECT_GE(*d, 31);
        EXPECT_TRUE(seen.insert(*d).second);
    }
    EXPECT_EQ(p.picks(), 0);  // distractors do not count in the mix
    // Only already-picked words left: one is taken again rather than nothing.
    auto again = p.choose(1, {status(31, Mastery::Known)}, true, 0, firstOf);
    EXPECT_EQ(again, 31);
    // Nothing of the wanted kind and no room for new words: the plain draw decides.
    EXPECT_FALSE(p.choose(1, {status(5, Mastery::New, -1)}, false, 9, firstOf).has_value());
}

// --- the chooser in the draws ---------------------------------------------------------------------

class AdaptiveDraws : public WordsTest {
protected:
    void SetUp() override {
        WordsTest::SetUp();
        auto o = inlineOptions(dir.path());
        startLearningRecord(o, clock.make());
        switchOn({1});
    }
    void TearDown() override {
        stopLearningRecord();
        WordsTest::TearDown();
    }
    // Words answered fast and right on three days become known; `learning` ones get a miss.
    void teach(const std::vector<int>& known, const std::vector<int>& learning) {
        Recorder& r = *learningRecord();
        for (int day = 0; day < 3; ++day) {
            for (int w : known) {
                r.asked("Phase_3", {1, w});
                r.answered("Phase_3", {1, w}, true);
            }
            if (day < 2) clock.nextDay();
        }
        for (int w : learning) {
            r.asked("Phase_3", {1, w});
            r.answered("Phase_3", {1, w}, false, {1, 1});
        }
    }
    // A bingo board (16 slots) as the game draws it, and the next random number after it.
    std::pair<SlotList, uint32_t> board(uint64_t seed) {
        eng::setRandomSource(eng::seededRandomSource(seed));
        SlotList slots(16);
        fillSlots(slots);
        fixUpSlots(slots);
        return {slots, eng::random32()};
    }

    TempDir dir;
    ClockHand clock;
};

TEST_F(AdaptiveDraws, OffTheDrawsAreExactlyThePlainOnes) {
    teach({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {12, 13});
    ASSERT_FALSE(adaptivePracticeOn(0));  // off by default
    std::vector<std::pair<SlotList, uint32_t>> withChooser, plain;
    for (uint64_t seed = 1; seed <= 20; ++seed) withChooser.push_back(board(seed));
    uninstallAdaptiveChoice();
    for (uint64_t seed = 1; seed <= 20; ++seed) plain.push_back(board(seed));
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(withChooser[i].first.words, plain[i].first.words);
        EXPECT_EQ(withChooser[i].first.types, plain[i].first.types);
        EXPECT_EQ(withChooser[i].second, plain[i].second);  // the same random numbers consumed
    }
}

TEST_F(AdaptiveDraws, ANewChildGetsThePlainDraws) {
    setAdaptivePractice(0, true);
    teach({}, {5, 6});  // asked, but nothing known yet
    std::vector<std::pair<SlotList, uint32_t>> on;
    for (uint64_t seed = 1; seed <= 10; ++seed) on.push_back(board(seed));
    uninstallAdaptiveChoice();
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        auto plain = board(seed);
        EXPECT_EQ(on[seed - 1].first.words, plain.first.words);
        EXPECT_EQ(on[seed - 1].second, plain.second);
    }
}

TEST_F(AdaptiveDraws, OnTheRulesHoldAndTheWordsBeingLearnedComeBackEveryRound) {
    std::vector<int> known;
    for (int w = 2; w <= 25; ++w) known.push_back(w);
    teach(known, {30, 31, 32});
    exclude(1, {33, 34});
    setAdaptivePractice(0, true);
    std::map<int, int> newSeen;
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        SlotList slots = board(seed).first;
        std::set<int> words(slots.words.begin(), slots.words.end());
        EXPECT_EQ(words.size(), 16u) << "a word twice on the board";
        EXPECT_FALSE(words.count(1)) << "index 1 on the board";
        EXPECT_FALSE(words.count(33) || words.count(34)) << "an excluded word";
        for (int w : {30, 31, 32}) EXPECT_TRUE(words.count(w)) << "learning word " << w << ", round " << seed;
        int knownOnBoard = 0, fresh = 0;
        for (int w : words) {
            knownOnBoard += w >= 2 && w <= 25;
            if (w > 25 && w < 30) ++newSeen[w];
            if (w > 34) ++newSeen[w];
            fresh += (w > 25 && w < 30) || w > 34;
        }
        EXPECT_GE(knownOnBoard, 11);  // about 70 % (the last slot keeps its lowest word)
        EXPECT_LE(fresh, 1);          // one new word at a time while three are being learned
    }
    // The one new word brought in keeps coming back until it is asked.
    ASSERT_EQ(newSeen.size(), 1u);
    EXPECT_EQ(newSeen.begin()->second, 30);
}

TEST_F(AdaptiveDraws, OneByOneDrawsFollowTheMixAndDistractorsAreKnown) {
    std::vector<int> known;
    for (int w = 2; w <= 25; ++w) known.push_back(w);
    teach(known, {30, 31});
    setAdaptivePractice(0, true);
    eng::setRandomSource(eng::seededRandomSource(3));
    beginWordRound();
    std::set<int> used;
    int notKnown = 0;
    for (int k = 0; k < 12; ++k) {
        RandomWord_type = 1;
        int w = drawWordIndex([&](int i) { return !used.count(i); });
        EXPECT_TRUE(used.insert(w).second);
        notKnown += w > 25 || w == 1;
        RandomWord_type_wrong = 1;
        int d = drawDistractorIndex([&](int i) { return i != w; });
        EXPECT_TRUE(d >= 2 && d <= 25) << d;
    }
    EXPECT_EQ(notKnown, 4);  // ceil(0.3 x 12)
    EXPECT_TRUE(used.count(30) && used.count(31));
}

TEST_F(AdaptiveDraws, TheSwitchIsStoredPerPlayer) {
    setAdaptivePractice(1, true);
    EXPECT_FALSE(adaptivePracticeOn(0));
    EXPECT_TRUE(adaptivePracticeOn(1));
    EXPECT_EQ(h.store().getIntegerForKey("adaptivePractice1"), 1);
    setAdaptivePractice(1, false);
    EXPECT_FALSE(adaptivePracticeOn(1));
}

}  // namespace
