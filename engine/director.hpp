// The director runs exactly one scene, replaces it (with or without a fade through black), and
// advances the game one frame at a time. Per frame, in this order: input events, actions, per-frame
// updates, timers, a pending scene change, rendering.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/backend/event_source.hpp"
#include "engine/draw_list.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/scheduler.hpp"

namespace eng {

class Renderer;
class InputDispatcher;

struct FadeTransition {
    float seconds = 1.0f;
    Color3B color = Color3B::BLACK;
};

class Director {
public:
    Director(Renderer& renderer, InputDispatcher& input);
    ~Director();

    // --- scenes -------------------------------------------------------------------------------
    // The first scene; it enters at once.
    void runWithScene(std::shared_ptr<Scene> scene);
    // The new scene enters at this frame's scene-change step; its timers and actions start then.
    void replaceScene(std::shared_ptr<Scene> scene);
    // Fade through black. Both scenes tick while it runs, input is off, and a replacement asked
    // for meanwhile waits for the end (the last such request wins).
    void replaceScene(std::shared_ptr<Scene> scene, FadeTransition fade);
    Scene* getRunningScene() const { return running_.get(); }
    std::shared_ptr<Scene> getRunningSceneShared() const { return running_; }
    bool isInTransition() const;

    // --- time ---------------------------------------------------------------------------------
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    // Game seconds since the engine started (sum of all frame times).
    double getTotalTime() const { return time_; }
    uint64_t getTotalFrames() const { return frames_; }
    // Steps the actions and timers of the nodes in the running scenes.
    Scheduler& getScheduler() { return scheduler_; }

    // One frame of dt seconds. Events come from the event source given to the engine.
    void tick(float dt);
    // Draws and presents the current frame, whatever is on screen.
    void render();
    // Draws and presents the current frame only when it differs from the one on screen (or the
    // window lost its picture). True when it was drawn.
    bool renderIfChanged();
    // Draws the current frame and reads its pixels back before presenting it: a screenshot.
    bool captureFrame(Image& out);
    // Whether tick() draws each frame (a window does, skipping frames that show nothing new; a
    // headless run that only saves a few pictures draws just those).
    void setRenderEveryFrame(bool on) { renderEveryFrame_ = on; }
    bool isRenderEveryFrame() const { return renderEveryFrame_; }
    // Whether the last tick drew and presented a frame.
    bool lastFrameDrawn() const { return lastFrameDrawn_; }
    uint64_t getFramesDrawn() const { return framesDrawn_; }
    // The drawing of the frame on screen (the last one drawn).
    const DrawList& shownDrawList() const { return lists_[shown_]; }
    // The next frame is drawn even if it shows nothing new.
    void setNeedsRedraw() { needsRedraw_ = true; }
    // On a screen that keeps its pixels between frames (Renderer::keepsFrame), a frame where only
    // some parts changed redraws just those parts (on by default).
    void setPartialRedraw(bool on) { partialRedraw_ = on; }
    bool isPartialRedraw() const { return partialRedraw_; }
    // Slow motion at half the frame rate: when nothing changed since the frame on screen but
    // where things are drawn, and no visible point moved more than kSlowMotionPixels, that frame
    // stays one frame longer (off by default; a window turns it on). The game's clock, timers
    // and actions are not touched: only how often their picture is drawn.
    void setHoldSlowMotion(bool on) { holdSlowMotion_ = on; }
    bool isHoldSlowMotion() const { return holdSlowMotion_; }
    static constexpr float kSlowMotionPixels = 5.0f;
    // Movement below what a screen shows: while nothing changed since the frame on screen but
    // where things are drawn, no visible point moved more than kSubpixelMotionPixels and no
    // colour by more than kSubpixelColourSteps, the frame on screen stays (however many frames
    // that takes: it is compared with the frame on screen, so the movement adds up). Off by
    // default; a window turns it on. The clock, timers and actions are not touched.
    void setHoldSubpixelMotion(bool on) { holdSubpixelMotion_ = on; }
    bool isHoldSubpixelMotion() const { return holdSubpixelMotion_; }
    static constexpr float kSubpixelMotionPixels = 0.5f;
    static constexpr int kSubpixelColourSteps = 2;
    // The share of the screen the last frame redrew (1 for a whole frame, 0 when not drawn).
    double lastFrameArea() const { return lastFrameArea_; }
    // The scene that entered last: the incoming one while a transition runs, else the running one.
    Scene* getEnteredScene() const;
    // How many scenes have entered so far.
    uint64_t getSceneEntries() const { return sceneEntries_; }

