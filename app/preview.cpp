/*
 * Checks one particle or skeleton file, prints what it holds and what of it cannot be shown, then
 * plays it at 60 ticks a second into PNG frames or a window. The subcommand's lambdas share one
 * options object: configure binds the command line to it, and run hands it to runPreview. There
 * the options and files are checked before the engine boots, so a bad file ends the run with a
 * reason and without opening a window. The engine configuration must be complete before boot, and
 * the scene is built from the file again through the engine's own loaders.
 */
#include "app/preview.hpp"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>

#include "app/lumirrow_app.hpp"
#include "engine/backend/image.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_config.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/skeleton/skeleton_animation.hpp"

namespace lumirrow {
namespace {

namespace fs = std::filesystem;

// The cast matters: std::tolower is undefined for negative values, which a plain char can hold for
// bytes outside ASCII in a file name.
std::string lower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An infinite rate is worded separately, because a number per second would tell the reader
// nothing. A negative duration prints as "endless", so -1 is never shown as "-1 s".
void describe(const eng::ParticleConfig& c, std::ostream& out) {
    float rate = c.emissionRate();
    std::ostringstream emission;
    if (std::isinf(rate)) emission << "refilled every frame (lifespan 0, variance " << c.lifeVar << " s)";
    else emission << rate << " per second, lifespan " << c.life << " s";
    out << "particles: " << c.maxParticles << " at most, " << emission.str() << ", duration "
        << (c.duration < 0 ? std::string("endless") : std::to_string(c.duration) + " s") << ", "
        << (c.mode == eng::EmitterMode::Gravity ? "gravity" : "radius") << " mode\n";
    out << "picture: "
        << (c.textureFileName.empty() ? std::string("(none named)") : "\"" + c.textureFileName + "\"")
        << (c.textureImageData.empty() ? "" : ", embedded picture data") << "\n";
}

// Names are printed in quotes, just as --skin and --animation take them, so a reader can copy them
// from this list.
void describe(const eng::SkeletonData& d, const eng::Atlas& a, std::ostream& out) {
    out << "skeleton: version " << (d.version.empty() ? "?" : d.version) << ", " << d.bones.size() << " bones, "
        << d.slots.size() << " slots, " << a.regions.size() << " atlas regions on " << a.pages.size() << " pages\n";
    out << "skins:";
    for (const auto& s : d.skins) out << " \"" << s.name << "\"";
    out << "\nanimations:";
    for (const auto& an : d.animations) out << " \"" << an.name << "\" (" << an.duration << " s)";
    out << "\n";
}

// The drop-in check: one line naming what the game will not show of the file, so that an artist
// sees at once whether a file plays as made.
void summarise(const std::string& name, const std::vector<std::string>& unshown, std::ostream& out) {
    if (unshown.empty()) {
        out << name << ": everything shows\n";
        return;
    }
    out << name << ": cannot show: ";
    // The separator goes in front of each entry but the first, so two entries read "a; b" with
    // nothing trailing.
    for (size_t i = 0; i < unshown.size(); ++i) out << (i ? "; " : "") << unshown[i];
    out << "\n";
}

// A picture beside the file or in the pack.
bool pictureFound(const fs::path& folder, const std::string& resources, const std::string& name) {
    std::error_code ec;
    // An empty name never counts as found. The error_code overloads report an unreadable path as
    // not found instead of throwing.
    return !name.empty() && (fs::is_regular_file(folder / name, ec) || fs::is_regular_file(fs::path(resources) / name, ec));
}

// Closes the window and then SDL video on every way out of runPreview, early failures included.
// Each member is set only once its step has been tried, so the destructor undoes just what was
// really opened.
struct SdlVideo {
    bool video = false;
    SDL_Window* window = nullptr;
    ~SdlVideo() {
        if (window) SDL_DestroyWindow(window);
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
};

}  // namespace

// Exit codes tell the cases apart: kExitUsage for bad options or input files that cannot be
// opened, kExitFailure for content that does not parse or output that cannot be written, and
// kExitNoDisplay when --show gets no window.
int runPreview(const PreviewOptions& o, std::ostream& out, std::ostream& err) {
    // Prints the reason and yields the exit code, so that a check can report and leave in one
    // return statement.
    auto usage = [&](const std::string& why) {
        err << "lumirrow preview: " << why << "\n";
        return kExitUsage;
    };
    eng::LogLevel level = eng::LogLevel::Info;
    if (!eng::parseLogLevel(o.logLevel, level)) return usage("--log-level takes debug, info, warn, error or off");
    eng::setLogLevel(level);
    if (o.width < 1 || o.height < 1 || o.width > 8192 || o.height > 8192) return usage("--size takes WxH from 1 to 8192");
    // These range checks are written as a negated "in range" because every comparison with NaN is
    // false: NaN is refused here, while a test such as seconds <= 0 would let it through.
    if (!(o.seconds > 0 && o.seconds <= 3600)) return usage("--seconds takes a number from 0 to 3600");
    if (!(o.every > 0 && o.every <= 3600)) return usage("--every takes a positive number of seconds");
    // Zero is allowed and stands for "not given": a skeleton is then fitted into the view and
    // particles are drawn at 1.
    if (!(o.scale >= 0 && o.scale < 1000)) return usage("--scale takes a positive factor");

    std::error_code ec;
    fs::path file(o.file);
    if (!fs::is_regular_file(file, ec)) return usage("no such file: " + o.file);
    std::string ext = lower(file.extension().string());
    bool particles = ext == ".plist";
    if (!particles && ext != ".json" && ext != ".skel")
        return usage("FILE must be a particle .plist or a skeleton .json or .skel");
    // replace_extension changes the path it is called on, so it works on a copy and file keeps its
    // own name: hero.json gives hero.atlas.
    fs::path atlasPath = o.atlas.empty() ? fs::path(file).replace_extension(".atlas") : fs::path(o.atlas);

    // Read the files here first: the loaders fall back quietly to empty nodes, a content maker
    // needs the reason.
    std::string why;
    const std::string resourcesDir = o.resources.empty() ? defaultResourcesDir() : o.resources;
    const std::optional<std::string> text = eng::readWholeFile(file);
    if (!text) return usage("cannot read " + o.file);
    eng::ParticleConfig config;
    eng::SkeletonData data;
    eng::Atlas atlas;
    if (particles) {
        if (!eng::parseParticleConfig(*text, config, &why)) {
            err << "lumirrow preview: " << o.file << ": " << why << "\n";
            return kExitFailure;
        }
        describe(config, out);
        std::vector<std::string> unshown;
        std::vector<uint8_t> embedded;
        // The named picture is tried first, and the embedded data is decoded only when that is not
        // found. Either one is enough; the picture is listed as unshown only when both fail.
        if (!pictureFound(fs::absolute(file, ec).parent_path(), resourcesDir, config.textureFileName) &&
            !eng::decodeEmbeddedImage(config.textureImageData, embedded))
            unshown.push_back(config.textureFileName.empty()
                                  ? "its picture (no textureFileName, no textureImageData)"
                                  : "its picture (\"" + config.textureFileName + "\" not found, no usable textureImageData)");
        summarise(file.filename().string(), unshown, out);
    } else {
        // The atlas is required for a skeleton. A missing one is reported as a usage error, since
        // --atlas can point to it.
        const std::optional<std::string> atlasText = eng::readWholeFile(atlasPath.string());
        if (!atlasText) return usage("no atlas " + atlasPath.string() + " (give one with --atlas)");
        if (!eng::parseSkeletonFile(*text, data, 1, &why)) {
            err << "lumirrow preview: " << o.file << ": " << why << "\n";
            return kExitFailure;
        }
        if (!eng::parseAtlas(*atlasText, atlas, &why)) {
            err << "lumirrow preview: " << atlasPath.string() << ": " << why << "\n";
            return kExitFailure;
        }
        describe(data, atlas, out);
        std::vector<std::string> unshown = eng::describeUnshown(data, atlas);
        // Pages are looked for beside the atlas, which --atlas may place in another folder than
        // the skeleton. Missing ones join the list that describeUnshown began.
        for (const eng::AtlasPage& page : atlas.pages)
            if (!pictureFound(fs::absolute(atlasPath, ec).parent_path(), resourcesDir, page.name))
                unshown.push_back("atlas page \"" + page.name + "\" (not found)");
        summarise(file.filename().string(), unshown, out);
        // Checked after describe has printed the names, so whoever mistyped one has the valid
        // choices right above the error.
        if (!o.animation.empty() && !data.findAnimation(o.animation)) return usage("no animation \"" + o.animation + "\"");
        if (!o.skin.empty() && !data.findSkin(o.skin)) return usage("no skin \"" + o.skin + "\"");
    }
    // Made before the engine boots, so an unusable output folder stops the run before any
    // rendering. The result is judged by whether the folder is there, so one that already exists
    // will do.
    if (!o.show) {
        fs::create_directories(o.out, ec);
        if (!fs::is_directory(o.out, ec)) {
            err << "lumirrow preview: cannot make the folder " << o.out << "\n";
            return kExitFailure;
        }
    }

    // Declared ahead of cfg, the scene and the nodes. Locals are destroyed in reverse order, so
    // the window and SDL outlast all of these.
    SdlVideo sdl;
    eng::EngineConfig cfg;
    cfg.windowWidth = o.width;
    cfg.windowHeight = o.height;
    // The file's own folder first (its pictures lie beside it), then the pack.
    fs::path folder = fs::absolute(file, ec).parent_path();
    cfg.resourcePaths = {folder.string(), resourcesDir};
    std::unique_ptr<eng::EventSource> events;
    if (o.show) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            err << "lumirrow preview: cannot open a display (" << SDL_GetError() << "); leave out --show to save frames\n";
            return kExitNoDisplay;
        }
        // Set only after the init succeeded, so that the destructor's SDL_QuitSubSystem pairs with
        // a real init.
        sdl.video = true;
        sdl.window = eng::makeSdlWindow("Lumirrow preview: " + file.filename().string(), o.width, o.height,
                                        SDL_WINDOW_RESIZABLE);
        if (sdl.window) cfg.renderer = eng::makeSdlWindowRenderer(sdl.window);
        // Catches both failures at once: without a window no renderer is made, and cfg.renderer is
        // still null.
        if (!cfg.renderer) {
            err << "lumirrow preview: cannot open a window (" << SDL_GetError() << ")\n";
            return kExitNoDisplay;
        }
        events = eng::makeSdlEventSource(sdl.window);
        cfg.events = std::move(events);
    } else {
        // Draws without a display, so headless runs work where no window can be opened. cfg.events
        // stays unset here.
        cfg.renderer = eng::makeSoftwareRenderer(o.width, o.height);
    }
    // cfg is moved from and must not be read after this. From here on a run has to reach
    // Engine::shutdown below, which is why later failures set code and leave the loop instead of
    // returning.
    eng::Engine& engine = eng::Engine::boot(std::move(cfg));
    bool quit = false;
    // The handler holds a reference to the local quit, which the main loop tests before each
    // frame.
    engine.director().setQuitHandler([&quit] { quit = true; });
    // The design size equals the requested view size, so positions and the fit below can be worked
    // out in the numbers of --size.
    engine.director().setDesignResolutionSize(eng::Size(float(o.width), float(o.height)));

