// The recorder: what each call records (slot, language, letter case, latency, first answers), play
// sessions, the live mastery book against the one read back, forgetting a player, both writers,
// and the "learn" lines of the event log.
#include <gtest/gtest.h>

#include <thread>

#include "progress/Recorder.hpp"
#include "shell/Globals.hpp"
#include "tests/progress/progress_fixture.hpp"

namespace {

using namespace progress;
using progress_test::ClockHand;
using progress_test::inlineOptions;
using progress_test::TempDir;

// Drives a Recorder through the calls a game makes, on a clock moved by hand, and checks what
// reaches the database, the mastery book and the event log. Slot, language and letter case are not
// arguments of most calls: the recorder takes them from the globals that the fixture sets before
// each test. Most tests use the inline writer, so commits happen on the calling thread, and read
// back through withRecord. Those about commits open a second, reading LearningRecord on the same
// file instead, because only that shows what is really on disk.
class RecorderTest : public ::testing::Test {
protected:
    // Slot 0, language 13 and letter case 40 are the starting point that the expected events and
    // knownCount(13) depend on.
    void SetUp() override {
        lblvalue = 0;
        LanguageID = 13;
        var_touch_case = 40;
    }
    // The globals outlive a test, so a slot or language changed in one would leak into the next.
    void TearDown() override { resetGlobalsForNewProcess(); }

    // Sees calls made just before it with no pump in between, so withRecord has to bring in what
    // is still waiting. The events are copied out because the record is used only inside the
    // callback.
    std::vector<Event> eventsOf(Recorder& r, int slot) {
        std::vector<Event> out;
        r.withRecord([&](LearningRecord& rec) { out = rec.events(slot); });
        return out;
    }

    TempDir dir;
    // Shares its state with each clock it makes, so moving it also moves the time inside a running
    // recorder.
    ClockHand clock;
};

TEST_F(RecorderTest, EventsCarryTheSlotLanguageAndLetterCase) {
    Recorder r(inlineOptions(dir.path()), clock.make());
    r.shown("FleshCard", {1, 5});
    lblvalue = 1;
    LanguageID = 10;
    var_touch_case = 20;
    // The globals are read at the moment of each call: this event gets slot 1, language 10 and
    // case 20, while the one recorded earlier keeps 0, 13 and 40.
    r.heard("Phase_4", {2, 3});
    r.wordBuilt("phase5", {3, 4}, 13);  // build the word plays English whatever the language
    auto zero = eventsOf(r, 0);
    auto one = eventsOf(r, 1);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].op, Op::Shown);
    EXPECT_EQ(zero[0].lang, 13);
    EXPECT_EQ(zero[0].letterCase, 40);
    EXPECT_EQ(zero[0].day, clock.today());
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].op, Op::Heard);
    EXPECT_EQ(one[0].lang, 10);
    EXPECT_EQ(one[0].letterCase, 20);
    EXPECT_EQ(one[1].op, Op::Built);
    EXPECT_EQ(one[1].lang, 13);
}

TEST_F(RecorderTest, AnswersTakeTheirLatencyFromTheAskingAndOnlyTheFirstDecides) {
    Recorder r(inlineOptions(dir.path()), clock.make());
    r.asked("phase1", {1, 7});
    clock.pass(1.5);
    // A wrong answer leaves the asking open, so the next one is still timed from the same start:
    // 1.5 + 0.75 = 2.25 s. The last argument is the word chosen instead, stored as otherType and
    // otherIndex.
    r.answered("phase1", {1, 7}, false, {1, 9});
    clock.pass(0.75);
    r.answered("phase1", {1, 7}, true);
    clock.pass(3);
    r.answered("phase1", {1, 7}, true);  // after the asking closed: no latency, no decision
    r.asked("Phase_3", {2, 2});
    clock.pass(0.5);
    r.answered("Phase_3", {2, 2}, true);
    auto e = eventsOf(r, 0);
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].op, Op::Asked);
    EXPECT_EQ(e[1].op, Op::Wrong);
    EXPECT_DOUBLE_EQ(*e[1].latency, 1.5);
    EXPECT_TRUE(e[1].first);
    EXPECT_EQ(e[1].otherType, 1);
    EXPECT_EQ(e[1].otherIndex, 9);
    EXPECT_EQ(e[2].op, Op::Right);
    EXPECT_DOUBLE_EQ(*e[2].latency, 2.25);
    EXPECT_FALSE(e[2].first);
    EXPECT_FALSE(e[3].latency.has_value());
    EXPECT_FALSE(e[3].first);
    // Index 4 is the second asking, which starts afresh: its answer is a first one again, timed
    // from 0.
    EXPECT_TRUE(e[5].first);
    EXPECT_DOUBLE_EQ(*e[5].latency, 0.5);
}

