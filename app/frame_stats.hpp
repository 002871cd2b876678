// --frame-stats FILE: how each frame was made, as JSON lines.
//
// One line per frame:
//   {"frame":12,"t":0.2,"scene":"SplashScreen","wall":1.93,"cpu":1.71,"interval":16.7,"pcpu":2.1,"drawn":true,
//    "area":0.12,"rss":131.5}
// `wall` is the time from the frame's start to its present (or to the end of its work when the
// frame was skipped), `cpu` the main thread's CPU time in that span, `interval` the time to the
// next frame's start (the pacing sleep included) and `pcpu` the CPU time of the whole process
// (every thread: the GL driver's too) over that interval; milliseconds. `drawn` is false for a
// frame that showed nothing new and was neither drawn nor presented (or nothing that moved half
// a pixel, or, with --low-power, slow motion held one frame longer, or it ran undrawn to catch up
// with the clock: see Director and FrameLoop); `area` the
// share of the screen it redrew (1 for a whole frame); `rss` the process's resident memory in MB
// (read once every 60 frames).
//
// At the end, one summary line per scene (in the order they first showed):
//   {"summary":"scene","scene":"Main_Screen","frames":600,"drawn":240,"worst":9.1,"p99":7.2,"median":2.0,
//    "cpu_median":1.8,"area":0.1,"process_cpu_pct":11.5}
// (`area`: the mean share of the screen a frame redrew)
// one per scene change, over the frames from the one the scene entered in to 1.5 s later (the
// fade and the first frames of the new scene), the worst frame of that stretch:
//   {"summary":"change","scene":"phase1","t":14.2,"worst":21.5,"worst_t":14.2}
// and one for the run:
//   {"summary":"run","frames":2400,"drawn":900,"first_frame_ms":95.1,"peak_rss_mb":120.3}
// `first_frame_ms` counts from the program's start to the first frame's present.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace eng {
class Director;
}

namespace lumirrow {

class FrameStats {
public:
    using Clock = std::chrono::steady_clock;

    // `programStart`: when the program started (for first_frame_ms).
    FrameStats(std::ofstream out, Clock::time_point programStart);
    ~FrameStats();

    // Around one frame: begin() first thing, end() after the frame was presented (or skipped).
    void begin();
    void end(const eng::Director& director, bool drawn);
    // Writes the last frame and the summaries; called by the destructor if not before.
    void finish();

    bool ok() const { return bool(out_); }

private:
    struct Frame {
        uint64_t frame = 0;
        double t = 0;
        int scene = 0;           // index into scenes_
        double wall = 0, cpu = 0, interval = 0, pcpu = 0;
        double area = 0;  // share of the screen redrawn
        double rss = 0;   // MB
        bool drawn = false;
    };
    // What the summaries need, kept per scene as the frames go by.
    struct SceneTotals {
        std::string name;
        std::vector<float> wall, cpu;
        double interval = 0, pcpu = 0;
        size_t drawn = 0;
        double area = 0;
    };
    struct Change {
        int scene = 0;
        double t = 0, worst = 0, worstT = 0;
    };
    void write(const Frame& f);
    void account(const Frame& f);
    int sceneIndex(const eng::Director& director);

    std::ofstream out_;
    Clock::time_point programStart_;
    Clock::time_point frameStart_;
    double threadCpuStart_ = 0, processCpuStart_ = 0;
    bool pending_ = false;  // frames_.back() waits for its interval
    bool finished_ = false;
    double firstFrameMs_ = -1;
    Frame last_;            // the frame waiting for its interval
    size_t frameCount_ = 0, drawnCount_ = 0;
    double rss_ = 0;  // the last reading
    std::vector<SceneTotals> scenes_;
    std::vector<Change> changes_;
    bool changeOpen_ = false;
    const void* lastScene_ = nullptr;
    uint64_t lastEntries_ = ~uint64_t(0);
    int lastIndex_ = 0;
};

// Milliseconds of CPU time of the calling thread and of the whole process.
double threadCpuMs();
double processCpuMs();
// The process's resident memory now, in megabytes.
double rssMb();
// The process's peak resident memory so far, in megabytes (0 when unknown).
double peakRssMb();

}  // namespace lumirrow
