// A process recording as fast as it can is killed (SIGKILL) at a random moment: the database opens,
// passes SQLite's integrity check and holds every event handed to the recorder more than one second
// before the kill. The suite runs a few rounds; LUMIRROW_KILL_ROUNDS=N (scripts/kill-test) runs more.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "progress/Recorder.hpp"
#include "tests/progress/progress_fixture.hpp"

namespace {

using namespace progress;
using progress_test::TempDir;

double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The child's clock: "now" is the number of the event being recorded, so every row names itself.
class CountingClock final : public RecordClock {
public:
    explicit CountingClock(const long* counter) : counter_(counter) {}
    double now() override { return static_cast<double>(*counter_); }
    int dayOf(double) override { return 1; }
    double gameSeconds() override { return 0; }

private:
    const long* counter_;
};

[[noreturn]] void recordUntilKilled(const std::string& dir, int out) {
    static long counter = 0;
    RecorderOptions o;
    o.dataDir = dir;
    o.writerThread = true;
    o.mirrorToEventLog = false;
    Recorder r(o, std::make_unique<CountingClock>(&counter));
    for (;;) {
        ++counter;
        if (counter % 3 == 0) {
            r.asked("phase1", {1, static_cast<int>(counter % 40) + 1});
        } else {
            r.heard("phase1", {2, static_cast<int>(counter % 49) + 1});
        }
        // Tell the parent it was handed over; then a short pause, about 2000 events a second.
        std::string line = std::to_string(counter) + "\n";
        if (::write(out, line.data(), line.size()) < 0) _exit(3);
        std::this_thread::sleep_for(std::chrono::microseconds(400));
    }
}

TEST(KillTest, AKilledRecorderLosesAtMostItsLastSecond) {
    int rounds = 4;
    if (const char* env = std::getenv("LUMIRROW_KILL_ROUNDS"); env && std::atoi(env) > 0) rounds = std::atoi(env);
    std::mt19937 rng(20261224);
    std::uniform_real_distribution<double> killAfter(0.3, 2.5);
    for (int round = 0; round < rounds; ++round) {
        TempDir dir;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            recordUntilKilled(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
        // Read what the child handed over, stamping each event with the moment it was reported.
        std::vector<std::pair<long, double>> handed;
        std::string partial;
        const double start = steadyNow(), killAt = start + killAfter(rng);
        while (steadyNow() < killAt) {
            pollfd p{fds[0], POLLIN, 0};
            ::poll(&p, 1, 5);
            char buf[4096];
            ssize_t n;
            while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
                partial.append(buf, static_cast<size_t>(n));
                size_t nl;
                while ((nl = partial.find('\n')) != std::string::npos) {
                    handed.push_back({std::stol(partial.substr(0, nl)), steadyNow()});
                    partial.erase(0, nl + 1);
                }
            }
        }
        ::kill(pid, SIGKILL);
        const double killed = steadyNow();
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        LearningRecord r(dir.file(kRecordFileName), LearningRecord::Mode::Reader);
        ASSERT_TRUE(r.ok()) << "round " << round << ": " << r.error();
        EXPECT_EQ(r.integrityCheck(), "ok") << "round " << round;
        std::set<long> stored;
        for (const Event& e : r.events(0)) stored.insert(static_cast<long>(e.at));
        long mustHave = 0, missing = 0;
        for (auto& [id, at] : handed) {
            if (at > killed - 1.0) continue;
            ++mustHave;
            missing += !stored.count(id);
        }
        EXPECT_EQ(missing, 0) << "round " << round << ": " << missing << " of " << mustHave
                              << " events older than a second are missing (" << handed.size() << " handed over)";
    }
}

}  // namespace
