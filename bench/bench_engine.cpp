// Engine figures: one busy frame, a store flush, a string-table lookup, and simulated time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/resources.hpp"
#include "engine/storage.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// 5,000 nodes each running RepeatForever(Sequence(MoveBy, ScaleTo, RotateBy, DelayTime)) and
// 1,000 repeating timers.
std::shared_ptr<Scene> busyScene(int nodes, int timers, int* fired) {
    auto scene = Scene::create();
    for (int i = 0; i < nodes; ++i) {
        auto n = Node::create();
        n->setPosition(float(i % 1024), float(i % 768));
        scene->addChild(n);
        // One round lasts 0.5 + 0.3 + 0.4 + 0.2 = 1.4 s. ScaleTo has an absolute target, so from
        // the second round on the scale stays at 1.2, while the MoveBy and RotateBy steps keep
        // adding up.
        n->runAction(RepeatForever::create(Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(0.3f, 1.2f),
                                                             RotateBy::create(0.4f, 90), DelayTime::create(0.2f)})));
        // Only the first `timers` nodes get a timer, so a count above `nodes` adds none. Intervals
        // run from 0.05 s to 0.099 s in 50 steps, which spreads the firings over frames. The
        // callback keeps the raw pointer, so the caller's counter must outlive the ticking.
        if (i < timers) n->schedule("t", [fired](float) { ++*fired; }, 0.05f + 0.001f * float(i % 50));
    }
    return scene;
}

void BM_FrameOf5000NodesAnd1000Timers(benchmark::State& state) {
    harness::Harness h({.bootGame = false});
    int fired = 0;
    h.run(busyScene(5000, 1000, &fired));
    // Two frames pass untimed, so the work of a scene's first frames stays out of the figure.
    h.frames(2);
    // The loop calls tick without render, with a fixed step that does not depend on the real time
    // taken.
    for (auto _ : state) director().tick(1.0f / 60.0f);
    benchmark::DoNotOptimize(fired);
}
BENCHMARK(BM_FrameOf5000NodesAnd1000Timers)->Unit(benchmark::kMicrosecond);

void BM_StoreFlush700Keys(benchmark::State& state) {
    std::string dir = harness::makeTempDir("lumirrow-bench");
    UserDefaults s(dir + "/UserDefaults.plist");
    // 6 × 58 × 2 gives 696 distinct names; the loop after this one tops the store up to 700,
    // naming each key after the current size.
    for (int t = 1; t <= 6; ++t)
        for (int i = 1; i <= 58; ++i)
            for (int p = 0; p < 2; ++p) s.setIntegerForKey("isLabel" + std::to_string(t) + std::to_string(i) + std::to_string(p), i % 2);
    while (s.values().size() < 700) s.setStringForKey("key" + std::to_string(s.values().size()), "value");
    for (auto _ : state) benchmark::DoNotOptimize(s.flush());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreFlush700Keys)->Unit(benchmark::kMicrosecond);

// Builds a plist of 400 arrays with 55 strings each, 22,000 in all; the lookup relies on both
// counts.
std::string bigTable() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (int k = 0; k < 400; ++k) {
        xml += "<key>word" + std::to_string(k) + "</key><array>";
        for (int l = 0; l < 55; ++l) xml += "<string>text " + std::to_string(k) + " in " + std::to_string(l) + "</string>";
        xml += "</array>\n";
    }
    return xml + "</dict></plist>\n";
}

void BM_LookupIn400KeyTable(benchmark::State& state) {
    auto dict = parseStringArrayDict(bigTable());
    int k = 0;
    for (auto _ : state) {
        // The modulo must not exceed the key count of bigTable, because the iterator is used
        // without an end check. Building the key string is part of the measured time.
        auto it = dict.find("word" + std::to_string(k++ % 400));
        benchmark::DoNotOptimize(it->second[13]);
    }
}
BENCHMARK(BM_LookupIn400KeyTable);

void BM_Parse400KeyTable(benchmark::State& state) {
    // The text is built once outside the loop, so only parsing and freeing the result are timed.
    std::string xml = bigTable();
    for (auto _ : state) benchmark::DoNotOptimize(parseStringArrayDict(xml).size());
}
BENCHMARK(BM_Parse400KeyTable)->Unit(benchmark::kMillisecond);

// Ten minutes of game time (36,000 frames) with a busy scene of 500 animated nodes and 100 timers.
void BM_TenMinutesOfHeadlessTime(benchmark::State& state) {
    for (auto _ : state) {
        // The harness and scene are made inside the loop, so their setup counts towards the
        // figure.
        harness::Harness h({.bootGame = false});
        int fired = 0;
        h.run(busyScene(500, 100, &fired));
        h.advance(600.0);
        benchmark::DoNotOptimize(fired);
    }
}
BENCHMARK(BM_TenMinutesOfHeadlessTime)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
