// The mastery rule: new, learning and known; fast answers; review dates by widening intervals.
#include <gtest/gtest.h>

#include <vector>

#include "progress/Mastery.hpp"

namespace {

using progress::Answer;
using progress::Mastery;
using progress::MasterySettings;
using progress::WordMastery;

// Folds hand-written answers one by one into a fresh WordMastery with applyAnswer, then checks the
// state, counters and due day that result. The order of a list matters, because each answer acts
// on what the earlier ones left, and the rising counter numbers them in that order. A test that
// goes on from such a result has to hand applyAnswer the same settings again, since they are
// passed with each call.
WordMastery after(const std::vector<Answer>& answers, const MasterySettings& s = {}) {
    WordMastery m;
    long seq = 0;
    for (const Answer& a : answers) progress::applyAnswer(m, a, s, seq++);
    return m;
}

// The default limit is 2 s, so 1.2 is fast and 2.6 is not. A wrong answer takes 0.9 s, so only its
// false flag can make it a miss.
Answer fast(int day) { return {day, true, 1.2}; }
Answer slow(int day) { return {day, true, 2.6}; }
Answer wrong(int day) { return {day, false, 0.9}; }

TEST(Mastery, StatesFollowTheRule) {
    struct Row {
        const char* what;
        std::vector<Answer> answers;
        Mastery state;
    };
    // Known takes a run of three fast rights that touches three days. After wrong(3), the rights
    // on days 3, 4 and 5 are enough: the day of a miss can start the new run.
    const Row rows[] = {
        {"never asked", {}, Mastery::New},
        {"one miss", {wrong(0)}, Mastery::Learning},
        {"three fast rights on one day", {fast(0), fast(0), fast(0)}, Mastery::Learning},
        {"three fast rights on two days", {fast(0), fast(0), fast(1)}, Mastery::Learning},
        {"three fast rights on three days", {fast(0), fast(1), fast(2)}, Mastery::Known},
        {"an answer at exactly 2 s is fast", {fast(0), fast(1), {2, true, 2.0}}, Mastery::Known},
        {"a slow right is no fast right", {fast(0), fast(1), slow(2)}, Mastery::Learning},
        {"the run starts again after a slow right", {fast(0), slow(1), fast(2), fast(3)}, Mastery::Learning},
        {"... and counts the days from then on", {fast(0), slow(1), fast(2), fast(3), fast(4)}, Mastery::Known},
        {"a miss breaks the run", {fast(0), fast(1), wrong(2), fast(2)}, Mastery::Learning},
        {"several askings a day: the run spans three days", {fast(0), fast(0), fast(1), fast(1), fast(2)}, Mastery::Known},
        {"a miss makes a known word learning", {fast(0), fast(1), fast(2), wrong(3)}, Mastery::Learning},
        {"known again after three more days", {fast(0), fast(1), fast(2), wrong(3), fast(3), fast(4), fast(5)},
         Mastery::Known},
        {"a right on the second try is a miss", {fast(0), fast(1), {2, false, 0.5}}, Mastery::Learning},
    };
    for (const Row& r : rows) {
        WordMastery m = after(r.answers);
        EXPECT_EQ(m.state(), r.state) << r.what;
        EXPECT_EQ(m.asked, static_cast<int>(r.answers.size())) << r.what;
    }
}

TEST(Mastery, MissesAreCountedForTheHardestWords) {
    // A slow right adds to misses as well: wrong(0), slow(1) and wrong(2) make 3. Only fast(3)
    // follows the last break, hence a run of 1.
    WordMastery m = after({wrong(0), fast(0), slow(1), wrong(2), fast(3)});
    EXPECT_EQ(m.asked, 5);
    EXPECT_EQ(m.misses, 3);
    EXPECT_EQ(m.run, 1);
}

TEST(Mastery, ReviewDatesWidenOneIntervalPerReviewDay) {
    // Known on day 12; then reviewed exactly on each due day.
    std::vector<Answer> answers = {fast(10), fast(11), fast(12)};
    WordMastery m = after(answers);
    ASSERT_TRUE(m.known);
    EXPECT_EQ(m.knownSince, 12);
    EXPECT_EQ(m.dueDay, 13);
    const int expectedDue[] = {15, 19, 27, 43, 75, 107, 139};  // +2, +4, +8, +16, +32, then +32 again
    for (int due : expectedDue) {
        EXPECT_TRUE(m.due(m.dueDay));
        EXPECT_FALSE(m.due(m.dueDay - 1));
        // A right on the due day climbs one step: 13 + 2 = 15, then 15 + 4 = 19. The due checks
        // come first because this call moves dueDay.
        progress::applyAnswer(m, fast(m.dueDay), {});
        EXPECT_EQ(m.dueDay, due);
    }
}

TEST(Mastery, RightsBeforeTheDueDayKeepTheInterval) {
    WordMastery m = after({fast(0), fast(1), fast(2), fast(2), fast(2)});
    // The two extra rights on day 2 come before the due day and use up no step, so the answer on
    // day 5 gets the second interval: 5 + 2 = 7.
    EXPECT_EQ(m.dueDay, 3);
    progress::applyAnswer(m, fast(5), {});  // late: counts from the day it was answered
    EXPECT_EQ(m.dueDay, 7);
    progress::applyAnswer(m, fast(6), {});  // early
    EXPECT_EQ(m.dueDay, 7);
}

TEST(Mastery, AMissStartsTheLadderAgain) {
    WordMastery m = after({fast(0), fast(1), fast(2), fast(3), fast(5)});
    EXPECT_EQ(m.dueDay, 9);
    // Known again on day 11, the word is back at the first interval: 11 + 1 = 12.
    m = after({fast(0), fast(1), fast(2), fast(3), fast(5), wrong(9), fast(9), fast(10), fast(11)});
    EXPECT_TRUE(m.known);
    EXPECT_EQ(m.dueDay, 12);
}

TEST(Mastery, TheNumbersAreSettings) {
    MasterySettings s;
    s.fastAnswerSeconds = 3.0;
    s.daysToKnow = 2;
    s.streakToKnow = 4;
    s.reviewIntervals = {3, 7};
    EXPECT_EQ(after({slow(0), slow(0), slow(1)}, s).state(), Mastery::Learning);  // a run of 3 < 4
    // With a limit of 3 s, 2.6 s is fast. The fourth right falls on the second day, so the word is
    // known on day 1 and due on 1 + 3 = 4. Then 4 + 7 = 11, and the last interval repeats: 11 + 7
    // = 18.
    WordMastery m = after({slow(0), slow(0), slow(0), slow(1)}, s);
    EXPECT_EQ(m.state(), Mastery::Known);
    EXPECT_EQ(m.dueDay, 4);
    progress::applyAnswer(m, slow(4), s);
    EXPECT_EQ(m.dueDay, 11);
    progress::applyAnswer(m, slow(11), s);
    EXPECT_EQ(m.dueDay, 18);
}

}  // namespace