TEST_F(RecorderTest, TheLiveMasteryBookMatchesTheOneReadBack) {
    {
        Recorder r(inlineOptions(dir.path()), clock.make());
        // Loading the book now means the answers below have to update it as they come; loaded
        // afterwards, it would merely be read from the database.
        EXPECT_EQ(r.mastery(0).words().size(), 0u);  // loaded (empty) before the answers come
        for (int day = 0; day < 3; ++day) {
            for (int w = 2; w <= 4; ++w) {
                r.asked("Phase_3", {1, w});
                clock.pass(w == 4 ? 2.5 : 1.0);  // word 4 is always slow
                r.answered("Phase_3", {1, w}, true);
            }
            // The clock starts at nine in the morning and the answers of a day take 4.5 s, so each
            // round stays within one day and the three rounds fall on three days in a row.
            clock.nextDay();
        }
        const MasteryBook& live = r.mastery(0);
        EXPECT_EQ(live.knownCount(13), 2);
        EXPECT_TRUE(live.find(13, 1, 2)->known);
        EXPECT_FALSE(live.find(13, 1, 4)->known);
        // All three answers were right, but 2.5 s is over the limit of 2 s, and a slow right
        // counts as a miss.
        EXPECT_EQ(live.find(13, 1, 4)->misses, 3);
    }
    // The first recorder is gone by now, so this one has to rebuild the book from the stored
    // events alone.
    Recorder again(inlineOptions(dir.path()), clock.make());
    const MasteryBook& read = again.mastery(0);
    ASSERT_EQ(read.words().size(), 3u);
    EXPECT_EQ(read.knownCount(13), 2);
    EXPECT_EQ(read.find(13, 1, 3)->dueDay, read.find(13, 1, 3)->knownSince + 1);
    EXPECT_EQ(read.find(13, 1, 4)->state(), Mastery::Learning);
    EXPECT_EQ(again.mastery(1).words().size(), 0u);
}

TEST_F(RecorderTest, SessionsKeepTheirEndUpToDate) {
    Recorder r(inlineOptions(dir.path()), clock.make());
    const double start = clock.state->at;
    // The returned number identifies this stay in the game, and gameLeft needs it to tell which
    // one ends.
    const uint64_t first = r.gameEntered("Phase_7");
    for (int i = 0; i < 90; ++i) {
        clock.pass(1.0);
        r.pump();
    }
    // Before leaving: the session so far is on disk (a killed process keeps it).
    std::vector<Session> s;
    r.withRecord([&](LearningRecord& rec) { s = rec.sessions(0); });
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].start, start);
    EXPECT_DOUBLE_EQ(s[0].end, start + 90);
    clock.pass(0.5);
    const uint64_t second = r.gameEntered("phase1");  // entering another game ends the first
    r.gameLeft(first);                                 // which then leaves nothing more
    clock.pass(30);
    r.gameLeft(second);
    r.withRecord([&](LearningRecord& rec) { s = rec.sessions(0); });
    ASSERT_EQ(s.size(), 2u);
    // Ended by entering phase1 at 90 + 0.5 s. The late gameLeft(first) adds neither time nor an
    // event, so there are four events and not five.
    EXPECT_DOUBLE_EQ(s[0].end, start + 90.5);
    EXPECT_EQ(s[1].game, "phase1");
    EXPECT_DOUBLE_EQ(s[1].end - s[1].start, 30);
    auto e = eventsOf(r, 0);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].op, Op::Enter);
    EXPECT_EQ(e[1].op, Op::Leave);
    EXPECT_EQ(e[1].game, "Phase_7");
    EXPECT_EQ(e[3].op, Op::Leave);
}

TEST_F(RecorderTest, ForgettingAPlayerDeletesOnlyThatSlot) {
    Recorder r(inlineOptions(dir.path()), clock.make());
    for (int slot : {0, 1}) {
        lblvalue = slot;
        for (int day = 0; day < 3; ++day) {
            r.asked("phase1", {1, 2});
            // No time passes after the asking, so the latency is 0 and the answer is fast; three
            // days of that make the word known.
            r.answered("phase1", {1, 2}, true);
            clock.nextDay();
        }
        r.gameLeft(r.gameEntered("phase1"));
    }
    // Reading the book here loads it, so forget has to clear the one in memory as well as the
    // rows.
    EXPECT_EQ(r.mastery(0).knownCount(13), 1);
    r.forget(0);
    EXPECT_EQ(r.mastery(0).words().size(), 0u);
    EXPECT_EQ(r.mastery(1).knownCount(13), 1);
    r.withRecord([&](LearningRecord& rec) {
        EXPECT_EQ(rec.eventCount(0), 0);
        EXPECT_TRUE(rec.sessions(0).empty());
        // Three days of asked and answered make 6 events, and entering and leaving add 2.
        EXPECT_EQ(rec.eventCount(1), 8);
        EXPECT_EQ(rec.sessions(1).size(), 1u);
    });
}

