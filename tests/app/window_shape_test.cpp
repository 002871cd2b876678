// The program in a real window (X display, xdotool for the window manager's and the mouse's part)
// whose shape changes while the game runs: resized to a square and to a wide strip. The picture
// keeps its shape (a round button stays round, bars of the clear colour fill the rest) and a click
// on the button still reaches it. (The full-screen keys are tested on SDL's own events: Xvfb has
// no window manager to carry the full-screen request out.)
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/lumirrow_app.hpp"
#include "engine/backend/image.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/process.hpp"
#include "tests/support/screenshots.hpp"

namespace {

namespace fs = std::filesystem;
using harness::shellQuote;

// A connected region of pixels: its bounding box and size.
struct Region {
    int minX = 0, minY = 0, maxX = -1, maxY = -1;
    long pixels = 0;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
    int centreX() const { return (minX + maxX) / 2; }
    int centreY() const { return (minY + maxY) / 2; }
};

// The title screen's settings button, top right: a purple disc with a white picture on it. Purple
// here is blue above red above green, which neither the sky nor the clouds are.
bool purple(const uint8_t* p) { return p[2] >= 140 && p[2] > p[0] + 15 && p[0] > p[1] + 25; }

// The largest purple region whose middle lies in the top quarter of the picture.
Region settingsButton(const eng::Image& img) {
    std::vector<char> seen(size_t(img.width) * img.height, 0);
    Region best;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (seen[size_t(y) * img.width + x] || !purple(img.pixel(x, y))) continue;
            Region r{x, y, x, y, 0};
            stack.assign(1, {x, y});
            seen[size_t(y) * img.width + x] = 1;
            while (!stack.empty()) {
                auto [px, py] = stack.back();
                stack.pop_back();
                ++r.pixels;
                r.minX = std::min(r.minX, px), r.maxX = std::max(r.maxX, px);
                r.minY = std::min(r.minY, py), r.maxY = std::max(r.maxY, py);
                const int next[4][2] = {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}};
                for (auto [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= img.width || ny >= img.height) continue;
                    char& s = seen[size_t(ny) * img.width + nx];
                    if (s || !purple(img.pixel(nx, ny))) continue;
                    s = 1;
                    stack.push_back({nx, ny});
                }
            }
            if (r.centreY() < img.height / 4 && r.pixels > best.pixels) best = r;
        }
    return best;
}

bool black(const eng::Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return p[0] < 8 && p[1] < 8 && p[2] < 8;
}

class WindowShape : public ::testing::Test {
protected:
    // A display of the test's own: on a shared one another test's window takes the focus, and the
    // game, in the background then, pauses.
    static void SetUpTestSuite() {
        if (harness::runCommand("command -v Xvfb").code != 0) return;
        serverDir_ = harness::makeTempDir("lumirrow-xvfb");
        auto started = harness::runCommand("Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>" +
                                           shellQuote(serverDir_ + "/display") + " >/dev/null 2>&1 & echo $!");
        serverPid_ = started.out.substr(0, started.out.find('\n'));
        std::string number;
        for (int i = 0; i < 100 && number.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream(serverDir_ + "/display") >> number;
        }
        if (!number.empty()) ownDisplay_ = ":" + number;
    }
    static void TearDownTestSuite() {
        if (!serverPid_.empty()) harness::runCommand("kill " + serverPid_);
        if (!serverDir_.empty()) fs::remove_all(serverDir_);
    }

    void SetUp() override {
        display = ownDisplay_.empty() ? harness::testDisplay() : ownDisplay_;
        if (display.empty()) GTEST_SKIP() << "no X display (scripts/deps installs Xvfb)";
        if (harness::runCommand("command -v xdotool").code != 0) GTEST_SKIP() << "no xdotool (scripts/deps installs it)";
        dir = harness::makeTempDir("lumirrow-shape");
    }
    void TearDown() override {
        stop();
        if (!dir.empty()) fs::remove_all(dir);
    }
    static inline std::string serverDir_, serverPid_, ownDisplay_;
    std::string path(const std::string& name) const { return (fs::path(dir) / name).string(); }

