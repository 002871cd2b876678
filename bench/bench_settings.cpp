// Building the settings screen: six pages, 312 word buttons with their labels.
#include <benchmark/benchmark.h>

#include "engine/engine.hpp"
#include "tests/support/harness.hpp"
#include "menus/Setting_Screen.hpp"

namespace {

void BM_BuildSettingsScreen(benchmark::State& state) {
    harness::Harness h;
    h.advance(1.0);
    for (auto _ : state) benchmark::DoNotOptimize(Setting_Screen::createScene());
}
BENCHMARK(BM_BuildSettingsScreen)->Unit(benchmark::kMillisecond);

}  // namespace
