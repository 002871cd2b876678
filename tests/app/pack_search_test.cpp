// Where the program looks for its resource pack, and what counts as one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/lumirrow_app.hpp"
#include "app/pack_search.hpp"
#include "tests/support/harness.hpp"

namespace {

namespace fs = std::filesystem;
using lumirrow::PackState;

// Fills folders in a fresh temporary directory with tiny files and checks how the pack functions
// judge and order them. The path under test runs from the program's folder to a list of
// candidates, then to the chosen folder with a record of each look, and last to the text a user
// reads. The files hold just "x", so the verdicts checked here rest on names and not on contents.
class PackSearch : public ::testing::Test {
protected:
    void SetUp() override { dir = harness::makeTempDir("lumirrow-pack"); }
    void TearDown() override { fs::remove_all(dir); }
    // The folder is created even for an empty list, which is how a case gets a folder that exists
    // but holds nothing.
    std::string make(const std::string& name, std::initializer_list<const char*> files) {
        fs::path p = fs::path(dir) / name;
        fs::create_directories(p);
        for (const char* f : files) std::ofstream(p / f) << "x";
        return p.string();
    }
    std::string dir;
};

// A plain file at the path counts as Missing, just like no path at all. Sounds and text files
// alone leave a folder Empty, and the string table alone is enough for Complete, with no picture
// beside it.
TEST_F(PackSearch, AFolderIsAPackWhenItHoldsTheStringTableOrAPicture) {
    std::ofstream(fs::path(dir) / "a-file") << "x";
    const struct {
        std::string folder;
        PackState state;
    } cases[] = {
        {(fs::path(dir) / "nothing-here").string(), PackState::Missing},
        {(fs::path(dir) / "a-file").string(), PackState::Missing},
        {make("empty", {}), PackState::Empty},
        {make("only-sounds", {"tap button.mp3", "readme.txt"}), PackState::Empty},
        {make("pictures", {"tap button.mp3", "popup.png"}), PackState::Partial},
        {make("table", {"MultiLanguage.plist"}), PackState::Complete},
        {make("whole", {"MultiLanguage.plist", "popup.png"}), PackState::Complete},
    };
    for (const auto& c : cases) EXPECT_EQ(lumirrow::inspectPack(c.folder), c.state) << c.folder;
}

TEST_F(PackSearch, AnInstalledProgramLooksBesideItselfAndNeverInTheBuildTree) {
    // A program installed under a prefix: bin/ and share/lumirrow/resources/ beside it.
    fs::create_directories(fs::path(dir) / "prefix" / "bin");
    std::string bin = (fs::path(dir) / "prefix" / "bin").string();
    auto order = lumirrow::packSearchOrder(bin);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0].dir, (fs::path(dir) / "prefix" / "share" / "lumirrow" / "resources").string());
    // The empty first argument stands for no --resources folder, so the search order decides.
    auto none = lumirrow::findPack("", bin);
    EXPECT_TRUE(none.dir.empty());
    ASSERT_EQ(none.looked.size(), 1u);
    EXPECT_EQ(none.looked[0].state, PackState::Missing);
    std::string said = lumirrow::describeLooks(none.looked);
    EXPECT_NE(said.find(order[0].dir), std::string::npos) << said;
    EXPECT_NE(said.find("no such folder"), std::string::npos) << said;

    fs::create_directories(order[0].dir);
    std::ofstream(fs::path(order[0].dir) / "MultiLanguage.plist") << "x";
    // The same call failed above; the folder is looked at afresh, so the new table is found.
    EXPECT_EQ(lumirrow::findPack("", bin).dir, order[0].dir);
    // --resources alone decides: a folder that holds nothing is not passed over for another.
    auto named = lumirrow::findPack(make("empty", {}), bin);
    EXPECT_TRUE(named.dir.empty());
    ASSERT_EQ(named.looked.size(), 1u);
    EXPECT_EQ(named.looked[0].candidate.why, "--resources");
    EXPECT_NE(lumirrow::describeLooks(named.looked).find("neither the string table nor any picture"),
              std::string::npos);
}

TEST_F(PackSearch, TheBuildTreesProgramFallsBackToTheBuildTreesPack) {
    // The test programs lie beside build/bin/lumirrow.
    std::string bin = lumirrow::executableDir();
    auto order = lumirrow::packSearchOrder(bin);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[1].dir, LUMIRROW_TEST_PACK_DIR);
    EXPECT_EQ(lumirrow::findPack("", bin).dir, LUMIRROW_TEST_PACK_DIR);
    EXPECT_EQ(lumirrow::defaultResourcesDir(), LUMIRROW_TEST_PACK_DIR);
    // --help prints the same order.
    std::string help = lumirrow::packSearchHelp(bin);
    // Both positions are checked against npos before they are compared: npos is the largest
    // size_t, so a missing second folder would pass the less-than check.
    size_t installed = help.find(order[0].dir), tree = help.find(order[1].dir);
    EXPECT_NE(installed, std::string::npos) << help;
    EXPECT_NE(tree, std::string::npos) << help;
    EXPECT_LT(installed, tree) << help;
}

}  // namespace