    // Starts the game in a 1024 x 768 window for `seconds` of game time, with the given pictures
    // taken at game times; returns the X window once it is shown (empty when it never is).
    std::string start(double seconds, const std::vector<std::pair<double, std::string>>& shots) {
        std::string args = "--window 1024x768 --mute --lang en --log-level warn --seconds " + std::to_string(seconds) +
                           " --data-dir " + shellQuote(path("data")) + " --events-out " + shellQuote(path("events.jsonl"));
        for (auto& [t, file] : shots) args += " --screenshot-at " + std::to_string(t) + ":" + shellQuote(path(file));
        // The shell's own id becomes the program's (exec), so its window can be told from the
        // windows of other tests on the same display.
        std::string cmd = "echo $$ > " + shellQuote(path("pid")) + "; exec env DISPLAY=" + display +
                          " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " LUMIRROW_BIN " " + args;
        program = std::thread([this, cmd] { result = harness::runCommand(cmd); });
        for (int i = 0; i < 100 && !fs::exists(path("pid")); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream(path("pid")) >> pid;
        if (pid.empty()) return "";
        auto found = x("timeout 30 xdotool search --sync --onlyvisible --pid " + pid);
        if (found.code != 0) return "";
        return found.out.substr(0, found.out.find('\n'));
    }

    // Resizes the program's window; a window that is still being set up (the X server may not
    // have it yet when the search answered) gets a few more tries, found anew each time.
    bool resize(std::string& window, int width, int height) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            if (x("xdotool windowsize " + window + " " + std::to_string(width) + " " + std::to_string(height)).code == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            auto found = x("xdotool search --onlyvisible --pid " + pid);
            if (found.code == 0) window = found.out.substr(0, found.out.find('\n'));
        }
        return false;
    }

    harness::ProcessResult x(const std::string& command) const { return harness::runCommand("DISPLAY=" + display + " " + command); }

    // Waits (a minute at most) for the program to have saved a picture (its event log says so once
    // the file is written) and reads it.
    eng::Image picture(const std::string& file) {
        eng::Image img;
        for (int i = 0; i < 600 && !saved(path(file)); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        eng::loadImage(path(file), img);
        return img;
    }
    // Ends the program as the desktop would (SDL makes SIGTERM a quit) and waits for it.
    void stop() {
        if (!pid.empty()) harness::runCommand("kill -TERM " + pid);
        if (program.joinable()) program.join();
    }
    bool saved(const std::string& file) {
        std::ifstream in(path("events.jsonl"));
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_discarded() && e.value("kind", "") == "screenshot" && e.value("file", "") == file) return true;
        }
        return false;
    }

    // Waits (half a minute at most) for a scene to enter at or after game time `from`.
    bool waitForScene(const std::string& name, double from) {
        for (int i = 0; i < 300; ++i) {
            auto scenes = scenesSince(from);
            if (std::find(scenes.begin(), scenes.end(), name) != scenes.end()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // Scenes that entered at or after game time `from`.
    std::vector<std::string> scenesSince(double from) {
        std::vector<std::string> names;
        std::ifstream in(path("events.jsonl"));
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_discarded() && e.value("kind", "") == "scene" && e.value("t", 0.0) >= from)
                names.push_back(e.value("name", ""));
        }
        return names;
    }

    void expectRound(const Region& button, const std::string& what) {
        ASSERT_GT(button.pixels, 200) << what << ": no settings button found";
        int w = button.width(), h = button.height();
        EXPECT_LE(std::abs(w - h), 2 + std::max(w, h) / 25) << what << ": the round button is " << w << " x " << h;
    }

    std::string display, dir, pid;
    std::thread program;
    harness::ProcessResult result;
};