    auto scene = eng::Scene::create();
    eng::Vec2 centre(o.width / 2.0f, o.height / 2.0f);
    std::shared_ptr<eng::ParticleSystem> system;
    if (particles) {
        // Only the file name is passed; its folder was put first in cfg.resourcePaths above, which
        // is where it is to be found.
        system = eng::ParticleSystem::create(file.filename().string());
        system->setPosition(centre);
        system->setScale(o.scale > 0 ? float(o.scale) : 1.0f);
        scene->addChild(system);
    } else {
        // The atlas goes in as an absolute path because --atlas may name a file outside the
        // resource folders.
        auto node = eng::SkeletonAnimation::createWithJsonFile(file.filename().string(),
                                                               fs::absolute(atlasPath, ec).string());
        if (!o.skin.empty()) node->setSkin(o.skin);
        std::string anim = o.animation;
        // Without --animation the first one in the file plays. A skeleton with no animations
        // leaves anim empty and is shown without one.
        if (anim.empty() && !node->getSkeleton().data().animations.empty())
            anim = node->getSkeleton().data().animations.front().name;
        if (!anim.empty()) node->setAnimation(0, anim, !o.once);
        // Fit the first pose into the middle of the view.
        eng::Rect b = node->getSkeletonBounds();
        float s = float(o.scale);
        if (s <= 0) {
            s = 1;
            // Fits the skeleton into 80% of the view, with the tighter side deciding, and never
            // enlarges it. With a view of 1024x768 and bounds of 400x1536 the factors are 1, 2.048
            // and 0.4, so s is 0.4. Empty bounds keep s at 1, which also avoids dividing by zero.
            if (b.size.width > 0 && b.size.height > 0)
                s = std::min({1.0f, 0.8f * o.width / b.size.width, 0.8f * o.height / b.size.height});
        }
        node->setScale(s);
        // The skeleton's origin need not be the middle of its bounds, so the scaled middle is
        // subtracted. With bounds centred on (0, 300), s 0.4 and the view's centre at (512, 384),
        // the node goes to (512, 264).
        node->setPosition(centre - eng::Vec2(b.getMidX(), b.getMidY()) * s);
        scene->addChild(node);
        out << "playing \"" << (anim.empty() ? std::string("(none)") : anim) << "\"" << (o.skin.empty() ? "" : " in skin \"" + o.skin + "\"")
            << "\n";
    }
    engine.director().runWithScene(scene);

