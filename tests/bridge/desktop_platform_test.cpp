// The desktop platform side and the event-log record of every platform call.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/DesktopPlatformSide.hpp"
#include "bridge/GoogleAnalytics.hpp"
#include "bridge/NativeCallbacks.hpp"
#include "bridge/PlatformSide.hpp"
#include "bridge/demoClass.hpp"
#include "engine/engine.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/harness.hpp"

namespace fs = std::filesystem;

namespace {

// Reads the file byte for byte, so the comparisons see exactly what was written; a file that
// cannot be opened yields an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test runs with its own DesktopPlatformSide installed in place of the current side and a
// temporary pictures folder, so shares never write to the user's real one.
class DesktopPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        pictures_ = harness::makeTempDir("lumirrow-pictures");
        auto side = std::make_unique<DesktopPlatformSide>();
        side->setPicturesFolder(pictures_);
        // The plain pointer is taken before the move empties `side`; the tests need it for calls
        // that are not part of PlatformSide's use through demoClass.
        desktop_ = side.get();
        previous_ = installPlatformSide(std::move(side));
        // The flag is a global that outlives a test, so a share in an earlier test would otherwise
        // still show here.
        isShareDoen = false;
    }
    void TearDown() override {
        // Puts the earlier side back for later tests; desktop_ is not to be used after this.
        installPlatformSide(std::move(previous_));
        fs::remove_all(pictures_);
    }
    std::vector<fs::path> savedPictures() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(pictures_)) out.push_back(e.path());
        // A directory is listed in no particular order. Sorting by path makes the result
        // repeatable, but does not promise the order of saving.
        std::sort(out.begin(), out.end());
        return out;
    }

    // No game is booted and no test here advances a frame, so game time stays at 0, which the
    // exact "t":0.0 records below rely on.
    harness::Harness h{{.bootGame = false}};
    std::string pictures_;
    DesktopPlatformSide* desktop_ = nullptr;
    std::unique_ptr<PlatformSide> previous_;
};

struct RecordCase {
    const char* name;
    std::function<void()> call;
    const char* method;
    // nullopt means the call passes no argument, which the event log writes as null.
    std::optional<std::string> arg;
};

