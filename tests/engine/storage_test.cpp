// The settings store: round trips, corrupt files, and crash safety of flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "engine/events.hpp"
#include "engine/log.hpp"
#include "engine/storage.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"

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

// Damaged settings files found by fuzzing and by hand, kept in the fuzz target's seed corpus. A
// file that cannot be trusted is set aside whole; values that cannot be kept are left out.
struct DamagedSettings {
    const char* file;    // in fuzz/corpus/settings_file
    bool setAside;       // the file is moved aside and the store starts empty
    std::map<std::string, UserDefaults::Value> values;  // what the store then holds
};

TEST(Store, DamagedFilesAreSetAsideOrReadSafely) {
    using V = UserDefaults::Value;
    const DamagedSettings cases[] = {
        // A raw NUL byte inside a <string>: libplist keeps it and asserts when the text is read.
        {"regress-nul-in-name.plist", true, {}},
        // The same name written as a character reference is refused by the XML reader itself.
        {"regress-nul-entity.plist", true, {}},
        // Binary lists whose UTF-16 key or text holds U+0000.
        {"regress-nul-in-key.bplist", true, {}},
        {"regress-nul-in-text.bplist", true, {}},
        // Reals stand for whole numbers within the integers' range; one that is not a number is left out.
        {"regress-huge-real.plist", false,
         {{"lblvalue", V(int64_t(2147483647))}, {"var_touch_case", V(int64_t(-2147483648LL))},
          {"tap_count0", V(int64_t(3))}, {"tap_count1", V(int64_t(2147483647))}}},
        // Raw control characters (an older build wrote them) and bytes that are not UTF-8 read back as
        // XML can hold them.
        {"regress-control-chars.plist", false,
         {{"Player1", V(std::string("AB" "C\x7f\tD"))}, {"Player2", V(std::string("\uFFFD\uFFFDE\uFFFD"))}}},
        {"typical.bplist", false,
         {{"Player1", V(std::string("Anna"))}, {"lblvalue", V(int64_t(1))}, {"isFirstTime2", V(true)},
          {"var_touch_case", V(int64_t(-1))}, {"x", V(int64_t(2))}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string original = slurp(std::string(LUMIRROW_SOURCE_DIR "/fuzz/corpus/settings_file/") + c.file);
        ASSERT_FALSE(original.empty());
        { std::ofstream(dir.file(), std::ios::binary) << original; }
        LogCapture log;
        UserDefaults s(dir.file());
        EXPECT_EQ(s.values(), c.values);
        int aside = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
                ++aside;
                EXPECT_EQ(slurp(e.path().string()), original);
            }
        EXPECT_EQ(aside, c.setAside ? 1 : 0);
        if (c.setAside) {
            EXPECT_EQ(log.texts("store").size(), 1u);
        }
        // Whatever was read is written as XML that reads back the same.
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(UserDefaults(dir.file()).values(), c.values);
    }
}

TEST(Store, TextsAreWrittenAsXmlCanHoldThemAndBounded) {
    TempDir dir;
    LogCapture log;
    {
        UserDefaults s(dir.file());
        s.setStringForKey("Player1", std::string("Ann\x01" "a\x1b\x00x", 8));
        s.setStringForKey("Player2", "Zo\xc3\xab\nLi\ttab");
        s.setStringForKey("long", std::string(3'000'000, 'W') + "tail");
        // A two-byte letter across the bound is left out whole.
        s.setStringForKey("cut", std::string(UserDefaults::kMaxTextBytes - 1, 'a') + "\xc3\xab");
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(s.getStringForKey("Player1"), "Annax");
    }
    const std::string file = slurp(dir.file());
    for (unsigned char ch : file) EXPECT_TRUE(ch >= 0x20 || ch == '\n' || ch == '\t') << int(ch);
    UserDefaults again(dir.file());
    EXPECT_EQ(again.getStringForKey("Player1"), "Annax");
    EXPECT_EQ(again.getStringForKey("Player2"), "Zo\xc3\xab\nLi\ttab");
    EXPECT_EQ(again.getStringForKey("long"), std::string(UserDefaults::kMaxTextBytes, 'W'));
    EXPECT_EQ(again.getStringForKey("cut"), std::string(UserDefaults::kMaxTextBytes - 1, 'a'));
    EXPECT_EQ(log.texts("store").size(), 2u);  // the two cut texts
    EXPECT_LT(file.size(), 3 * UserDefaults::kMaxTextBytes);
}

TEST(Store, FlushIsLoggedOnceTheFileIsOnDisk) {
    TempDir dir;
    eng::EventLog events;
    UserDefaults s(dir.file(), &events);
    bool onDisk = false;
    events.setListener([&](const eng::GameEvent& e) {
        if (e.kind == "flush") onDisk = UserDefaults(dir.file()).getIntegerForKey("lblvalue") == 1;
    });
    s.setIntegerForKey("lblvalue", 1);
    EXPECT_TRUE(s.flush());
    EXPECT_TRUE(onDisk);
    events.setListener({});
    // A flush that fails is not logged as one (the settings file stands where its folder would be).
    UserDefaults failing(dir.file() + "/inner.plist", &events);
    failing.setIntegerForKey("k", 1);
    EXPECT_FALSE(failing.flush());
    EXPECT_EQ(events.ofKind("flush").size(), 1u);
}

}  // namespace