    const long long frames = std::llround(o.seconds * 60.0);
    // At least 1, because an --every shorter than half a frame rounds to 0 and the modulo in the
    // loop would divide by zero. The defaults of 2 s and 0.25 s give 120 frames with every 15th
    // saved, so 8 pictures.
    const long long saveEvery = std::max<long long>(1, std::llround(o.every * 60.0));
    int code = kExitOk;
    int saved = 0;
    // Saves the current picture under the next free number. The number counts saved pictures, not
    // ticks, so names run frame_0000, frame_0001 without gaps; the time printed comes from the
    // tick, so tick 15 shows 0.25 s. A failure is passed on through code, which the loop checks
    // after each call.
    auto save = [&](long long frame) {
        eng::Image img;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%04d.png", saved);
        fs::path path = fs::path(o.out) / name;
        if (!engine.renderer().readPixels(nullptr, img) || !eng::savePng(img, path.string(), true)) {
            err << "lumirrow preview: cannot save " << path.string() << "\n";
            code = kExitFailure;
            return;
        }
        out << path.string() << " (" << frame / 60.0 << " s)\n";
        ++saved;
    };
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 next = SDL_GetPerformanceCounter();
    // A window without --seconds runs until it is closed. With --seconds, and always when
    // headless, the frame count ends the loop. Counting from 1 makes f the number of ticks done
    // once tick returns.
    for (long long f = 1; !quit && (o.show ? (!o.secondsGiven || f <= frames) : f <= frames); ++f) {
        // The step is fixed and not measured, so headless frames show the same moments however
        // slow the machine is.
        engine.director().tick(1.0f / 60.0f);
        // Waits until emission has ended and the last particle is gone, so a restart does not cut
        // off the tail of the effect. For a skeleton system is null, and --restart does nothing.
        if (system && o.restart && !system->isActive() && system->getParticleCount() == 0) system->resetSystem();
        if (o.show) {
            // next is a running deadline, not a delay from now, so the fractions of a millisecond
            // SDL_Delay cannot wait do not add up. A late frame moves the deadline to now, so the
            // loop does not race to catch up.
            next += freq / 60;
            Uint64 now = SDL_GetPerformanceCounter();
            // The comparison must come first: the counters are unsigned, and next - now would wrap
            // to a huge delay if the deadline had passed.
            if (next > now) SDL_Delay(Uint32((next - now) * 1000 / freq));
            else next = now;
        } else if (f % saveEvery == 0 || f == frames) {
            // The last frame is saved even when it is off the interval: 1 s with --every 0.7 saves
            // ticks 42 and 60.
            save(f);
            if (code != kExitOk) break;
        }
    }
    eng::Engine::shutdown();
    return code;
}

