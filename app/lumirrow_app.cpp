/*
 * Reads the command line and carries one run of the game, or of a built-in scene, from start to
 * end. lumirrowMain parses the options and hands them to runGame, which calls start(), then step()
 * until it returns false, then finish(). On the way in, a negative number or an empty optional
 * means go on, and any other value is the exit code to leave with. GameRun's State owns what the
 * run needs, and the engine's handlers and the frame loop keep plain pointers and references into
 * it, so it has to outlive them.
 */
#include "app/lumirrow_app.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/app_events.hpp"
#include "app/dev_scene.hpp"
#include "app/frame_loop.hpp"
#include "app/frame_stats.hpp"
#include "app/pack_search.hpp"
#include "app/recording.hpp"
#include "app/subcommands.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "games/Screens.hpp"
#include "progress/Recorder.hpp"
#include "shell/AppDelegate.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/SplashScreen.hpp"

namespace lumirrow {
namespace fs = std::filesystem;

namespace {
// As near the program's start as the program can tell (before main, with the other statics).
const std::chrono::steady_clock::time_point g_programStart = std::chrono::steady_clock::now();
}  // namespace

// An empty variable counts as unset: with LC_ALL empty, LC_MESSAGES missing and LANG=pt_BR.UTF-8,
// LANG decides. English is the answer when none is set.
std::string languageFromEnvironment() {
    // The first of these that is set decides, as for the messages of any program.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        return std::string(languageCodeForLocale(v));
    }
    return "en";
}

// A relative XDG_DATA_HOME is passed over, as the XDG rules ask. HOME=/home/kid gives
// /home/kid/.local/share/lumirrow, and without either variable the temporary folder is used. The
// path is only worked out here, not created.
std::string defaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute())
        return (fs::path(x) / "lumirrow").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "lumirrow").string();
    return (fs::temp_directory_path() / "lumirrow").string();
}

// When no pack is found, the first place looked at is given, so a caller still has a folder to
// work with; the result is empty only if there was no place to look.
std::string defaultResourcesDir() {
    const std::string exeDir = executableDir();
    PackChoice choice = findPack("", exeDir);
    if (!choice.dir.empty()) return choice.dir;
    return choice.looked.empty() ? std::string() : choice.looked.front().candidate.dir;
}

