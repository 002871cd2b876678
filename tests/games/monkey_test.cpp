// A child let loose on the whole game: random taps, drags, back keys, typing and waits across every
// screen and game, on several window sizes. Nothing may crash, hang or leave the game without a scene.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "engine/engine.hpp"
#include "tests/support/harness.hpp"

namespace {

struct MonkeyCase {
    int width, height;
    uint64_t seed;
};

class Monkey : public ::testing::TestWithParam<MonkeyCase> {};

TEST_P(Monkey, RandomPlayNeverBreaksTheGame) {
    const MonkeyCase c = GetParam();
    harness::Harness h({.width = c.width, .height = c.height, .seed = c.seed});
    std::mt19937 rng(static_cast<uint32_t>(c.seed));
    auto coin = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto point = [&] {
        return eng::Vec2(float(std::uniform_int_distribution<int>(0, 1023)(rng)),
                         float(std::uniform_int_distribution<int>(0, 767)(rng)));
    };
    std::set<std::string> seen;
    for (int step = 0; step < 1500; ++step) {
        switch (coin(10)) {
            case 0: h.back(); break;
            case 1: h.drag({point(), point(), point()}); break;
            case 2: h.type("ab"); h.enter(); break;
            default: h.tap(point()); break;
        }
        h.advance(0.05 * coin(30));
        ASSERT_NE(h.scene(), nullptr) << "step " << step;
        seen.insert(h.sceneName());
    }
    // The walk gets past the title screen.
    std::string names;
    for (auto& s : seen) names += s + " ";
    EXPECT_GT(seen.size(), 2u) << names;
}

INSTANTIATE_TEST_SUITE_P(WindowsAndSeeds, Monkey,
                         ::testing::Values(MonkeyCase{1024, 768, 1}, MonkeyCase{1024, 768, 2}, MonkeyCase{1280, 720, 3},
                                           MonkeyCase{1136, 640, 4}, MonkeyCase{640, 1136, 5}, MonkeyCase{480, 800, 6},
                                           MonkeyCase{1, 1, 7}, MonkeyCase{3000, 200, 8}, MonkeyCase{1024, 768, 9},
                                           MonkeyCase{2048, 1536, 10}, MonkeyCase{768, 1024, 11}, MonkeyCase{1024, 768, 12}));

}  // namespace
