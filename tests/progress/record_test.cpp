// The learning record's database: schema and migrations, WAL, a damaged or newer file, the changes
// a writer applies, and what a report reads back.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "progress/LearningRecord.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using namespace progress;
using progress_test::TempDir;
namespace fs = std::filesystem;

// Runs LearningRecord on real SQLite files in a temporary folder. Batches of changes go in through
// apply and come back through events, sessions and the counts, often from a second record opened
// on the same path. Where a test reopens or alters a file, an inner block closes the first
// connection beforehand. Plain file access and direct sqlite3 calls go around the class, to
// prepare damaged, older or newer files and to compare bytes afterwards.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Returns the first column of the first row, or an empty string when the statement yields no row.
std::string pragma(const LearningRecord& r, const char* sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(r.handle(), sql, -1, &s, nullptr);
    std::string out;
    // SQLite owns this text and frees it with the statement, so it is copied into out before the
    // finalize.
    if (sqlite3_step(s) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
}

// Keeps at and day in step by placing the event one hour into its day: day 100 gives 100 * 86400 +
// 3600 = 8643600. Language, letter case and the other word stay at the defaults of Event.
Event answer(int slot, Op op, int type, int index, double latency, bool first, int day = 100) {
    Event e;
    e.slot = slot;
    e.at = day * 86400.0 + 3600;
    e.day = day;
    e.game = "phase1";
    e.op = op;
    e.type = type;
    e.index = index;
    e.latency = latency;
    e.first = first;
    return e;
}

TEST(Record, AFreshFileHasTheSchemaInWalMode) {
    TempDir dir;
    LearningRecord r(dir.file(kRecordFileName));
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.inMemory());
    EXPECT_EQ(r.schemaVersion(), kSchemaVersion);
    EXPECT_EQ(pragma(r, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(r.integrityCheck(), "ok");
    EXPECT_TRUE(r.setAside().empty());
}

TEST(Record, ChangesRoundTrip) {
    TempDir dir;
    const std::string path = dir.file(kRecordFileName);
    {
        LearningRecord r(path);
        Event shown;
        shown.slot = 1;
        shown.at = 1.7e9;
        shown.day = 19676;
        shown.game = "FleshCard";
        shown.op = Op::Shown;
        shown.type = 6;
        shown.index = 92;
        shown.lang = 10;
        shown.letterCase = 30;
        Event wrong = answer(1, Op::Wrong, 2, 7, 1.25, true);
        wrong.otherType = 3;
        wrong.otherIndex = 4;
        // One batch mixes two slots and all the parts of a session. Key 7 ties the start to its
        // two ends, of which the later, 1090, is the one read back.
        ASSERT_TRUE(r.apply({shown, wrong, SessionStart{7, 1, "phase1", 19676, 1000.0}, SessionEnd{7, 1060.0, false},
                             SessionEnd{7, 1090.0, true}, answer(0, Op::Right, 1, 2, 0.5, true)}));
    }
    // The writer was closed at the end of the block above, so what follows comes from the file and
    // not from memory.
    LearningRecord r(path, LearningRecord::Mode::Reader);
    ASSERT_TRUE(r.ok());
    auto events = r.events(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].game, "FleshCard");
    EXPECT_EQ(events[0].op, Op::Shown);
    EXPECT_EQ(events[0].type, 6);
    EXPECT_EQ(events[0].index, 92);
    EXPECT_EQ(events[0].lang, 10);
    EXPECT_EQ(events[0].letterCase, 30);
    // The day is stored as given and not worked out from at: 1.7e9 / 86400 is about 19675.9, yet
    // 19676 comes back.
    EXPECT_EQ(events[0].day, 19676);
    EXPECT_DOUBLE_EQ(events[0].at, 1.7e9);
    // No latency was set, and it comes back as no value rather than as 0, which would read as an
    // instant answer.
    EXPECT_FALSE(events[0].latency.has_value());
    EXPECT_EQ(events[1].op, Op::Wrong);
    EXPECT_DOUBLE_EQ(*events[1].latency, 1.25);
    EXPECT_TRUE(events[1].first);
    EXPECT_EQ(events[1].otherType, 3);
    EXPECT_EQ(events[1].otherIndex, 4);
    // Events come back in the order they were applied, not by time: the first has at = 1.7e9, the
    // second only 8643600.
    EXPECT_LT(events[0].id, events[1].id);
    auto sessions = r.sessions(1);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].game, "phase1");
    EXPECT_DOUBLE_EQ(sessions[0].start, 1000.0);
    EXPECT_DOUBLE_EQ(sessions[0].end, 1090.0);
    EXPECT_EQ(r.slots(), (std::vector<int>{0, 1}));
    EXPECT_EQ(r.firstAnswers(0).size(), 1u);
    EXPECT_EQ(r.eventCount(0), 1);
}

