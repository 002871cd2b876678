// What a child knows: the mastery rule. This is the one place the rule lives; every number in it is
// a named setting of MasterySettings, and everything else (the parents' area, the reports, the
// adaptive choice) asks this file.
//
// A word is *asked* when a game speaks it and waits for the child to find it (listen and tap,
// bingo, gears, speakers and train). The first answer to an asking decides it:
//   - a fast right: right on the first try, at most `fastAnswerSeconds` after the word was spoken;
//   - a miss: anything else (a wrong first answer, or a right one that came later than that).
// Later answers to the same asking count for nothing here.
//
// States of a word (per player slot and language):
//   - new: never asked (no decided asking);
//   - learning: asked, but not known;
//   - known: the last `streakToKnow` askings were all fast rights, and the unbroken run of fast
//     rights since the last miss falls on at least `daysToKnow` different calendar days.
// A miss makes a known word learning again: its run starts over from nothing.
//
// Review dates. On the day a word becomes known it is due `reviewIntervals[0]` days later. Each
// later day on which it is answered fast and right on or after its due day moves it one interval
// on: due = that day + the next interval (1, 2, 4, 8, 16, 32 days; the last one repeats). A known
// word is *due* from its due day on. Right answers before the due day keep it known without
// widening the interval. After a miss the ladder starts again at the first interval the next time
// the word becomes known.
//
// Days are whole calendar days (days since 1970-01-01 in the local time of the device that played),
// so "three different days" means three dates, however close the askings were in hours.
#pragma once

#include <climits>
#include <vector>

namespace progress {

struct MasterySettings {
    // An answer counts as fast when it comes at most this many seconds after the word was spoken.
    double fastAnswerSeconds = 2.0;
    // Known needs at least this many fast rights in a row ...
    int streakToKnow = 3;
    // ... falling on at least this many different days.
    int daysToKnow = 3;
    // Days from one review date to the next, in order; the last one repeats.
    std::vector<int> reviewIntervals{1, 2, 4, 8, 16, 32};
};

enum class Mastery { New, Learning, Known };
const char* masteryName(Mastery m);  // "new", "learning", "known"

// The first answer of one asking.
struct Answer {
    int day = 0;          // calendar day of the answer
    bool right = false;   // right on the first try
    double latency = 0;   // seconds from the word being spoken to the answer
};

// Everything the rule keeps about one word. Built by applying the word's answers in time order.
struct WordMastery {
    int asked = 0;       // decided askings
    int misses = 0;      // of them, misses
    int run = 0;         // fast rights since the last miss
    int runDays = 0;     // different days among them
    int lastRunDay = INT_MIN;
    bool known = false;
    int knownSince = 0;  // the day it last became known
    int reviewStep = 0;  // index of the interval that gave dueDay
    int dueDay = 0;      // meaningful while known
    int lastDay = INT_MIN;  // day of the latest answer
    long lastSeq = -1;      // order of the latest answer among all answers (for rotations)

    Mastery state() const { return known ? Mastery::Known : asked == 0 ? Mastery::New : Mastery::Learning; }
    // Known and its review date has come.
    bool due(int today) const { return known && dueDay <= today; }
};

// Whether an answer is a fast right under the settings.
bool isFastRight(const Answer& a, const MasterySettings& s);

// Applies one decided asking (answers in time order). `seq` orders answers across words.
void applyAnswer(WordMastery& m, const Answer& a, const MasterySettings& s, long seq = -1);

}  // namespace progress