TEST_F(WindowShape, AResizedWindowKeepsTheButtonRoundAndItsClickLands) {
    const struct {
        int width, height;
        int barX, barY;  // a pixel of the bars beside or above the picture
    } shapes[] = {
        {700, 700, 350, 40},    // a square: the 4:3 picture with bars above and below
        {1400, 400, 200, 200},  // a wide strip: bars left and right
    };
    for (const auto& s : shapes) {
        const std::string what = std::to_string(s.width) + " x " + std::to_string(s.height);
        SCOPED_TRACE(what);
        // Pictures every 2 s: the title screen is finished (its pictures decoded and drawn, its
        // buttons slid in) after a few seconds, later on a busy machine.
        const std::string name = std::to_string(s.width) + "x" + std::to_string(s.height);
        std::vector<std::pair<double, std::string>> shots;
        for (int t = 4; t <= 40; t += 2) shots.push_back({t, name + "_" + std::to_string(t) + ".png"});
        std::string window = start(60, shots);
        ASSERT_FALSE(window.empty()) << "the window never showed";
        // The window's icon is the program's.
        if (auto icon = x("xprop -id " + window + " _NET_WM_ICON"); icon.code == 0) {
            EXPECT_NE(icon.out.find("Icon (64 x 64)"), std::string::npos) << icon.out.substr(0, 200);
        }
        EXPECT_TRUE(resize(window, s.width, s.height)) << "xdotool could not resize the window";
        eng::Image img;
        Region button;
        double shownAt = 0;
        for (auto& [t, file] : shots) {
            img = picture(file);
            ASSERT_FALSE(img.empty()) << "no picture at " << t << " s";
            if (img.width != s.width || img.height != s.height) continue;  // before the resize
            button = settingsButton(img);
            shownAt = t;
            if (button.pixels > 200) break;
        }
        if (shownAt > 0)  // kept for people to look at
            fs::copy_file(path(name + "_" + std::to_string(int(shownAt)) + ".png"),
                          harness::screenshotPath("window_shape_" + name + ".png"), fs::copy_options::overwrite_existing);
        ASSERT_EQ(img.width, s.width) << "the window never took its new size";
        ASSERT_EQ(img.height, s.height);
        EXPECT_TRUE(black(img, s.barX, s.barY)) << "the bars are the clear colour";
        expectRound(button, what);
        // A click on the button's middle, where the picture shows it, opens the settings.
        EXPECT_EQ(x("xdotool mousemove --window " + window + " " + std::to_string(button.centreX()) + " " +
                    std::to_string(button.centreY()) + " click 1")
                      .code,
                  0);
        EXPECT_TRUE(waitForScene("Setting_Screen", shownAt)) << "the click did not reach the settings button";
        stop();
        EXPECT_EQ(result.code, 0) << result.out;
        fs::remove(path("events.jsonl"));
        fs::remove(path("pid"));
    }
}

// Without a sound card ALSA reports every step of its search on stderr; the program says it in
// one line and plays on silent. With --mute it does not look for a device at all.
TEST_F(WindowShape, WithoutASoundDeviceOneLineSaysSo) {
    const std::string common = "--seconds 1 --log-level warn --data-dir " + shellQuote(path("data"));
    auto run = [&](const std::string& extra) {
        return harness::runCommand("env DISPLAY=" + display + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=alsa " LUMIRROW_BIN
                                   " " + common + extra);
    };
    auto r = run("");
    ASSERT_EQ(r.code, 0) << r.out;
    if (r.out.find("no sound device") == std::string::npos) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(r.out.find("ALSA lib"), std::string::npos) << r.out;
    size_t lines = 0;
    for (size_t at = 0; (at = r.out.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 1u) << r.out;
    EXPECT_NE(r.out.find("the game runs silent"), std::string::npos) << r.out;
    auto muted = run(" --mute");
    EXPECT_EQ(muted.code, 0) << muted.out;
    EXPECT_EQ(muted.out, "") << "nothing to say when muted";
}

}  // namespace
