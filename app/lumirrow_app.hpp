// The desktop program: command line, window or headless backends, the game, the frame loop,
// recorded games and the event log. main() only calls lumirrowMain; tests run it in-process.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumirrow {

struct AppOptions {
    int width = 1024;
    int height = 768;
    bool fullscreen = false;
    std::string language;    // two lower-case letters; empty: from the environment's locale
    std::string dataDir;     // empty: $XDG_DATA_HOME/lumirrow (or ~/.local/share/lumirrow)
    std::string resources;   // empty: searched for (app/pack_search.hpp)
    bool mute = false;       // no sound device is opened; the game's sound calls still run
    std::string logLevel = "info";
    bool headless = false;
    std::optional<double> seconds;  // quit after this much game time
    std::string screenshot;  // saved from the last frame
    // Pictures of chosen frames: (game seconds, file).
    std::vector<std::pair<double, std::string>> screenshotsAt;
    std::string frameStats;  // per-frame timings and a summary, JSON lines
    std::string record;
    std::string replay;
    std::string eventsOut;   // "-": standard output
    std::optional<uint64_t> seed;
    std::string devScene;    // a built-in test scene instead of the game (hidden option)
    // Every frame that changed is drawn whole: the way frames were made before partial redraws,
    // for comparisons (hidden option).
    bool wholeFrames = false;
    // Slow movement is drawn at half the frame rate (see FrameLoop::Settings::holdSlowMotion).
    bool lowPower = false;
};

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;   // the run went wrong (a file could not be written)
inline constexpr int kExitUsage = 2;     // bad command line or recording
inline constexpr int kExitNoDisplay = 3;
inline constexpr int kExitNoPack = 4;    // no resource pack where the program looked

// The whole program. Messages go to `out` and `err`.
int lumirrowMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Parses the command line. Returns -1 when the game should run with `options`; otherwise the
// exit code (after --help, a subcommand, or an error, which is printed).
int parseCommandLine(int argc, const char* const* argv, AppOptions& options, std::ostream& out, std::ostream& err);

// Runs the game with parsed options; returns the exit code.
int runGame(const AppOptions& options, std::ostream& err);

// One run of the game, frame by frame: runGame steps it between waits for the next frame; the
// browser build steps it from the page's animation frames.
class GameRun {
public:
    GameRun();
    ~GameRun();  // finishes a started run
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Opens what the options ask for (files, window, backends) and launches the game. -1 when the
    // game runs; otherwise the exit code, with the reason printed to `err`.
    int start(const AppOptions& options, std::ostream& err);
    // Runs the next frame; false once the run is over (time up, the window closed, a quit).
    bool step();
    // Sleeps until the next frame is due (60 a second).
    void waitForNextFrame();
    long long framesRun() const;
    // Saves the last screenshot, closes the files and the engine; the exit code.
    int finish(std::ostream& err);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Defaults taken from the environment.
std::string languageFromEnvironment();  // LC_ALL, LC_MESSAGES, LANG: "de_DE.UTF-8" → "de"; "en" when none
std::string defaultDataDir();
// The pack the program would use without --resources (the first place searched when none holds one).
std::string defaultResourcesDir();

}  // namespace lumirrow
