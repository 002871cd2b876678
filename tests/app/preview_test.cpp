// `lumirrow preview`: frames of a particle file and of a skeleton, and the content maker's errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/lumirrow_app.hpp"
#include "app/preview.hpp"
#include "engine/backend/image.hpp"
#include "tests/support/harness.hpp"

namespace {

namespace fs = std::filesystem;

// Renders small particle files and skeletons to PNG frames in a temporary folder and checks exit
// codes, printed text and pixels. The fixture writes the content; its tests fill in PreviewOptions
// and pass them through run(), which sets the output folder and the size and leaves the printed
// text in out and err. The last test goes through the command line instead. A skeleton has its
// atlas beside it under the same stem, which is why tests that add a skeleton also copy an atlas
// to its name.
const std::string kFuzzSeeds = LUMIRROW_SOURCE_DIR "/fuzz/corpus";

class Preview : public ::testing::Test {
protected:
    void SetUp() override {
        dir = harness::makeTempDir("lumirrow-preview");
        fs::copy_file(kFuzzSeeds + "/particle_plist/gravity.plist", dir + "/fountain.plist");
        // An arm of two bones holding a 200 × 100 picture that swings up by 90° in a second.
        std::ofstream(dir + "/hands.json") << R"({"skeleton":{"spine":"3.8.99"},
            "bones":[{"name":"root"},{"name":"upper","parent":"root","x":10},{"name":"lower","parent":"upper","x":100}],
            "slots":[{"name":"hand","bone":"lower","attachment":"hand"}],
            "skins":[{"name":"default","attachments":{"hand":{"hand":{"width":200,"height":100}}}},
                     {"name":"blue","attachments":{"hand":{"hand":{"path":"hand-blue","width":200,"height":100}}}}],
            "animations":{"swing":{"bones":{"upper":{"rotate":[{"angle":0},{"time":1,"angle":90}]}}}}})";
        // Both regions keep the 2:1 shape of the 200 × 100 attachments. "hand-blue" is stored
        // turned, so its 20 × 10 picture takes 10 × 20 on the page, from (2, 24) to (12, 44),
        // clear of "hand", which ends at y 22. The blue skin reaches it through "path", while the
        // attachment's own name stays "hand".
        std::ofstream(dir + "/hands.atlas") << "hands.png\nsize: 64,48\nformat: RGBA8888\nfilter: Linear,Linear\n"
                                                "repeat: none\nhand\n  rotate: false\n  xy: 2, 2\n  size: 40, 20\n"
                                                "hand-blue\n  rotate: true\n  xy: 2, 24\n  size: 20, 10\n";
        // The copy takes the page name that the atlas gives on its first line.
        fs::copy_file(LUMIRROW_SOURCE_DIR "/tests/engine/data/cover.png", dir + "/hands.png");
        std::ofstream(dir + "/broken.json") << "{\"bones\": [";
        std::ofstream(dir + "/notes.txt") << "hello";
    }
    void TearDown() override { fs::remove_all(dir); }

    // The options come by value, so the output folder and size set here do not reach the caller's
    // copy. Both streams are emptied first, so a check sees the text of the latest run alone. The
    // frames folder is not emptied: a test that counts frames has to do that itself.
    int run(lumirrow::PreviewOptions o) {
        out.str("");
        err.str("");
        o.out = dir + "/frames";
        o.width = 320;
        o.height = 200;
        return lumirrow::runPreview(o, out, err);
    }

    std::string dir;
    std::ostringstream out, err;
};

