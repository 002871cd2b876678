// The program run end to end: in-process through lumirrowMain and as a process (build/bin/lumirrow),
// headless and, under an X display, in a real window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/lumirrow_app.hpp"
#include "engine/backend/image.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/process.hpp"

namespace {

namespace fs = std::filesystem;

using Result = harness::ProcessResult;

// Runs the program as a process with extra environment settings in front ("A=1 B=2").
Result runProcess(const std::string& env, const std::string& args) {
    // The whole string goes to a shell, so only the program's own path is quoted here; callers put
    // single quotes around the paths they pass in args. An empty env just leaves a leading space.
    return harness::runCommand(env + " '" LUMIRROW_BIN "' " + args);
}

// Calls the program's entry point directly, with "lumirrow" standing in as the program name in
// argv[0]. What it writes to standard output is dropped; its error output is handed back through
// err when the caller gives one.
int runInProcess(std::vector<std::string> args, std::string* err = nullptr) {
    std::vector<const char*> argv{"lumirrow"};
    // The loop takes references because argv keeps pointers into these strings: a copy would be
    // gone after each pass. args must stay unchanged until lumirrowMain has returned.
    for (auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, errs;
    int code = lumirrow::lumirrowMain(int(argv.size()), argv.data(), out, errs);
    // The text is replaced, not appended, so a caller can reuse one string for several runs and
    // see only the last run's messages.
    if (err) *err = errs.str();
    return code;
}

// Reads one JSON value per line. A file that cannot be opened gives an empty vector and no failure
// here, so callers check the size before they index into the result.
std::vector<nlohmann::json> readJsonLines(const fs::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The last argument turns exceptions off: a bad line, an empty one included, comes back as
        // a discarded value. That fails the test but does not stop it, and the value is still
        // added, so indexes keep matching the file's lines.
        auto j = nlohmann::json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        out.push_back(j);
    }
    return out;
}

// Returns the file's bytes unchanged, for exact comparison of two outputs. A file that cannot be
// opened gives an empty string.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// GoogleTest builds a new fixture object for each test, so each one works in a folder of its own.
// path() only joins names and creates nothing.
class Program : public ::testing::Test {
protected:
    void SetUp() override { dir = harness::makeTempDir("lumirrow-app"); }
    // This runs after a failed ASSERT too, and takes everything under the folder with it. Pictures
    // that should outlast the test must be written elsewhere, as the ones in
    // LUMIRROW_SCREENSHOT_DIR are.
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }
    std::string dir;
};

struct Rgb {
    int r, g, b;
};

// --- the render test scene, headless -------------------------------------------------------------

