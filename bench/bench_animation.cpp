// Particles and skeletons: the per-frame cost of a full particle system and of a posed skeleton,
// and the time to load a skeleton file. One frame at 60 Hz is 16.7 ms; a screen of the game runs a
// few particle systems and up to 32 skeletons (the bingo board) at once.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/particles/particle_emitter.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton.hpp"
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