TEST_F(Preview, SavesFramesOfParticlesAndSkeletons) {
    struct Case {
        std::string file, animation, skin;
        std::string mentions;  // in the description printed first
    };
    const Case cases[] = {
        {"fountain.plist", "", "", "120 at most"},
        {"hands.json", "swing", "blue", "\"swing\" (1 s)"},
    };
    for (const Case& c : cases) {
        // Frames of the case before would otherwise satisfy the checks below even if this case
        // saved none.
        fs::remove_all(dir + "/frames");
        lumirrow::PreviewOptions o;
        o.file = dir + "/" + c.file;
        o.animation = c.animation;
        o.skin = c.skin;
        o.seconds = 1;
        // One second at a step of 0.5 gives 1 / 0.5 = 2 frames, numbered 0000 and 0001. The check
        // for frame_0002 at the end of the loop makes sure that no extra one is saved.
        o.every = 0.5;
        ASSERT_EQ(run(o), lumirrow::kExitOk) << err.str();
        EXPECT_NE(out.str().find(c.mentions), std::string::npos) << out.str();
        for (const char* frame : {"frame_0000.png", "frame_0001.png"}) {
            eng::Image img;
            ASSERT_TRUE(eng::loadImage(dir + "/frames/" + frame, img)) << c.file << " " << frame;
            EXPECT_EQ(img.width, 320);
            EXPECT_EQ(img.height, 200);
            bool drawn = false;
            // Steps over whole RGBA pixels and ignores alpha, since an opaque black frame has a
            // non-zero alpha everywhere. It stops at the first pixel with any colour.
            for (size_t i = 0; i < img.rgba.size() && !drawn; i += 4)
                drawn = img.rgba[i] || img.rgba[i + 1] || img.rgba[i + 2];
            EXPECT_TRUE(drawn) << c.file << " " << frame << " is all black";
        }
        EXPECT_FALSE(fs::exists(dir + "/frames/frame_0002.png"));
    }
}

// The exit code separates two kinds of mistake: a wrong request (no such file, an unsupported
// extension, an unknown animation) gives kExitUsage, while a file of a supported kind whose
// content cannot be used gives kExitFailure.
TEST_F(Preview, TellsWhatIsWrong) {
    struct Case {
        std::string file, animation;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"missing.plist", "", lumirrow::kExitUsage, "no such file"},
        {"notes.txt", "", lumirrow::kExitUsage, ".plist"},
        {"broken.json", "", lumirrow::kExitFailure, "broken.json"},
        {"hands.json", "dance", lumirrow::kExitUsage, "no animation \"dance\""},
        {"dragon.skel", "", lumirrow::kExitFailure, "export the skeleton as JSON"},
    };
    // With an atlas in place for both names, the skeleton file itself is what is wrong in these
    // two cases.
    fs::copy_file(dir + "/hands.atlas", dir + "/broken.atlas");
    fs::copy_file(dir + "/hands.atlas", dir + "/dragon.atlas");
    // The literal is split after \x07 because a hex escape takes in every hex digit that follows,
    // and the "4" would become part of it. The explicit length is needed because the bytes contain
    // a zero, where a plain conversion would end: 5 + 6 + 2 bytes and the closing zero make 14.
    std::ofstream(dir + "/dragon.skel", std::ios::binary) << std::string("\x2e\xe4\x32\x56\x07" "4.2.22\0\x01", 14);
    for (const Case& c : cases) {
        lumirrow::PreviewOptions o;
        o.file = dir + "/" + c.file;
        o.animation = c.animation;
        EXPECT_EQ(run(o), c.code) << c.file;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
}

