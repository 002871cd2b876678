// `lumirrow report`: one child's report from a data folder, a class report merging folders, the
// errors, and that a report changes nothing in the folders it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/lumirrow_app.hpp"
#include "app/report.hpp"
#include "engine/storage.hpp"
#include "progress/LearningRecord.hpp"
#include "progress/Summary.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/progress/simulated_record.hpp"

namespace {

namespace fs = std::filesystem;
using progress_test::TempDir;

// Fills temporary data folders with simulated play, runs the report command on them and compares
// what it writes with the records. makeFolder supplies two players for each folder, report() runs
// the command for a fixed day and collects the exit code and both streams, and readAll reads files
// as raw bytes, to parse a report or to show that a source folder has not changed. Players are
// numbered from 1 in the options but from 0 in the record, so player 2 is slot 1.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Outcome {
    int code;
    std::string out, err;
};

// Fills in the pack and the day only where the caller left them empty. The fixed day is the last
// day of makeFolder's play, so results do not depend on the clock, and a test can still pass a bad
// day of its own.
Outcome report(lumirrow::ReportOptions o) {
    std::ostringstream out, err;
    if (o.resources.empty()) o.resources = harness::packDir();
    if (o.today.empty()) o.today = "2026-12-24";
    Outcome r;
    r.code = lumirrow::runReport(o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// A data folder with two players' records and their names in the store.
void makeFolder(const std::string& dir, const std::string& first, const std::string& second, uint32_t seed,
                int days = 30) {
    {
        eng::UserDefaults store((fs::path(dir) / eng::kStoreFileName).string());
        store.setStringForKey("Player1", first);
        store.setStringForKey("Player2", second);
        store.flush();
    }
    progress::LearningRecord record((fs::path(dir) / progress::kRecordFileName).string());
    for (int slot : {0, 1}) {
        progress_test::SimulatedPlay play;
        play.slot = slot;
        play.days = days;
        // The + 1 makes the range include both ends: 30 days ending on 24 December start on 25
        // November.
        play.firstDay = progress::dayNumber(2026, 12, 24) - days + 1;
        play.seed = seed + static_cast<uint32_t>(slot);
        // The two players ask at different rates, so a report that took the wrong slot would show
        // a different total.
        play.askingsPerDay = slot == 0 ? 120 : 60;
        progress_test::simulatePlay(record, play);
    }
}

TEST(ReportCommand, OneChildAsJsonMatchesItsRecord) {
    TempDir dir;
    makeFolder(dir.path(), "Anna", "Ben", 5);
    // Both files are kept as bytes before the report runs, for the comparison at the end.
    const std::string store = readAll(dir.file(eng::kStoreFileName));
    const std::string db = readAll(dir.file(progress::kRecordFileName));
    lumirrow::ReportOptions o;
    o.player = 2;
    o.dataDir = dir.path();
    o.out = dir.file("ben.json");
    Outcome r = report(o);
    ASSERT_EQ(r.code, 0) << r.err;
    auto j = nlohmann::json::parse(readAll(o.out));
    EXPECT_EQ(j["name"], "Ben");
    EXPECT_EQ(j["slot"], 1);
    EXPECT_EQ(j["language"], "English");
    // The expected figures are computed from the same record, not written out as numbers. The
    // record is opened as a reader, since the files are compared byte for byte afterwards.
    progress::LearningRecord record(dir.file(progress::kRecordFileName), progress::LearningRecord::Mode::Reader);
    auto s = progress::summarize(record, 1, progress::dayNumber(2026, 12, 24), {});
    EXPECT_EQ(j["known"], s.known);
    EXPECT_EQ(j["learning"], s.learning);
    // Slot 1 plays 60 askings on each of 30 days, so 1800.
    EXPECT_EQ(j["askings"], 30 * 60);
    // The folder is as it was.
    EXPECT_EQ(readAll(dir.file(eng::kStoreFileName)), store);
    EXPECT_EQ(readAll(dir.file(progress::kRecordFileName)), db);
}

TEST(ReportCommand, ThroughTheCommandLineAsPdf) {
    TempDir dir;
    makeFolder(dir.path(), "Anna", "", 9, 10);
    const std::string out = dir.file("anna.pdf");
    const std::string pack = harness::packDir();
    // Ten entries, matching the count passed to lumirrowMain. The strings behind the pointers must
    // live until the call returns.
    const char* argv[] = {"lumirrow", "report", "--player", "1", "--data-dir", dir.path().c_str(), "--out", out.c_str(),
                          "--resources", pack.c_str()};
    std::ostringstream o, e;
    ASSERT_EQ(lumirrow::lumirrowMain(10, argv, o, e), 0) << e.str();
    // A PDF file begins with these five characters.
    EXPECT_EQ(readAll(out).substr(0, 5), "%PDF-");
}

TEST(ReportCommand, TheClassMergeAddsUp) {
    TempDir a, b;
    makeFolder(a.path(), "Anna", "Ben", 1);
    makeFolder(b.path(), "Cleo", "", 2);
    lumirrow::ReportOptions o;
    // Children are listed folder by folder in this order, and by slot within a folder.
    o.merge = {a.path(), b.path()};
    o.out = a.file("class.json");
    Outcome r = report(o);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("4 children"), std::string::npos);
    auto j = nlohmann::json::parse(readAll(o.out));
    ASSERT_EQ(j["children"].size(), 4u);
    EXPECT_EQ(j["children"][0]["name"], "Anna");
    EXPECT_EQ(j["children"][1]["name"], "Ben");
    EXPECT_EQ(j["children"][2]["name"], "Cleo");
    EXPECT_EQ(j["children"][3]["name"], "Player2");  // no name typed
    // Each row is its child's own report.
    int knownRows = 0, knownOwn = 0;
    for (int i = 0; i < 4; ++i) {
        lumirrow::ReportOptions one;
        // Maps the row to its source: rows 0 to 3 are players 1, 2, 1, 2, the first two from
        // folder a and the others from folder b.
        one.player = i % 2 + 1;
        one.dataDir = i < 2 ? a.path() : b.path();
        one.out = a.file("one.json");
        ASSERT_EQ(report(one).code, 0);
        auto own = nlohmann::json::parse(readAll(one.out));
        for (const char* key : {"known", "learning", "new", "askings", "daysPlayed", "minutes"})
            EXPECT_EQ(j["children"][i][key], own[key]) << key << " of child " << i;
        knownRows += j["children"][i]["known"].get<int>();
        knownOwn += own["known"].get<int>();
    }
    EXPECT_EQ(knownRows, knownOwn);
    // The extension of the output file picks the format, so the same options serve for all three
    // kinds.
    o.out = a.file("class.csv");
    ASSERT_EQ(report(o).code, 0);
    std::istringstream csv(readAll(o.out));
    std::string line;
    int lines = 0;
    while (std::getline(csv, line)) ++lines;
    // One heading line and four children.
    EXPECT_EQ(lines, 5);
    o.out = a.file("class.pdf");
    ASSERT_EQ(report(o).code, 0);
    EXPECT_EQ(readAll(o.out).substr(0, 5), "%PDF-");
}

// The steps share one set of options. Each puts right the mistake before it and brings in the
// next, so that a single thing is wrong at a time and the order of the steps matters.
TEST(ReportCommand, MistakesAndMissingRecords) {
    TempDir dir;
    lumirrow::ReportOptions o;
    o.dataDir = dir.path();
    o.out = dir.file("r.pdf");
    EXPECT_EQ(report(o).code, lumirrow::kExitUsage);  // no --player
    // A data folder has two players, so 3 is out of range.
    o.player = 3;
    EXPECT_EQ(report(o).code, lumirrow::kExitUsage);
    o.player = 1;
    o.out = dir.file("r.docx");
    EXPECT_EQ(report(o).code, lumirrow::kExitUsage);
    o.out = dir.file("r.json");
    o.today = "yesterday";
    EXPECT_EQ(report(o).code, lumirrow::kExitUsage);
    // Empty again, so the helper puts in its fixed day.
    o.today.clear();
    // Nothing played yet: a report with nothing known, and a note.
    Outcome r = report(o);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("no learning record"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(readAll(o.out))["known"], 0);
    // Reading a folder without a record must not create one.
    EXPECT_FALSE(fs::exists(dir.file(progress::kRecordFileName)));
    // A damaged record is reported and left alone.
    { std::ofstream(dir.file(progress::kRecordFileName), std::ios::binary) << "garbage garbage garbage"; }
    r = report(o);
    EXPECT_EQ(r.code, lumirrow::kExitFailure);
    EXPECT_NE(r.err.find("cannot read the learning record"), std::string::npos);
    EXPECT_EQ(readAll(dir.file(progress::kRecordFileName)), "garbage garbage garbage");
    // A folder that does not exist is a failure, unlike the existing folder without a record
    // above, which gave an empty report.
    o.dataDir = dir.file("nowhere");
    EXPECT_EQ(report(o).code, lumirrow::kExitFailure);
}

}  // namespace