TEST_F(Program, HeadlessScreenshotShowsSpritesNineSliceClipAndLabels) {
    fs::create_directories(LUMIRROW_SCREENSHOT_DIR);
    std::string shot = std::string(LUMIRROW_SCREENSHOT_DIR) + "/render-test.png";
    std::string err;
    // The message is streamed only after the call has returned, so err already holds the run's
    // output when it is printed. The 2 seconds matter to the probes below: the turning sprite has
    // gone 2 x 90 = 180 degrees, which swaps its halves.
    ASSERT_EQ(runInProcess({"--headless", "--dev-scene", "render-test", "--seconds", "2", "--screenshot", shot,
                            "--data-dir", dir, "--log-level", "error"},
                           &err),
              0)
        << err;
    eng::Image img;
    ASSERT_TRUE(eng::loadImage(shot, img)) << "saved for people to look at: " << shot;
    // The probes use fixed positions for a 1024 x 768 picture and at() checks no bounds, so
    // another size has to end the test here.
    ASSERT_EQ(img.width, 1024);
    ASSERT_EQ(img.height, 768);
    // Takes scene coordinates, whose y grows upwards, while row 0 of the image is the top one. The
    // background probe at y = 740 therefore reads row 767 - 740 = 27. One unit is one pixel at
    // this size.
    auto at = [&](float x, float y) {
        const uint8_t* p = img.pixel(int(x), 767 - int(y));
        return Rgb{p[0], p[1], p[2]};
    };
    // These are the scene's own colours. The half-faded sprite's expected value is the mean of red
    // and the background: (220 + 230) / 2 = 225, (40 + 230) / 2 = 135, (40 + 220) / 2 = 130.
    const Rgb bg{230, 230, 220}, red{220, 40, 40}, blue{40, 40, 220}, green{20, 120, 20}, white{255, 255, 255},
        yellow{240, 220, 0}, cyan{0, 220, 220}, magenta{220, 0, 220};
    struct Probe {
        const char* what;
        float x, y;
        Rgb want;
    } probes[] = {
        {"background", 40, 740, bg},
        {"plain sprite, left half", 125, 620, red},
        {"plain sprite, right half", 175, 620, blue},
        {"turned 90 degrees clockwise: left half on top", 400, 645, red},
        {"turned: right half below", 400, 595, blue},
        {"turned: nothing where the unturned sprite would reach", 445, 620, bg},
        {"scaled 1.5: left", 560, 660, red},
        {"scaled 1.5: right", 690, 580, blue},
        {"flipped: right half now left", 125, 450, blue},
        {"flipped: left half now right", 175, 450, red},
        {"faded to half", 375, 450, {225, 135, 130}},
        {"turning 90 a second, after 2 s: half a turn", 625, 450, blue},
        {"turning, other half", 675, 450, red},
        {"nine-slice corner", 715, 575, green},
        {"nine-slice top edge keeps 10 units", 860, 665, green},
        {"nine-slice just inside the edge", 860, 655, white},
        {"nine-slice middle", 860, 620, white},
        {"clipped list: bar 2", 140, 200, magenta},
        {"clipped list: bar 2 above the clip", 140, 214, bg},
        {"clipped list: bar 3 wholly outside", 140, 240, bg},
        {"clipped list: bar 1", 140, 140, cyan},
        {"clipped list: shifted bar inside", 215, 90, yellow},
        {"clipped list: shifted bar past the right edge", 260, 90, bg},
    };
    // A tolerance of 12 still tells the two closest colours apart: background red may reach 242,
    // while white must be at least 243. EXPECT rather than ASSERT lets one run report every probe
    // that is off.
    for (auto& p : probes) {
        Rgb got = at(p.x, p.y);
        EXPECT_NEAR(got.r, p.want.r, 12) << p.what;
        EXPECT_NEAR(got.g, p.want.g, 12) << p.what;
        EXPECT_NEAR(got.b, p.want.b, 12) << p.what;
    }
    // Each label draws dark blue glyphs around its position (not boxes: the font tests check glyphs).
    struct LabelProbe {
        // The text only names the label in a failure message; nothing compares it with the glyphs
        // drawn.
        const char* text;
        float x, y;
    } labels[] = {{"Latin", 400, 300}, {"Arabic", 650, 300}, {"Hindi", 400, 180}, {"Chinese", 650, 180}};
    for (auto& l : labels) {
        // Counts dark blue pixels in a box of 141 x 51 = 7191 around the label's position. More
        // than 150 of them, about 2 percent, must be ink, so an empty label or a few stray pixels
        // do not pass.
        int ink = 0;
        for (int y = int(l.y) - 25; y <= int(l.y) + 25; ++y)
            for (int x = int(l.x) - 70; x <= int(l.x) + 70; ++x) {
                Rgb c = at(float(x), float(y));
                // The background fails this on red alone (230), and black fails on blue. The
                // limits are loose so that partly covered pixels at glyph edges can count as well.
                if (c.r < 100 && c.g < 100 && c.b > 80) ++ink;
            }
        EXPECT_GT(ink, 150) << l.text;
    }
}

TEST_F(Program, AScreenshotAtTimeZeroIsTheFirstFrame) {
    std::string err;
    ASSERT_EQ(runInProcess({"--headless", "--dev-scene", "render-test", "--seconds", "0", "--screenshot",
                            path("zero.png"), "--window", "320x240", "--data-dir", dir, "--log-level", "error"},
                           &err),
              0)
        << err;
    eng::Image img;
    ASSERT_TRUE(eng::loadImage(path("zero.png"), img));
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 240);
    // This indexes the image directly, from its top left corner, without the flip used in the test
    // above. The comparison is exact because the background is a flat fill.
    EXPECT_EQ(img.pixel(5, 5)[0], 230) << "the background is drawn";
}

// --- recorded games ------------------------------------------------------------------------------

const char* kHandWritten =
    "# taps, a drag, keys and the window going away\n"
    "1.50 tap 521 148\n"
    "2.00 down 0 300 200\n"
    "2.10 move 0 320 210\n"
    "2.20 up 0 320 210\n"
    "3.00 back\n"
    "4.00 type Anna\n"
    "4.50 enter\n"
    "5.00 background\n"
    "6.00 foreground\n";

