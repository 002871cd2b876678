// One player's progress as the parents' area and the reports show it, worked out from the
// learning record with the mastery rule (Mastery.hpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "progress/LearningRecord.hpp"
#include "progress/Mastery.hpp"
#include "words/WordCatalogue.hpp"

namespace progress {

inline constexpr int kKnownLineDays = 30;    // words known at the end of each of the last 30 days
inline constexpr int kMinutesDays = 14;      // minutes played on each of the last 14 days
inline constexpr int kHardestWords = 10;

struct GroupCounts {
    int known = 0;
    int learning = 0;
    int fresh = 0;  // new: never asked
};

struct WordLine {
    Word word;
    Mastery state = Mastery::New;
    int asked = 0;
    int misses = 0;
    int dueDay = 0;  // while known
};

struct PlayerSummary {
    int slot = 0;
    int lang = 13;     // the language the numbers are for
    int today = 0;     // days since 1970-01-01
    std::array<GroupCounts, kWordTypeCount> groups{};  // word types 1..6
    std::vector<int> knownByDay;        // kKnownLineDays values, the oldest day first, today last
    std::vector<double> minutesByDay;   // kMinutesDays values, the oldest day first, today last
    std::vector<WordLine> hardest;      // up to kHardestWords, the most misses first
    std::vector<WordLine> dueToday;     // known words whose review day has come, the longest due first
    std::vector<WordLine> words;        // every word that was asked, by type and index
    int known = 0, learning = 0;
    int askings = 0;        // decided askings
    int fastRights = 0;     // of them, fast rights
    double minutes = 0;     // all play time
    int daysPlayed = 0;
    long long events = 0;

    int knownOn(int daysAgo) const;  // from knownByDay; 0 outside it
};

// "2026-12-24" for a day number (days since 1970-01-01), and back (nothing for another text).
std::string dayText(int day);
std::optional<int> dayFromText(const std::string& text);
// The day number of a date (proleptic Gregorian calendar).
int dayNumber(int year, int month, int day);

// The language a slot's record is mostly about now: that of its latest answer, else of its latest
// event, else English.
int latestLanguage(const std::vector<Event>& events);

// Works the summary out from a slot's events and sessions (in recording order).
PlayerSummary summarize(const std::vector<Event>& events, const std::vector<Session>& sessions, int slot, int today,
                        const MasterySettings& settings, std::optional<int> lang = {});
// The same, read from a record.
PlayerSummary summarize(const LearningRecord& record, int slot, int today, const MasterySettings& settings,
                        std::optional<int> lang = {});

}  // namespace progress
