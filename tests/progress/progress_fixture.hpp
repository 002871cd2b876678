// Shared pieces of the learning-record tests: a clock the test moves by hand and a temporary data
// folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "progress/Recorder.hpp"
#include "tests/support/harness.hpp"

namespace progress_test {

// Days are UTC days of `at`; game seconds are moved along with it unless set apart.
class FakeClock final : public progress::RecordClock {
public:
    struct State {
        double at = 20000.0 * 86400 + 9 * 3600;  // a morning in 2024
        double game = 0;
    };
    explicit FakeClock(std::shared_ptr<State> state) : state_(std::move(state)) {}
    double now() override { return state_->at; }
    int dayOf(double at) override { return static_cast<int>(std::floor(at / 86400.0)); }
    double gameSeconds() override { return state_->game; }

private:
    std::shared_ptr<State> state_;
};

struct ClockHand {
    std::shared_ptr<FakeClock::State> state = std::make_shared<FakeClock::State>();
    std::unique_ptr<progress::RecordClock> make() const { return std::make_unique<FakeClock>(state); }
    void pass(double seconds) {
        state->at += seconds;
        state->game += seconds;
    }
    // The same time of day, `days` later.
    void nextDay(int days = 1) { state->at += 86400.0 * days; }
    int today() const { return static_cast<int>(std::floor(state->at / 86400.0)); }
};

class TempDir {
public:
    TempDir() : path_(harness::makeTempDir("lumirrow-progress")) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return (std::filesystem::path(path_) / name).string(); }

private:
    std::string path_;
};

inline progress::RecorderOptions inlineOptions(const std::string& dataDir) {
    progress::RecorderOptions o;
    o.dataDir = dataDir;
    o.writerThread = false;
    o.mirrorToEventLog = false;
    return o;
}

}  // namespace progress_test
