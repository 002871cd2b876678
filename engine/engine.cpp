#include "engine/engine.hpp"

#include <filesystem>

#include "engine/log.hpp"
#include "engine/memory.hpp"

namespace eng {
namespace {
std::unique_ptr<Engine> g_engine;
}

Engine& Engine::boot(EngineConfig config) {
    shutdown();
    resetLogOnce();
    g_engine.reset(new Engine(config));
    return *g_engine;
}

void Engine::shutdown() {
    if (!g_engine) return;
    // Scenes go first, while everything they may call on the way out still exists.
    g_engine->director_.reset();
    g_engine.reset();
}

Engine& Engine::get() {
    if (!g_engine) {
        ENG_LOGE("engine", "the engine is used before it was booted");
        std::abort();
    }
    return *g_engine;
}

bool Engine::exists() { return g_engine != nullptr; }

Engine::Engine(EngineConfig& config)
    : renderer_(config.renderer ? std::move(config.renderer) : makeNullRenderer()),
      fonts_(config.fonts ? std::move(config.fonts) : makeApproximateFontRasteriser()),
      audioDevice_(config.audio ? std::move(config.audio) : makeSilentAudioDevice()),
      eventSource_(config.events ? std::move(config.events) : std::make_unique<QueuedEventSource>()),
      deviceLanguage_(config.deviceLanguage) {
    tuneAllocator();  // the program did so already at its start; hosts that embed the engine get it here
    events_.setKept(config.eventsKept);
    resources_.setSearchPaths(config.resourcePaths);
    textures_ = std::make_unique<TextureCache>(resources_, *renderer_, std::move(config.decodingAhead));
    audio_ = std::make_unique<AudioEngine>(*audioDevice_, resources_, events_);

    std::string dir = config.dataDir.empty() ? std::string(".") : config.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) ENG_LOGW("engine", "cannot create the data folder %s: %s", dir.c_str(), ec.message().c_str());
    writablePath_ = dir;
    if (writablePath_.back() != '/') writablePath_ += '/';
    store_ = std::make_unique<UserDefaults>(writablePath_ + kStoreFileName, &events_);

    director_ = std::make_unique<Director>(*renderer_, input_);
    director_->setFrameSize(Size(float(config.windowWidth), float(config.windowHeight)));
    // Until the game sets a design size, the design grid is the window itself.
    director_->setDesignResolutionSize(Size(float(config.windowWidth), float(config.windowHeight)));
    director_->setEventSource(eventSource_.get());
    Director* d = director_.get();
    events_.setClock([d] { return d->getTotalTime(); });
    // Decoded pictures become textures a few milliseconds' worth a frame, before the frame is
    // drawn; a picture drawn before its turn is finished at once; what only a replaced scene
    // used is dropped.
    TextureCache* textures = textures_.get();
    director_->setBeforeDrawHook([textures] {
        textures->frameDone();
        // Once the replaced scene's pictures are all freed, the heaps give their free space back.
        if (textures->releaseLetGo(kReleaseBudgetMs)) releaseFreedMemory();
        textures->uploadDecoded(kUploadBudgetMs);
    });
    director_->setTextureReadyHook([textures](const Texture& t) { textures->ensureReady(t); });
    director_->setSceneReplacedHook([this, textures] {
        textures->dropUnused();
        if (textures->lettingGo() == 0) releaseFreedMemory();
        textures->sceneAlone();
        ENG_LOGD("textures", "after the scene change: %zu pictures (%.1f MB), %zu label texts (%.1f MB)", textures->size(),
                 double(textures->bytes()) / (1 << 20), labelTextures_.size(), double(labelTextures_.bytes()) / (1 << 20));
    });
    // Only a run with a data folder of its own keeps what it learnt (a preview works in ".").
    if (!config.dataDir.empty()) textures_->setSceneListFile(writablePath_ + kScenePicturesFileName);
    director_->setSceneListener([this](Scene& s) {
        textures_->sceneEntered(s.sceneName());
        GameEvent e;
        e.kind = "scene";
        e.name = s.sceneName();
        events_.add(std::move(e));
    });
}

Engine::~Engine() { director_.reset(); }

}  // namespace eng