// Three runs share one script of input: the first with seed 7, also recording; the second replays
// that recording with no seed given; the third repeats the script with seed 8. The first run's
// events are the reference for the other two.
TEST_F(Program, AReplayReproducesTheGameExactly) {
    std::ofstream(path("game.txt")) << kHandWritten;
    // An empty record or seed leaves that option off the command line. The data folder is named
    // after the last 7 characters of the events path, such as "data-e1.json", so nothing one run
    // stores is there for the next. Event file names here must keep that length and differ within
    // it.
    auto run = [&](const std::string& replay, const std::string& events, const std::string& window,
                   const std::string& record, const std::string& seed) {
        std::vector<std::string> args{"--headless", "--dev-scene", "input-test", "--replay", replay, "--events-out",
                                      events, "--window", window, "--data-dir", path("data-" + events.substr(events.size() - 7)),
                                      "--log-level", "error"};
        if (!record.empty()) args.insert(args.end(), {"--record", record});
        if (!seed.empty()) args.insert(args.end(), {"--seed", seed});
        std::string err;
        EXPECT_EQ(runInProcess(args, &err), 0) << err;
    };
    run(path("game.txt"), path("e1.json"), "1024x768", path("again.txt"), "7");
    auto events = readJsonLines(path("e1.json"));
    // What the game heard and stored, at the frames the file names.
    std::vector<std::pair<double, std::string>> got;
    // Flattens each event to its time and a short text: the kind, then the first of file, op or
    // key that is present. dump() keeps the JSON quotes, which is why the typed text is looked for
    // below as typed="Anna" with the quotes.
    for (auto& e : events) {
        std::string what = e["kind"].get<std::string>();
        if (e.contains("file")) what += " " + e["file"].get<std::string>();
        else if (e.contains("op")) what += " " + e["op"].get<std::string>();
        else if (e.contains("key")) what += " " + e["key"].get<std::string>() + "=" + e["value"].dump();
        got.push_back({e["t"].get<double>(), what});
    }
    // Guards the fixed indexes below and the call to back().
    ASSERT_GE(got.size(), 10u);
    EXPECT_EQ(got[0], (std::pair<double, std::string>{0.0, "scene"}));
    // Times are compared with no tolerance: an event has to carry exactly the time the recording
    // names.
    EXPECT_EQ(got[1].first, 1.5);
    // Only the start of the name is compared, since what follows the "r" is a random draw that
    // changes with the seed. rfind with position 0 matches at the very beginning or not at all.
    EXPECT_EQ(got[1].second.rfind("effect down 0 521 148 r", 0), 0u) << got[1].second;
    // One tap line gives both a down and an up at the same game time, so from here on the indexes
    // run ahead of the script's lines.
    EXPECT_EQ(got[2], (std::pair<double, std::string>{1.5, "effect up 0 521 148.mp3"}));
    EXPECT_EQ(got[4], (std::pair<double, std::string>{2.1, "effect move 0 320 210.mp3"}));
    EXPECT_EQ(got[5], (std::pair<double, std::string>{2.2, "effect up 0 320 210.mp3"}));
    EXPECT_EQ(got[6], (std::pair<double, std::string>{3.0, "effect back.mp3"}));
    EXPECT_EQ(got.back(), (std::pair<double, std::string>{6.0, "effect resumeAll"}));
    bool typed = false, flushed = false;
    // Searched for rather than indexed, so other events may come before or between them. Typing
    // has to store the whole text at 4.0, and the flush has to come with the enter key at 4.5.
    for (auto& [t, what] : got) {
        typed |= what == "store typed=\"Anna\"" && t == 4.0;
        flushed |= what == "flush" && t == 4.5;
    }
    EXPECT_TRUE(typed);
    EXPECT_TRUE(flushed);

    // The game recorded while replaying, replayed in a window of another size (the seed is in the
    // file), gives the same game.
    std::string again = slurp(path("again.txt"));
    // The seed sits on a line starting with "#", the same mark the hand-written script uses for
    // its comment, so whatever reads recordings must not skip all such lines unread.
    EXPECT_NE(again.find("# seed 7"), std::string::npos) << again;
    // Both the record and the seed arguments are empty, so the random draw in the second event can
    // be repeated only from the seed in the file. The event logs are then compared byte for byte.
    run(path("again.txt"), path("e2.json"), "640x480", "", "");
    EXPECT_EQ(slurp(path("e2.json")), slurp(path("e1.json")));

    // Another seed changes the random draws and nothing else.
    run(path("game.txt"), path("e3.json"), "1024x768", "", "8");
    auto other = readJsonLines(path("e3.json"));
    // Must hold before the indexing below. Event 1 is the tap's down, with a random part in its
    // file name; event 2 is its up, with none, and is compared whole, time included.
    ASSERT_EQ(other.size(), events.size());
    EXPECT_NE(other[1]["file"], events[1]["file"]);
    EXPECT_EQ(other[2], events[2]);
}

