// The matching cards' two heavier moments: creating the scene (score, timer, panel, completion
// popup) and drawing the six words and building the twelve cards with their labels (AfterSomeTime),
// both with the pack's fonts. Each must fit well within one 16.7 ms frame.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "games/Phase_7.hpp"
#include "shell/Globals.hpp"
#include "tests/support/harness.hpp"

namespace {

void BM_CreateMatchingCards(benchmark::State& state) {
    harness::Harness h;
    h.advance(1.0);
    Selected_Level = 7;
    for (auto _ : state) benchmark::DoNotOptimize(Phase_7::createScene());
}
BENCHMARK(BM_CreateMatchingCards)->Unit(benchmark::kMillisecond);

// Every type on, so the draw and the fix-up pass have the most to do.
void BM_DrawWordsAndBuildCards(benchmark::State& state) {
    harness::Harness h;
    h.advance(1.0);
    Selected_Level = 7;
    lblvalue = 0;
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2] = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = Phase_7::createScene();
        auto* game = static_cast<Phase_7*>(scene->getChildren().front().get());
        state.ResumeTiming();
        game->AfterSomeTime();
        benchmark::DoNotOptimize(game->fronts[11]);
    }
}
BENCHMARK(BM_DrawWordsAndBuildCards)->Unit(benchmark::kMicrosecond);

}  // namespace
