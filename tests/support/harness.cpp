/*
 * Drives the real engine and game from a test, without a window loop: it boots them with chosen
 * options, feeds input, runs frames by hand and reads back the scene, the event log and pixels.
 * Input goes through one queue and takes effect only when a frame is ticked, so the touch
 * functions need a later frame while the tap, drag and key helpers run their own. Lookups walk the
 * running scene afresh on each call. Starting and stopping share one pair of functions, which the
 * constructor, destructor and restart all use, and the data folder outlives a restart.
 */
#include "tests/support/harness.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "bridge/DesktopPlatformSide.hpp"
#include "bridge/PlatformSide.hpp"
#include "engine/application.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "games/Screens.hpp"
#include "progress/Recorder.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/AppDelegate.hpp"
#include "tests/shell/string_table.hpp"

namespace harness {

namespace {
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

// An environment variable that is set but empty counts as unset, so the built-in folder is used
// then.
std::string packDir() {
    if (const char* env = std::getenv("LUMIRROW_RESOURCES"); env && *env) return env;
    return LUMIRROW_TEST_PACK_DIR;
}

// mkdtemp overwrites the X characters in place and needs a writable, NUL-terminated buffer, hence
// the copy into a vector. An empty string means the folder could not be made; otherwise the caller
// owns it and has to remove it.
std::string makeTempDir(const std::string& prefix) {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return {};
    return buf.data();
}

// Makes two words read alike in one language by copying the first word's text over the second's in
// a private copy of the table. Keys join type and index without a separator: type 3, index 12
// gives "word312". If either key is absent, or the twin's array has no entry for the language, the
// table is written unaltered. The folder is left for the caller to delete.
std::string twinWordsFolder(int language, int likeType, int likeIndex, int twinType, int twinIndex) {
    auto data = eng::Resources().readStringArrayDict(packDir() + "/MultiLanguage.plist");
    std::map<std::string, std::vector<std::string>> table(data.begin(), data.end());
    const std::string like = "word" + std::to_string(likeType) + std::to_string(likeIndex);
    const std::string twin = "word" + std::to_string(twinType) + std::to_string(twinIndex);
    if (table.count(like) && table.count(twin) && size_t(language) < table[twin].size())
        table[twin][size_t(language)] = table[like][size_t(language)];
    std::string dir = makeTempDir("lumirrow-twins");
    shelltest::writeFile(dir + "/MultiLanguage.plist", shelltest::stringTableXml(table));
    return dir;
}

// The error_code overload matters here: an exception leaving a destructor would end the whole test
// run.
TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

// Only a folder made here is marked as owned and deleted at the end. One passed in by the test
// survives, so a second harness can open the same data.
Harness::Harness(Options options) : options_(std::move(options)) {
    if (options_.dataDir.empty()) {
        dataDir_ = makeTempDir();
        ownsDataDir_ = true;
    } else {
        dataDir_ = options_.dataDir;
    }
    boot();
}

Harness::~Harness() {
    shutdown();
    if (ownsDataDir_ && !dataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

// Also runs on every restart, so it sets all per-run state again: the script position returns to 0
// and the seeded stream starts over. With a script of {7, 9} the first two draws give 7 and 9, and
// the third is the first seeded number.
void Harness::boot() {
    // The random source: scripted values first, then a seeded stream.
    auto script = options_.randomScript;
    auto seeded = eng::seededRandomSource(options_.seed);
    randomPos_ = 0;
    eng::setRandomSource([this, script, seeded]() mutable -> uint32_t {
        if (randomPos_ < script.size()) return script[randomPos_++];
        return seeded();
    });

    eng::EngineConfig cfg;
    cfg.windowWidth = options_.width;
    cfg.windowHeight = options_.height;
    cfg.deviceLanguage = options_.language;
    cfg.dataDir = dataDir_;
    cfg.resourcePaths = options_.overlays;
    // The main resource folder must stay last in the list, after the overlays, because the default
    // font path below is built from back().
    cfg.resourcePaths.push_back(options_.resources.empty() ? packDir() : options_.resources);
    if (options_.renderer) cfg.renderer = options_.renderer();
    else if (options_.screenshots) cfg.renderer = eng::makeSoftwareRenderer(options_.width, options_.height);
    cfg.fonts = options_.fonts ? options_.fonts()
                               : eng::makeTtfFontRasteriser((std::filesystem::path(cfg.resourcePaths.back()) / "fonts").string());
    // The raw pointer is taken before the move, since the engine owns the queue from then on. It
    // is valid only until the engine shuts down, where it is set to null.
    auto queue = std::make_unique<eng::QueuedEventSource>();
    queue_ = queue.get();
    cfg.events = std::move(queue);
    eng::Engine::boot(std::move(cfg));
    // Pixels are drawn only when a test asks for a screenshot.
    eng::director().setRenderEveryFrame(false);

    // Shared pictures stay in the test's own folder (a test may have installed its own platform side).
    if (auto* desktop = dynamic_cast<DesktopPlatformSide*>(&platformSide())) desktop->setPicturesFolder(dataDir_);

    // Without bootGame only the engine runs: no application object, no lifecycle handlers and no
    // reset of the globals, which a test then has to do itself.
    if (options_.bootGame) {
        resetGlobalsForNewProcess();
        if (options_.learningRecord) {
            progress::RecorderOptions record;
            record.dataDir = dataDir_;
            record.writerThread = false;
            // Times run with the game's own clock (from the real date), so play sessions last what
            // the game played however fast the test runs.
            progress::startLearningRecord(record, options_.recordClock ? options_.recordClock()
                                                                       : progress::makeGameTimeClock(wallSeconds()));
        }
        // Once per process: a test may have put stand-ins in the directory for some screens.
        if (!hasScreen(ScreenId::Main_Screen)) registerLumirrowScreens();
        app_ = createLumirrowApplication();
        // The handlers hold a plain pointer, so the application object has to live for as long as
        // the engine can call them.
        eng::Application* app = app_.get();
        eng::director().setLifecycleHandlers([app] { app->applicationDidEnterBackground(); },
                                             [app] { app->applicationWillEnterForeground(); });
        app_->applicationDidFinishLaunching();
    }
}

// The order mirrors the start. The learning record stops first, while the engine whose game time
// its clock may follow still exists; the engine goes before the application its handlers point to.
// The random source is cleared last because its lambda captures this harness.
void Harness::shutdown() {
    progress::stopLearningRecord();
    eng::Engine::shutdown();
    app_.reset();
    queue_ = nullptr;
    eng::setRandomSource({});
}

// Keeps the options and the data folder, so the game finds what it saved before. Node pointers
// obtained earlier must not be used afterwards.
void Harness::restart() {
    shutdown();
    boot();
}

void Harness::run(std::shared_ptr<eng::Scene> scene) { eng::director().runWithScene(std::move(scene)); }

void Harness::frames(int n) {
    for (int i = 0; i < n; ++i) eng::director().tick(kFrame);
}

// Rounds to whole frames: 0.25 s runs 15 frames, while 0.008 s (0.48 of a frame) runs none.
void Harness::advance(double seconds) { frames(static_cast<int>(std::llround(seconds * 60.0))); }

double Harness::time() const { return eng::director().getTotalTime(); }

namespace {
// Tests speak in design coordinates, but the event carries window pixels, converted with the
// director's mapping at the moment of queuing.
eng::InputEvent touchEvent(eng::InputEvent::Type type, Vec2 design, int id) {
    eng::InputEvent e;
    e.type = type;
    e.touchId = id;
    e.pixel = eng::director().convertToUI(design);
    return e;
}
eng::InputEvent simple(eng::InputEvent::Type type, std::string text = {}) {
    eng::InputEvent e;
    e.type = type;
    e.text = std::move(text);
    return e;
}
}  // namespace

void Harness::touchDown(Vec2 p, int id) { queue_->push(touchEvent(eng::InputEvent::Type::TouchDown, p, id)); }
void Harness::touchMove(Vec2 p, int id) { queue_->push(touchEvent(eng::InputEvent::Type::TouchMove, p, id)); }
void Harness::touchUp(Vec2 p, int id) { queue_->push(touchEvent(eng::InputEvent::Type::TouchUp, p, id)); }

// Down and up are queued together, so a single frame receives both.
void Harness::tap(Vec2 p) {
    touchDown(p);
    touchUp(p);
    frames(1);
}

// A missing node fails the test without crashing it, and still uses one frame, just as a
// successful tap does.
void Harness::tap(const eng::Node* node) {
    if (!node) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << "tap on a node that was not found";
        frames(1);
        return;
    }
    tap(centerOf(node));
}

// Each step gets its own frame, so a path of 3 points takes 4 frames: the down, two moves, and the
// up at the last point. An empty path sends nothing and runs no frame.
void Harness::drag(const std::vector<Vec2>& path, int id) {
    if (path.empty()) return;
    touchDown(path.front(), id);
    frames(1);
    for (size_t i = 1; i < path.size(); ++i) {
        touchMove(path[i], id);
        frames(1);
    }
    touchUp(path.back(), id);
    frames(1);
}

void Harness::back() {
    queue_->push(simple(eng::InputEvent::Type::Back));
    frames(1);
}
void Harness::type(const std::string& text) {
    // One character a frame, as a keyboard delivers them.
    size_t i = 0;
    while (i < text.size()) {
        // The lead byte of a UTF-8 character gives its length, tested from the largest down: 0xC3,
        // which starts "é", falls through to 2 bytes. If the text ends inside a character, substr
        // returns the shorter rest and the loop still ends.
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0xF0) n = 4;
        else if (c >= 0xE0) n = 3;
        else if (c >= 0xC0) n = 2;
        queue_->push(simple(eng::InputEvent::Type::Text, text.substr(i, n)));
        frames(1);
        i += n;
    }
}
void Harness::backspace() {
    queue_->push(simple(eng::InputEvent::Type::Backspace));
    frames(1);
}
void Harness::enter() {
    queue_->push(simple(eng::InputEvent::Type::Enter));
    frames(1);
}
void Harness::background() {
    queue_->push(simple(eng::InputEvent::Type::Background));
    frames(1);
}
void Harness::foreground() {
    queue_->push(simple(eng::InputEvent::Type::Foreground));
    frames(1);
}

eng::Scene* Harness::scene() const { return eng::director().getRunningScene(); }

std::string Harness::sceneName() const {
    auto* s = scene();
    return s ? s->sceneName() : std::string();
}

// The first direct child that is a layer, or the scene itself when it has none; null only while no
// scene runs.
eng::Node* Harness::root() const {
    auto* s = scene();
    if (!s) return nullptr;
    for (auto& c : s->getChildren())
        if (dynamic_cast<eng::Layer*>(c.get())) return c.get();
    return s;
}

// Visits parents before their children, hidden nodes included. The callback must not add or remove
// children, because the loops are iterating over those lists.
void Harness::forEachNode(const std::function<void(eng::Node&)>& f) const {
    std::function<void(eng::Node&)> walk = [&](eng::Node& n) {
        f(n);
        for (auto& c : n.getChildren()) walk(*c);
    };
    if (auto* s = scene()) walk(*s);
}

std::vector<eng::Sprite*> Harness::findSprites(const std::string& file) const {
    std::vector<eng::Sprite*> out;
    forEachNode([&](eng::Node& n) {
        auto* s = dynamic_cast<eng::Sprite*>(&n);
        if (s && s->getFileName() == file) out.push_back(s);
    });
    return out;
}

eng::Sprite* Harness::findSprite(const std::string& file) const {
    auto v = findSprites(file);
    return v.empty() ? nullptr : v.front();
}

// The walk cannot be stopped early, so the check on found is what keeps the first match rather
// than the last.
eng::Label* Harness::findLabel(const std::string& text) const {
    eng::Label* found = nullptr;
    forEachNode([&](eng::Node& n) {
        auto* l = dynamic_cast<eng::Label*>(&n);
        if (!found && l && l->getString() == text) found = l;
    });
    return found;
}

eng::Node* Harness::findByTag(int tag) const {
    eng::Node* found = nullptr;
    forEachNode([&](eng::Node& n) {
        if (!found && n.getTag() == tag) found = &n;
    });
    return found;
}

// Works from the content size in the node's own space, so the anchor point needs no correction.
// The node must not be null.
Vec2 Harness::centerOf(const eng::Node* node) {
    auto s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

eng::Rect Harness::worldBox(const eng::Node* node) {
    auto s = node->getContentSize();
    return node->getNodeToWorldTransform().applyRect(eng::Rect(0, 0, s.width, s.height));
}

// Visibility and scale are checked up the whole parent chain, since a hidden or zero-scaled parent
// hides its children too. Overlapping the window partly is enough, and other nodes drawn on top
// are not considered.
bool Harness::isOnScreen(const eng::Node* node) const {
    if (!node || !node->isRunning()) return false;
    for (const eng::Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible() || n->getScaleX() == 0 || n->getScaleY() == 0) return false;
    }
    if (node->getDisplayedOpacity() == 0) return false;
    auto box = worldBox(node);
    auto win = eng::director().getWinSize();
    return box.intersectsRect(eng::Rect(0, 0, win.width, win.height)) && box.size.width > 0 && box.size.height > 0;
}

namespace {
// Events at or after the moment `since` (game seconds); all for a negative one.
bool after(const eng::GameEvent& e, double since) { return since < 0 || e.t >= since - 1e-9; }
}  // namespace

// Repeats are kept, in log order. The time filter allows 1e-9 s of slack so that rounding does not
// drop an event logged exactly at the given moment.
std::vector<std::string> Harness::effectsPlayed(double since) const {
    std::vector<std::string> out;
    for (auto& e : events().all())
        if (e.kind == "effect" && e.op == "play" && after(e, since)) out.push_back(e.file);
    return out;
}

std::vector<eng::GameEvent> Harness::eventsOf(const std::string& kind, double since) const {
    std::vector<eng::GameEvent> out;
    for (auto& e : events().all())
        if (e.kind == kind && after(e, since)) out.push_back(e);
    return out;
}

std::vector<eng::GameEvent> Harness::platformCalls(double since) const { return eventsOf("platform", since); }

// Reads the renderer's pixels directly when the director could not capture a frame.
eng::Image Harness::screenshot() {
    eng::Image img;
    if (!eng::director().captureFrame(img)) eng::Engine::get().renderer().readPixels(nullptr, img);
    return img;
}

// The log gets a screenshot event only after the file was written; on failure the caller just sees
// false.
bool Harness::saveScreenshot(const std::string& path) {
    auto img = screenshot();
    bool ok = eng::savePng(img, path, false);
    if (ok) {
        eng::GameEvent e;
        e.kind = "screenshot";
        e.file = path;
        events().add(std::move(e));
    }
    return ok;
}

}  // namespace harness
