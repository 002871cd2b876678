// A tour of the screens and games played in a real window (under an X display) and headless from
// one recording: the same scenes, sounds and timings, a picture per game that matches the
// headless one, and the window's own --frame-stats.
//
// The suite plays a short tour (the menus and one game). LUMIRROW_LONG_TOUR=DIR plays every game
// and keeps the recording, the frame statistics and the pictures in DIR (scripts/window-tour).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/backend/image.hpp"
#include "menus/GameSceneFrame.hpp"
#include "menus/Level_Screen.hpp"
#include "menus/Main_Screen.hpp"
#include "menus/Player_Selection_View.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"

namespace {

namespace fs = std::filesystem;

struct Tour {
    std::string recording;  // the recording's text
    std::vector<std::pair<double, std::string>> shots;  // game time, picture name
    double seconds = 0;
};

// Plays the tour in the harness and writes down each tap with the frame it reaches the game in,
// so a replay of the recording plays the same game.
class TourWriter {
public:
    TourWriter() : h(options()) {}
    static harness::Options options() {
        harness::Options o;
        o.seed = 1;
        return o;
    }
    void tapAt(eng::Vec2 p) {
        char line[96];
        std::snprintf(line, sizeof line, "%.4f tap %.1f %.1f\n", h.time() + harness::Harness::kFrame, p.x, p.y);
        tour.recording += line;
        h.tap(p);
    }
    // Waits until the named scene runs (and no fade), at most `limit` seconds.
    bool waitFor(const std::string& scene, double limit = 4) {
        for (double t = 0; t < limit; t += harness::Harness::kFrame) {
            if (h.sceneName() == scene && !eng::director().isInTransition()) return true;
            h.frames(1);
        }
        return false;
    }
    void back() {
        char line[64];
        std::snprintf(line, sizeof line, "%.4f back\n", h.time() + harness::Harness::kFrame);
        tour.recording += line;
        h.back();
    }
    void shot(const std::string& name) {
        if (!shotsTaken.insert(name).second) return;
        tour.shots.emplace_back(h.time(), name);
    }
    // Nothing is touched for `seconds`; the stretch is noted in the recording ("# rest T0 T1 SCENE",
    // a comment to a replay) for the benchmarks to read the screen's cost at rest.
    void rest(double seconds) {
        if (seconds <= 0) return;
        const double t0 = h.time();
        h.advance(seconds);
        char line[160];
        std::snprintf(line, sizeof line, "# rest %.4f %.4f %s\n", t0, h.time(), h.sceneName().c_str());
        tour.recording += line;
    }
    std::set<std::string> shotsTaken;
    harness::Harness h;
    Tour tour{"# the window tour\n# seed 1\n", {}, 0};
};

// How long the tour stays: `rest` seconds at rest on the main screen, the game selection and in
// each game (0: just long enough for its pictures), and how many laps it makes through the games
// (the laps after the first take no pictures; "# lap N T" marks where each ends).
struct TourShape {
    int games = 1;
    double rest = 0;
    int laps = 1;
};

Tour writeTour(const TourShape& shape) {
    const int games = shape.games;
    TourWriter w;
    auto& h = w.h;
    EXPECT_TRUE(w.waitFor("Main_Screen"));
    h.advance(2.5);
    w.shot("main");
    w.rest(shape.rest);
    auto* main = h.find<Main_Screen>();
    if (!main) return w.tour;
    w.tapAt(harness::Harness::centerOf(main->playButton));
    EXPECT_TRUE(w.waitFor("Player_Selection_View"));
    h.advance(5.5);  // past its loading panel
    auto* players = h.find<Player_Selection_View>();
    if (!players) return w.tour;
    w.tapAt(harness::Harness::centerOf(players->character(1)));
    if (!w.waitFor("Level_Screen")) {
        ADD_FAILURE() << "the game selection did not open";
        return w.tour;
    }
    // One game from the game selection and back; false when the tour cannot go on.
    auto playGame = [&](int game, bool firstLap) {
        h.advance(8.5);  // the icons have risen
        if (game == 1) {
            w.shot("level");
            if (firstLap) w.rest(shape.rest);
        }
        auto* level = h.find<Level_Screen>();
        if (!level) {
            ADD_FAILURE() << "not on the game selection before game " << game;
            return false;
        }
        eng::Sprite* icon = level->gameIcon(game);
        w.tapAt(eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20));
        h.advance(2.0);  // the fade into the game
        std::string name = h.sceneName();
        h.advance(5.5);  // past the loading phase
        w.shot("game" + std::to_string(game));
        if (firstLap) w.rest(shape.rest);
        auto* frame = h.find<GameSceneFrame>();
        EXPECT_TRUE(frame) << "game " << game << " is " << name;
        if (!frame) return false;
        w.tapAt(harness::Harness::centerOf(frame->homeButton()));
        if (!w.waitFor("Level_Screen", 4)) {
            // The back key leads there as well when the home button is covered.
            w.back();
            if (!w.waitFor("Level_Screen", 4)) {
                ADD_FAILURE() << "no way back to the game selection from game " << game << " (" << name << ")";
                return false;
            }
        }
        return true;
    };
    for (int lap = 1; lap <= shape.laps; ++lap) {
        for (int game = 1; game <= games; ++game)
            if (!playGame(game, lap == 1)) return w.tour;
        char line[64];
        std::snprintf(line, sizeof line, "# lap %d %.4f\n", lap, h.time());
        w.tour.recording += line;
    }
    h.advance(1.0);
    w.tour.seconds = h.time();
    return w.tour;
}

