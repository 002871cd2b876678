/*
 * Holds the running scene and drives it frame by frame. A replacement is parked in pending_ and
 * taken up by applySceneChange late in tick, after events, actions, updates and timers. Drawing
 * records the scene into one of two draw lists and compares it with the list on screen, to choose
 * between no drawing, some areas or a whole frame; presenting swaps the lists' roles. Window and
 * design size meet in updateViewport, whose rectangle serves both drawing and touches.
 */
#include "engine/director.hpp"

#include <algorithm>
#include <cmath>

#include "engine/action.hpp"
#include "engine/backend/renderer.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"

namespace eng {

// While a fade runs, running_ still points to the outgoing scene as well; it takes over the
// incoming one when the fade ends.
struct Director::Transition {
    std::shared_ptr<Scene> outgoing;
    std::shared_ptr<Scene> incoming;
    FadeTransition fade;
    double elapsed = 0;
};

Director::Director(Renderer& renderer, InputDispatcher& input) : renderer_(renderer), input_(input) {}

Director::~Director() {
    // Scenes leave in order: transition first, then the running scene.
    if (transition_) {
        if (transition_->incoming) exitScene(transition_->incoming);
        if (transition_->outgoing) exitScene(transition_->outgoing);
        transition_.reset();
    } else if (running_) {
        // During a fade running_ is the outgoing scene, which the branch above has already exited,
        // so this is for the case without a transition.
        exitScene(running_);
    }
    running_.reset();
    pending_.reset();
}

void Director::enterScene(const std::shared_ptr<Scene>& scene) {
    if (!scene) return;
    scene->enterTree(&scheduler_);
    ++sceneEntries_;
    if (sceneListener_) sceneListener_(*scene);
}

void Director::exitScene(const std::shared_ptr<Scene>& scene) {
    if (!scene) return;
    // onExit goes only to a scene that is still running, while cleanup follows in either case.
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    // Once a scene is there, a further call becomes a plain replacement and waits for the
    // scene-change step.
    if (running_ || transition_) {
        replaceScene(std::move(scene));
        return;
    }
    running_ = std::move(scene);
    enterScene(running_);
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    // A null scene is ignored and leaves an earlier request in place. Any other scene overwrites
    // that request, whose own scene then never enters through it.
    if (!scene) return;
    pending_ = Pending{std::move(scene), std::nullopt};
}

void Director::replaceScene(std::shared_ptr<Scene> scene, FadeTransition fade) {
    if (!scene) return;
    pending_ = Pending{std::move(scene), fade};
}

bool Director::isInTransition() const { return transition_ != nullptr; }

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }

void Director::setFrameSize(Size pixels) {
    if (pixels.width < 1 || pixels.height < 1) {
        ENG_LOGW("director", "window size %.0fx%.0f is unusable; using 1x1", pixels.width, pixels.height);
        // Each side is raised on its own, so 0x600 becomes 1x600. updateViewport divides by the
        // height.
        pixels = Size(std::max(1.0f, pixels.width), std::max(1.0f, pixels.height));
    }
    frameSize_ = pixels;
    updateViewport();
}

void Director::setDesignResolutionSize(Size design) {
    if (design.width < 1 || design.height < 1) return;
    designSize_ = design;
    // Fixes the picture's shape to the window as it is now, so the frame size has to be set first.
    // A later setFrameSize leaves layoutFrame_ alone.
    layoutFrame_ = frameSize_;
    updateViewport();
}