TEST_F(RecorderTest, TheInlineWriterCommitsFromThePumpWhenItIsTime) {
    auto o = inlineOptions(dir.path());
    o.flushSeconds = 0.05;
    Recorder r(o, clock.make());
    r.heard("phase1", {1, 3});
    LearningRecord reader(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
    EXPECT_FALSE(reader.ok());  // nothing written yet: not even the file
    // Real time has to pass here: the hand-moved clock stands still, yet the commit falls due
    // after 0.05 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    r.pump();
    // The first reader failed when it was opened and stays that way, so a new one is needed.
    LearningRecord after(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.eventCount(0), 1);
}

TEST_F(RecorderTest, TheWriterThreadCommitsWithoutBeingAsked) {
    auto o = inlineOptions(dir.path());
    o.writerThread = true;
    o.flushSeconds = 0.05;
    {
        Recorder r(o, clock.make());
        for (int i = 0; i < 500; ++i) r.heard("phase1", {1, 1 + i % 40});
        // Within a second, with no call of the recorder, everything is on disk.
        int64_t seen = 0;
        // Polls for about a second and stops as soon as all 500 are there. Each try opens a new
        // reader, because the file may not exist yet at the first ones.
        for (int tries = 0; tries < 100 && seen < 500; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            LearningRecord reader(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
            if (reader.ok()) seen = reader.eventCount(0);
        }
        EXPECT_EQ(seen, 500);
        // Recorded right before the recorder is destroyed, so the final count of 501 shows that
        // closing also writes what was still waiting.
        r.heard("phase1", {2, 2});
    }
    // Closing the recorder commits what was left.
    LearningRecord reader(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
    EXPECT_EQ(reader.eventCount(0), 501);
}

TEST_F(RecorderTest, EventsAreMirroredIntoTheEventLog) {
    harness::Options ho;
    ho.bootGame = false;
    ho.dataDir = dir.path();
    harness::Harness h(ho);
    auto o = inlineOptions(dir.path());
    o.mirrorToEventLog = true;
    Recorder r(o, clock.make());
    r.gameEntered("phase1");
    r.asked("phase1", {1, 2});
    clock.pass(1.4);
    r.answered("phase1", {1, 2}, true);
    auto learn = h.eventsOf("learn");
    ASSERT_EQ(learn.size(), 3u);
    // Cuts off what stands before the kind and compares the rest as text, so the order of the
    // fields counts too. Word and latency appear only where the call has them.
    EXPECT_EQ(learn[0].toJson().substr(learn[0].toJson().find("\"kind\"")), R"("kind":"learn","op":"enter","game":"phase1"})");
    EXPECT_EQ(learn[1].toJson().substr(learn[1].toJson().find("\"kind\"")),
              R"("kind":"learn","op":"asked","game":"phase1","type":1,"index":2})");
    EXPECT_EQ(learn[2].toJson().substr(learn[2].toJson().find("\"kind\"")),
              R"("kind":"learn","op":"right","game":"phase1","type":1,"index":2,"latency":1.4})");
}

TEST_F(RecorderTest, TheProcessRecorderRunsFromTheFrames) {
    harness::Options ho;
    ho.bootGame = false;
    ho.dataDir = dir.path();
    harness::Harness h(ho);
    auto o = inlineOptions(dir.path());
    // With no waiting time, a single pump is enough to commit.
    o.flushSeconds = 0;
    Recorder& r = startLearningRecord(o, clock.make());
    EXPECT_EQ(learningRecord(), &r);
    r.gameEntered("Phase_4");
    clock.pass(5);
    // Nothing here calls pump directly: the running frame has to reach the recorder that
    // startLearningRecord set up.
    h.frames(1);  // the pump: the session's end so far and a commit
    LearningRecord reader(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
    ASSERT_TRUE(reader.ok());
    ASSERT_EQ(reader.sessions(0).size(), 1u);
    EXPECT_DOUBLE_EQ(reader.sessions(0)[0].end - reader.sessions(0)[0].start, 5);
    stopLearningRecord();
    EXPECT_EQ(learningRecord(), nullptr);
    // The game was never left, so the second event is the Leave written by stopping.
    EXPECT_EQ(LearningRecord(dir.file(kRecordFileName), LearningRecord::Mode::Reader).eventCount(0), 2);  // enter, leave
}

}  // namespace
