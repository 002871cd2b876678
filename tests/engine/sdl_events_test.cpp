// The window's events as the engine sees them (SDL's dummy video driver, events pushed by hand).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"

namespace {

using T = eng::InputEvent::Type;

// Feeds hand-made SDL events through the engine's event source and checks what comes out. The
// fixture opens a hidden 400 × 300 window, builds the source on it and empties the queue. A test
// then makes raw events with the static helpers, hands them to SDL's queue with push and reads the
// translated ones back with poll. Open touches and the full-screen state carry over from one event
// to the next, so the order of pushes and polls within a test matters.
class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its video driver during initialisation, so the variable must be set before the
        // next call. A driver already named in the environment is kept.
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 400, 300, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window) << SDL_GetError();
        source = eng::makeSdlEventSource(window);
        // The tests compare exact event counts, so leftovers from creating the window must be gone
        // before the first push.
        std::vector<eng::InputEvent> drop;
        source->poll(drop);  // whatever the window itself reported
    }
    void TearDown() override {
        // The source was built on the window, so it goes first, then the window, then SDL itself.
        // The window is null if SetUp stopped early.
        source.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    // SDL copies the event into its queue, so passing a local is fine. A result of 1 means queued;
    // 0 would mean an event filter dropped it.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    std::vector<eng::InputEvent> poll() {
        std::vector<eng::InputEvent> out;
        source->poll(out);
        return out;
    }
    // Motion and button events are different members of SDL's union, so the coordinates must go
    // into the one that matches the type.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.which = which;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window: 0.5, 0.5 here means pixel (200, 150).
    // The touch device is fixed at 1, so fingers differ by id alone.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_Keycode k, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<eng::EventSource> source;
};

TEST_F(SdlEvents, TheMouseIsTouchZeroWhileTheButtonIsDown) {
    push(mouse(SDL_MOUSEMOTION, 5, 5));  // hovering: no touch
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    push(mouse(SDL_MOUSEMOTION, 30, 40));
    push(mouse(SDL_MOUSEBUTTONUP, 30, 41));
    push(mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));  // made from a finger: ignored
    auto ev = poll();
    // Five events went in; the hover and the finger-made press leave nothing. The assertion also
    // guards the indexing below.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].type, T::TouchDown);
    EXPECT_EQ(ev[0].touchId, 0);
    EXPECT_EQ(ev[0].pixel, eng::Vec2(10, 20));
    EXPECT_EQ(ev[1].type, T::TouchMove);
    EXPECT_EQ(ev[1].pixel, eng::Vec2(30, 40));
    EXPECT_EQ(ev[2].type, T::TouchUp);
}

TEST_F(SdlEvents, FingersAreTouchesOfTheirOwnInWindowPixels) {
    // Finger 77 gets touch 1 and 78 gets 2, as 0 is the mouse's. Lifting 77 frees 1, which 79 then
    // takes.
    push(finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f));
    push(finger(SDL_FINGERDOWN, 78, 0.25f, 0.0f));
    push(finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f));
    push(finger(SDL_FINGERUP, 77, 0.75f, 0.5f));
    push(finger(SDL_FINGERMOTION, 5, 0.1f, 0.1f));  // never came down: ignored
    push(finger(SDL_FINGERDOWN, 79, 0.0f, 1.0f));   // takes the freed number
    auto ev = poll();
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].touchId, 1);
    EXPECT_EQ(ev[0].pixel, eng::Vec2(200, 150));
    EXPECT_EQ(ev[1].touchId, 2);
    EXPECT_EQ(ev[2].type, T::TouchMove);
    EXPECT_EQ(ev[2].touchId, 1);
    EXPECT_EQ(ev[2].pixel, eng::Vec2(300, 150));
    EXPECT_EQ(ev[3].type, T::TouchUp);
    EXPECT_EQ(ev[4].type, T::TouchDown);
    EXPECT_EQ(ev[4].touchId, 1);
    // 0.0 × 400 and 1.0 × 300: the bottom edge maps to 300, one past the last pixel row.
    EXPECT_EQ(ev[4].pixel, eng::Vec2(0, 300));
}