TEST_F(Program, ARecordingWithoutASeedGetsOne) {
    std::ofstream(path("game.txt")) << "1.0 tap 10 10\n2.0 tap 20 20\n";
    auto run = [&](const std::string& replay, const std::string& events, const std::string& record) {
        std::vector<std::string> args{"--headless", "--dev-scene", "input-test", "--replay", replay, "--events-out",
                                      events, "--data-dir", path("data"), "--log-level", "error"};
        if (!record.empty()) args.insert(args.end(), {"--record", record});
        EXPECT_EQ(runInProcess(args), 0);
    };
    run(path("game.txt"), path("a.json"), path("rec.txt"));
    // The test cannot know which seed was picked, so it looks only for the marker here. That the
    // seed is the right one shows when the replay below gives the same events.
    EXPECT_NE(slurp(path("rec.txt")).find("# seed "), std::string::npos);
    run(path("rec.txt"), path("b.json"), "");
    EXPECT_EQ(slurp(path("a.json")), slurp(path("b.json")));
}

TEST_F(Program, AMalformedRecordingIsAnErrorNamingTheLine) {
    std::ofstream(path("bad.txt")) << "1.0 tap 10 10\n2.0 fly 1 2\n";
    std::string err;
    EXPECT_EQ(runInProcess({"--headless", "--replay", path("bad.txt"), "--data-dir", dir}, &err), lumirrow::kExitUsage);
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("fly"), std::string::npos) << err;
    EXPECT_EQ(runInProcess({"--headless", "--replay", path("missing.txt"), "--data-dir", dir}, &err),
              lumirrow::kExitUsage);
    EXPECT_NE(err.find("missing.txt"), std::string::npos) << err;
}

// Inputs that used to run quietly (or for ever): each gets a message that says what is wrong.
TEST_F(Program, RecordingsAndFoldersThatCannotWorkAreNamed) {
    fs::create_directories(path("a-folder"));
    fs::create_directories(path("empty-pack"));
    fs::create_directories(path("pictures-only"));
    // The file's name is enough to make the folder count as a pack with pictures, although its
    // content is no image: that case expects a normal exit, while the empty folder expects
    // kExitNoPack.
    std::ofstream(path("pictures-only/popup.png")) << "not really a picture";
    // 1e300 is a finite double, so it parses as a number and has to be stopped by the limit on
    // game time. The 1e39 in the next file is a valid double as well, but lies beyond the largest
    // float, about 3.4e38.
    std::ofstream(path("far.txt")) << "1.00 tap 100 100\n1e300 back\n";
    std::ofstream(path("wide.txt")) << "1.00 down 0 1e39 100\n";
    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;  // in the error output, or else in the log
    } cases[] = {
        {{"--headless", "--replay", path("a-folder")}, lumirrow::kExitUsage, "a-folder: it is a folder"},
        {{"--headless", "--replay", path("far.txt")}, lumirrow::kExitUsage, "line 2: the game time must be at most"},
        {{"--headless", "--replay", path("wide.txt")}, lumirrow::kExitUsage, "line 1:"},
        // No pack at all: the game does not run blind.
        {{"--headless", "--seconds", "0.1", "--resources", path("empty-pack")}, lumirrow::kExitNoPack,
         "empty-pack (--resources: holds neither the string table nor any picture)"},
        {{"--headless", "--seconds", "0.1", "--resources", path("no-such-pack")}, lumirrow::kExitNoPack,
         "no-such-pack (--resources: no such folder)"},
        // A pack with files missing runs on its placeholders.
        {{"--headless", "--seconds", "0.1", "--resources", path("pictures-only")}, lumirrow::kExitOk,
         "has no MultiLanguage.plist"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The level has to let warnings through: the pack with missing files still exits normally,
        // and its message is a warning rather than an error.
        args.insert(args.end(), {"--data-dir", path("data"), "--log-level", "warn"});
        // Declared before the run and anew for each case, so the lines belong to this case alone.
        LogCapture log;
        std::string err;
        EXPECT_EQ(runInProcess(args, &err), c.code) << args[2];
        // Error output and log are joined because the cases differ in where they report; the check
        // accepts the message from either.
        std::string said = err;
        for (const auto& l : log.lines()) said += l.text + "\n";
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }
}

