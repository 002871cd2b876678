// Learning-record figures: what recording one event costs the frame (with the writer thread, and
// with commits on the main thread, their cost spread over the events), an adaptive bingo board,
// and a report of one year of daily play (read, worked out and written as a PDF; the target is
// 300 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/engine.hpp"
#include "engine/random.hpp"
#include "progress/AdaptiveChoice.hpp"
#include "progress/Recorder.hpp"
#include "progress/Report.hpp"
#include "progress/ReportTexts.hpp"
#include "progress/Summary.hpp"
#include "shell/Globals.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/progress/simulated_record.hpp"
#include "words/WordDraws.hpp"

namespace {

using namespace progress;

// Events as a game records them: a word heard, asked, answered.
void recordRound(Recorder& r, int i) {
    Word w{1 + i % 6, 1 + i % 40};
    r.heard("Phase_3", w);
    r.asked("Phase_3", w);
    r.answered("Phase_3", w, i % 4 != 0, {1, 2});
}

void BM_RecordEventWriterThread(benchmark::State& state) {
    progress_test::TempDir dir;
    RecorderOptions o;
    o.dataDir = dir.path();
    o.writerThread = true;
    o.mirrorToEventLog = false;
    Recorder r(o);
    int i = 0;
    for (auto _ : state) recordRound(r, i++);
    state.SetItemsProcessed(state.iterations() * 3);
    r.flush();
}
BENCHMARK(BM_RecordEventWriterThread)->Unit(benchmark::kMicrosecond);

// The main thread commits itself: the pump of every frame, about one event a frame.
void BM_RecordEventMainThread(benchmark::State& state) {
    progress_test::TempDir dir;
    RecorderOptions o;
    o.dataDir = dir.path();
    o.writerThread = false;
    o.mirrorToEventLog = false;
    Recorder r(o);
    int i = 0;
    for (auto _ : state) {
        recordRound(r, i++);
        r.pump();
    }
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_RecordEventMainThread)->Unit(benchmark::kMicrosecond);

// One commit of a second's worth of events on the main thread (the inline writer's frame spike).
void BM_InlineCommitOfASecond(benchmark::State& state) {
    progress_test::TempDir dir;
    LearningRecord record(dir.file(kRecordFileName));
    std::vector<Change> batch;
    for (int i = 0; i < state.range(0); ++i) {
        Event e;
        e.game = "phase1";
        e.op = Op::Heard;
        e.type = 1;
        e.index = 1 + i % 40;
        batch.emplace_back(std::in_place_type<Event>, e);
    }
    for (auto _ : state) record.apply(batch);
}
BENCHMARK(BM_InlineCommitOfASecond)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

// A bingo board drawn with adaptive practice on for a child who knows 60 words.
void BM_AdaptiveBingoBoard(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    resetGlobalsForNewProcess();
    for (int t = 1; t <= 6; ++t) yes_button_show[t * 2] = 1;
    progress_test::TempDir dir;
    RecorderOptions o;
    o.dataDir = dir.path();
    o.writerThread = false;
    o.mirrorToEventLog = false;
    progress_test::ClockHand clock;
    Recorder& r = startLearningRecord(o, clock.make());
    for (int day = 0; day < 3; ++day) {
        for (int i = 0; i < 60; ++i) {
            Word w{1 + i % 6, 2 + i / 6};
            r.asked("Phase_3", w);
            r.answered("Phase_3", w, true);
        }
        clock.nextDay();
    }
    setAdaptivePractice(0, true);
    r.mastery(0);
    for (auto _ : state) {
        SlotList list(16);
        fillSlots(list);
        fixUpSlots(list);
        benchmark::DoNotOptimize(list.words.data());
    }
    stopLearningRecord();
}
BENCHMARK(BM_AdaptiveBingoBoard)->Unit(benchmark::kMicrosecond);

// A year of daily play: 15 minutes and 120 askings a day (about 131 000 events).
void BM_ReportOfAYear(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    progress_test::TempDir dir;
    const int today = dayNumber(2026, 12, 24);
    {
        LearningRecord record(dir.file(kRecordFileName));
        progress_test::SimulatedPlay play;
        play.days = 365;
        play.firstDay = today - 364;
        play.types = {1, 2, 3, 4, 5, 6};
        simulatePlay(record, play);
    }
    const std::string out = dir.file("year.pdf");
    for (auto _ : state) {
        LearningRecord record(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
        ReportChild child = reportChildFromGame(summarize(record, 0, today, MasterySettings{}), dir.path());
        std::string error;
        if (!writeChildReport(child, gameReportText(), out, error)) state.SkipWithError(error.c_str());
    }
}
BENCHMARK(BM_ReportOfAYear)->Unit(benchmark::kMillisecond);

}  // namespace
