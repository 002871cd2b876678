// The window's input events, translated into the engine's InputEvents (window pixels, y down).
#include <SDL.h>

#include <cmath>
#include <map>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

// Keeps the touch stream consistent: a move or an up goes out only for a touch whose down was
// reported and that has not been cancelled. The left mouse button is touch 0 and fingers count
// from 1, so the two cannot clash.
class SdlEvents final : public EventSource {
public:
    explicit SdlEvents(SDL_Window* window) : window_(window) {
        // Fingers arrive as touches of their own; the mouse events SDL would make of them (and the
        // touches it would make of the mouse) would count twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        // With this hint Android's back button arrives as the key SDLK_AC_BACK, which translate()
        // turns into Back, instead of leaving the app.
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        // SDL sends SDL_TEXTINPUT only while text input is on, and the Text events depend on it.
        SDL_StartTextInput();
    }

    // Empties SDL's queue and appends to `out` without clearing it. One SDL event may add none,
    // one or several entries.
    void poll(std::vector<InputEvent>& out) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) translate(ev, out);
    }

private:
    // Window coordinates to drawable pixels (they differ on high-density displays).
    Vec2 toPixels(float x, float y) const {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        if (window_) {
            SDL_GetWindowSize(window_, &ww, &wh);
            if (SDL_Renderer* r = SDL_GetRenderer(window_)) SDL_GetRendererOutputSize(r, &pw, &ph);
        }
        // In a window 800 wide with 1600 pixels of output, x = 100 becomes 200. Without a window
        // or a renderer the sizes stay 0, and the point passes unscaled rather than being divided
        // by zero.
        if (ww > 0 && wh > 0 && pw > 0 && ph > 0) return {x * float(pw) / float(ww), y * float(ph) / float(wh)};
        return {x, y};
    }

    // The renderer's output size, or the window's own size when there is no renderer or it reports
    // nothing. Without a window it is 0 x 0.
    Vec2 pixelSize() const {
        int pw = 0, ph = 0;
        if (window_) {
            if (SDL_Renderer* r = SDL_GetRenderer(window_)) SDL_GetRendererOutputSize(r, &pw, &ph);
            if (pw <= 0 || ph <= 0) SDL_GetWindowSize(window_, &pw, &ph);
        }
        return {float(pw), float(ph)};
    }

    static InputEvent make(InputEvent::Type t, int id = 0, Vec2 p = {}) {
        InputEvent e;
        e.type = t;
        e.touchId = id;
        e.pixel = p;
        return e;
    }

    void translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
        switch (ev.type) {
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events made from touches are dropped here too, whatever became of the
                // hint.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                mouseDown_ = true;
                out.push_back(make(InputEvent::Type::TouchDown, 0, toPixels(float(ev.button.x), float(ev.button.y))));
                break;
            case SDL_MOUSEMOTION:
                // Motion counts only while the left button is held; plain hovering produces
                // nothing.
                if (ev.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                out.push_back(make(InputEvent::Type::TouchMove, 0, toPixels(float(ev.motion.x), float(ev.motion.y))));
                break;
            case SDL_MOUSEBUTTONUP:
                // If the press was cancelled by a loss of focus, mouseDown_ is already false and
                // the late release is dropped, so no TouchUp follows a TouchCancel.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                out.push_back(make(InputEvent::Type::TouchUp, 0, toPixels(float(ev.button.x), float(ev.button.y))));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window, not as coordinates, so
                // they are scaled by the pixel size directly: 0.5 of 1080 is 540.
                Vec2 size = pixelSize();
                float fx = std::isfinite(ev.tfinger.x) ? ev.tfinger.x : 0, fy = std::isfinite(ev.tfinger.y) ? ev.tfinger.y : 0;
                Vec2 p{fx * size.x, fy * size.y};
                // A finger's id is only meaningful within its touch device, so the key holds both.
                auto key = std::make_pair(int64_t(ev.tfinger.touchId), int64_t(ev.tfinger.fingerId));
                if (ev.type == SDL_FINGERDOWN) {
                    int id = nextFinger();
                    fingers_[key] = id;
                    out.push_back(make(InputEvent::Type::TouchDown, id, p));
                } else {
                    auto it = fingers_.find(key);
                    if (it == fingers_.end()) break;  // a finger that came down before we were listening
                    if (ev.type == SDL_FINGERMOTION) {
                        out.push_back(make(InputEvent::Type::TouchMove, it->second, p));
                    } else {
                        out.push_back(make(InputEvent::Type::TouchUp, it->second, p));
                        // Frees the number for the next finger. This has to come after the push,
                        // which still reads it->second.
                        fingers_.erase(it);
                    }
                }
                break;
            }
            case SDL_KEYDOWN:
                // F11 and Alt+Enter switch between the window and the full screen; they are the
                // window's keys, not the game's.
                if (isFullscreenKey(ev.key)) {
                    // A held key repeats, and would flip the window back and forth. The break
                    // applies to repeats as well, so a held Alt+Enter never reaches the game as
                    // Enter.
                    if (!ev.key.repeat) toggleFullscreen();
                    break;
                }
                switch (ev.key.keysym.sym) {
                    case SDLK_ESCAPE:
                    case SDLK_AC_BACK:
                        if (!ev.key.repeat) out.push_back(make(InputEvent::Type::Back));
                        break;
                    // Unlike Back and Enter, repeats pass, so holding the key goes on deleting.
                    case SDLK_BACKSPACE: out.push_back(make(InputEvent::Type::Backspace)); break;
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                        if (!ev.key.repeat) out.push_back(make(InputEvent::Type::Enter));
                        break;
                    default: break;
                }
                break;
            case SDL_TEXTINPUT: {
                InputEvent e = make(InputEvent::Type::Text);
                e.text = ev.text.text;
                out.push_back(std::move(e));
                break;
            }
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: background(out); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: foreground(out); break;
                    case SDL_WINDOWEVENT_EXPOSED: out.push_back(make(InputEvent::Type::Expose)); break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        Vec2 size = pixelSize();
                        // An empty size, as when there is no window, is not passed on.
                        if (size.x > 0 && size.y > 0) out.push_back(make(InputEvent::Type::Resize, 0, size));
                        break;
                    }
                    default: break;
                }
                break;
            // The renderer lost its pictures (or the window its back buffer): draw everything again.
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET: out.push_back(make(InputEvent::Type::Expose)); break;
            case SDL_APP_WILLENTERBACKGROUND: background(out); break;
            case SDL_APP_DIDENTERFOREGROUND: foreground(out); break;
            case SDL_QUIT: out.push_back(make(InputEvent::Type::Quit)); break;
            default: break;
        }
    }

    static bool isFullscreenKey(const SDL_KeyboardEvent& k) {
        SDL_Keycode key = k.keysym.sym;
        // KMOD_ALT covers the left and the right Alt key. Return without Alt is no match and goes
        // on to become Enter.
        return key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (k.keysym.mod & KMOD_ALT));
    }

    // The desktop's own size when full (no change of the screen's mode). The window reports its
    // new size as a resize, which the director fits the picture into.
    void toggleFullscreen() {
        if (!window_) return;
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this one test
        // recognises both kinds of full screen.
        bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            ENG_LOGW("input", "cannot switch the full screen %s: %s", full ? "off" : "on", SDL_GetError());
    }

    // Focus loss, minimising and the platform's own notice can all arrive for one change.
    void background(std::vector<InputEvent>& out) {
        // Only the first notice gets through; the rest find the flag set. foreground() mirrors
        // this.
        if (inBackground_) return;
        inBackground_ = true;
        // The cancels go out before Background, so the receiver sees its touches end before it is
        // told of the change.
        cancelTouches(out);
        out.push_back(make(InputEvent::Type::Background));
    }
    void foreground(std::vector<InputEvent>& out) {
        // Also swallows the focus gain of a newly opened window, since the flag starts out false.
        if (!inBackground_) return;
        inBackground_ = false;
        out.push_back(make(InputEvent::Type::Foreground));
    }

    // Touches in progress when the window loses focus never see their end: cancel them.
    void cancelTouches(std::vector<InputEvent>& out) {
        if (mouseDown_) out.push_back(make(InputEvent::Type::TouchCancel, 0));
        mouseDown_ = false;
        for (auto& [key, id] : fingers_) out.push_back(make(InputEvent::Type::TouchCancel, id));
        // Later motion or lifting of these fingers finds no entry and is ignored until they come
        // down again.
        fingers_.clear();
    }

    // The lowest number from 1 that no finger holds: with 1 and 2 down, lifting 1 gives the next
    // finger 1 again. The loop ends because the map is finite.
    int nextFinger() const {
        for (int id = 1;; ++id) {
            bool used = false;
            for (auto& [k, v] : fingers_) used |= v == id;
            if (!used) return id;
        }
    }

    // Borrowed, not destroyed here. It may be null, which toPixels(), pixelSize() and
    // toggleFullscreen() check for.
    SDL_Window* window_;
    bool mouseDown_ = false;
    bool inBackground_ = false;
    // Device and finger id to the touch number reported to the engine, for fingers now down.
    std::map<std::pair<int64_t, int64_t>, int> fingers_;
};

}  // namespace

// The window must outlive the returned source, which keeps the bare pointer.
std::unique_ptr<EventSource> makeSdlEventSource(SDL_Window* window) { return std::make_unique<SdlEvents>(window); }

}  // namespace eng
