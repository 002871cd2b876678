#include "app/frame_loop.hpp"

#include <algorithm>
#include <thread>

#include "app/frame_stats.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace lumirrow {

namespace {
constexpr std::chrono::nanoseconds kFrame{16'666'667};
constexpr std::chrono::milliseconds kFarBehind{250};
}  // namespace

FrameLoop::FrameLoop(eng::Engine& engine, Settings settings) : engine_(engine), settings_(std::move(settings)) {
    next_ = now();
    std::stable_sort(settings_.screenshots.begin(), settings_.screenshots.end(),
                     [](const TimedScreenshot& a, const TimedScreenshot& b) { return a.frame < b.frame; });
    // Headless, pixels are drawn only for the frames whose pictures are saved.
    engine_.director().setRenderEveryFrame(settings_.window);
    engine_.director().setPartialRedraw(!settings_.wholeFrames);
    engine_.director().setHoldSlowMotion(settings_.window && settings_.holdSlowMotion);
    engine_.director().setHoldSubpixelMotion(settings_.window && !settings_.wholeFrames);
    // Pictures of the frame before the first one (time 0).
    saveScreenshots(0);
}

std::chrono::steady_clock::time_point FrameLoop::now() const {
    return settings_.now ? settings_.now() : std::chrono::steady_clock::now();
}

bool FrameLoop::over() const {
    return (settings_.frames >= 0 && frame_ >= settings_.frames) || (settings_.quit && *settings_.quit);
}

bool FrameLoop::step() {
    if (over()) return false;
    eng::Director& director = engine_.director();
    if (settings_.stats) settings_.stats->begin();
    ++frame_;
    bool shot = nextShot_ < settings_.screenshots.size() && settings_.screenshots[nextShot_].frame == frame_;
    // A frame whose picture is saved is drawn once, by the capture; a frame run to catch up
    // with the clock is not drawn at all.
    director.setRenderEveryFrame(settings_.window && !shot && !catchingUp_);
    director.tick(1.0f / 60.0f);
    bool drawn = director.lastFrameDrawn();
    if (shot) {
        saveScreenshots(frame_);
        drawn = true;
    }
    drawnFrames_ += drawn;
    if (settings_.stats) settings_.stats->end(director, drawn);
    return true;
}

void FrameLoop::saveScreenshots(long long frame) {
    while (nextShot_ < settings_.screenshots.size() && settings_.screenshots[nextShot_].frame <= frame) {
        const TimedScreenshot& s = settings_.screenshots[nextShot_++];
        eng::Image img;
        if (!engine_.renderer().drawsPixels() || !engine_.director().captureFrame(img) ||
            !eng::savePng(img, s.file, false)) {
            ENG_LOGW("app", "cannot save the screenshot %s", s.file.c_str());
            failed_.push_back(s.file);
            continue;
        }
        eng::GameEvent e;
        e.kind = "screenshot";
        e.file = s.file;
        engine_.events().add(std::move(e));
    }
}

void FrameLoop::waitForNextFrame() {
    using std::chrono::steady_clock;
    next_ += kFrame;
    const steady_clock::time_point t = now();
    catchingUp_ = false;
    if (t > next_ + kFarBehind) {
        next_ = t;
        return;
    }
    // A whole frame late: the next frame was due a frame ago already.
    if (t >= next_ + kFrame) {
        catchingUp_ = true;
        return;
    }
    // Sleeps to the deadline (no busy waiting): a frame that starts a little late does not move
    // the next one, so the rate stays at 60 a second.
    if (t < next_) {
        if (settings_.sleepUntil) settings_.sleepUntil(next_);
        else std::this_thread::sleep_until(next_);
    }
}

}  // namespace lumirrow
