// The browser build's entry point. The page (web/index.html) hands over the command line
// (Module.arguments: the data folder, the pack, the canvas size, the event lines to the console);
// the game is one GameRun stepped from the page's animation frames.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "app/lumirrow_app.hpp"
#include "engine/editbox.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
// Early by up to this much still counts as due: the page's frame times jitter around the
// display's rate, and a step left for the next frame would show as a stutter.
constexpr double kEarlyMs = 4.0;
// Frames are not rushed to catch up after a stall (a hidden tab, a busy machine): past this the
// schedule starts again from now.
constexpr double kFarBehindMs = 250.0;
constexpr int kMostStepsPerFrame = 4;

lumirrow::GameRun* g_run = nullptr;  // lives as long as the page
double g_next = 0;                   // page time (ms) the next game frame is due
bool g_held = false;                 // the page holds the game still (tests, a picture of a frame)

// The page's typing field (web/page.js) stands in for the keyboard of a phone or tablet: it takes
// the focus while an edit box edits, so the device's on-screen keyboard opens, and what is typed
// into it reaches the game as the text input and backspaces a keyboard would give.
struct Typing {
    bool editing = false;  // what the page was last told
    std::string text;
    bool typedSinceReport = false;  // the page typed: it hears the box's text after the next frame
    bool stop = false;              // the page's field lost the focus (the keyboard was put away)
};
Typing g_typing;

const char* inputModeName(eng::EditBox::InputMode mode) {
    using M = eng::EditBox::InputMode;
    switch (mode) {
        case M::EMAIL_ADDRESS: return "email";
        case M::NUMERIC: return "numeric";
        case M::PHONE_NUMBER: return "tel";
        case M::URL: return "url";
        case M::DECIMAL: return "decimal";
        default: return "text";
    }
}

const char* returnKeyName(eng::EditBox::KeyboardReturnType type) {
    using R = eng::EditBox::KeyboardReturnType;
    switch (type) {
        case R::DONE: return "done";
        case R::SEND: return "send";
        case R::SEARCH: return "search";
        case R::GO: return "go";
        default: return "enter";
    }
}

// After the frames of an animation frame: tells the page when a box starts or stops editing, and
// the box's text when it changed or the page typed (a box may refuse what was typed: too long, a
// control character), so the field shows what the box holds.
void reportEditing() {
    eng::Node* focus = eng::Engine::exists() ? eng::Engine::get().input().getTextFocus() : nullptr;
    auto* box = dynamic_cast<eng::EditBox*>(focus);
    if (!box || !box->isEditing()) {
        if (g_typing.editing) {
            g_typing = Typing{};
            EM_ASM({ var p = Module.lumirrowPage; if (p && p.editing) p.editing(0, "", "", ""); });
        }
        return;
    }
    if (g_typing.editing && !g_typing.typedSinceReport && box->getText() == g_typing.text) return;
    g_typing.editing = true;
    g_typing.text = box->getText();
    g_typing.typedSinceReport = false;
    EM_ASM({ var p = Module.lumirrowPage; if (p && p.editing) p.editing(1, UTF8ToString($0), UTF8ToString($1), UTF8ToString($2)); },
           g_typing.text.c_str(), inputModeName(box->getInputMode()), returnKeyName(box->getReturnType()));
}

void end() {
    emscripten_cancel_main_loop();
    int code = g_run->finish(std::cerr);
    EM_ASM({ if (Module.lumirrowEnded) Module.lumirrowEnded($0); }, code);
}

// One animation frame of the page: as many game frames (1/60 s each) as the clock says are due,
// whatever the display's rate (60, 120 or 144 a second, or slower on a busy machine).
void animationFrame() {
    const double now = emscripten_get_now();
    if (g_held) {
        g_next = now;
        return;
    }
    if (now > g_next + kFarBehindMs) g_next = now;
    int steps = 0;
    for (; steps < kMostStepsPerFrame && now + kEarlyMs >= g_next; ++steps) {
        if (g_typing.stop) {
            // The page's field lost the focus while a box edited: the editing ends, as when the
            // focus goes elsewhere in the game.
            g_typing.stop = false;
            if (eng::Engine::exists()) eng::Engine::get().input().clearTextFocus(nullptr);
        }
        if (!g_run->step()) {
            end();
            return;
        }
        g_next += kFrameMs;
    }
    if (steps > 0) reportEditing();
}

}  // namespace

// For the page (and the browser test): game frames run so far (1/60 s each), and holding the game
// still on its last frame (1) or letting it go on (0).
extern "C" EMSCRIPTEN_KEEPALIVE double lumirrow_web_frames() {
    return g_run ? static_cast<double>(g_run->framesRun()) : 0.0;
}
extern "C" EMSCRIPTEN_KEEPALIVE void lumirrow_web_hold(int hold) { g_held = hold != 0; }

// The page's typing field changed: `backspaces` characters went from the end, then `utf8` came.
// They reach the game as the events a keyboard makes (and so are in its recording of inputs).
extern "C" EMSCRIPTEN_KEEPALIVE void lumirrow_web_type(const char* utf8, int backspaces) {
    for (int i = 0; i < backspaces && i < 4096; ++i) {
        for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
            SDL_Event ev{};
            ev.type = type;
            ev.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            ev.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
            ev.key.keysym.sym = SDLK_BACKSPACE;
            SDL_PushEvent(&ev);
        }
    }
    // A text event holds at most SDL_TEXTINPUTEVENT_TEXT_SIZE - 1 bytes: longer texts (a paste)
    // go in pieces cut between characters.
    const std::string text = utf8 ? utf8 : "";
    constexpr size_t kMost = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.size(), at + kMost);
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (end == at) end = std::min(text.size(), at + kMost);
        SDL_Event ev{};
        ev.type = SDL_TEXTINPUT;
        text.copy(ev.text.text, end - at, at);
        SDL_PushEvent(&ev);
        at = end;
    }
    g_typing.typedSinceReport = true;
}

// The page's typing field lost the focus while a box edited (the on-screen keyboard was put away).
extern "C" EMSCRIPTEN_KEEPALIVE void lumirrow_web_stop_editing() { g_typing.stop = g_typing.editing; }

int main(int argc, char** argv) {
    lumirrow::AppOptions options;
    int code = lumirrow::parseCommandLine(argc, argv, options, std::cout, std::cerr);
    if (code < 0) {
        g_run = new lumirrow::GameRun();
        code = g_run->start(options, std::cerr);
    }
    if (code >= 0) {
        EM_ASM({ if (Module.lumirrowEnded) Module.lumirrowEnded($0); }, code);
        return code;
    }
    g_next = emscripten_get_now();
    // 0 frames a second: the browser's animation frames. main returns; the runtime stays.
    emscripten_set_main_loop(animationFrame, 0, 0);
    EM_ASM({ if (Module.lumirrowStarted) Module.lumirrowStarted(); });
    return 0;
}