TEST_F(Program, FilesThatCannotBeWrittenAreNamedAndFailTheRun) {
    struct Case {
        const char* flag;
        const char* file;
    } cases[] = {{"--events-out", "/no/such/folder/events.jsonl"},
                 {"--record", "/no/such/folder/game.txt"},
                 {"--screenshot", "/no/such/folder/shot.png"}};
    for (auto& c : cases) {
        std::string err;
        // With the log off, the file's name can reach the test only through the error output, so
        // the message must not depend on the log level.
        EXPECT_EQ(runInProcess({"--headless", "--seconds", "0.1", "--dev-scene", "render-test", c.flag, c.file,
                                "--data-dir", dir, "--log-level", "off"},
                               &err),
                  lumirrow::kExitFailure)
            << c.flag;
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
    }
}

// --- the program as a process -------------------------------------------------------------------------

TEST_F(Program, HeadlessGameWritesItsEventLog) {
    auto r = runProcess("", "--headless --seconds 1.5 --events-out '" + path("events.jsonl") + "' --data-dir '" +
                                path("data") + "' --log-level error");
    ASSERT_EQ(r.code, 0) << r.out;
    auto events = readJsonLines(path("events.jsonl"));
    ASSERT_FALSE(events.empty());
    bool scene = false;
    for (auto& e : events) {
        // contains() comes first because operator[] on a non-const JSON object adds a missing key
        // as null instead of failing.
        EXPECT_TRUE(e.contains("t") && e["t"].is_number()) << e.dump();
        EXPECT_TRUE(e.contains("kind") && e["kind"].is_string()) << e.dump();
        // An event may fall on the very last moment of the run; the small margin only absorbs
        // rounding.
        EXPECT_LE(e["t"].get<double>(), 1.5 + 1e-9);
        scene |= e["kind"] == "scene";
    }
    EXPECT_TRUE(scene) << "the first scene enters";

    // "-" writes the same lines to standard output (the browser build's console).
    auto out = runProcess("", "--headless --seconds 1.5 --events-out - --data-dir '" + path("data2") +
                                  "' --log-level off");
    ASSERT_EQ(out.code, 0) << out.out;
    std::ifstream file(path("events.jsonl"));
    std::string fileLines((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(out.out, fileLines);
}

// A share in a headless replay (the panel's gear, then its share button on the main screen)
// pictures the screen: the saved picture shows the main screen, not a black frame, and the share
// sheet is asked for it.
TEST_F(Program, AShareInAHeadlessReplayPicturesTheScreen) {
    std::ofstream(path("share.rec")) << "# the settings gear, then share\n7.0 tap 50 713\n9.0 tap 50 377\n";
    fs::create_directories(path("home/config"));
    // HOME and XDG_CONFIG_HOME point into the test's folder, so a share that looks up the user's
    // folders finds these instead of the real ones.
    auto r = runProcess("HOME='" + path("home") + "' XDG_CONFIG_HOME='" + path("home/config") + "'",
                        "--headless --replay '" + path("share.rec") + "' --data-dir '" + path("data") +
                            "' --events-out '" + path("events.jsonl") + "' --log-level error");
    ASSERT_EQ(r.code, 0) << r.out;
    bool asked = false;
    for (auto& e : readJsonLines(path("events.jsonl")))
        asked |= e["kind"] == "platform" && e["arg"] == "Image_Save.png";
    EXPECT_TRUE(asked) << "the share sheet is asked for the picture";
    eng::Image picture;
    ASSERT_TRUE(eng::loadImage(path("data/Image_Save.png"), picture));
    EXPECT_EQ(picture.width, 1024);
    // A pixel is bright when its three colours sum to more than 300, an average above 100 each.
    // Alpha is left out of the sum, or opaque black would score 255.
    long bright = 0;
    for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        bright += (picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2]) > 300;
    // The first division by 4 turns bytes into pixels, the second takes a quarter of them. For
    // 1024 x 768 that is 786432 pixels, of which more than 196608 must be bright.
    EXPECT_GT(bright, long(picture.rgba.size() / 4 / 4)) << "a picture of the main screen, not a black one";
}

TEST_F(Program, WithoutADisplayItSaysSoAndNamesHeadless) {
    // Whether SDL is told to use X11 or left to choose (it then falls back to an invisible driver).
    for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"}) {
        // env is a whole command prefix here: the env tool removes the display variables and then
        // starts the program. There is no --headless on the command line, so the word can appear
        // in the output only if the program's message offers it.
        auto r = runProcess(env, "--seconds 1 --data-dir '" + path("data") + "'");
        EXPECT_EQ(r.code, lumirrow::kExitNoDisplay) << env << "\n" << r.out;
        EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
    }
    auto help = runProcess("", "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--screenshot"), std::string::npos);
}