using Result = harness::ProcessResult;

Result run(const std::string& env, const std::string& args) { return harness::runCommand(env + " '" LUMIRROW_BIN "' " + args); }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

using harness::testDisplay;

// Mean difference per channel and the share of clearly different pixels.
std::pair<double, double> difference(const eng::Image& a, const eng::Image& b) {
    long total = 0, off = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            for (int c = 0; c < 3; ++c) total += std::abs(int(a.pixel(x, y)[c]) - int(b.pixel(x, y)[c]));
            if (std::abs(int(a.pixel(x, y)[0]) - int(b.pixel(x, y)[0])) > 40) ++off;
        }
    double px = double(a.width) * a.height;
    return {double(total) / (px * 3), double(off) / px};
}

void playTour(const TourShape& shape, const fs::path& dir) {
    const int games = shape.games;
    std::string display = testDisplay();
    if (display.empty()) GTEST_SKIP() << "no X display (set DISPLAY, or run ./scripts/test, which starts Xvfb)";
    Tour tour = writeTour(shape);
    if (::testing::Test::HasFailure()) return;
    fs::create_directories(dir);
    std::ofstream(dir / "tour.txt") << tour.recording;
    // The recording alone, for the benchmarks (a long recording of many laps takes long to play).
    if (const char* only = std::getenv("LUMIRROW_TOUR_ONLY_WRITE"); only && *only) return;
    auto args = [&](const std::string& side) {
        std::string a = "--replay '" + (dir / "tour.txt").string() + "' --seconds " + std::to_string(tour.seconds) +
                        " --lang en --window 1024x768 --log-level warn --data-dir '" + (dir / ("data-" + side)).string() +
                        "' --events-out '" + (dir / (side + "-events.jsonl")).string() + "'";
        for (auto& [t, name] : tour.shots)
            a += " --screenshot-at " + std::to_string(t) + ":'" + (dir / (side + "-" + name + ".png")).string() + "'";
        return a;
    };
    fs::remove_all(dir / "data-window");
    fs::remove_all(dir / "data-headless");
    auto win = run("DISPLAY=" + display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy",
                   args("window") + " --frame-stats '" + (dir / "frame-stats.jsonl").string() + "'");
    if (win.code == 3) GTEST_SKIP() << "the X display cannot be opened: " << win.out;
    ASSERT_EQ(win.code, 0) << win.out;
    auto head = run("", args("headless") + " --headless");
    ASSERT_EQ(head.code, 0) << head.out;

    // The same scenes, sounds, store writes and platform calls at the same game times (the
    // pictures' own lines name their different files).
    auto withoutShots = [](const std::string& text) {
        std::string out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find("\"kind\":\"screenshot\"") == std::string::npos) out += line + "\n";
        return out;
    };
    std::string events = withoutShots(slurp(dir / "window-events.jsonl"));
    EXPECT_EQ(events, withoutShots(slurp(dir / "headless-events.jsonl")));
    std::set<std::string> scenes;
    std::istringstream lines(events);
    for (std::string line; std::getline(lines, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j["kind"] == "scene") scenes.insert(j["name"].get<std::string>());
    }
    EXPECT_GE(scenes.size(), size_t(3 + games)) << events;

    // Each picture of the window matches the headless one.
    for (auto& [t, name] : tour.shots) {
        eng::Image a, b;
        ASSERT_TRUE(eng::loadImage((dir / ("window-" + name + ".png")).string(), a)) << name;
        ASSERT_TRUE(eng::loadImage((dir / ("headless-" + name + ".png")).string(), b)) << name;
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        auto [mean, off] = difference(a, b);
        EXPECT_LT(mean, 3.0) << name << ": mean difference per channel";
        // SDL's software renderer turns pictures without smoothing (see sdl_renderer.cpp), so the
        // edges of turning sprites differ a little more than the render test scene's.
        EXPECT_LT(off, 0.05) << name << ": share of pixels that differ clearly";
    }

    // The window's frame statistics: every frame, every scene of the tour, its changes.
    std::set<std::string> statScenes;
    int frames = 0, changes = 0;
    bool run = false;
    std::istringstream stats(slurp(dir / "frame-stats.jsonl"));
    for (std::string line; std::getline(stats, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        if (!j.contains("summary")) {
            ++frames;
            EXPECT_GE(j["wall"].get<double>(), 0);
            continue;
        }
        if (j["summary"] == "scene") statScenes.insert(j["scene"].get<std::string>());
        changes += j["summary"] == "change";
        run |= j["summary"] == "run";
    }
    EXPECT_EQ(frames, int(std::llround(tour.seconds * 60)));
    EXPECT_TRUE(run);
    for (const std::string& s : scenes) EXPECT_TRUE(statScenes.count(s)) << s;
    EXPECT_GE(changes, int(scenes.size()) - 1);
}

TEST(WindowTour, MenusAndAGameLookAndSoundAsHeadless) {
    fs::path dir = fs::temp_directory_path() / ("lumirrow-tour-" + std::to_string(::getpid()));
    playTour(TourShape{}, dir);
    fs::remove_all(dir);
}

TEST(WindowTour, EveryGame) {
    const char* keep = std::getenv("LUMIRROW_LONG_TOUR");
    if (!keep || !*keep) GTEST_SKIP() << "the long tour runs with LUMIRROW_LONG_TOUR=DIR (scripts/window-tour)";
    // LUMIRROW_TOUR_REST: seconds at rest in each screen and game (default 8);
    // LUMIRROW_TOUR_LAPS: laps through the games (default 1);
    // LUMIRROW_TOUR_ONLY_WRITE=1: only write the recording (DIR/tour.txt).
    TourShape shape{7, 8, 1};
    if (const char* r = std::getenv("LUMIRROW_TOUR_REST"); r && *r) shape.rest = std::max(0.0, std::atof(r));
    if (const char* l = std::getenv("LUMIRROW_TOUR_LAPS"); l && *l) shape.laps = std::max(1, std::atoi(l));
    playTour(shape, keep);
}

}  // namespace
