// A window's frames keep to the wall clock and the game to its own: slow frames (a busy machine,
// a picture decoded on the spot) change which frames are drawn, never the game time of a frame
// or what happens in it, so a window run plays the timeline of the same run without a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/frame_loop.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/backend/image.hpp"
#include "engine/sprite.hpp"
#include "tests/support/harness.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

struct Played {
    double gameTime = 0;
    float rotation = 0;
    long long frames = 0, drawn = 0;
    double wallSeconds = 0;  // on the loop's clock, from its start to its end
    eng::Image shot;         // the picture saved at frame 45
};

// Plays 150 frames of a turning square through the frame loop; frame n takes cost(n) of wall
// time when it is drawn, a millisecond when not (the sleeps to the next frame come on top).
Played play(bool window, const std::function<Ms(long long)>& cost) {
    harness::Options o;
    o.bootGame = false;
    o.screenshots = true;
    harness::Harness h(o);
    auto scene = eng::Scene::create();
    auto square = eng::Sprite::create();
    square->setTexture(eng::Engine::get().renderer().createTexture(eng::Image::filled(80, 80, {200, 30, 30, 255})));
    square->setPosition(300, 300);
    square->runAction(eng::RepeatForever::create(eng::RotateBy::create(4.0f, 360)));
    scene->addChild(square);
    h.run(scene);

    const fs::path file = fs::temp_directory_path() / ("frame-loop-" + std::to_string(::getpid()) + ".png");
    Clock::time_point now = Clock::now();
    const Clock::time_point start = now;
    lumirrow::FrameLoop::Settings s;
    s.frames = 150;
    s.window = window;
    s.screenshots = {{45, file.string()}};
    s.now = [&] { return now; };
    s.sleepUntil = [&](Clock::time_point t) { now = std::max(now, t); };
    const double before = eng::director().getTotalTime();
    lumirrow::FrameLoop loop(eng::Engine::get(), s);
    for (long long drawn = 0; loop.step(); drawn = loop.framesDrawn()) {
        now += loop.framesDrawn() > drawn ? cost(loop.framesRun()) : Ms(1);
        if (window) loop.waitForNextFrame();
    }
    Played p;
    p.gameTime = eng::director().getTotalTime() - before;
    p.rotation = square->getRotation();
    p.frames = loop.framesRun();
    p.drawn = loop.framesDrawn();
    p.wallSeconds = std::chrono::duration<double>(now - start).count();
    EXPECT_TRUE(loop.failedScreenshots().empty());
    EXPECT_TRUE(eng::loadImage(file.string(), p.shot));
    fs::remove(file);
    return p;
}

Ms quick(long long) { return Ms(4); }

TEST(FrameLoop, SlowFramesInAWindowChangeWhatIsDrawnNotTheGamesTimeline) {
    const Played headless = play(false, quick);
    ASSERT_EQ(headless.frames, 150);
    EXPECT_NEAR(headless.gameTime, 2.5, 1e-5);

    struct Case {
        const char* what;
        std::function<Ms(long long)> cost;
        double wallAtMost;  // the frames keep to the clock: the run takes no longer than this
        bool allDrawn;
    };
    const Case cases[] = {
        {"quick frames", quick, 2.51, true},
        // 40 ms a frame from frame 30 to 70: behind by more than a frame after each of them.
        {"a slow stretch", [](long long f) { return f >= 30 && f < 70 ? Ms(40) : Ms(4); }, 2.56, false},
        // Every frame slower than the frame rate: frames in between run undrawn.
        {"a busy machine", [](long long) { return Ms(25); }, 2.55, false},
        // One stall of a second: that time is lost, not rushed through.
        {"a stall", [](long long f) { return f == 20 ? Ms(1000) : Ms(4); }, 3.52, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Played window = play(true, c.cost);
        EXPECT_EQ(window.frames, 150);
        EXPECT_EQ(window.gameTime, headless.gameTime);
        EXPECT_EQ(window.rotation, headless.rotation);
        EXPECT_LE(window.wallSeconds, c.wallAtMost);
        EXPECT_GE(window.wallSeconds, 2.48) << "never faster than 60 frames a second";
        // The picture of frame 45 shows frame 45, however late it came.
        ASSERT_EQ(window.shot.width, headless.shot.width);
        EXPECT_TRUE(window.shot.rgba == headless.shot.rgba);
        if (c.allDrawn) EXPECT_EQ(window.drawn, 150);
        else EXPECT_LT(window.drawn, 150) << "frames owed to the clock are run undrawn";
    }
}

}  // namespace