void Director::updateViewport() {
    // The largest rectangle of the layout's shape that fits the window, centred on whole pixels.
    // A window of the layout's own shape (to a pixel) is covered exactly, as when the game laid
    // itself out.
    float w = frameSize_.width, h = frameSize_.height;
    float shape = layoutFrame_.width / layoutFrame_.height;
    // A window wider than the layout's shape narrows the picture, otherwise its height is fitted.
    // A 1024x768 layout in a 1920x1080 window gives w = 1440 and h = 1080, starting at x = 240.
    if (w / h > shape) w = std::round(h * shape);
    else h = std::round(w / shape);
    // Rounding can miss by a pixel: a 1366x768 layout in a 1920x1080 window gives h = 1079, which
    // this turns back into the full 1080 and so avoids a thin bar.
    if (std::fabs(w - frameSize_.width) <= 1 && std::fabs(h - frameSize_.height) <= 1) {
        w = frameSize_.width;
        h = frameSize_.height;
    }
    w = std::max(1.0f, w);
    h = std::max(1.0f, h);
    picture_ = Rect(std::floor((frameSize_.width - w) / 2), std::floor((frameSize_.height - h) / 2), w, h);
    needsRedraw_ = true;
    renderer_.setViewport(Viewport{int(frameSize_.width), int(frameSize_.height), designSize_, picture_});
}

Vec2 Director::convertToGL(const Vec2& p) const {
    const Rect& r = picture_;
    // With a 1440x1080 picture at x = 240 and a 1024x768 design, pixel (960, 540) becomes (512,
    // 384). Nothing is clamped: a pixel on a bar gives a point outside the design area.
    return {(p.x - r.origin.x) * designSize_.width / r.size.width,
            (r.origin.y + r.size.height - p.y) * designSize_.height / r.size.height};
}

Vec2 Director::convertToUI(const Vec2& d) const {
    const Rect& r = picture_;
    return {r.origin.x + d.x * r.size.width / designSize_.width,
            r.origin.y + r.size.height - d.y * r.size.height / designSize_.height};
}

void Director::setLifecycleHandlers(std::function<void()> bg, std::function<void()> fg) {
    onBackground_ = std::move(bg);
    onForeground_ = std::move(fg);
}

void Director::handleEvent(const InputEvent& e) {
    using T = InputEvent::Type;
    // These events return before the transition check below, because a resize or quit has to get
    // through during a fade too.
    switch (e.type) {
        case T::Background:
            if (onBackground_) onBackground_();
            return;
        case T::Foreground:
            // The window may have lost its picture meanwhile.
            needsRedraw_ = true;
            if (onForeground_) onForeground_();
            return;
        case T::Quit:
            if (onQuit_) onQuit_();
            return;
        case T::Resize:
            setFrameSize(Size(e.pixel.x, e.pixel.y));
            return;
        case T::Expose:
            needsRedraw_ = true;
            return;
        default: break;
    }
    // No input while a transition runs.
    if (transition_ || !running_) return;
    switch (e.type) {
        case T::TouchDown: input_.touchDown(*running_, e.touchId, convertToGL(e.pixel)); break;
        case T::TouchMove: input_.touchMove(e.touchId, convertToGL(e.pixel)); break;
        case T::TouchUp: input_.touchUp(e.touchId, convertToGL(e.pixel)); break;
        case T::TouchCancel: input_.touchUp(e.touchId, convertToGL(e.pixel), true); break;
        case T::Back: input_.backKey(*running_); break;
        case T::Text:
        case T::Backspace:
        case T::Enter: input_.text(e); break;
        default: break;
    }
}

void Director::applySceneChange(float dt) {
    if (transition_) {
        if (!paused_) transition_->elapsed += dt;
        // The epsilon keeps rounding in the summed frame times from costing an extra frame. Until
        // the fade ends, this return also keeps pending_ waiting.
        if (transition_->elapsed < transition_->fade.seconds - kTimeEpsilon) return;
        // running_ and transition_ are brought up to date before the old scene exits, so code run
        // by its onExit sees the new state. The incoming scene entered when the fade began and is
        // not entered again.
        auto out = std::move(transition_->outgoing);
        running_ = std::move(transition_->incoming);
        transition_.reset();
        exitScene(out);
        sceneReplaced_ = true;
    }
    if (!pending_) return;
    // Taken out and cleared first, so that a replaceScene called while scenes exit or enter is
    // kept for the next frame.
    Pending p = std::move(*pending_);
    pending_.reset();
    // handleEvent drops touch events during a fade, so a touch still held now might never get its
    // own up event.
    input_.cancelAll();
    // A fade needs a scene to start from and a length above zero, since recordFrame divides by
    // half of it. Otherwise the change is immediate, and the old scene exits before the new one
    // enters.
    if (p.fade && p.fade->seconds > 0 && running_) {
        transition_ = std::make_unique<Transition>();
        transition_->outgoing = running_;
        transition_->incoming = p.scene;
        transition_->fade = *p.fade;
        enterScene(p.scene);
    } else {
        auto out = std::move(running_);
        running_ = std::move(p.scene);
        exitScene(out);
        // out still holds the old scene here. tick runs the hook after this function has returned
        // and dropped that reference.
        sceneReplaced_ = out != nullptr;
        enterScene(running_);
    }
}