// The options live in shared pointers because the lambdas outlive this function and the parser
// writes into the bound fields later, between configure and run.
Subcommand makePreviewSubcommand() {
    auto o = std::make_shared<PreviewOptions>();
    auto size = std::make_shared<std::string>();
    Subcommand s;
    s.name = "preview";
    s.description =
        "Show a particle .plist or a skeleton .json or .skel (with its .atlas), say what of it cannot be shown, "
        "and save PNG frames";
    s.configure = [o, size](CLI::App& app) {
        app.add_option("FILE", o->file, "A particle .plist, or a skeleton .json or .skel with its .atlas beside it")->required();
        app.add_option("--atlas", o->atlas, "The skeleton's atlas (default: FILE with .atlas)");
        app.add_option("--animation", o->animation, "Skeleton animation to play (default: the first)");
        app.add_option("--skin", o->skin, "Skeleton skin (default: \"default\")");
        app.add_flag("--once", o->once, "Play the animation once instead of looping");
        app.add_flag("--restart", o->restart, "Fire a one-shot particle system again when it has finished");
        // default_val also stores the value in the field, whereas default_str further down changes
        // only the help text; there the field keeps its initial value.
        app.add_option("--seconds", o->seconds, "Seconds to render (headless), or to show before closing")->default_val(2);
        app.add_option("--every", o->every, "Seconds between saved frames")->default_val(0.25);
        app.add_option("--out", o->out, "Folder for the PNG frames")->default_val("preview");
        app.add_flag("--show", o->show, "Show it in a window instead of saving frames");
        app.add_option("--size", *size, "View size in pixels, WxH (default 1024x768)");
        app.add_option("--scale", o->scale, "Scale (default: fit a skeleton into the view, particles at 1)");
        app.add_option("--resources", o->resources, "Resource pack searched after FILE's folder")
            ->default_str(defaultResourcesDir());
        app.add_option("--log-level", o->logLevel, "debug, info, warn, error or off")->default_str("info");
        // The default also fills seconds, so its value cannot tell whether the user gave it.
        // Counting the option after parsing can, and a window run depends on that.
        app.callback([o, &app] { o->secondsGiven = app.count("--seconds") > 0; });
    };
    s.run = [o, size]() {
        if (!size->empty()) {
            int w = 0, h = 0;
            char x = 0, extra = 0;
            // The second %c catches trailing text: "800x600" fills three items and passes,
            // "800x600px" fills four and "800x" two, and both are refused. The range is checked
            // later, in runPreview.
            if (std::sscanf(size->c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X')) {
                std::cerr << "lumirrow preview: --size takes WxH such as 800x600\n";
                return kExitUsage;
            }
            o->width = w;
            o->height = h;
        }
        return runPreview(*o, std::cout, std::cerr);
    };
    return s;
}

}  // namespace lumirrow
