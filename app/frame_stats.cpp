/*
 * Times frames and writes them as JSON lines, with summaries at the end. begin() and end() bracket
 * a frame, but the frame is only held after end(), because its interval is known when the next
 * begin() or finish() comes; then it is written and added to its scene's totals. Scenes are kept
 * by index in a growing list, which frames and scene changes refer to. finish() closes the last
 * frame and works out the summaries from the totals.
 */
#include "app/frame_stats.hpp"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/director.hpp"

namespace lumirrow {

namespace {

// Gives 0 when the clock cannot be read. Seconds and nanoseconds are joined into milliseconds: 2 s
// and 500,000 ns make 2000.5.
double clockMs(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return 0;
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double msBetween(FrameStats::Clock::time_point a, FrameStats::Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Rounded to a hundredth of a millisecond: enough for frame times, short lines.
double r2(double v) { return double(std::llround(v * 100.0)) / 100.0; }

// The value below which `q` of the sorted values lie (nearest rank).
double quantile(std::vector<double> v, double q) {
    // The vector is a copy, so sorting leaves the caller's order alone. With q = 0.5, five values
    // give rank 3 (index 2, the middle one) and four give rank 2 (index 1, the lower of the middle
    // two).
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t k = size_t(std::ceil(q * double(v.size())));
    return v[std::min(v.size() - 1, k == 0 ? 0 : k - 1)];
}

// Counted in game time, not on the wall clock.
constexpr double kChangeSeconds = 1.5;

}  // namespace

double threadCpuMs() { return clockMs(CLOCK_THREAD_CPUTIME_ID); }
double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }

// Reads the VmHWM line, which is in kB: 131072 becomes 128 MB. A missing file or line gives 0.
double peakRssMb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double mb = 0;
    while (std::fgets(line, sizeof line, f)) {
        long kb = 0;
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
            mb = double(kb) / 1024.0;
            break;
        }
    }
    std::fclose(f);
    return mb;
}

// The second number in statm is the resident size in pages, so it is multiplied by the page size:
// 25600 pages of 4096 bytes are 100 MB. Gives 0 unless both numbers were read.
double rssMb() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

FrameStats::FrameStats(std::ofstream out, Clock::time_point programStart)
    : out_(std::move(out)), programStart_(programStart) {}

FrameStats::~FrameStats() { finish(); }

void FrameStats::begin() {
    Clock::time_point now = Clock::now();
    double pcpu = processCpuMs();
    // The same two readings end the previous frame's interval and start the new frame, so the
    // intervals join without a gap.
    if (pending_) {
        last_.interval = msBetween(frameStart_, now);
        last_.pcpu = pcpu - processCpuStart_;
        write(last_);
        account(last_);
        pending_ = false;
    }
    frameStart_ = now;
    // Read after the previous frame's line is written, which keeps that writing out of this
    // frame's thread CPU time.
    threadCpuStart_ = threadCpuMs();
    processCpuStart_ = pcpu;
}

// Finds the scene's totals by name, so a scene entered twice adds to one entry. The shortcut
// compares the entry count as well as the pointer, because a new scene can lie at the address of
// one already freed.
int FrameStats::sceneIndex(const eng::Director& director) {
    const eng::Scene* scene = director.getEnteredScene();
    if (scene == lastScene_ && director.getSceneEntries() == lastEntries_) return lastIndex_;
    std::string name = scene ? scene->sceneName() : std::string("none");
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const SceneTotals& s) { return s.name == name; });
    lastIndex_ = int(it - scenes_.begin());
    if (it == scenes_.end()) scenes_.push_back(SceneTotals{name, {}, {}, 0, 0, 0, 0});
    lastScene_ = scene;
    lastEntries_ = director.getSceneEntries();
    return lastIndex_;
}

