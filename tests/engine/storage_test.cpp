// The settings store: round trips, corrupt files, and crash safety of flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/storage.hpp"
#include "tests/support/harness.hpp"

using eng::UserDefaults;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TempDir {
    std::string path = harness::makeTempDir("lumirrow-store");
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file() const { return path + "/UserDefaults.plist"; }
};

TEST(Store, ValuesSurviveARestartOfTheStore) {
    TempDir dir;
    {
        eng::EventLog events;
        UserDefaults s(dir.file(), &events);
        s.setBoolForKey("isFirstTime2", true);
        s.setIntegerForKey("var_touch_case", 40);
        s.setIntegerForKey("negative", -91);
        s.setIntegerForKey("big", 2147483647);
        s.setStringForKey("Player1", "Zoë <&> \"A\"");
        EXPECT_TRUE(s.flush());
        auto stores = events.ofKind("store");
        ASSERT_EQ(stores.size(), 5u);
        EXPECT_EQ(stores[0].toJson(), R"({"t":0.0,"kind":"store","key":"isFirstTime2","value":true})");
        EXPECT_EQ(events.ofKind("flush").size(), 1u);
    }
    UserDefaults again(dir.file());
    EXPECT_TRUE(again.getBoolForKey("isFirstTime2"));
    EXPECT_EQ(again.getIntegerForKey("var_touch_case"), 40);
    EXPECT_EQ(again.getIntegerForKey("negative"), -91);
    EXPECT_EQ(again.getIntegerForKey("big"), 2147483647);
    EXPECT_EQ(again.getStringForKey("Player1"), "Zoë <&> \"A\"");
    // Absent keys read as their defaults.
    EXPECT_FALSE(again.getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(again.getIntegerForKey("lblvalue"), 0);
    EXPECT_EQ(again.getStringForKey("Player2"), "");
    EXPECT_EQ(again.getIntegerForKey("missing", 7), 7);
}

TEST(Store, ACorruptFileIsKeptAsideAndTheStoreStartsEmpty) {
    const char* bad[] = {"not a plist at all", "", "<?xml version=\"1.0\"?><plist><array><string>x</string></array></plist>"};
    for (const char* content : bad) {
        TempDir dir;
        { std::ofstream(dir.file()) << content; }
        std::vector<std::string> warnings;
        auto old = eng::setLogSink([&](eng::LogLevel l, const std::string&, const std::string& t) {
            if (l == eng::LogLevel::Warn) warnings.push_back(t);
        });
        UserDefaults s(dir.file());
        eng::setLogSink(old);
        EXPECT_EQ(s.values().size(), 0u) << content;
        ASSERT_EQ(warnings.size(), 1u) << content;
        // The unreadable file is still there under another name, byte for byte.
        int aside = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path)) {
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
                ++aside;
                EXPECT_EQ(slurp(e.path().string()), content);
            }
        }
        EXPECT_EQ(aside, 1) << content;
        s.setIntegerForKey("lblvalue", 1);
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(UserDefaults(dir.file()).getIntegerForKey("lblvalue"), 1);
    }
}

TEST(Store, AFlushThatCannotWriteFailsAndKeepsTheValues) {
    TempDir dir;
    { std::ofstream(dir.path + "/blocker") << "a file where the folder should be"; }
    UserDefaults s(dir.path + "/blocker/UserDefaults.plist");
    s.setIntegerForKey("k", 3);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(s.getIntegerForKey("k"), 3);
}

// A writer killed at random moments: the file is always absent, the old or the new complete
// version, never torn.
TEST(Store, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    TempDir dir;
    std::mt19937 rng(12345);
    std::string payload(4000, 'x');
    for (int trial = 0; trial < 300; ++trial) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            UserDefaults s(dir.file());
            int base = s.getIntegerForKey("generation");
            for (int i = 1;; ++i) {
                s.setIntegerForKey("generation", base + i);
                s.setStringForKey("payload", payload + std::to_string(base + i));
                s.setIntegerForKey("check", (base + i) * 7);
                s.flush();
            }
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!std::filesystem::exists(dir.file())) continue;  // killed before the first flush
        std::string before = slurp(dir.file());
        UserDefaults s(dir.file());
        ASSERT_FALSE(s.values().empty()) << "trial " << trial << ": torn file\n" << before.substr(0, 200);
        int g = s.getIntegerForKey("generation");
        EXPECT_EQ(s.getIntegerForKey("check"), g * 7) << "trial " << trial;
        EXPECT_EQ(s.getStringForKey("payload"), payload + std::to_string(g)) << "trial " << trial;
    }
}

}  // namespace
