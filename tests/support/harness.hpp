// The headless test harness: boots the whole game (or a bare engine) on the headless backends and
// drives it the way a child would — in design coordinates and seconds — while the event log shows
// what was heard, stored and asked of the platform side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

namespace eng {
class Application;
}
namespace progress {
class RecordClock;
}

namespace harness {

using eng::Vec2;

struct Options {
    int width = 1024;
    int height = 768;
    std::string language = "en";
    // Empty: a fresh temporary folder, removed afterwards. Otherwise used (and kept) as it is.
    std::string dataDir;
    // Values the random source returns first, in order; afterwards a seeded source takes over.
    std::vector<uint32_t> randomScript;
    uint64_t seed = 1;
    // Boot the game's launch handler (false: a bare engine; call run(scene) yourself).
    bool bootGame = true;
    // Resource folder; empty: the generated pack of the build.
    std::string resources;
    // Folders searched before it (a test's own string table over the real pack).
    std::vector<std::string> overlays;
    // Renderer factory for tests that look at pixels; empty: the null renderer (or SDL's software
    // renderer when `screenshots` is set).
    std::function<std::unique_ptr<eng::Renderer>()> renderer;
    // Draw real pixels (SDL's software renderer in memory) so screenshot() shows what a window would.
    bool screenshots = false;
    // Font factory; empty: the SDL_ttf rasteriser on the pack's fonts, so label widths are the ones
    // a window shows.
    std::function<std::unique_ptr<eng::FontRasteriser>()> fonts;
    // The learning record of the data folder runs with the game (committed from the frames, on the
    // main thread). The clock factory fakes its times and dates; empty: the game's own time from
    // the real date at boot.
    bool learningRecord = true;
    std::function<std::unique_ptr<progress::RecordClock>()> recordClock;
};

class Harness {
public:
    explicit Harness(Options options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Shuts the game down and boots it again on the same data folder, as a new process would.
    void restart();
    // A bare engine: make `scene` the running scene.
    void run(std::shared_ptr<eng::Scene> scene);

    // --- time -------------------------------------------------------------------------------------
    static constexpr float kFrame = 1.0f / 60.0f;
    void advance(double seconds);  // whole frames of 1/60 s
    void frames(int n = 1);
    double time() const;           // game seconds since boot

    // --- input (design coordinates) -----------------------------------------------------------------
    void tap(Vec2 p);              // down and up in the next frame
    void tap(const eng::Node* node);  // at the node's centre
    void touchDown(Vec2 p, int id = 0);  // queued; delivered with the next frame
    void touchMove(Vec2 p, int id = 0);
    void touchUp(Vec2 p, int id = 0);
    // Down at the first point, one move per frame through the others, up at the last.
    void drag(const std::vector<Vec2>& path, int id = 0);
    void back();
    void type(const std::string& text);
    void backspace();
    void enter();
    void background();
    void foreground();

    // --- what is on screen ----------------------------------------------------------------------------
    eng::Scene* scene() const;
    std::string sceneName() const;
    eng::Node* root() const;  // the running scene's first layer (the screen), or the scene
    template <class T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        forEachNode([&](eng::Node& n) {
            if (auto* t = dynamic_cast<T*>(&n)) out.push_back(t);
        });
        return out;
    }
    template <class T>
    T* find() const {
        auto v = findAll<T>();
        return v.empty() ? nullptr : v.front();
    }
    std::vector<eng::Sprite*> findSprites(const std::string& file) const;
    eng::Sprite* findSprite(const std::string& file) const;
    eng::Label* findLabel(const std::string& text) const;
    eng::Node* findByTag(int tag) const;
    // Centre of a node's content in design (world) coordinates.
    static Vec2 centerOf(const eng::Node* node);
    // The node's content rectangle in world coordinates.
    static eng::Rect worldBox(const eng::Node* node);
    // Visible through its whole parent chain, not transparent or scaled to nothing, and overlapping
    // the design area.
    bool isOnScreen(const eng::Node* node) const;
    void forEachNode(const std::function<void(eng::Node&)>& f) const;

    // --- what happened ------------------------------------------------------------------------------
    eng::EventLog& events() const { return eng::Engine::get().events(); }
    eng::UserDefaults& store() const { return eng::Engine::get().store(); }
    // Effect files played at or after `since` game seconds (all when negative). Events carry the
    // time of the frame they happened in, so what a tap plays is effectsPlayed(h.time() + kFrame / 2)
    // taken before the tap.
    std::vector<std::string> effectsPlayed(double since = -1) const;
    std::vector<eng::GameEvent> platformCalls(double since = -1) const;
    // Events of one kind at or after a moment.
    std::vector<eng::GameEvent> eventsOf(const std::string& kind, double since = -1) const;

    // The frame as a window would show it (needs a pixel renderer in Options::renderer).
    eng::Image screenshot();
    bool saveScreenshot(const std::string& path);

    const std::string& dataDir() const { return dataDir_; }
    const Options& options() const { return options_; }
    eng::QueuedEventSource& input() const { return *queue_; }

private:
    void boot();
    void shutdown();

    Options options_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
    eng::QueuedEventSource* queue_ = nullptr;
    std::unique_ptr<eng::Application> app_;
    size_t randomPos_ = 0;
};

// The generated resource pack of this build.
std::string packDir();
// A new empty temporary folder.
std::string makeTempDir(const std::string& prefix = "lumirrow-test");

// A resource folder (for Options::overlays) holding the pack's string table with one change: in
// `language`, word (twinType, twinIndex) reads like word (likeType, likeIndex). Word lists should
// never hold two words written alike, but the games must cope when one does. The caller removes
// the folder.
std::string twinWordsFolder(int language, int likeType, int likeIndex, int twinType, int twinIndex);

// Removes a folder and everything in it when the scope ends.
struct TempFolder {
    std::string path;
    ~TempFolder();
};

}  // namespace harness
