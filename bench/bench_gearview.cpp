// The gears' two heavier moments: creating the scene (layout, nine slots, hint rings, score, panel,
// completion popup) and the word draw at 2.0 s that writes nine labels and makes the drag boxes
// (AfterSomeTiemSet), both with the pack's fonts. Each must fit well within one 16.7 ms frame.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "games/GearView.hpp"
#include "shell/Globals.hpp"
#include "tests/support/harness.hpp"
#include "words/WordSelection.hpp"

namespace {

void BM_CreateGears(benchmark::State& state) {
    harness::Harness h;
    h.advance(1.0);
    Selected_Level = 1;
    for (auto _ : state) benchmark::DoNotOptimize(GearView::createScene());
}
BENCHMARK(BM_CreateGears)->Unit(benchmark::kMillisecond);

// Every type on and most words of each excluded, so the draw and the fix-up pass have the most to do.
void BM_DrawAndWriteNineWords(benchmark::State& state) {
    harness::Harness h;
    h.advance(1.0);
    Selected_Level = 1;
    lblvalue = 0;
    for (int t = 1; t <= 7; ++t) yes_button_show[t * 2] = 1;
    for (int t = 1; t <= 6; ++t)
        for (int i = 1; i <= maxExcludedWords(t); ++i) eng::store().setIntegerForKey(exclusionKey(t, i, 0), 1);
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = GearView::createScene();
        auto* game = static_cast<GearView*>(scene->getChildren().front().get());
        state.ResumeTiming();
        game->AfterSomeTiemSet();
        benchmark::DoNotOptimize(game->dragBoxes[8]);
    }
}
BENCHMARK(BM_DrawAndWriteNineWords)->Unit(benchmark::kMicrosecond);

}  // namespace