    // --- display ------------------------------------------------------------------------------
    // The window's size in pixels, as the platform reports it before a design size is set.
    void setFrameSize(Size pixels);
    Size getFrameSize() const { return frameSize_; }
    // Design grid stretched over the whole window, each axis on its own (exact fit). The window's
    // shape at this moment is the picture's: when the window is resized later, the picture keeps
    // that shape, as large as fits, centred, with bars of the clear colour beside or above it.
    void setDesignResolutionSize(Size design);
    // The design size once set (the window size before).
    Size getWinSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    // The rectangle of the window (pixels, origin top-left) the design grid is drawn over.
    Rect getPictureRect() const { return picture_; }
    // Window pixels (origin top-left, y down) to design points (origin lower-left, y up), and back,
    // through the picture's rectangle: the one mapping that drawing and touches share.
    Vec2 convertToGL(const Vec2& pixel) const;
    Vec2 convertToUI(const Vec2& design) const;

    // --- platform life cycle --------------------------------------------------------------------
    void setLifecycleHandlers(std::function<void()> enterBackground, std::function<void()> enterForeground);
    void setEventSource(EventSource* source) { source_ = source; }
    // Called when the event source reports Quit.
    void setQuitHandler(std::function<void()> onQuit) { onQuit_ = std::move(onQuit); }
    // Runs once a frame before input (the platform callbacks' polling hook, for example).
    void setFrameHook(std::function<void()> hook) { frameHook_ = std::move(hook); }

    // Called once a frame just before drawing (the texture cache uploads decoded pictures then).
    void setBeforeDrawHook(std::function<void()> hook) { beforeDrawHook_ = std::move(hook); }
    // Called in the frame a scene has left and been let go of.
    void setSceneReplacedHook(std::function<void()> hook) { sceneReplacedHook_ = std::move(hook); }
    // Called for a picture that is drawn while still being decoded: it must be made ready.
    void setTextureReadyHook(std::function<void(const Texture&)> hook) { textureReadyHook_ = std::move(hook); }

    // Called with every scene that enters (the event log uses it).
    void setSceneListener(std::function<void(Scene&)> listener) { sceneListener_ = std::move(listener); }

private:
    struct Transition;
    void enterScene(const std::shared_ptr<Scene>& scene);
    void exitScene(const std::shared_ptr<Scene>& scene);
    void applySceneChange(float dt);
    void handleEvent(const InputEvent& e);
    void recordFrame(DrawList& list);
    void updateViewport();
    void present(const DrawList& list, Image* capture, bool* captured, const std::vector<PixelRect>* areas = nullptr);

    Renderer& renderer_;
    InputDispatcher& input_;
    EventSource* source_ = nullptr;
    // Declared before the scenes so that it outlives them.
    Scheduler scheduler_;
    std::shared_ptr<Scene> running_;
    std::unique_ptr<Transition> transition_;
    // A replacement waiting for the scene-change step (or for a transition to end).
    struct Pending {
        std::shared_ptr<Scene> scene;
        std::optional<FadeTransition> fade;
    };
    std::optional<Pending> pending_;
    bool paused_ = false;
    bool renderEveryFrame_ = true;
    bool lastFrameDrawn_ = false;
    bool needsRedraw_ = true;
    uint64_t framesDrawn_ = 0;
    uint64_t sceneEntries_ = 0;
    bool sceneReplaced_ = false;
    std::function<void()> beforeDrawHook_, sceneReplacedHook_;
    std::function<void(const Texture&)> textureReadyHook_;
    DrawList lists_[2];
    int shown_ = 0;
    bool partialRedraw_ = true;
    bool holdSlowMotion_ = false;
    bool holdSubpixelMotion_ = false;
    uint64_t shownFrame_ = 0;   // the frame the picture on screen was drawn in
    double lastWholeTime_ = -1e9;  // game time of the last whole frame
    double lastFrameArea_ = 0;
    FrameDamage damage_;
    std::vector<PixelRect> areas_;
    bool displayStats_ = false;
    double interval_ = 1.0 / 60.0;
    double time_ = 0;
    uint64_t frames_ = 0;
    Size frameSize_{1024, 768};
    Size designSize_{1024, 768};
    Size layoutFrame_{1024, 768};  // the window when the design size was set: the picture's shape
    Rect picture_{0, 0, 1024, 768};
    std::function<void()> onBackground_, onForeground_, onQuit_, frameHook_;
    std::function<void(Scene&)> sceneListener_;
    std::vector<InputEvent> eventBuffer_;
};

}  // namespace eng