TEST_F(SdlEvents, KeysTextAndQuit) {
    struct Case {
        SDL_Event in;
        std::vector<T> out;
    } cases[] = {
        {key(SDLK_ESCAPE), {T::Back}},
        {key(SDLK_AC_BACK), {T::Back}},
        {key(SDLK_ESCAPE, true), {}},  // held down: one back press only
        {key(SDLK_BACKSPACE), {T::Backspace}},
        {key(SDLK_RETURN), {T::Enter}},
        {key(SDLK_KP_ENTER), {T::Enter}},
        {key(SDLK_a), {}},
    };
    // Polling after each key ties an unexpected event to the key that caused it.
    for (auto& c : cases) {
        push(c.in);
        auto ev = poll();
        std::vector<T> got;
        for (auto& e : ev) got.push_back(e.type);
        EXPECT_EQ(got, c.out) << SDL_GetKeyName(c.in.key.keysym.sym);
    }
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text field is a fixed array inside the event; these five UTF-8 bytes and the terminator
    // fit.
    std::strcpy(text.text.text, "Añna");
    push(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    auto ev = poll();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].type, T::Text);
    EXPECT_EQ(ev[0].text, "Añna");
    EXPECT_EQ(ev[1].type, T::Quit);
}

// F11 and Alt+Enter are the window's: they switch the full screen on and off and reach the game
// as nothing (no Enter for an edit box); a held key switches once.
TEST_F(SdlEvents, F11AndAltEnterSwitchTheFullScreen) {
    // SDL's desktop full-screen flag contains this bit too, so either kind of full screen counts.
    auto full = [&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; };
    // Switching modes makes the window report sizes, repaints and focus changes of its own. They
    // are dropped here so that what remains is input.
    auto gameSees = [&] {
        std::vector<T> got;
        for (auto& e : poll())
            if (e.type != T::Resize && e.type != T::Expose && e.type != T::Background && e.type != T::Foreground)
                got.push_back(e.type);
        return got;
    };
    SDL_Event altEnter = key(SDLK_RETURN);
    altEnter.key.keysym.mod = KMOD_LALT;
    // The steps build on one another, starting from a normal window: on, still on for the held
    // key, off, on, off.
    const struct {
        const char* what;
        SDL_Event in;
        bool fullAfter;
    } steps[] = {
        {"F11", key(SDLK_F11), true},
        {"F11 held", key(SDLK_F11, true), true},
        {"Alt+Enter", altEnter, false},
        {"Alt+Enter again", altEnter, true},
        {"F11 back", key(SDLK_F11), false},
    };
    for (const auto& s : steps) {
        push(s.in);
        // The source handles the key while being polled, so this must run before the full-screen
        // flag is read.
        EXPECT_EQ(gameSees(), std::vector<T>{}) << s.what;
        EXPECT_EQ(full(), s.fullAfter) << s.what;
    }
    // Enter without Alt is still the game's.
    push(key(SDLK_RETURN));
    EXPECT_EQ(gameSees(), std::vector<T>{T::Enter});
    EXPECT_FALSE(full());
}

TEST_F(SdlEvents, FocusLossIsBackgroundOnceAndCancelsTouches) {
    // One mouse touch and one finger are down when the focus goes, so two cancels are expected,
    // both ahead of Background.
    push(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    push(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // the same change: no second notice
    push(mouse(SDL_MOUSEBUTTONUP, 10, 10));         // its touch was cancelled already
    push(windowEvent(SDL_WINDOWEVENT_RESTORED));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    auto ev = poll();
    std::vector<T> got;
    for (auto& e : ev) got.push_back(e.type);
    EXPECT_EQ(got, (std::vector<T>{T::TouchDown, T::TouchDown, T::TouchCancel, T::TouchCancel, T::Background,
                                   T::Foreground}));
}

}  // namespace
