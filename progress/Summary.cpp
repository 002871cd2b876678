/*
 * Replays a slot's events in the order given through the mastery rule, keeping one WordMastery per
 * word, and then derives the counts and word lists from the final states. The line of known words
 * is filled during the same pass, so events out of day order would distort it. Sessions add only
 * minutes and days played. The date helpers turn day numbers into text and back.
 */
#include "progress/Summary.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace progress {

int PlayerSummary::knownOn(int daysAgo) const {
    // Today is the last element: with 30 values, 0 days ago reads index 29 and 29 days ago index
    // 0. A negative argument lands past the end and gives 0.
    int i = static_cast<int>(knownByDay.size()) - 1 - daysAgo;
    if (i < 0 || i >= static_cast<int>(knownByDay.size())) return 0;
    return knownByDay[static_cast<size_t>(i)];
}

// Years are counted from March, which puts the leap day last, in eras of 400 years or 146097 days.
// Day 0 shifts to 719468: era 4, year 369 of it, day 306 of that year, month index 10, hence 1
// January, and the year steps from 1969 to 1970.
std::string dayText(int day) {
    // Civil date of a day number (proleptic Gregorian).
    long z = day + 719468L;
    // Division truncates toward zero, so a negative day is lowered first to get the era below it.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long y = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04ld-%02d-%02d", y, static_cast<int>(m), static_cast<int>(d));
    return buf;
}

std::optional<int> dayFromText(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char extra = 0;
    // The trailing %c has to find nothing: text after the day would make four conversions. The
    // round trip below also refuses unpadded dates such as 2026-1-5.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &extra) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    const int day = dayNumber(y, m, d);
    if (dayText(day) != text) return std::nullopt;  // 2026-02-30 and the like
    return day;
}

int dayNumber(int y, int m, int d) {
    // January and February count as the end of the year before, so 1970-01-01 is day 306 of 1969,
    // the inverse of dayText.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int latestLanguage(const std::vector<Event>& events) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if ((it->op == Op::Right || it->op == Op::Wrong) && it->first) return it->lang;
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->type != 0) return it->lang;
    return 13;
}

PlayerSummary summarize(const std::vector<Event>& events, const std::vector<Session>& sessions, int slot, int today,
                        const MasterySettings& settings, std::optional<int> lang) {
    PlayerSummary s;
    s.slot = slot;
    s.today = today;
    s.lang = lang.value_or(latestLanguage(events));
    s.events = static_cast<long long>(events.size());
    s.knownByDay.assign(kKnownLineDays, 0);
    s.minutesByDay.assign(kMinutesDays, 0.0);

    // The rule over the answers, in order, noting the known count at the end of every day.
    std::map<std::pair<int, int>, WordMastery> words;
    const int firstLineDay = today - (kKnownLineDays - 1);
    int known = 0;
    int lineDay = firstLineDay;  // the next day of the line to fill
    // With today 100 the line starts at day 71. If the first word becomes known on day 75, days 71
    // to 74 get 0 before that answer is applied, and the last call gives days 75 to 100 the value
    // 1.
    auto fillLineUpTo = [&](int day) {  // days before `day` end with `known` words known
        for (; lineDay < day && lineDay <= today; ++lineDay)
            if (lineDay >= firstLineDay) s.knownByDay[static_cast<size_t>(lineDay - firstLineDay)] = known;
    };
    long seq = 0;
    std::set<int> days;
    for (const Event& e : events) {
        if (e.type != 0 || e.op == Op::Enter) days.insert(e.day);
        // Answers in other languages, repeats within an asking and answers without a latency leave
        // the mastery state untouched, though their day may already count as played.
        if (!e.first || !e.latency || (e.op != Op::Right && e.op != Op::Wrong) || e.lang != s.lang) continue;
        if (!isWord(e.type, e.index)) continue;
        fillLineUpTo(std::min(e.day, today + 1));
        WordMastery& m = words[{e.type, e.index}];
        const bool wasKnown = m.known;
        Answer a{e.day, e.op == Op::Right, *e.latency};
        applyAnswer(m, a, settings, seq++);
        // An answer can also take a word out of the known state, so the count moves by the
        // difference.
        known += (m.known ? 1 : 0) - (wasKnown ? 1 : 0);
        ++s.askings;
        s.fastRights += isFastRight(a, settings);
    }
    fillLineUpTo(today + 1);

    // Every word starts as fresh and moves out below when its state is known or learning, so words
    // without an answer need no visit.
    for (int t = 1; t <= kWordTypeCount; ++t) s.groups[static_cast<size_t>(t - 1)].fresh = wordCount(t);
    std::vector<WordLine> missed;
    for (auto& [key, m] : words) {
        GroupCounts& g = s.groups[static_cast<size_t>(key.first - 1)];
        WordLine line{{key.first, key.second}, m.state(), m.asked, m.misses, m.known ? m.dueDay : 0};
        s.words.push_back(line);
        if (m.state() == Mastery::Known) {
            ++g.known;
            --g.fresh;
            ++s.known;
            if (m.due(today)) s.dueToday.push_back(line);
        } else if (m.state() == Mastery::Learning) {
            ++g.learning;
            --g.fresh;
            ++s.learning;
        }
        if (m.misses > 0) missed.push_back(line);
    }
    // Three misses in four askings come before three in nine. Full ties keep the map's order, by
    // type and index.
    std::stable_sort(missed.begin(), missed.end(), [](const WordLine& a, const WordLine& b) {
        if (a.misses != b.misses) return a.misses > b.misses;
        return a.asked - a.misses < b.asked - b.misses;  // fewer right answers: harder
    });
    if (missed.size() > static_cast<size_t>(kHardestWords)) missed.resize(kHardestWords);
    s.hardest = std::move(missed);
    std::stable_sort(s.dueToday.begin(), s.dueToday.end(), [](const WordLine& a, const WordLine& b) { return a.dueDay < b.dueDay; });

    const int firstMinuteDay = today - (kMinutesDays - 1);
    for (const Session& x : sessions) {
        // A session that ends before it starts counts as zero minutes. The whole length goes to
        // the session's own day, and days outside the line still add to the total.
        double minutes = std::max(0.0, x.end - x.start) / 60.0;
        s.minutes += minutes;
        days.insert(x.day);
        if (x.day >= firstMinuteDay && x.day <= today) s.minutesByDay[static_cast<size_t>(x.day - firstMinuteDay)] += minutes;
    }
    s.daysPlayed = static_cast<int>(days.size());
    return s;
}

PlayerSummary summarize(const LearningRecord& record, int slot, int today, const MasterySettings& settings,
                        std::optional<int> lang) {
    return summarize(record.events(slot), record.sessions(slot), slot, today, settings, lang);
}

}  // namespace progress
