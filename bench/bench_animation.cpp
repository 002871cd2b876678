// Particles and skeletons: the per-frame cost of a full particle system and of a posed skeleton,
// and the time to load a skeleton file. One frame at 60 Hz is 16.7 ms; a screen of the game runs a
// few particle systems and up to 32 skeletons (the bingo board) at once.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_emitter.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace {

void BM_ParticleFrame(benchmark::State& state) {
    eng::setRandomSource(eng::seededRandomSource(3));
    eng::ParticleConfig c;
    c.maxParticles = static_cast<int>(state.range(0));
    c.life = 1;
    c.lifeVar = 0.5f;
    c.speed = 100;
    c.angleVar = 180;
    c.gravity = {0, -50};
    c.radialAccel = 10;
    c.tangentialAccel = 5;
    c.startSize = 20;
    c.endSize = 5;
    eng::ParticleEmitter e(c);
    for (int i = 0; i < 120; ++i) e.update(1.0f / 60);
    for (auto _ : state) {
        e.update(1.0f / 60);
        benchmark::DoNotOptimize(e.particles().data());
    }
    state.counters["particles"] = e.count();
    eng::setRandomSource({});
}
BENCHMARK(BM_ParticleFrame)->Arg(200)->Arg(2000);

// A character-sized skeleton: a chain of bones, one slot each, every bone turning on a curve.
std::string characterJson(int bones) {
    std::string s = R"({"skeleton":{"spine":"3.8.99"},"bones":[{"name":"b0"})";
    for (int i = 1; i < bones; ++i)
        s += R"(,{"name":"b)" + std::to_string(i) + R"(","parent":"b)" + std::to_string(i - 1) + R"(","x":10,"rotation":5})";
    s += R"(],"slots":[)";
    for (int i = 0; i < bones; ++i)
        s += std::string(i ? "," : "") + R"({"name":"s)" + std::to_string(i) + R"(","bone":"b)" + std::to_string(i) +
             R"(","attachment":"a"})";
    s += R"(],"skins":[{"name":"default","attachments":{)";
    for (int i = 0; i < bones; ++i)
        s += std::string(i ? "," : "") + R"("s)" + std::to_string(i) + R"(":{"a":{"width":30,"height":20}})";
    s += R"(}}],"animations":{"idle":{"bones":{)";
    for (int i = 0; i < bones; ++i)
        s += std::string(i ? "," : "") + R"("b)" + std::to_string(i) +
             R"(":{"rotate":[{"angle":0,"curve":0.25,"c3":0.75},{"time":0.5,"angle":20},{"time":1,"angle":0}],)"
             R"("translate":[{"x":0},{"time":1,"x":5,"y":2}]})";
    return s + "}}}}";
}