void FrameStats::end(const eng::Director& director, bool drawn) {
    Clock::time_point now = Clock::now();
    Frame f;
    f.frame = director.getTotalFrames();
    f.t = director.getTotalTime();
    uint64_t entriesBefore = lastEntries_;
    // True for the very first frame only: later ones find frameCount_ raised by begin(). The scene
    // the run starts in is thereby not counted as a change.
    bool first = frameCount_ == 0 && !pending_;
    f.scene = sceneIndex(director);
    f.wall = msBetween(frameStart_, now);
    f.cpu = threadCpuMs() - threadCpuStart_;
    f.drawn = drawn;
    f.area = drawn ? director.lastFrameArea() : 0;
    // Resident memory, read once a second of frames.
    if (frameCount_ % 60 == 0) rss_ = rssMb();
    f.rss = rss_;
    if (drawn && firstFrameMs_ < 0) firstFrameMs_ = msBetween(programStart_, now);
    if (!first && director.getSceneEntries() != entriesBefore) {
        // A scene entered in this frame: its change stretch starts here, and the frame before
        // counts too (a tap may have built the scene there).
        Change c{f.scene, f.t, f.wall, f.t};
        if (pending_ && last_.wall > c.worst) {
            c.worst = last_.wall;
            c.worstT = last_.t;
        }
        changes_.push_back(c);
        changeOpen_ = true;
    } else if (changeOpen_) {
        Change& c = changes_.back();
        // The small allowance absorbs rounding in the summed game time, so a frame exactly 1.5 s
        // after the entry still counts. Only the latest change is extended; a scene entered sooner
        // ends the stretch before it.
        if (f.t - c.t > kChangeSeconds + 1e-9) {
            changeOpen_ = false;
        } else if (f.wall > c.worst) {
            c.worst = f.wall;
            c.worstT = f.t;
        }
    }
    last_ = f;
    pending_ = true;
}

// Needs interval and pcpu filled in already. Wall and CPU times are kept one by one for the
// quantiles, the rest as sums.
void FrameStats::account(const Frame& f) {
    SceneTotals& s = scenes_[size_t(f.scene)];
    s.wall.push_back(float(f.wall));
    s.cpu.push_back(float(f.cpu));
    s.interval += f.interval;
    s.pcpu += f.pcpu;
    s.drawn += f.drawn;
    s.area += f.area;
    ++frameCount_;
    drawnCount_ += f.drawn;
}

void FrameStats::write(const Frame& f) {
    if (!out_) return;
    nlohmann::ordered_json j{{"frame", f.frame},       {"t", double(std::llround(f.t * 1e4)) / 1e4},
                     {"scene", scenes_[size_t(f.scene)].name},
                     {"wall", r2(f.wall)},     {"cpu", r2(f.cpu)},
                     {"interval", r2(f.interval)}, {"pcpu", r2(f.pcpu)},
                     {"drawn", f.drawn}, {"area", r2(f.area)}, {"rss", r2(f.rss)}};
    out_ << j.dump() << '\n';
}

void FrameStats::finish() {
    // Lets the destructor call this again after an explicit call without writing the summaries
    // twice.
    if (finished_) return;
    finished_ = true;
    if (pending_) {
        // No next frame will start, so the last interval ends here.
        last_.interval = msBetween(frameStart_, Clock::now());
        last_.pcpu = processCpuMs() - processCpuStart_;
        write(last_);
        account(last_);
        pending_ = false;
    }
    if (!out_) return;
    for (const SceneTotals& s : scenes_) {
        // The maximum and the mean below need at least one frame.
        if (s.wall.empty()) continue;
        std::vector<double> wall(s.wall.begin(), s.wall.end()), cpu(s.cpu.begin(), s.cpu.end());
        nlohmann::ordered_json j{{"summary", "scene"},
                         {"scene", s.name},
                         {"frames", wall.size()},
                         {"drawn", s.drawn},
                         {"worst", r2(*std::max_element(wall.begin(), wall.end()))},
                         {"p99", r2(quantile(wall, 0.99))},
                         {"median", r2(quantile(wall, 0.5))},
                         {"cpu_median", r2(quantile(cpu, 0.5))},
                         {"area", r2(s.area / double(wall.size()))},
                         {"process_cpu_pct", s.interval > 0 ? r2(100.0 * s.pcpu / s.interval) : 0.0}};
        out_ << j.dump() << '\n';
    }
    for (const Change& c : changes_) {
        nlohmann::ordered_json j{{"summary", "change"},
                         {"scene", scenes_[size_t(c.scene)].name},
                         {"t", double(std::llround(c.t * 1e4)) / 1e4},
                         {"worst", r2(c.worst)},
                         {"worst_t", double(std::llround(c.worstT * 1e4)) / 1e4}};
        out_ << j.dump() << '\n';
    }
    // first_frame_ms stays -1 when no frame was drawn.
    nlohmann::ordered_json run{{"summary", "run"},
                       {"frames", frameCount_},
                       {"drawn", drawnCount_},
                       {"first_frame_ms", r2(firstFrameMs_)},
                       {"peak_rss_mb", r2(peakRssMb())}};
    out_ << run.dump() << '\n';
    out_.flush();
}

}  // namespace lumirrow
