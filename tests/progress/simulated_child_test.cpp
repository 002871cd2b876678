// A simulated child plays the games through the real screens for some days, and the learning
// record is held against what it did: every answer it gave is in the record, in order, with its
// latency; the mastery states are those of the rule's definition worked out here from the child's
// own log; review dates follow the intervals; the report shows the same numbers; a class report of
// two children's folders adds up.
//
// The suite plays 3 days of 3 minutes. LUMIRROW_CHILD_DAYS and LUMIRROW_CHILD_MINUTES play longer
// (scripts/simulated-child plays 30 days of 10 minutes).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/report.hpp"
#include "progress/Recorder.hpp"
#include "progress/Summary.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/support/simulated_child.hpp"

namespace {

using namespace progress;

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The rule as its definition states it, from the child's own log: a word is known when its last
// three decided askings were right on the first try within 2 s, and the unbroken run of such
// answers up to now falls on at least three different days. Also the review date by the intervals.
struct Definition {
    std::string state = "new";
    int due = 0;
    int misses = 0;
};

std::map<std::pair<int, int>, Definition> byDefinition(const std::vector<harness::ChildAnswer>& log) {
    std::map<std::pair<int, int>, std::vector<const harness::ChildAnswer*>> asked;
    for (auto& a : log)
        if (a.first && a.latency >= 0) asked[{a.asked.type, a.asked.index}].push_back(&a);
    const int intervals[] = {1, 2, 4, 8, 16, 32};
    std::map<std::pair<int, int>, Definition> out;
    for (auto& [word, answers] : asked) {
        Definition d;
        d.state = "learning";
        bool known = false;
        int step = 0;
        std::vector<int> runDays;  // days of the fast rights since the last miss
        for (const auto* a : answers) {
            const bool fast = a->right && a->latency <= 2.0;
            if (!fast) {
                ++d.misses;
                runDays.clear();
                known = false;
                continue;
            }
            runDays.push_back(a->day);
            std::set<int> days(runDays.begin(), runDays.end());
            if (!known && runDays.size() >= 3 && days.size() >= 3) {
                known = true;
                step = 0;
                d.due = a->day + intervals[0];
            } else if (known && a->day >= d.due) {
                step = std::min(step + 1, 5);
                d.due = a->day + intervals[step];
            }
        }
        if (known) d.state = "known";
        out[word] = d;
    }
    return out;
}

struct Played {
    std::unique_ptr<harness::SimulatedChild> child;
    std::vector<Event> events;
    std::vector<Session> sessions;
};

Played play(uint32_t seed, const std::string& dataDir = {}) {
    harness::ChildOptions o;
    o.seed = seed;
    o.dataDir = dataDir;
    o.minutesPerDay = envInt("LUMIRROW_CHILD_MINUTES", 3);
    Played p;
    p.child = std::make_unique<harness::SimulatedChild>(o);
    p.child->playDays(envInt("LUMIRROW_CHILD_DAYS", 3));
    learningRecord()->withRecord([&](LearningRecord& r) {
        p.events = r.events(0);
        p.sessions = r.sessions(0);
    });
    return p;
}

TEST(SimulatedChild, TheRecordHoldsWhatTheChildDid) {
    Played p = play(7);
    const auto& log = p.child->answers();
    ASSERT_GT(log.size(), 20u);
    RecordProperty("answers", static_cast<int>(log.size()));
    if (std::getenv("LUMIRROW_CHILD_DIAG")) {  // the answers by game: quick, slow, wrong, not asked
        std::map<std::string, std::array<int, 4>> byGame;  // right fast, right slow, wrong, no latency
        for (auto& a : log) {
            auto& c = byGame[a.game];
            if (a.latency < 0) ++c[3];
            else if (!a.right) ++c[2];
            else ++c[a.latency <= 2.0 ? 0 : 1];
        }
        for (auto& [g, c] : byGame) std::printf("%s fast %d slow %d wrong %d none %d\n", g.c_str(), c[0], c[1], c[2], c[3]);
        auto def = byDefinition(log);
        int known = 0;
        for (auto& [w, d] : def) known += d.state == "known";
        std::printf("distinct words asked %zu, known %d\n", def.size(), known);
    }
    for (const char* game : {"phase1", "Phase_3", "Phase_4", "GearView", "FleshCard"})
        EXPECT_GE(p.child->gamesPlayed().count(game), 1u) << game << " was not played";

    // Every answer, in order, with its latency.
    std::vector<const Event*> answers;
    for (auto& e : p.events)
        if (e.op == Op::Right || e.op == Op::Wrong) answers.push_back(&e);
    ASSERT_EQ(answers.size(), log.size());
    for (size_t i = 0; i < log.size(); ++i) {
        const Event& e = *answers[i];
        const auto& a = log[i];
        SCOPED_TRACE("answer " + std::to_string(i) + " in " + a.game);
        EXPECT_EQ(e.game, a.game);
        EXPECT_EQ(e.type, a.asked.type);
        EXPECT_EQ(e.index, a.asked.index);
        EXPECT_EQ(e.op == Op::Right, a.right);
        EXPECT_EQ(e.first, a.first);
        EXPECT_EQ(e.day, a.day);
        if (a.latency >= 0 && e.latency) {
            EXPECT_NEAR(*e.latency, a.latency, 1.0 / 60 + 1e-6);
        }
    }

    // Mastery states and review dates: the rule's definition worked out from the child's log.
    const auto expected = byDefinition(log);
    const MasteryBook& book = learningRecord()->mastery(0);
    int known = 0, learning = 0;
    for (auto& [word, d] : expected) {
        const WordMastery* m = book.find(13, word.first, word.second);
        ASSERT_TRUE(m) << word.first << "/" << word.second;
        EXPECT_EQ(masteryName(m->state()), d.state) << word.first << "/" << word.second;
        EXPECT_EQ(m->misses, d.misses);
        if (d.state == "known") {
            EXPECT_EQ(m->dueDay, d.due) << word.first << "/" << word.second;
        }
        known += d.state == "known";
        learning += d.state == "learning";
    }
    EXPECT_EQ(book.knownCount(13), known);

    // Play time: the sessions add up to the minutes the child spent in the games.
    double recorded = 0;
    for (auto& s : p.sessions) recorded += s.end - s.start;
    int plays = 0;
    for (auto& [game, n] : p.child->gamesPlayed()) plays += n;
    const double slack = plays * 3.0 / 60 / 60;  // a few frames a game
    EXPECT_NEAR(recorded / 60, p.child->minutesPlayed(), slack);

    // The report shows the same numbers.
    lumirrow::ReportOptions o;
    o.player = 1;
    o.dataDir = p.child->dataDir();
    o.out = p.child->dataDir() + "/child.json";
    o.resources = harness::packDir();
    o.today = dayText(p.child->day());
    std::ostringstream out, err;
    learningRecord()->flush();
    ASSERT_EQ(lumirrow::runReport(o, out, err), 0) << err.str();
    auto j = nlohmann::json::parse(readAll(o.out));
    EXPECT_EQ(j["known"], known);
    EXPECT_EQ(j["learning"], learning);
    int decided = 0;
    for (auto& a : log) decided += a.first && a.latency >= 0;
    EXPECT_EQ(j["askings"], decided);
    EXPECT_EQ(j["daysPlayed"], p.child->daysPlayed());
    EXPECT_NEAR(j["minutes"].get<double>(), p.child->minutesPlayed(), slack + 0.05);  // the report rounds to 0.1
    for (auto& w : j["hardest"]) {
        const auto& d = expected.at({w["type"].get<int>(), w["index"].get<int>()});
        EXPECT_EQ(w["misses"], d.misses);
    }
    for (auto& w : j["words"]) {
        const auto& d = expected.at({w["type"].get<int>(), w["index"].get<int>()});
        EXPECT_EQ(w["state"], d.state);
    }
}

TEST(SimulatedChild, TheClassReportOfTwoFoldersAddsUp) {
    progress_test::TempDir a, b;
    std::vector<nlohmann::json> own;
    for (auto* dir : {&a, &b}) {
        Played p = play(dir == &a ? 11 : 12, dir->path());
        learningRecord()->flush();
        lumirrow::ReportOptions o;
        o.player = 1;
        o.dataDir = dir->path();
        o.out = dir->file("own.json");
        o.resources = harness::packDir();
        o.today = dayText(p.child->day());
        std::ostringstream out, err;
        ASSERT_EQ(lumirrow::runReport(o, out, err), 0) << err.str();
        own.push_back(nlohmann::json::parse(readAll(o.out)));
    }
    lumirrow::ReportOptions o;
    o.merge = {a.path(), b.path()};
    o.out = a.file("class.json");
    o.resources = harness::packDir();
    o.today = own[0]["today"];
    std::ostringstream out, err;
    ASSERT_EQ(lumirrow::runReport(o, out, err), 0) << err.str();
    auto j = nlohmann::json::parse(readAll(o.out));
    ASSERT_EQ(j["children"].size(), 2u);
    int knownRows = 0, askingsRows = 0;
    for (int i = 0; i < 2; ++i) {
        for (const char* key : {"known", "learning", "new", "askings", "daysPlayed", "minutes"})
            EXPECT_EQ(j["children"][i][key], own[static_cast<size_t>(i)][key]) << key;
        knownRows += j["children"][i]["known"].get<int>();
        askingsRows += j["children"][i]["askings"].get<int>();
    }
    EXPECT_EQ(knownRows, own[0]["known"].get<int>() + own[1]["known"].get<int>());
    EXPECT_EQ(askingsRows, own[0]["askings"].get<int>() + own[1]["askings"].get<int>());
    EXPECT_GT(askingsRows, 0);
}

}  // namespace