TEST(Record, SessionEndsLaterInOtherBatches) {
    TempDir dir;
    LearningRecord r(dir.file(kRecordFileName));
    ASSERT_TRUE(r.apply({SessionStart{1, 0, "Phase_3", 5, 100.0}}));
    ASSERT_TRUE(r.apply({SessionEnd{1, 130.0, false}}));
    ASSERT_TRUE(r.apply({SessionEnd{1, 125.0, false}}));  // an end never moves back
    ASSERT_TRUE(r.apply({SessionEnd{1, 160.0, true}, SessionEnd{1, 200.0, true}}));  // closed: later ends miss it
    ASSERT_TRUE(r.apply({SessionEnd{99, 10.0, true}}));  // a session whose start was lost
    auto s = r.sessions(0);
    // The end for key 99 adds no session here: without a start there is nothing to update, and
    // apply still returns true.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].end, 200.0);  // the same batch still knows it
    // Key 1 was closed in an earlier batch, so this end finds no open session and 200 stays.
    ASSERT_TRUE(r.apply({SessionEnd{1, 300.0, true}}));
    EXPECT_DOUBLE_EQ(r.sessions(0)[0].end, 200.0);
}

TEST(Record, ForgettingASlotLeavesTheOther) {
    TempDir dir;
    LearningRecord r(dir.file(kRecordFileName));
    ASSERT_TRUE(r.apply({answer(0, Op::Right, 1, 2, 0.5, true), answer(1, Op::Right, 1, 2, 0.5, true),
                         SessionStart{1, 0, "phase1", 1, 0}, SessionStart{2, 1, "phase1", 1, 0}}));
    // Changes take effect in the order of the batch. The forgetting removes the older answer and
    // the session of slot 0, then the new answer goes in; the other way round the count would be
    // 0.
    ASSERT_TRUE(r.apply({ForgetSlot{0}, answer(0, Op::Wrong, 1, 3, 0.5, true)}));
    EXPECT_EQ(r.eventCount(0), 1);  // only what came after the forgetting
    EXPECT_TRUE(r.sessions(0).empty());
    EXPECT_EQ(r.eventCount(1), 1);
    EXPECT_EQ(r.sessions(1).size(), 1u);
}

TEST(Record, ADamagedFileIsSetAsideAndAFreshOneStarted) {
    TempDir dir;
    const std::string path = dir.file(kRecordFileName);
    const std::string junk = "this is not a database, just the bytes of something else\n";
    { std::ofstream(path, std::ios::binary) << junk; }
    // The capture has to exist before the record is opened, because the warning is logged while
    // opening.
    LogCapture log;
    LearningRecord r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.inMemory());
    ASSERT_FALSE(r.setAside().empty());
    EXPECT_EQ(readAll(r.setAside()), junk);  // kept as it was
    EXPECT_EQ(r.schemaVersion(), kSchemaVersion);
    EXPECT_TRUE(r.apply({answer(0, Op::Right, 1, 2, 0.5, true)}));
    EXPECT_EQ(r.eventCount(0), 1);
    bool warned = false;
    for (auto& l : log.lines()) warned = warned || (l.tag == "record" && l.level == eng::LogLevel::Warn &&
                                                    l.text.find("damaged") != std::string::npos);
    EXPECT_TRUE(warned);
}

