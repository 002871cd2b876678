// The program as a packager installs it: `cmake --install` into a temporary prefix, started from
// another folder, away from the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_set>

#include "app/lumirrow_app.hpp"
#include "engine/backend/image.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"

namespace {

namespace fs = std::filesystem;
using harness::shellQuote;

// One installed tree for the tests of one process (the pack is large).
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = harness::makeTempDir("lumirrow-install");
        installLog_ = harness::runCommand(shellQuote(LUMIRROW_CMAKE) + " --install " + shellQuote(LUMIRROW_BUILD_DIR) +
                                          " --prefix " + shellQuote(prefix()));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    void SetUp() override { ASSERT_EQ(installLog_.code, 0) << installLog_.out; }

    static std::string prefix() { return root_ + "/prefix"; }
    static std::string program() { return prefix() + "/" LUMIRROW_INSTALL_BINDIR "/lumirrow"; }
    // The installed program started from a folder of its own, with nothing of the build's
    // environment (the test runner names the build's pack in LUMIRROW_RESOURCES).
    static harness::ProcessResult run(const std::string& args) {
        fs::create_directories(root_ + "/elsewhere");
        return harness::runCommand("cd " + shellQuote(root_ + "/elsewhere") + " && env -u LUMIRROW_RESOURCES " +
                                   shellQuote(program()) + " " + args);
    }

    static std::string root_;
    static harness::ProcessResult installLog_;
};
std::string Installed::root_;
harness::ProcessResult Installed::installLog_;

TEST_F(Installed, ItLooksOnlyBesideItselfAndShowsTheRealMainScreen) {
    // The pack lies beside the program, without the generator's book-keeping.
    const fs::path pack = fs::path(prefix()) / "share/lumirrow/resources";
    EXPECT_TRUE(fs::is_regular_file(program()));
    EXPECT_TRUE(fs::is_regular_file(pack / "MultiLanguage.plist"));
    EXPECT_TRUE(fs::is_regular_file(pack / "fonts/fontmap.txt"));
    EXPECT_FALSE(fs::exists(pack / ".pack-stamps.json"));
    EXPECT_FALSE(fs::exists(pack / "generation-errors.txt"));

    auto help = run("--help");
    ASSERT_EQ(help.code, 0) << help.out;
    EXPECT_NE(help.out.find(prefix() + "/share/lumirrow/resources (installed with the program)"), std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.find(LUMIRROW_TEST_PACK_DIR), std::string::npos) << "the build tree is out of reach\n"
                                                                        << help.out;

    const std::string shot = root_ + "/main.png", events = root_ + "/events.jsonl";
    auto r = run("--headless --seconds 3 --log-level warn --data-dir " + shellQuote(root_ + "/data") +
                 " --screenshot " + shellQuote(shot) + " --events-out " + shellQuote(events));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
    bool main = false;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line, nullptr, false);
        main |= !e.is_discarded() && e.value("kind", "") == "scene" && e.value("name", "") == "Main_Screen";
    }
    EXPECT_TRUE(main) << "the main screen entered";
    // The title screen's sky, clouds, hills and tiles: thousands of colours, where a pack-less
    // screen has black and the placeholders' magenta.
    eng::Image img;
    ASSERT_TRUE(eng::loadImage(shot, img));
    std::unordered_set<uint32_t> colours;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.pixel(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 2000u);
}

TEST_F(Installed, WithoutItsPackItSaysWhereItLookedAndStops) {
    const fs::path pack = fs::path(prefix()) / "share/lumirrow/resources";
    const fs::path away = fs::path(root_) / "pack-away";
    fs::rename(pack, away);
    auto r = run("--headless --seconds 1 --data-dir " + shellQuote(root_ + "/data"));
    fs::rename(away, pack);
    EXPECT_EQ(r.code, lumirrow::kExitNoPack) << r.out;
    EXPECT_NE(r.out.find("no resource pack found"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(pack.string() + " (installed with the program: no such folder)"), std::string::npos) << r.out;
}

}  // namespace