void Director::tick(float dt) {
    ++frames_;
    // Time and frame count go on while paused; the scheduler's steps and a running fade do not.
    time_ += dt;
    scheduler_.beginFrame(frames_, time_);
    if (frameHook_) frameHook_();
    if (source_) {
        eventBuffer_.clear();
        source_->poll(eventBuffer_);
        for (auto& e : eventBuffer_) handleEvent(e);
    }
    if (!paused_) {
        scheduler_.stepActions(dt);
        scheduler_.stepUpdates(dt);
        scheduler_.stepTimers(dt);
    }
    applySceneChange(dt);
    // The scene that left is released by now: what only it used can go.
    if (sceneReplaced_) {
        sceneReplaced_ = false;
        if (sceneReplacedHook_) sceneReplacedHook_();
    }
    if (beforeDrawHook_) beforeDrawHook_();
    // When tick is not to draw, the scene is not even recorded.
    lastFrameDrawn_ = renderEveryFrame_ && renderIfChanged();
}

Scene* Director::getEnteredScene() const {
    if (transition_ && transition_->incoming) return transition_->incoming.get();
    return running_.get();
}

namespace {
// A frame redraws only its changed parts when they are at most this share of the screen, in at
// most kMaxAreas rectangles (each is a pass over the frame's drawing, culled to it); and a whole
// frame is drawn at least every kWholeFrameSeconds while frames are drawn, so that nothing a
// window might have lost stays wrong for long.
constexpr double kMaxPartialShare = 0.6;
constexpr size_t kMaxAreas = 12;
constexpr double kWholeFrameSeconds = 2.0;
}  // namespace

void Director::render() {
    if (!renderer_.drawsPixels()) return;
    // Picks the list that is not on screen. The other one must stay intact until present is done,
    // as it describes the picture shown.
    int next = 1 - shown_;
    recordFrame(lists_[next]);
    present(lists_[next], nullptr, nullptr);
    shown_ = next;
}

bool Director::renderIfChanged() {
    lastFrameArea_ = 0;
    if (!renderer_.drawsPixels()) return false;
    int next = 1 - shown_;
    recordFrame(lists_[next]);
    const DrawList &now = lists_[next], &shown = lists_[shown_];
    // shown_ stays as it is on this and the later early returns, so the next frame records over
    // the same spare list and is again compared with what is on screen.
    if (!needsRedraw_ && now.sameAs(shown)) return false;
    const AffineTransform toScreen = renderer_.screenTransform();
    const PixelRect screen{0, 0, int(frameSize_.width), int(frameSize_.height)};
    if (holdSubpixelMotion_ && !needsRedraw_) {
        // Nothing moved half a pixel or changed colour by more than a step or two since the
        // picture on screen: that picture still shows this frame, as near as a screen can.
        float moved = now.motionSince(shown, toScreen, screen, kSubpixelColourSteps, false);
        // A negative result leads on to drawing. Steady movement of 0.2 pixels a frame is held at
        // 0.2 and 0.4 and passes this test at 0.6.
        if (moved >= 0 && moved <= kSubpixelMotionPixels) return false;
    }
    // Holds one frame at most: with a picture drawn in frame 10, frame 11 may be skipped, but in
    // frame 12 the difference is 2.
    if (holdSlowMotion_ && !needsRedraw_ && frames_ - shownFrame_ < 2) {
        float moved = now.motionSince(shown, toScreen, screen);
        if (moved >= 0 && moved <= kSlowMotionPixels) return false;
    }
    const std::vector<PixelRect>* areas = nullptr;
    // Partial drawing builds on pixels already on screen, so a requested redraw or a renderer that
    // does not keep its frame rules it out.
    if (partialRedraw_ && !needsRedraw_ && renderer_.keepsFrame() && time_ - lastWholeTime_ < kWholeFrameSeconds) {
        damage_.reset(screen.x1, screen.y1);
        now.damageSince(shown, toScreen, damage_);
        // With too much changed, areas stays null, which present takes as a whole frame.
        if (!damage_.all() && damage_.fraction() <= kMaxPartialShare) {
            areas_ = damage_.rects(kMaxAreas);
            areas = &areas_;
        }
    }
    present(now, nullptr, nullptr, areas);
    shown_ = next;
    return true;
}