TEST(Record, ABrokenPageIsFoundByTheCheck) {
    TempDir dir;
    const std::string path = dir.file(kRecordFileName);
    {
        LearningRecord r(path);
        std::vector<Change> many;
        // Enough rows to spread over many pages, so that the stretch overwritten below is in use.
        for (int i = 0; i < 3000; ++i) many.push_back(answer(0, Op::Right, 1, 1 + i % 40, 0.5, true));
        ASSERT_TRUE(r.apply(many));
        // Moves the pages from the write-ahead log into the main file and empties the log.
        // Otherwise intact copies in the log could hide the damage done to the main file.
        sqlite3_exec(r.handle(), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    // Overwrite a stretch in the middle of the file (the header stays intact).
    {
        // Opening for reading as well as writing keeps the existing bytes; opening for writing
        // alone would empty the file.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The noise covers bytes 12288 to 20479, well past the database header at the start, so
        // the file still looks like a database and only a check of its contents finds the damage.
        f.seekp(4096 * 3);
        std::string noise(4096 * 2, '\x5a');
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    LogCapture log;
    LearningRecord r(path);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r.setAside().empty());
    // The 3000 events are not carried over: the fresh file starts empty.
    EXPECT_EQ(r.eventCount(0), 0);
    EXPECT_EQ(r.integrityCheck(), "ok");
}

TEST(Record, AnOlderFileIsMigrated) {
    TempDir dir;
    const std::string path = dir.file(kRecordFileName);
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);  // a database of version 0: no tables yet
        sqlite3_exec(db, "CREATE TABLE unrelated(x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Tables the record does not know are no reason to set a file aside: it is brought up to the
    // current version in place.
    LearningRecord r(path);
    EXPECT_TRUE(r.setAside().empty());
    EXPECT_EQ(r.schemaVersion(), kSchemaVersion);
    EXPECT_TRUE(r.apply({answer(0, Op::Right, 1, 2, 0.5, true)}));
}

TEST(Record, ANewerFileIsLeftAloneAndTheRunRecordsInMemory) {
    TempDir dir;
    const std::string path = dir.file(kRecordFileName);
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // SQLite keeps user_version in the file, and 99 stands for a schema above kSchemaVersion.
        sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const std::string before = readAll(path);
    LogCapture log;
    {
        LearningRecord r(path);
        ASSERT_TRUE(r.ok());
        EXPECT_TRUE(r.inMemory());
        EXPECT_TRUE(r.apply({answer(0, Op::Right, 1, 2, 0.5, true)}));
        EXPECT_EQ(r.eventCount(0), 1);
    }
    // Compared only after the record is closed, so that a write made on closing would show up too.
    EXPECT_EQ(readAll(path), before);
    EXPECT_FALSE(log.texts("record").empty());
}

TEST(Record, AReaderChangesNothing) {
    TempDir dir;
    const std::string path = dir.file(kRecordFileName);
    LearningRecord missing(path, LearningRecord::Mode::Reader);
    EXPECT_FALSE(missing.ok());
    EXPECT_FALSE(missing.error().empty());
    EXPECT_FALSE(fs::exists(path));

    { std::ofstream(path, std::ios::binary) << "not a database at all, no sir"; }
    // A writer would move such a file aside and start afresh; a reader reports the failure and
    // leaves the bytes in place.
    LearningRecord junk(path, LearningRecord::Mode::Reader);
    EXPECT_FALSE(junk.ok());
    EXPECT_EQ(readAll(path), "not a database at all, no sir");
}

TEST(Record, OpNamesRoundTrip) {
    // Relies on the values of Op running from 0 without gaps and on Leave being the last. An Op
    // added after Leave would not be covered until this bound is changed.
    for (int i = 0; i <= static_cast<int>(Op::Leave); ++i) {
        Op op = static_cast<Op>(i);
        EXPECT_EQ(opFromName(opName(op)), op);
    }
    EXPECT_FALSE(opFromName("dance").has_value());
}

}  // namespace
