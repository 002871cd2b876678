// The simulated child (tests/support/simulated_child.hpp) over 30 days of 10 minutes, with adaptive
// practice off and on: the words known at the end and the minutes in the games until the first 20
// words were known, as the mean over a few children (seeds). Adaptive practice should reach more
// known words in the same playing time. LUMIRROW_CHILD_DAYS / _MINUTES / _SEEDS / _KEPT change the
// run.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "tests/support/simulated_child.hpp"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

void BM_SimulatedChild(benchmark::State& state) {
    const bool adaptive = state.range(0) != 0;
    const int days = envInt("LUMIRROW_CHILD_DAYS", 30);
    const int seeds = envInt("LUMIRROW_CHILD_SEEDS", 3);
    double known = 0, minutesTo20 = 0, minutes = 0;
    int reached20 = 0;
    for (auto _ : state) {
        for (int seed = 1; seed <= seeds; ++seed) {
            harness::ChildOptions o;
            o.seed = static_cast<uint32_t>(seed);
            o.adaptive = adaptive;
            o.minutesPerDay = envInt("LUMIRROW_CHILD_MINUTES", 10);
            // What of a word stays overnight, in percent (LUMIRROW_CHILD_KEPT=100: no forgetting).
            o.model.keptOvernight = envInt("LUMIRROW_CHILD_KEPT", 85) / 100.0;
            harness::SimulatedChild child(o);
            child.playDays(days);
            known += child.knownNow();
            minutes += child.minutesPlayed();
            if (auto m = child.minutesToKnown(20)) {
                minutesTo20 += *m;
                ++reached20;
            }
        }
    }
    state.counters["known_at_end"] = known / seeds;
    state.counters["minutes_played"] = minutes / seeds;
    state.counters["minutes_to_20_known"] = reached20 ? minutesTo20 / reached20 : -1;
    state.counters["children_reaching_20"] = reached20;
}
BENCHMARK(BM_SimulatedChild)->ArgName("adaptive")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
