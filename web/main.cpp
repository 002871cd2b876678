// The browser build's entry point. The page (web/index.html) hands over the command line
// (Module.arguments: the data folder, the pack, the canvas size, the event lines to the console);
// the game is one GameRun stepped from the page's animation frames.
#include <emscripten.h>

#include <cmath>
#include <iostream>
#include <memory>

#include "app/lumirrow_app.hpp"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// Early by up to this much still counts as due: the page's frame times jitter around the
// display's rate, and a step left for the next frame would show as a stutter.
constexpr double kEarlyMs = 4.0;
// Frames are not rushed to catch up after a stall (a hidden tab, a busy machine): past this the
// schedule starts again from now.
constexpr double kFarBehindMs = 250.0;
constexpr int kMostStepsPerFrame = 4;

lumirrow::GameRun* g_run = nullptr;  // lives as long as the page
double g_next = 0;                   // page time (ms) the next game frame is due
bool g_held = false;                 // the page holds the game still (tests, a picture of a frame)

void end() {
    emscripten_cancel_main_loop();
    int code = g_run->finish(std::cerr);
    EM_ASM({ if (Module.lumirrowEnded) Module.lumirrowEnded($0); }, code);
}

// One animation frame of the page: as many game frames (1/60 s each) as the clock says are due,
// whatever the display's rate (60, 120 or 144 a second, or slower on a busy machine).
void animationFrame() {
    const double now = emscripten_get_now();
    if (g_held) {
        g_next = now;
        return;
    }
    if (now > g_next + kFarBehindMs) g_next = now;
    for (int steps = 0; steps < kMostStepsPerFrame && now + kEarlyMs >= g_next; ++steps) {
        if (!g_run->step()) {
            end();
            return;
        }
        g_next += kFrameMs;
    }
}

}  // namespace

// For the page (and the browser test): game frames run so far (1/60 s each), and holding the game
// still on its last frame (1) or letting it go on (0).
extern "C" EMSCRIPTEN_KEEPALIVE double lumirrow_web_frames() {
    return g_run ? static_cast<double>(g_run->framesRun()) : 0.0;
}
extern "C" EMSCRIPTEN_KEEPALIVE void lumirrow_web_hold(int hold) { g_held = hold != 0; }

int main(int argc, char** argv) {
    lumirrow::AppOptions options;
    int code = lumirrow::parseCommandLine(argc, argv, options, std::cout, std::cerr);
    if (code < 0) {
        g_run = new lumirrow::GameRun();
        code = g_run->start(options, std::cerr);
    }
    if (code >= 0) {
        EM_ASM({ if (Module.lumirrowEnded) Module.lumirrowEnded($0); }, code);
        return code;
    }
    g_next = emscripten_get_now();
    // 0 frames a second: the browser's animation frames. main returns; the runtime stays.
    emscripten_set_main_loop(animationFrame, 0, 0);
    EM_ASM({ if (Module.lumirrowStarted) Module.lumirrowStarted(); });
    return 0;
}