TEST_F(Preview, SaysInOneLineWhatCannotBeShown) {
    const std::string skeletons = LUMIRROW_SOURCE_DIR "/tests/engine/data/skeletons/";
    // One atlas serves both skeletons, so it is copied once under each name.
    for (const char* name : {"unshown", "arm_ik"}) {
        fs::copy_file(skeletons + name + ".json", dir + "/" + name + ".json");
        fs::copy_file(skeletons + "features.atlas", dir + "/" + name + ".atlas");
    }
    fs::copy_file(dir + "/hands.png", dir + "/features.png");
    // A particle file as particle designers write it: lifespan 0 with a variance of 2 s.
    std::string plist;
    {
        std::ifstream in(kFuzzSeeds + "/particle_plist/gravity.plist");
        std::stringstream ss;
        ss << in.rdbuf();
        plist = ss.str();
    }
    // Changes the first match only, and the text must match the seed file down to its line breaks
    // and tabs. ASSERT_NE returns from the lambda and not from the test, so after a miss the test
    // goes on with that value unchanged, but is already marked as failed.
    auto replace = [&](const std::string& from, const std::string& to) {
        auto at = plist.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        plist.replace(at, from.size(), to);
    };
    replace("<key>particleLifespan</key>\n\t<real>1.5</real>", "<key>particleLifespan</key>\n\t<real>0</real>");
    replace("<key>particleLifespanVariance</key>\n\t<real>0.25</real>",
            "<key>particleLifespanVariance</key>\n\t<real>2</real>");
    // hands.png lies beside the file, so life0.plist has its picture. fountain.plist keeps the
    // name spark.png, which the fixture does not supply, and so gives the opposite case below.
    replace("<string>spark.png</string>", "<string>hands.png</string>");
    std::ofstream(dir + "/life0.plist") << plist;

    struct Case {
        std::string file, line;
    } cases[] = {
        {"unshown.json",
         "unshown.json: cannot show: attachment type \"hologram\"; 2 × physics constraint; physics keys; missing atlas "
         "regions \"wing01\", \"wing02\"\n"},
        {"arm_ik.json", "arm_ik.json: everything shows\n"},
        {"hands.json", "hands.json: everything shows\n"},
        {"life0.plist", "life0.plist: everything shows\n"},
        {"fountain.plist", "fountain.plist: cannot show: its picture (\"spark.png\" not found, no usable textureImageData)\n"},
    };
    for (const Case& c : cases) {
        lumirrow::PreviewOptions o;
        o.file = dir + "/" + c.file;
        // This folder is never created, so the pictures have to come from beside the file.
        o.resources = dir + "/no-pack";
        o.seconds = 0.5;
        o.every = 0.5;
        // Content that cannot be shown is reported in the output but does not fail the command, so
        // even the first and the last case expect kExitOk.
        ASSERT_EQ(run(o), lumirrow::kExitOk) << err.str();
        EXPECT_NE(out.str().find(c.line), std::string::npos) << out.str();
    }
    // The lifespan-0 file emits: particles as fast as the system allows, drawn in the frame.
    lumirrow::PreviewOptions o;
    // The loop ended with fountain.plist and all runs share one frames folder, so life0.plist is
    // run again before its frame is read.
    o.file = dir + "/life0.plist";
    o.resources = dir + "/no-pack";
    o.seconds = 0.5;
    o.every = 0.5;
    ASSERT_EQ(run(o), lumirrow::kExitOk) << err.str();
    EXPECT_NE(out.str().find("refilled every frame (lifespan 0, variance 2 s)"), std::string::npos) << out.str();
    eng::Image img;
    ASSERT_TRUE(eng::loadImage(dir + "/frames/frame_0000.png", img));
    int lit = 0;
    // The || chain gives 0 or 1, so this counts pixels with any colour. More than 100 of the 320 ×
    // 200 = 64000 must be lit, which a stray particle of a few pixels would not reach.
    for (size_t i = 0; i < img.rgba.size(); i += 4) lit += img.rgba[i] || img.rgba[i + 1] || img.rgba[i + 2];
    EXPECT_GT(lit, 100);
}

TEST(PreviewCommand, IsASubcommandOfTheProgram) {
    std::string dir = harness::makeTempDir("lumirrow-preview");
    fs::copy_file(kFuzzSeeds + "/particle_plist/radius.plist", dir + "/ring.plist");
    std::string file = dir + "/ring.plist", frames = dir + "/out";
    // The array keeps bare pointers into file and frames, so both strings must outlive the call.
    // The count passed to lumirrowMain below has to match the entries here: two words, the file
    // and four options with their values, 11 in all.
    const char* argv[] = {"lumirrow", "preview", file.c_str(), "--seconds", "0.5", "--every", "0.5",
                          "--size", "64x48", "--out", frames.c_str()};
    std::ostringstream out, err;
    EXPECT_EQ(lumirrow::lumirrowMain(11, argv, out, err), lumirrow::kExitOk) << err.str();
    eng::Image img;
    EXPECT_TRUE(eng::loadImage(frames + "/frame_0000.png", img));
    // A width of 64 shows that --size reached the renderer.
    EXPECT_EQ(img.width, 64);
    fs::remove_all(dir);
}

}  // namespace