// Every call reaches the event log under its platform method name, with its argument or null, and
// is answered on the desktop by a log line only.
TEST_F(DesktopPlatform, EveryCallIsRecordedAndOnlyLogged) {
    // The popup's bool is not recorded as an argument: it picks one of two methods, mainScreenTrue
    // or mainScreenFalse. The share call does more than log and has its own tests below.
    const RecordCase cases[] = {
        {"show more", [] { demoClass::TESKPromotion_ShowMoreButton(); }, "showMore", std::nullopt},
        {"hide more", [] { demoClass::TESKPromotion_HideMoreButton(); }, "hideMore", std::nullopt},
        {"popup on", [] { demoClass::TESKPromotion_ShowHomeScreenPopup(true); }, "mainScreenTrue", std::nullopt},
        {"popup off", [] { demoClass::TESKPromotion_ShowHomeScreenPopup(false); }, "mainScreenFalse", std::nullopt},
        {"language", [] { demoClass::My_LanguageCodeIs(2); }, "call_multilang", "2"},
        {"back key", [] { demoClass::getInstance(); }, "getInstance", std::nullopt},
        {"tracker", [] { GoogleAnalytics::setTrackerWithTrackingId("UA-77"); }, "setTrackerWithTrackingId", "UA-77"},
        {"screen", [] { GoogleAnalytics::sendScreen("Lumirrow_FlashCard"); }, "sendScreen", "Lumirrow_FlashCard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one below belongs to this call alone.
        h.events().clear();
        LogCapture log;
        c.call();
        auto recorded = h.events().ofKind("platform");
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_EQ(recorded[0].method, c.method);
        EXPECT_EQ(recorded[0].arg, c.arg);
        EXPECT_EQ(log.texts("platform").size(), 1u);
        EXPECT_TRUE(log.texts("GoogleAnalyticsJni").size() <= 1u);  // at most "called"
    }
    // Cleared again so that index 0 and index 1 are the next two calls.
    h.events().clear();
    demoClass::My_LanguageCodeIs(13);
    // The whole line is compared: the number 13 is written as the text "13", and a call without an
    // argument keeps its "arg" key with null.
    EXPECT_EQ(h.events().ofKind("platform").at(0).toJson(),
              R"({"t":0.0,"kind":"platform","method":"call_multilang","arg":"13"})");
    demoClass::TESKPromotion_HideMoreButton();
    EXPECT_EQ(h.events().ofKind("platform").at(1).toJson(),
              R"({"t":0.0,"kind":"platform","method":"hideMore","arg":null})");
}

TEST_F(DesktopPlatform, TheLanguageReportIsLogged) {
    LogCapture log;
    demoClass::My_LanguageCodeIs(41);
    EXPECT_TRUE(log.has("platform", "app language: number 41"));
}

// The share sheet: the picture goes into the pictures folder under a new name each time, the path
// is printed, and the share is reported finished.
TEST_F(DesktopPlatform, ShareSavesThePictureAndReportsTheShareFinished) {
    const fs::path source = fs::path(eng::Engine::get().writablePath()) / "Image_Save.png";
    // The temporary stream closes at the end of the statement, so the picture is completely on
    // disk before the share reads it.
    std::ofstream(source, std::ios::binary) << "first picture";

    testing::internal::CaptureStdout();
    demoClass::Open_Share_Sheet();
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(isShareDoen.load());
    auto saved = savedPictures();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(readAll(saved[0]), "first picture");
    EXPECT_EQ(printed, "Picture saved to " + saved[0].string() + "\n");
    EXPECT_EQ(h.events().ofKind("platform").back().arg, "Image_Save.png");

    // Reset so that the flag seen after the second share can only come from that share.
    isShareDoen = false;
    // The source keeps its name and only its content changes, so two different saved contents
    // prove that the second share did not overwrite the first.
    std::ofstream(source, std::ios::binary | std::ios::trunc) << "second picture";
    demoClass::Open_Share_Sheet();
    EXPECT_TRUE(isShareDoen.load());
    saved = savedPictures();
    ASSERT_EQ(saved.size(), 2u);  // the first one is kept
    std::vector<std::string> contents = {readAll(saved[0]), readAll(saved[1])};
    // Compared by content, since the order of the saved names need not follow the order of the
    // shares.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first picture", "second picture"}));
}

TEST_F(DesktopPlatform, AShareWithoutAPictureLogsAnErrorAndStillClosesTheSheet) {
    LogCapture log;
    demoClass::Open_Share_Sheet();
    EXPECT_TRUE(isShareDoen.load());  // the game resumes its screen
    EXPECT_TRUE(savedPictures().empty());
    bool error = false;
    // One error line under the "platform" tag is enough; its wording is left open.
    for (auto& l : log.lines()) error = error || (l.tag == "platform" && l.level == eng::LogLevel::Error);
    EXPECT_TRUE(error);

    // Only plain file names of the data folder are shared.
    const fs::path outside = fs::path(pictures_).parent_path() / "lumirrow-outside.png";
    // This file really exists, so the refusal of its absolute path below cannot be put down to a
    // missing file.
    std::ofstream(outside) << "not ours";
    for (const std::string& name : {std::string("../lumirrow-outside.png"), outside.string(), std::string(""),
                                   std::string("..")}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(desktop_->savePicture(name), "");
    }
    EXPECT_TRUE(savedPictures().empty());
    fs::remove(outside);
}

// The user's pictures folder as the desktop's user-dirs configuration names it; the data folder
// when that folder does not exist.
TEST_F(DesktopPlatform, PicturesGoToTheUsersPicturesFolderElseTheDataFolder) {
    const std::string config = harness::makeTempDir("lumirrow-xdg");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    const std::string previous = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The space in the name checks that the quoted value is read whole.
    const std::string mine = config + "/My Pictures";
    auto configure = [&](const std::string& folder) {
        std::ofstream(config + "/user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << folder << "\"\n";
    };

    // A fresh side, because the fixture's has been given a fixed folder with setPicturesFolder.
    DesktopPlatformSide side;
    configure(mine);
    EXPECT_EQ(side.picturesFolder(), eng::Engine::get().writablePath());  // not there yet
    fs::create_directory(mine);
    // The same object now gives another answer, so an earlier fallback to the data folder must not
    // be remembered.
    EXPECT_EQ(side.picturesFolder(), mine);

    // The environment belongs to the whole process; a variable that was unset is removed again,
    // not left empty.
    if (old) setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(config);
}

// Class, name and signature must all match: the first three lookups each get one of them wrong,
// and the last shows that the right combination is found.
TEST_F(DesktopPlatform, UnknownMethodsOrSignaturesAreNotFound) {
    EXPECT_EQ(desktop_->findStaticMethod(PlatformClass::MainActivity, "showMore", "()V"), nullptr);
    EXPECT_EQ(desktop_->findStaticMethod(PlatformClass::Analytics, "showMore", activityObjectSignature()), nullptr);
    EXPECT_EQ(desktop_->findStaticMethod(PlatformClass::MainActivity, "launchRockets", "()V"), nullptr);
    EXPECT_NE(desktop_->findStaticMethod(PlatformClass::MainActivity, "showMore", activityObjectSignature()), nullptr);
}

}  // namespace
