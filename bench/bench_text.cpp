// Text figures: creating 300 one-word labels at once (the busiest screen of the game does this),
// measured by the SDL_ttf rasteriser, and the same with their first drawing (rasterising every
// word into a texture with SDL's software renderer).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/log.hpp"

using namespace eng;

namespace {

const std::vector<std::string> kLatin = {"the", "and", "look", "said", "play", "little", "where", "come",
                                          "yellow", "funny", "jump", "down", "help", "make", "here", "three"};
const std::vector<std::string> kMixed = {"the", "مرحبا", "नमस्ते", "你好", "Привет", "สวัสดี", "שלום", "안녕",
                                          "look", "ಕನ್ನಡ", "வணக்கம்", "γειά", "ਪੰਜਾਬੀ", "বাংলা", "తెలుగు", "ქართ"};

void boot() {
    setLogLevel(LogLevel::Warn);
    EngineConfig cfg;
    cfg.renderer = makeSoftwareRenderer(1024, 768);
    cfg.fonts = makeTtfFontRasteriser("");
    cfg.dataDir = "/tmp/lumirrow-bench-text";
    Engine::boot(std::move(cfg));
    director().setDesignResolutionSize(Size(1024, 768));
}

std::shared_ptr<Scene> labels(const std::vector<std::string>& words) {
    auto scene = Scene::create();
    for (int i = 0; i < 300; ++i) {
        auto l = Label::create(words[size_t(i) % words.size()], "GROBOLD", 30);
        l->setPosition(float(20 + (i % 15) * 66), float(20 + (i / 15) * 36));
        scene->addChild(l);
    }
    return scene;
}

void BM_Create300Labels(benchmark::State& state) {
    boot();
    const auto& words = state.range(0) ? kMixed : kLatin;
    labels(words);  // fonts opened once, as after the first screen
    for (auto _ : state) benchmark::DoNotOptimize(labels(words));
    state.SetLabel(state.range(0) ? "mixed scripts" : "Latin");
    Engine::shutdown();
}
BENCHMARK(BM_Create300Labels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Create300LabelsAndDrawThem(benchmark::State& state) {
    boot();
    const auto& words = state.range(0) ? kMixed : kLatin;
    for (auto _ : state) {
        director().runWithScene(labels(words));
        director().tick(1.0f / 60.0f);  // enters and draws: every label rasterised once
    }
    state.SetLabel(state.range(0) ? "mixed scripts" : "Latin");
    Engine::shutdown();
}
BENCHMARK(BM_Create300LabelsAndDrawThem)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