using harness::testDisplay;

TEST_F(Program, ARealWindowShowsWhatTheHeadlessBackendRenders) {
    std::string display = testDisplay();
    if (display.empty()) GTEST_SKIP() << "no X display (set DISPLAY, or run ./scripts/test, which starts Xvfb)";
    // Both the window run and the headless run use these options, so scene and game time match and
    // the two pictures can be compared.
    std::string common = "--dev-scene render-test --seconds 2.5 --log-level warn --data-dir '" + path("data") + "'";
    const std::string env = "DISPLAY=" + display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ";
    // While it runs, another window opens on the display and takes the focus for a while: the
    // timed run must play on, as it does without a window (it did pause, and showed an earlier
    // frame than the headless run).
    const std::string other = env + "'" LUMIRROW_BIN "' --dev-scene render-test --seconds 0.8 --mute --log-level off "
                              "--data-dir '" + path("other") + "' >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    // The shell starts the first program in the background and waits up to 20 s for its window, or
    // sleeps 1 s if that search fails. It then runs the second program to its end. "wait $pid"
    // comes last because it makes the first program's exit code the result of the whole command.
    auto win = harness::runCommand(env + "'" LUMIRROW_BIN "' " + common + " --screenshot '" + path("window.png") +
                                   "' & pid=$!; (timeout 20 xdotool search --sync --onlyvisible --pid $pid || sleep 1)"
                                   " >/dev/null 2>&1; " + other + "; wait $pid");
    // This includes start-up and the second program, so it can only be longer than the paced
    // frames themselves. That is why it is checked against a lower limit alone.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A display can be named and still refuse connections; that says nothing about the rendering,
    // so the test is skipped instead of failed.
    if (win.code == lumirrow::kExitNoDisplay) GTEST_SKIP() << "the X display cannot be opened: " << win.out;
    ASSERT_EQ(win.code, 0) << win.out;
    // A window runs at 60 frames a second, never faster: 150 frames take at least 2.5 s.
    EXPECT_GE(wall, 2.4) << "frames are not paced";
    auto head = runProcess("", common + " --headless --screenshot '" + path("headless.png") + "'");
    ASSERT_EQ(head.code, 0) << head.out;
    eng::Image a, b;
    ASSERT_TRUE(eng::loadImage(path("window.png"), a));
    ASSERT_TRUE(eng::loadImage(path("headless.png"), b));
    // The loop below reads both pictures with the first one's bounds, so the sizes have to agree
    // before it starts.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    fs::create_directories(LUMIRROW_SCREENSHOT_DIR);
    // Copied before the comparison, so the picture is kept for viewing when the checks below fail.
    fs::copy_file(path("window.png"), std::string(LUMIRROW_SCREENSHOT_DIR) + "/render-test-window.png",
                  fs::copy_options::overwrite_existing);
    // GPU and software rasterisers may differ on edges; the picture must be the same.
    long total = 0;
    int off = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
                total += d;
                // Counted on the red channel only, so a pixel adds at most one. Differences in
                // green and blue show up in the mean.
                if (c == 0 && d > 40) ++off;
            }
    double mean = double(total) / (double(a.width) * a.height * 3);
    EXPECT_LT(mean, 2.0) << "mean difference per channel";
    // This limit catches what the mean hides. At 1024 x 768 it is 7864 pixels: a 100 x 100 patch
    // off by 50 in every channel adds only about 0.64 to the mean, yet its 10000 pixels exceed the
    // limit.
    EXPECT_LT(off, a.width * a.height / 100) << "pixels that differ clearly";
}

}  // namespace
