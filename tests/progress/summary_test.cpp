// A player's summary: known / learning / new per word group, the known line over 30 days, minutes
// per day, the hardest words and the words due today.
#include <gtest/gtest.h>

#include "progress/Summary.hpp"

namespace {

using namespace progress;

constexpr int kToday = 20100;

Event answer(int day, Word w, bool right, double latency = 1.0, int lang = 13) {
    Event e;
    e.day = day;
    e.at = day * 86400.0;
    e.game = "Phase_3";
    e.op = right ? Op::Right : Op::Wrong;
    e.type = w.type;
    e.index = w.index;
    e.lang = lang;
    e.latency = latency;
    e.first = true;
    return e;
}

Session session(int day, double minutes) {
    Session s;
    s.day = day;
    s.start = day * 86400.0;
    s.end = s.start + minutes * 60;
    return s;
}

TEST(Summary, CountsLinesMinutesAndLists) {
    std::vector<Event> events;
    // Word (1, 2) known on day today-20; (2, 5) known on today-5 (so due on today-4); (1, 3) missed
    // three times; (6, 9) missed once then right; a German answer that an English summary ignores.
    for (int d : {kToday - 22, kToday - 21, kToday - 20}) events.push_back(answer(d, {1, 2}, true));
    for (int d : {kToday - 7, kToday - 6, kToday - 5}) events.push_back(answer(d, {2, 5}, true));
    for (int d : {kToday - 3, kToday - 2, kToday - 1}) events.push_back(answer(d, {1, 3}, false));
    events.push_back(answer(kToday - 1, {6, 9}, false));
    events.push_back(answer(kToday, {6, 9}, true));
    events.push_back(answer(kToday, {4, 4}, true, 1.0, 10));
    Event notFirst = answer(kToday, {5, 5}, false);
    notFirst.first = false;  // a second try decides nothing
    events.push_back(notFirst);
    // Reviewed on its due day: (1, 2) due today-19, reviewed today-19 -> due today-17; then left.
    events.push_back(answer(kToday - 19, {1, 2}, true));
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.day < b.day; });

    std::vector<Session> sessions = {session(kToday - 20, 10), session(kToday - 13, 4), session(kToday - 13, 2.5),
                                     session(kToday, 12), session(kToday - 40, 30)};
    PlayerSummary s = summarize(events, sessions, 0, kToday, MasterySettings{}, 13);

    EXPECT_EQ(s.known, 2);
    EXPECT_EQ(s.learning, 2);
    EXPECT_EQ(s.groups[0].known, 1);
    EXPECT_EQ(s.groups[0].learning, 1);
    EXPECT_EQ(s.groups[0].fresh, 38);
    EXPECT_EQ(s.groups[1].known, 1);
    EXPECT_EQ(s.groups[1].fresh, 48);
    EXPECT_EQ(s.groups[3].fresh, 46);  // the German answer is not counted in English
    EXPECT_EQ(s.groups[4].fresh, 41);
    EXPECT_EQ(s.groups[5].learning, 1);
    EXPECT_EQ(s.askings, 12);

    ASSERT_EQ(s.knownByDay.size(), 30u);
    EXPECT_EQ(s.knownOn(29), 0);   // today-29
    EXPECT_EQ(s.knownOn(21), 0);
    EXPECT_EQ(s.knownOn(20), 1);   // known at the end of today-20
    EXPECT_EQ(s.knownOn(6), 1);
    EXPECT_EQ(s.knownOn(5), 2);
    EXPECT_EQ(s.knownOn(0), 2);

    ASSERT_EQ(s.minutesByDay.size(), 14u);
    EXPECT_DOUBLE_EQ(s.minutesByDay[0], 6.5);  // today-13
    EXPECT_DOUBLE_EQ(s.minutesByDay[13], 12);
    EXPECT_DOUBLE_EQ(s.minutes, 58.5);
    EXPECT_EQ(s.daysPlayed, 13);  // days with answers or sessions

    ASSERT_EQ(s.hardest.size(), 2u);
    EXPECT_EQ(s.hardest[0].word, (Word{1, 3}));
    EXPECT_EQ(s.hardest[0].misses, 3);
    EXPECT_EQ(s.hardest[1].word, (Word{6, 9}));

    ASSERT_EQ(s.dueToday.size(), 2u);
    EXPECT_EQ(s.dueToday[0].word, (Word{1, 2}));  // due since today-17
    EXPECT_EQ(s.dueToday[0].dueDay, kToday - 17);
    EXPECT_EQ(s.dueToday[1].word, (Word{2, 5}));
    EXPECT_EQ(s.dueToday[1].dueDay, kToday - 4);
}

TEST(Summary, TheLanguageIsThatOfTheLatestAnswer) {
    std::vector<Event> events = {answer(1, {1, 2}, true, 1, 13), answer(2, {1, 2}, true, 1, 10)};
    Event heard;
    heard.op = Op::Heard;
    heard.type = 1;
    heard.index = 4;
    heard.lang = 19;
    events.push_back(heard);
    EXPECT_EQ(latestLanguage(events), 10);
    EXPECT_EQ(latestLanguage({heard}), 19);
    EXPECT_EQ(latestLanguage({}), 13);
    EXPECT_EQ(summarize(events, {}, 0, 3, {}).lang, 10);
}

TEST(Summary, AnEmptyRecordIsAllNew) {
    PlayerSummary s = summarize(std::vector<Event>{}, std::vector<Session>{}, 1, kToday, {});
    EXPECT_EQ(s.known + s.learning, 0);
    EXPECT_EQ(s.groups[5].fresh, 92);
    EXPECT_TRUE(s.hardest.empty());
    EXPECT_TRUE(s.dueToday.empty());
    EXPECT_EQ(s.knownOn(0), 0);
    EXPECT_EQ(s.daysPlayed, 0);
}

}  // namespace
