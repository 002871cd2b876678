// The engine instance: backends, director, audio, store, resources and the event log. There is
// one per process; the test harness boots a fresh one per test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/backend/audio_device.hpp"
#include "engine/backend/event_source.hpp"
#include "engine/backend/font.hpp"
#include "engine/backend/renderer.hpp"
#include "engine/director.hpp"
#include "engine/events.hpp"
#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/resources.hpp"
#include "engine/storage.hpp"

namespace eng {

struct EngineConfig {
    int windowWidth = 1024;
    int windowHeight = 768;
    std::string deviceLanguage = "en";  // two-letter code the platform reports
    std::string dataDir;                // writable folder: the store and saved pictures
    std::vector<std::string> resourcePaths;
    // How many of the latest events the event log keeps in memory (the program needs none).
    size_t eventsKept = EventLog::kDefaultKept;
    // Backends; null ones get the headless defaults (null renderer, approximate fonts, silence,
    // a queued event source).
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<FontRasteriser> fonts;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<EventSource> events;
    // Pictures already being decoded (see DecodingAhead); only a renderer that draws pixels uses them.
    DecodingAhead decodingAhead;
};

class Engine {
public:
    // Replaces any engine that exists (its scenes are dropped first).
    static Engine& boot(EngineConfig config);
    static void shutdown();
    static Engine& get();
    static bool exists();

    ~Engine();

    Director& director() { return *director_; }
    AudioEngine& audio() { return *audio_; }
    UserDefaults& store() { return *store_; }
    Resources& resources() { return resources_; }
    TextureCache& textures() { return *textures_; }
    LabelTextureCache& labelTextures() { return labelTextures_; }
    EventLog& events() { return events_; }
    InputDispatcher& input() { return input_; }
    Renderer& renderer() { return *renderer_; }
    FontRasteriser& fonts() { return *fonts_; }
    AudioDevice& audioDevice() { return *audioDevice_; }
    EventSource& eventSource() { return *eventSource_; }

    const std::string& deviceLanguage() const { return deviceLanguage_; }
    void setDeviceLanguage(const std::string& code) { deviceLanguage_ = code; }
    // The app's writable folder, with a trailing slash.
    const std::string& writablePath() const { return writablePath_; }

private:
    explicit Engine(EngineConfig& config);

    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FontRasteriser> fonts_;
    std::unique_ptr<AudioDevice> audioDevice_;
    std::unique_ptr<EventSource> eventSource_;
    EventLog events_;
    Resources resources_;
    InputDispatcher input_;
    std::unique_ptr<TextureCache> textures_;
    LabelTextureCache labelTextures_;
    std::unique_ptr<AudioEngine> audio_;
    std::unique_ptr<UserDefaults> store_;
    std::unique_ptr<Director> director_;
    std::string deviceLanguage_;
    std::string writablePath_;
};

inline Director& director() { return Engine::get().director(); }
inline AudioEngine& audio() { return Engine::get().audio(); }
inline UserDefaults& store() { return Engine::get().store(); }
inline Resources& resources() { return Engine::get().resources(); }
inline TextureCache& textures() { return Engine::get().textures(); }
inline EventLog& events() { return Engine::get().events(); }

// Milliseconds of each frame spent making textures of decoded pictures (a 60 Hz frame has 16.7).
inline constexpr double kUploadBudgetMs = 4.0;
// Milliseconds of each frame spent freeing the textures of pictures a replaced scene used.
inline constexpr double kReleaseBudgetMs = 2.0;

// Name of the store file inside the data folder.
inline constexpr const char* kStoreFileName = "UserDefaults.plist";
// The pictures each screen asked for as it was built, kept for warming them at the next start.
inline constexpr const char* kScenePicturesFileName = "ScenePictures.txt";

}  // namespace eng
