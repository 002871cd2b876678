// Word-draw figures: the set-up draw of the slot games against the store, the tightest bingo board
// the settings allow, the flash-card walk and the exclusion copies a screen loads when it opens.
// A game sets up its round inside one frame, so each of these should stay far below 16 ms.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "engine/random.hpp"
#include "shell/Globals.hpp"
#include "tests/support/harness.hpp"
#include "words/WordDraws.hpp"

namespace {

// Every type on for both slots, and the most words the settings screen lets a player exclude:
// count - 16 of each type, leaving index 1 and 15 others included.
void maximalSelection() {
    resetGlobalsForNewProcess();
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2] = yes_button_show[t * 2 + 1] = 1;
    for (int t = 1; t <= kWordTypeCount; ++t)
        for (int i = 1; i <= wordCount(t); ++i)
            eng::store().setIntegerForKey(exclusionKey(t, i, 0), i > kMinIncludedWords ? 1 : 0);
}

void BM_SlotGameSetUp(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    maximalSelection();
    const int slots = static_cast<int>(state.range(0));
    for (auto _ : state) {
        SlotList list(slots);
        fillSlots(list);
        fixUpSlots(list);
        benchmark::DoNotOptimize(list.words.data());
    }
}
// Speakers (5), matching cards (6), gears (9), bingo (16).
BENCHMARK(BM_SlotGameSetUp)->Arg(5)->Arg(6)->Arg(9)->Arg(16)->Unit(benchmark::kMicrosecond);

// One type with 17 included words, index 1 among them: the 16 bingo slots need all the others.
void BM_TightestBingoBoard(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    resetGlobalsForNewProcess();
    yes_button_show[1 * 2] = 1;
    for (int i = 1; i <= wordCount(1); ++i) eng::store().setIntegerForKey(exclusionKey(1, i, 0), i > 17 ? 1 : 0);
    for (auto _ : state) {
        SlotList list(16);
        fillSlots(list);
        fixUpSlots(list);
        benchmark::DoNotOptimize(list.words.data());
    }
}
BENCHMARK(BM_TightestBingoBoard)->Unit(benchmark::kMicrosecond);

// Paging once through every word of every type, with most words excluded.
void BM_FlashCardWalkThroughAllTypes(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    maximalSelection();
    loadAllExclusionCopies(0);
    for (auto _ : state) {
        Word w{1, 0};
        for (int step = 0; step < kMinIncludedWords * kWordTypeCount; ++step) w = nextIncludedWord(w, WalkDirection::Forward);
        benchmark::DoNotOptimize(w);
    }
}
BENCHMARK(BM_FlashCardWalkThroughAllTypes)->Unit(benchmark::kMicrosecond);

// What the flash cards and the settings screen do when they open.
void BM_LoadAllExclusionCopies(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    maximalSelection();
    for (auto _ : state) {
        loadAllExclusionCopies(0);
        benchmark::DoNotOptimize(rndmObj_check_tag6[185]);
    }
}
BENCHMARK(BM_LoadAllExclusionCopies)->Unit(benchmark::kMicrosecond);

}  // namespace
