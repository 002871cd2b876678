// The frame loop of the desktop program as a per-frame step: one call runs one game frame (the
// game's tick, drawing the frame when it shows something new or a picture of it is saved, the
// frame statistics). A desktop window calls waitForNextFrame() between steps; a host with a
// frame clock of its own (a browser's animation frames) calls step() from that clock instead.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace eng {
class Engine;
}

namespace lumirrow {

class FrameStats;

// A picture of the frame whose game time is `frame` / 60 s, saved as `file`.
struct TimedScreenshot {
    long long frame = 0;
    std::string file;
};

class FrameLoop {
public:
    struct Settings {
        long long frames = -1;  // frames to run; negative: until quit
        bool window = false;    // a window draws every frame that shows something new
        // A window draws only the parts of a frame that changed, and leaves the frame on screen
        // while nothing moved half a pixel (see Director); true draws each changed frame whole.
        bool wholeFrames = false;
        // A window draws slow movement at half the frame rate (Director::setHoldSlowMotion): about
        // half the work on a screen where things drift, turn or fade slowly, at the price of
        // smoothness. Off by default: every frame that shows something new is drawn.
        bool holdSlowMotion = false;
        std::vector<TimedScreenshot> screenshots;
        FrameStats* stats = nullptr;
        const bool* quit = nullptr;  // set by the game or the window to end the run
        // The wall clock and the sleep of waitForNextFrame (tests give slow frames with a clock
        // of their own); empty: the steady clock.
        std::function<std::chrono::steady_clock::time_point()> now;
        std::function<void(std::chrono::steady_clock::time_point)> sleepUntil;
    };

    FrameLoop(eng::Engine& engine, Settings settings);

    // Runs the next frame. False once the run is over; nothing is run then. Every frame moves
    // the game on by 1/60 s, whatever the wall clock says: a window run plays the timeline of
    // the same run without a window, frame for frame.
    bool step();
    // Sleeps until the next frame is due (60 a second). A window's frames keep to the wall
    // clock: when frames fell behind by a whole frame or more (a slow frame, a busy machine),
    // the frames owed run at once, undrawn (all but those whose pictures are saved), until the
    // game is back on time, so live play keeps its speed and its sounds stay with the pictures.
    // When the game fell far behind (a stall, a debugger) the schedule starts again from now
    // instead: that time is lost, not rushed through.
    void waitForNextFrame();

    long long framesRun() const { return frame_; }
    // Frames drawn so far (a window; headless: the saved pictures).
    long long framesDrawn() const { return drawnFrames_; }
    // Files of screenshots that could not be saved.
    const std::vector<std::string>& failedScreenshots() const { return failed_; }

private:
    bool over() const;
    void saveScreenshots(long long frame);

    eng::Engine& engine_;
    Settings settings_;
    long long frame_ = 0;
    size_t nextShot_ = 0;
    std::vector<std::string> failed_;
    std::chrono::steady_clock::time_point now() const;

    std::chrono::steady_clock::time_point next_;
    bool catchingUp_ = false;  // the next frame runs without being drawn
    long long drawnFrames_ = 0;
};

}  // namespace lumirrow