void BM_SkeletonFrame(benchmark::State& state) {
    auto data = std::make_shared<eng::SkeletonData>();
    eng::parseSkeletonJson(characterJson(static_cast<int>(state.range(0))), *data);
    eng::Skeleton skeleton(data);
    eng::AnimationState anim;
    anim.setAnimation(1, data->findAnimation("idle"), true);
    eng::Vec2 q[4];
    for (auto _ : state) {
        anim.update(1.0f / 60);
        anim.apply(skeleton);
        skeleton.updateWorldTransform();
        for (size_t i = 0; i < skeleton.slots().size(); ++i)
            if (auto* a = skeleton.slots()[i].attachment)
                eng::Skeleton::regionCorners(skeleton.bones()[data->slots[i].bone], *a, nullptr, q);
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_SkeletonFrame)->Arg(30);

// The mesh character of the tests (tests/engine/data/skeletons/crowd.json): 60 bones, 20 meshes of
// 27 vertices weighted to two bones each, 2 two-bone IK constraints, a looping idle.
const char* kSkeletons = LUMIRROW_SOURCE_DIR "/tests/engine/data/skeletons";

std::shared_ptr<eng::SkeletonAnimation> crowdCharacter() {
    auto c = eng::SkeletonAnimation::createWithJsonFile("crowd.json", "features.atlas");
    c->setAnimation(0, "idle", true);
    return c;
}

// One character: update (animation, constraints, world transforms) and draw (mesh vertices,
// texture coordinates, batching) per frame, the renderer drawing nothing.
void BM_MeshCharacterFrame(benchmark::State& state) {
    eng::setLogLevel(eng::LogLevel::Error);
    eng::EngineConfig cfg;
    cfg.resourcePaths = {kSkeletons};
    cfg.dataDir = "/tmp/lumirrow-bench-animation";
    eng::Engine::boot(std::move(cfg));
    auto c = crowdCharacter();
    eng::DrawContext ctx{eng::Engine::get().renderer()};
    for (auto _ : state) {
        c->update(1.0f / 60);
        c->draw(ctx, eng::AffineTransform::identity(), 255);
    }
    state.counters["bones"] = double(c->getSkeleton().bones().size());
    c.reset();
    eng::Engine::shutdown();
}
BENCHMARK(BM_MeshCharacterFrame)->Unit(benchmark::kMicrosecond);

// Twenty characters on a 1024 × 768 screen, a whole frame (tick and render) through the director:
// 0 in SDL's software renderer in memory, 1 in a window's GPU renderer (under Xvfb: Mesa's
// OpenGL; skipped without an X display).
void BM_TwentyMeshCharactersFrame(benchmark::State& state) {
    eng::setLogLevel(eng::LogLevel::Error);
    bool window = state.range(0) == 1;
    SDL_Window* win = nullptr;
    eng::EngineConfig cfg;
    if (window) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) display = std::getenv("LUMIRROW_TEST_DISPLAY");
        if (!display || !*display) {
            state.SkipWithError("no X display: run under Xvfb (DISPLAY=:N)");
            for (auto _ : state) {}
            return;
        }
        setenv("DISPLAY", display, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            for (auto _ : state) {}
            return;
        }
        win = SDL_CreateWindow("bench", 0, 0, 1024, 768, 0);
        cfg.renderer = win ? eng::makeSdlWindowRenderer(win) : nullptr;
        if (!cfg.renderer) {
            state.SkipWithError("no renderer for the window");
            for (auto _ : state) {}
            if (win) SDL_DestroyWindow(win);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return;
        }
        state.SetLabel(eng::sdlRendererName(*cfg.renderer));
    } else {
        cfg.renderer = eng::makeSoftwareRenderer(1024, 768);
        state.SetLabel("software");
    }
    cfg.resourcePaths = {kSkeletons};
    cfg.dataDir = "/tmp/lumirrow-bench-animation";
    eng::Engine::boot(std::move(cfg));
    eng::director().setDesignResolutionSize(eng::Size(1024, 768));
    auto scene = eng::Scene::create();
    for (int i = 0; i < 20; ++i) {
        auto c = crowdCharacter();
        c->setPosition(float(110 + (i % 5) * 200), float(30 + (i / 5) * 190));
        c->setScale(0.7f);
        c->getState().update(0.1f * float(i));
        scene->addChild(c);
    }
    eng::director().runWithScene(scene);
    eng::director().tick(1.0f / 60);
    for (auto _ : state) {
        eng::director().tick(1.0f / 60);
        eng::director().render();
    }
    eng::Image img;
    eng::Engine::get().renderer().readPixels(nullptr, img);  // the last frame really drawn
    scene.reset();
    eng::Engine::shutdown();
    if (win) {
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
BENCHMARK(BM_TwentyMeshCharactersFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SkeletonLoad(benchmark::State& state) {
    std::string json = characterJson(30);
    for (auto _ : state) {
        eng::SkeletonData d;
        benchmark::DoNotOptimize(eng::parseSkeletonJson(json, d));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_SkeletonLoad);

}  // namespace
