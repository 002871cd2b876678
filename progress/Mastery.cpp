/*
 * Applies the mastery rule to one word's counters, one decided answer at a time; the result
 * depends on the order of the answers, so they must come in time order.
 */
#include "progress/Mastery.hpp"

#include <algorithm>

namespace progress {

const char* masteryName(Mastery m) {
    switch (m) {
        case Mastery::New: return "new";
        case Mastery::Learning: return "learning";
        case Mastery::Known: return "known";
    }
    return "new";
}

bool isFastRight(const Answer& a, const MasterySettings& s) { return a.right && a.latency <= s.fastAnswerSeconds; }

namespace {

// An empty list gives 1 day, and an entry below 1 counts as 1, so a due day always lies after the
// answer.
int intervalAt(const MasterySettings& s, int step) {
    if (s.reviewIntervals.empty()) return 1;
    step = std::clamp(step, 0, static_cast<int>(s.reviewIntervals.size()) - 1);
    return std::max(1, s.reviewIntervals[static_cast<size_t>(step)]);
}

}  // namespace

void applyAnswer(WordMastery& m, const Answer& a, const MasterySettings& s, long seq) {
    ++m.asked;
    m.lastDay = a.day;
    m.lastSeq = seq;
    if (!isFastRight(a, s)) {
        ++m.misses;
        m.run = 0;
        m.runDays = 0;
        // INT_MIN matches no real day, so the next fast right opens a new run with its first day,
        // even on the day of the miss.
        m.lastRunDay = INT_MIN;
        m.known = false;
        m.reviewStep = 0;
        return;
    }
    ++m.run;
    if (a.day != m.lastRunDay) {
        ++m.runDays;
        m.lastRunDay = a.day;
    }
    if (!m.known) {
        if (m.run >= s.streakToKnow && m.runDays >= s.daysToKnow) {
            m.known = true;
            m.knownSince = a.day;
            m.reviewStep = 0;
            m.dueDay = a.day + intervalAt(s, 0);
        }
        return;
    }
    // A review: a fast right on or after the due day widens the interval.
    if (a.day >= m.dueDay) {
        // With six intervals, step 5 stays at 5.
        m.reviewStep = std::min(m.reviewStep + 1, static_cast<int>(s.reviewIntervals.size()) - 1);
        m.dueDay = a.day + intervalAt(s, m.reviewStep);
    }
}

}  // namespace progress