namespace {

// Sets w and h only on success, so a refused text leaves the caller's defaults as they were.
bool parseWindowSize(const std::string& s, int& w, int& h) {
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    try {
        size_t a = 0, b = 0;
        std::string ws = s.substr(0, x), hs = s.substr(x + 1);
        // stol would skip leading spaces and take a sign, so the first character has to be a
        // digit: "+800x600" is refused. A number too large for long throws and ends in the catch
        // below.
        if (ws.empty() || hs.empty() || !std::isdigit(uint8_t(ws[0])) || !std::isdigit(uint8_t(hs[0]))) return false;
        long lw = std::stol(ws, &a), lh = std::stol(hs, &b);
        // Both numbers must use up their text: in "1024x768px" the second stops after 3 of 5
        // characters and the size is refused.
        if (a != ws.size() || b != hs.size()) return false;
        if (lw < 1 || lh < 1 || lw > 16384 || lh > 16384) return false;
        w = int(lw);
        h = int(lh);
        return true;
    } catch (...) {
        return false;
    }
}

#if __has_include("window_icon.inc")
// The program icon (packaging/icon.py, 64 px PNG), for the window's title bar and task switcher.
const unsigned char kWindowIconPng[] = {
#include "window_icon.inc"
};

void setWindowIcon(SDL_Window* window) {
    // The last argument makes SDL_image close the memory stream itself, also when decoding fails.
    SDL_Surface* icon = IMG_Load_RW(SDL_RWFromConstMem(kWindowIconPng, int(sizeof kWindowIconPng)), 1);
    if (!icon) {
        ENG_LOGD("app", "no window icon: %s", IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    // SDL keeps a copy of the icon, so the surface can go right away.
    SDL_FreeSurface(icon);
}
#else
void setWindowIcon(SDL_Window*) {}
#endif

// Undoes just the steps that were reached, so each return from openDisplay leaves the cleaning up
// to it. The window must go before the video subsystem that made it.
struct SdlSession {
    bool video = false;
    SDL_Window* window = nullptr;
    ~SdlSession() {
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};


}  // namespace

// Gives -1 to go on with the run, or the exit code to leave with. CLI11 fills the options and the
// checks it does not make follow by hand. A subcommand runs in here, before those checks, so they
// apply only to runs of the game.
int parseCommandLine(int argc, const char* const* argv, AppOptions& o, std::ostream& out, std::ostream& err) {
    CLI::App cli{"Lumirrow: a sight-word game for young children.", "lumirrow"};
    cli.set_help_flag("-h,--help", "Show this help and exit");
    cli.set_version_flag("--version", std::string("lumirrow ") + LUMIRROW_VERSION, "Show the version and exit");
    cli.footer(packSearchHelp(executableDir()) +
               "\nExit codes: 0 done, 1 a file could not be written, 2 bad command line or recording, 3 no display,\n"
               "4 no resource pack.");
    std::string window;
    cli.add_option("--window", window, "Window size in pixels, WxH (default 1024x768; any size works)")->type_name("WxH");
    cli.add_flag("--fullscreen", o.fullscreen, "Fill the whole screen");
    cli.add_option("--lang", o.language, "Device language as two letters (default: from LC_ALL/LC_MESSAGES/LANG)")->type_name("CODE");
    cli.add_option("--data-dir", o.dataDir, "Folder for the stored settings and saved pictures")
        ->default_str(defaultDataDir())->type_name("DIR");
    cli.add_option("--resources", o.resources, "Resource pack folder (default: searched, see below)")->type_name("DIR");
    cli.add_flag("--mute", o.mute, "Play no sound (the sound settings stay as they are)");
    cli.add_flag("--low-power", o.lowPower,
                 "Draw slow movement at half the frame rate: less work for a machine without a fast graphics card");
    cli.add_option("--log-level", o.logLevel, "debug, info, warn, error or off")->default_str("info")->type_name("LEVEL");
    cli.add_flag("--headless", o.headless, "Run without a window, as fast as possible");
    // Kept apart from the option itself, so that --seconds 0 can be told from no --seconds at all.
    double seconds = 0;
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Quit after N seconds of game time")->type_name("N");
    cli.add_option("--screenshot", o.screenshot, "Save the last frame as a PNG file when quitting")->type_name("FILE");
    std::vector<std::string> shotsAt;
    cli.add_option("--screenshot-at", shotsAt, "Save the frame at game time T as a PNG file, T:FILE (repeatable)")->type_name("T:FILE");
    cli.add_option("--frame-stats", o.frameStats,
                   "Write each frame's timings (game time, wall and CPU ms, drawn or skipped) and a summary per "
                   "scene as JSON lines")->type_name("FILE");
    cli.add_option("--record", o.record, "Write every input with its game time to FILE")->type_name("FILE");
    cli.add_option("--replay", o.replay, "Play back the inputs of a recorded game")->type_name("FILE");
    cli.add_option("--events-out", o.eventsOut,
                   "Write scene changes, sounds, platform calls and store writes as JSON lines (- for standard output)")
        ->type_name("FILE");
    uint64_t seed = 0;
    auto* seedOpt = cli.add_option("--seed", seed, "Use a deterministic random source with this seed")->type_name("N");
    // An empty group hides an option from the help text.
    cli.add_option("--dev-scene", o.devScene, "A built-in test scene instead of the game")->group("");
    cli.add_flag("--whole-frames", o.wholeFrames, "Draw every frame that changed, whole")->group("");

    // Subcommands run instead of the game.
    auto subs = lumirrowSubcommands();
    // Runs parallel to subs: entry i here is the parser of subs[i].
    std::vector<CLI::App*> subApps;
    for (auto& s : subs) {
        CLI::App* sub = cli.add_subcommand(s.name, s.description);
        if (s.configure) s.configure(*sub);
        subApps.push_back(sub);
    }

    try {
        // Help and version requests arrive as exceptions too. They derive from ParseError, so
        // their handlers have to stand before its own, or asking for help would end as a usage
        // error.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        out << cli.help();
        return kExitOk;
    } catch (const CLI::CallForAllHelp& e) {
        out << cli.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << "lumirrow: " << e.what() << "\nRun with --help for the options.\n";
        return kExitUsage;
    }
    for (size_t i = 0; i < subs.size(); ++i)
        if (subApps[i]->parsed()) return subs[i].run ? subs[i].run() : kExitOk;

    auto usage = [&](const std::string& why) {
        err << "lumirrow: " << why << "\nRun with --help for the options.\n";
        return kExitUsage;
    };
    if (!window.empty() && !parseWindowSize(window, o.width, o.height))
        return usage("--window takes WxH with whole numbers from 1 to 16384, such as 1024x768 (got \"" + window + "\")");
    if (secondsOpt->count()) {
        // NaN compares false with both bounds, so it needs the isfinite test to be refused.
        if (!std::isfinite(seconds) || seconds < 0 || seconds > kMaxGameSeconds)
            return usage("--seconds takes a number of seconds from 0 to 1000000");
        o.seconds = seconds;
    }
    if (seedOpt->count()) o.seed = seed;
    for (const std::string& s : shotsAt) {
        // The first colon splits the text, so the file name may hold more of them: "1:a:b.png"
        // saves second 1 as "a:b.png". Both sides must have something in them.
        auto colon = s.find(':');
        double t = -1;
        if (colon != std::string::npos && colon > 0 && colon + 1 < s.size()) {
            try {
                size_t used = 0;
                t = std::stod(s.substr(0, colon), &used);
                // The number has to reach up to the colon: "12s:a.png" stops after 2 characters
                // with the colon at 3, and is refused.
                if (used != colon) t = -1;
            } catch (...) {
                t = -1;
            }
        }
        if (!std::isfinite(t) || t < 0 || t > 1e6)
            return usage("--screenshot-at takes SECONDS:FILE, such as 12.5:shot.png (got \"" + s + "\")");
        o.screenshotsAt.emplace_back(t, s.substr(colon + 1));
    }
    eng::LogLevel level;
    // Only checks the name here; start() parses it again and sets the level.
    if (!eng::parseLogLevel(o.logLevel, level)) return usage("--log-level takes debug, info, warn, error or off");
    if (!o.language.empty()) {
        // "DE" becomes "de", and "pt_BR" is taken as a locale because an underscore follows the
        // two letters. "eng" is refused, since its third character is no separator.
        std::string l = o.language;
        bool letters = l.size() >= 2 && std::isalpha(uint8_t(l[0])) && std::isalpha(uint8_t(l[1]));
        if (!letters || (l.size() > 2 && l[2] != '_' && l[2] != '-' && l[2] != '.'))
            return usage("--lang takes a two-letter language code such as en or de, or a locale such as pt_BR");
        if (l.size() == 2) {
            std::transform(l.begin(), l.end(), l.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            o.language = l;
        } else {
            o.language = std::string(languageCodeForLocale(l));
        }
    }
    const auto scenes = devSceneNames();
    if (!o.devScene.empty() && std::find(scenes.begin(), scenes.end(), o.devScene) == scenes.end()) return usage("no built-in scene \"" + o.devScene + "\"");
    // Without a window there is nobody to close it, so a headless run needs an end of its own.
    if (o.headless && !o.seconds && o.replay.empty())
        return usage("--headless needs --seconds N (or --replay FILE, which ends one second after its last event)");
    return -1;
}

namespace {

// The pack folder: the one named, or the first installed or built one that holds a pack (the
// built-in scenes need none); the exit code when the game has none.
std::optional<int> choosePack(const AppOptions& o, std::string& resources, std::ostream& err) {
    resources = o.resources;
    if (o.devScene.empty()) {
        // The game without any pack would be a black screen of placeholders: say where the
        // program looked instead. A pack with files missing still runs.
        PackChoice pack = findPack(o.resources, executableDir());
        if (pack.dir.empty()) {
            err << "lumirrow: no resource pack found; " << describeLooks(pack.looked)
                << ".\nInstall the game's data, or name the pack folder with --resources DIR.\n";
            return kExitNoPack;
        }
        resources = pack.dir;
        if (pack.looked.back().state == PackState::Partial)
            ENG_LOGW("app", "the resource folder %s has no %s; the texts will be missing", resources.c_str(),
                     kMultiLanguageFile);
    } else if (resources.empty()) {
        resources = defaultResourcesDir();  // the built-in scenes draw their own pictures
    }

    return std::nullopt;
}

// A recording to play back is read (and checked) before anything opens; the exit code on failure.
std::optional<int> readReplay(const AppOptions& o, Recording& replay, std::ostream& err) {
    // Without --replay the recording stays empty, which the event source takes as already played
    // to its end.
    if (o.replay.empty()) return std::nullopt;
    std::string error;
    const std::optional<std::string> text = eng::readWholeFile(o.replay);
    if (!text) {
        // Taking the error code keeps is_directory from throwing when the path cannot be examined.
        std::error_code ec;
        err << "lumirrow: cannot read the recording " << o.replay
            << (fs::is_directory(o.replay, ec) ? ": it is a folder, not a file" : "") << "\n";
        return kExitUsage;
    }
    if (!parseRecording(*text, replay, error)) {
        err << "lumirrow: " << o.replay << ": " << error << "\n";
        return kExitUsage;
    }
    return std::nullopt;
}

// The files the run writes: the recording (with its seed), the frame statistics, the event log.
struct RunOutputs {
    // events may point at eventsOut beside it, so this struct has to stay where it is once
    // openOutputs has filled it.
    std::ofstream record, eventsOut;
    std::ostream* events = nullptr;  // eventsOut, or standard output for "-"
    std::unique_ptr<FrameStats> stats;
};

// Empties files that exist already, and stops at the first one that cannot be opened. The seed has
// to be settled before this call, because it goes into the recording's header.
std::optional<int> openOutputs(const AppOptions& o, std::optional<uint64_t> seed, RunOutputs& out, std::ostream& err) {
    if (!o.record.empty()) {
        out.record.open(o.record, std::ios::binary | std::ios::trunc);
        if (!out.record) {
            err << "lumirrow: cannot write the recording " << o.record << "\n";
            return kExitFailure;
        }
        out.record << "# lumirrow recording: game time, event, design coordinates\n";
        if (seed) out.record << "# seed " << *seed << "\n";
        // Puts the header into the file at once, so that it is there even if the run breaks off.
        out.record.flush();
    }
    if (!o.frameStats.empty()) {
        std::ofstream f(o.frameStats, std::ios::binary | std::ios::trunc);
        if (!f) {
            err << "lumirrow: cannot write the frame statistics " << o.frameStats << "\n";
            return kExitFailure;
        }
        // The stream moves into the statistics object, which owns and writes it from here on.
        out.stats = std::make_unique<FrameStats>(std::move(f), g_programStart);
    }
    if (o.eventsOut == "-") {
        out.events = &std::cout;
    } else if (!o.eventsOut.empty()) {
        out.eventsOut.open(o.eventsOut, std::ios::binary | std::ios::trunc);
        if (!out.eventsOut) {
            err << "lumirrow: cannot write the event log " << o.eventsOut << "\n";
            return kExitFailure;
        }
        out.events = &out.eventsOut;
    }
    return std::nullopt;
}

// The window with its renderer, the mixer and the live events (the software renderer instead, when
// headless and pictures are wanted); the exit code when no window can be had.
std::optional<int> openDisplay(const AppOptions& o, SdlSession& sdl, eng::EngineConfig& cfg,
                               std::unique_ptr<eng::EventSource>& live, std::ostream& err) {
    if (o.headless) {
        // Pixels only when someone will look at them: a screenshot, or a share picture, which only
        // a replayed game can ask for (a headless run has no other input).
        if (!o.screenshot.empty() || !o.screenshotsAt.empty() || !o.devScene.empty() || !o.replay.empty())
            cfg.renderer = eng::makeSoftwareRenderer(o.width, o.height);
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            err << "lumirrow: cannot open a display (" << SDL_GetError()
                << "). Use --headless to run without a window.\n";
            return kExitNoDisplay;
        }
        // Set only after SDL started, so the session shuts down nothing that was never opened.
        sdl.video = true;
        // Without any display SDL falls back to its invisible "offscreen" (or "dummy") driver: a window
        // nobody can see. Only someone who asked for that driver by name gets it.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        bool invisible = driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
        if (invisible && !(asked && std::string_view(asked) == driver)) {
            err << "lumirrow: cannot open a display (no X11 or Wayland display is available"
                << "). Use --headless to run without a window.\n";
            return kExitNoDisplay;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        sdl.window = eng::makeSdlWindow("Lumirrow", o.width, o.height, flags);
        if (!sdl.window) {
            err << "lumirrow: cannot open a window (" << SDL_GetError()
                << "). Use --headless to run without a window.\n";
            return kExitNoDisplay;
        }
        setWindowIcon(sdl.window);
        cfg.renderer = eng::makeSdlWindowRenderer(sdl.window);
        if (!cfg.renderer) {
            err << "lumirrow: cannot draw into the window (" << SDL_GetError()
                << "). Use --headless to run without a window.\n";
            return kExitNoDisplay;
        }
        // The drawable size can differ from the size asked for, as with --fullscreen, so the
        // engine is given the real pixels. If SDL reports none, the size from the options stays.
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(SDL_GetRenderer(sdl.window), &pw, &ph);
        if (pw > 0 && ph > 0) {
            cfg.windowWidth = pw;
            cfg.windowHeight = ph;
        }
        // Muting just leaves the audio device out, which is why the stored sound settings do not
        // change.
        if (!o.mute) cfg.audio = eng::makeMixerAudioDevice();
        // A headless run leaves live null, and the event source then polls no window.
        live = eng::makeSdlEventSource(sdl.window);
    }
    return std::nullopt;
}

// The scene to run: a built-in test scene, or the game through its launch handler.
std::unique_ptr<eng::Application> startGame(const AppOptions& o, eng::Engine& engine) {
    // Stays null for a built-in scene, which has no application behind it.
    std::unique_ptr<eng::Application> app;
    if (!o.devScene.empty()) {
        engine.director().setDesignResolutionSize(eng::Size(1024, 768));
        engine.director().runWithScene(makeDevScene(o.devScene));
        engine.director().setLifecycleHandlers(
            [] {
                eng::director().pause();
                eng::audio().pauseAllEffects();
            },
            [] {
                eng::director().resume();
                eng::audio().resumeAllEffects();
            });
    } else {
        // The order matters: globals are reset before anything new is set up, the learning record
        // takes its folder from the running engine, and the screens are registered before the
        // application launches.
        resetGlobalsForNewProcess();
        progress::RecorderOptions record;
        record.dataDir = engine.writablePath();
        progress::startLearningRecord(record);
        registerLumirrowScreens();
        app = createLumirrowApplication();
        // The handlers keep a plain pointer. It stays good when the unique_ptr is returned, and
        // finish() releases the application only after the engine is down.
        eng::Application* a = app.get();
        engine.director().setLifecycleHandlers([a] { a->applicationDidEnterBackground(); },
                                               [a] { a->applicationWillEnterForeground(); });
        // A failed launch is only logged; the run goes on to the frame loop all the same.
        if (!app->applicationDidFinishLaunching()) ENG_LOGW("app", "the game did not start");
    }
    return app;
}

// --screenshot: the last frame (with no frame run, --seconds 0, the first frame as it stands).
bool saveLastFrame(const AppOptions& o, eng::Engine& engine, std::ostream& err) {
    eng::Image img;
    if (!engine.renderer().drawsPixels() || !engine.director().captureFrame(img) ||
        !eng::savePng(img, o.screenshot, false)) {
        err << "lumirrow: cannot save the screenshot " << o.screenshot << "\n";
        return false;
    }
    // Reaches --events-out only while the listener is still set, so finish() calls this before it
    // removes the listener.
    eng::GameEvent e;
    e.kind = "screenshot";
    e.file = o.screenshot;
    engine.events().add(std::move(e));
    return true;
}

}  // namespace

// Everything one run of the game holds from its start to its end.
struct GameRun::State {
    AppOptions options;
    Recording replay;
    std::optional<uint64_t> seed;
    RunOutputs out;
    // Members are destroyed in reverse order, so the window outlasts the application and the loop
    // declared below it.
    SdlSession sdl;
    std::unique_ptr<eng::Application> app;
    // The quit handler sets this through a reference and the frame loop reads it through a
    // pointer.
    bool quit = false;
    // True between the engine's boot and its shutdown; it tells finish() and the destructor
    // whether there is anything to take down.
    bool engineUp = false;
    std::unique_ptr<FrameLoop> loop;
};

GameRun::GameRun() = default;

// A run dropped without finish() is still closed properly, its messages going to a stream nobody
// reads.
GameRun::~GameRun() {
    if (s_ && s_->engineUp) {
        std::ostringstream ignored;
        finish(ignored);
    }
}

// False also before start() has built the loop and after finish() has dropped it.
bool GameRun::step() { return s_ && s_->loop && s_->loop->step(); }

void GameRun::waitForNextFrame() {
    if (s_ && s_->loop) s_->loop->waitForNextFrame();
}

// Read this before finish(): once the loop is gone the count is 0.
long long GameRun::framesRun() const { return s_ && s_->loop ? s_->loop->framesRun() : 0; }

// The run's start, step by step: the pack, the recording to replay, the files to write, the
// display, the engine, the game, the frame loop.
int GameRun::start(const AppOptions& o, std::ostream& err) {
    s_ = std::make_unique<State>();
    State& s = *s_;
    s.options = o;
    eng::LogLevel level = eng::LogLevel::Info;
    eng::parseLogLevel(o.logLevel, level);
    // Set before the other steps, so that their messages already obey it.
    eng::setLogLevel(level);

    std::string resources;
    if (auto code = choosePack(o, resources, err)) return *code;
    if (auto code = readReplay(o, s.replay, err)) return *code;
    // A seed on the command line wins over the one named in the recording.
    s.seed = o.seed ? o.seed : s.replay.seed;
    // A recording is only worth keeping if its replay draws the same random numbers: without a
    // seed of its own, a recorded game gets one and names it in the file.
    if (!s.seed && !o.record.empty()) s.seed = (uint64_t(eng::random32()) << 32) | eng::random32();
    if (auto code = openOutputs(o, s.seed, s.out, err)) return *code;

    std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::string language = o.language.empty() ? languageFromEnvironment() : o.language;

    eng::EngineConfig cfg;
    cfg.windowWidth = o.width;
    cfg.windowHeight = o.height;
    cfg.deviceLanguage = language;
    cfg.dataDir = dataDir;
    cfg.resourcePaths = {resources};
    cfg.eventsKept = 0;  // --events-out streams them; nothing here reads them back
    cfg.fonts = eng::makeTtfFontRasteriser((fs::path(resources) / "fonts").string());
    std::unique_ptr<eng::EventSource> live;
    // The splash's picture is decoded while the window and its GL driver are made (some 100 ms
    // on a machine without a graphics card), so the first frame need not wait for it.
    if (!o.headless && o.devScene.empty()) {
        std::string splash = (fs::path(resources) / SplashScreen::kPicture).string();
        std::error_code ec;
        if (fs::is_regular_file(splash, ec)) cfg.decodingAhead.start(SplashScreen::kPicture, splash);
    }
    // Comes after the pack, the recording and the output files, so a mistake in any of those ends
    // the run without a window flashing up.
    if (auto code = openDisplay(o, s.sdl, cfg, live, err)) return *code;
    // The recording is copied, not moved, because its last event's time is needed further down to
    // find the end of a headless run.
    cfg.events = std::make_unique<AppEventSource>(std::move(live), s.replay,
                                                  s.out.record.is_open() ? &s.out.record : nullptr,
                                                  o.seconds.has_value());

    // Installed before the engine boots, so that random draws made while the engine and the game
    // start follow the seed too.
    if (s.seed) eng::setRandomSource(eng::seededRandomSource(*s.seed));
    eng::Engine& engine = eng::Engine::boot(std::move(cfg));
    s.engineUp = true;
    // Each line is flushed at once, so a program reading along sees events as they happen. The
    // stream belongs to the State or is standard output, and finish() removes the listener before
    // either could go.
    if (std::ostream* events = s.out.events)
        engine.events().setListener([events](const eng::GameEvent& e) { *events << e.toJson() << '\n' << std::flush; });

    bool& quit = s.quit;
    engine.director().setQuitHandler([&quit] { quit = true; });
    s.app = startGame(o, engine);

    long long frames = -1;  // endless: until the window closes
    if (o.seconds) {
        // Frames are sixtieths of a second: --seconds 2.5 runs 150.
        frames = std::llround(*o.seconds * 60.0);
    } else if (o.headless) {
        // Ends one second after the last event: an event at 10 s gives 660 frames, an empty
        // recording 60. In a window a replay has no such end, and play goes on from there.
        double last = s.replay.events.empty() ? 0 : s.replay.events.back().t;
        frames = std::llround((last + 1.0) * 60.0);
    }
    FrameLoop::Settings loopSettings;
    loopSettings.frames = frames;
    loopSettings.window = !o.headless;
    loopSettings.wholeFrames = o.wholeFrames;
    loopSettings.holdSlowMotion = o.lowPower;
    loopSettings.stats = s.out.stats.get();
    loopSettings.quit = &quit;
    // Times are rounded to the nearest frame: 12.5 s is frame 750.
    for (auto& [t, file] : o.screenshotsAt) loopSettings.screenshots.push_back({std::llround(t * 60.0), file});
    // Has to come after the game has started, since the constructor already saves the pictures
    // asked for at time 0.
    s.loop = std::make_unique<FrameLoop>(engine, std::move(loopSettings));
    return -1;
}

// The run's end: the screenshots that failed, the last frame, the files closed, the engine down.
int GameRun::finish(std::ostream& err) {
    // Reports failure when the engine never came up, and on a second call.
    if (!s_ || !s_->engineUp) return kExitFailure;
    State& s = *s_;
    eng::Engine& engine = eng::Engine::get();
    int code = kExitOk;
    // Failed pictures were only collected during the run; one is enough to change the exit code,
    // but the rest of the ending is still carried out.
    for (const std::string& file : s.loop->failedScreenshots()) {
        err << "lumirrow: cannot save the screenshot " << file << "\n";
        code = kExitFailure;
    }
    if (!s.options.screenshot.empty() && !saveLastFrame(s.options, engine, err)) code = kExitFailure;
    if (s.out.record.is_open()) s.out.record.flush();
    if (s.out.stats) s.out.stats->finish();
    // Stopped while the engine is still up, as it was started.
    progress::stopLearningRecord();
    engine.events().setListener({});
    // The loop holds a reference to the engine and a pointer to the statistics, so it goes before
    // the shutdown.
    s.loop.reset();
    eng::Engine::shutdown();
    // Cleared so that the destructor does not finish the run a second time.
    s.engineUp = false;
    s.app.reset();
    // Puts the default random source back, so a later run in the same process does not carry on
    // with this seed.
    if (s.seed) eng::setRandomSource({});
    return code;
}

int runGame(const AppOptions& o, std::ostream& err) {
    GameRun run;
    int code = run.start(o, err);
    // The engine is not up in this case, so finish() is not called; the State's own destructors
    // close what was opened.
    if (code >= 0) return code;
    // Headless frames follow one another without a pause; only a window keeps to the clock.
    while (run.step())
        if (!o.headless) run.waitForNextFrame();
    return run.finish(err);
}

int lumirrowMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    AppOptions options;
    int code = parseCommandLine(argc, argv, options, out, err);
    if (code >= 0) return code;
    return runGame(options, err);
}

}  // namespace lumirrow