bool Director::captureFrame(Image& out) {
    if (!renderer_.drawsPixels()) return false;
    int next = 1 - shown_;
    recordFrame(lists_[next]);
    bool ok = false;
    // A capture is presented like any other frame: it becomes the picture on screen and counts as
    // drawn.
    present(lists_[next], &out, &ok);
    shown_ = next;
    return ok;
}

void Director::present(const DrawList& list, Image* capture, bool* captured, const std::vector<PixelRect>* areas) {
    const Color4B clear{0, 0, 0, 255};
    if (areas) {
        // Only the parts that changed; the rest of the screen still shows them as they are.
        const AffineTransform toScreen = renderer_.screenTransform();
        renderer_.beginFrameKeeping();
        long long drawn = 0;
        for (const PixelRect& a : *areas) {
            renderer_.drawOnly(a, clear);
            list.replay(renderer_, a, toScreen);
            drawn += a.area();
        }
        double screen = double(frameSize_.width) * double(frameSize_.height);
        // Areas are simply added up, so any overlap counts twice; the cap keeps the share within
        // 1.
        lastFrameArea_ = screen > 0 ? std::min(1.0, double(drawn) / screen) : 1.0;
    } else {
        renderer_.beginFrame(clear);
        list.replay(renderer_);
        // Partial frames leave this alone, so the time since the last whole frame keeps growing
        // towards kWholeFrameSeconds.
        lastWholeTime_ = time_;
        lastFrameArea_ = 1;
    }
    // Read before endFrame presents the picture. Whoever passes capture must pass captured too.
    if (capture) *captured = renderer_.readPixels(nullptr, *capture);
    renderer_.endFrame();
    needsRedraw_ = false;
    shownFrame_ = frames_;
    ++framesDrawn_;
}

void Director::recordFrame(DrawList& list) {
    list.clear();
    RecordingRenderer recorder(renderer_, list, textureReadyHook_ ? &textureReadyHook_ : nullptr);
    DrawContext ctx{recorder};
    auto identity = AffineTransform::identity();
    Scene* shown = running_.get();
    float overlay = 0;
    if (transition_) {
        double half = transition_->fade.seconds / 2;
        double e = transition_->elapsed;
        // The colour covers the outgoing scene during the first half and uncovers the incoming one
        // during the second. In a one-second fade, 0.25 and 0.75 seconds both give an overlay of
        // 0.5, which rounds to alpha 128.
        if (e < half) {
            shown = transition_->outgoing.get();
            overlay = float(e / half);
        } else {
            shown = transition_->incoming.get();
            overlay = float(1.0 - (e - half) / half);
        }
    }
    if (shown) shown->visit(ctx, identity, 255);
    if (overlay > 0) {
        auto a = static_cast<uint8_t>(std::clamp(overlay, 0.0f, 1.0f) * 255.0f + 0.5f);
        // An overlay above zero comes only from the transition branch, so transition_ is set here.
        // The quad is recorded after the scene and therefore lies on top of it.
        Color3B c = transition_->fade.color;
        Quad q(identity, Rect(0, 0, designSize_.width, designSize_.height), Rect(0, 0, 1, 1), {c.r, c.g, c.b, a});
        q.draw(recorder, nullptr, BlendFunc::alpha());
    }
}

}  // namespace eng
