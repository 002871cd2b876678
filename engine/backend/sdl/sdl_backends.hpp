// The desktop backends on SDL2: a renderer on SDL_Renderer (a window's, or SDL's software
// renderer drawing into memory), text through SDL2_ttf with HarfBuzz shaping, sound through
// SDL2_mixer and the window's input events.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/audio_device.hpp"
#include "engine/backend/event_source.hpp"
#include "engine/backend/font.hpp"
#include "engine/backend/renderer.hpp"

struct SDL_Window;

namespace eng {

// --- rendering ----------------------------------------------------------------------------------

// Draws into the window through its SDL_Renderer (accelerated when the machine has it, software
// otherwise). Frames go straight into the window's back buffer and are presented at endFrame; a
// screenshot reads the back buffer before the present. Returns nullptr when no renderer can be
// created for the window.
std::unique_ptr<Renderer> makeSdlWindowRenderer(SDL_Window* window, bool preferSoftware = false);

// Opens a window for makeSdlWindowRenderer, made for OpenGL where the machine has it: an OpenGL
// renderer given a window made without it destroys the window and makes a new one, so the
// desktop saw a window appear, vanish and come back under another id, and the start paid for two
// windows. `flags` are SDL's window flags. Returns nullptr (SDL_GetError says why) when no window
// can be made.
SDL_Window* makeSdlWindow(const std::string& title, int width, int height, unsigned flags);

// SDL's software renderer drawing into memory: the headless screenshot path. The canvas follows
// the pixel size given to setViewport; `width` × `height` is the size before that.
std::unique_ptr<Renderer> makeSoftwareRenderer(int width, int height);

// The name of the SDL render driver in use ("software", "opengl", ...), or "" for another
// renderer.
std::string sdlRendererName(const Renderer& renderer);

// --- text ---------------------------------------------------------------------------------------

// One parsed line of the font table (fontmap.txt).
struct FontMapEntry {
    enum class Kind { Name, Default, Script };
    Kind kind = Kind::Name;
    std::string key;   // the font name, or the ISO 15924 script code
    std::string file;  // a font file name
};

// Parses the font table. Malformed lines are skipped with a warning naming the line.
std::vector<FontMapEntry> parseFontMap(const std::string& text, const std::string& origin);

// The ISO 15924 code of the script a code point belongs to, "Zyyy" for characters every script
// shares (spaces, digits, punctuation) and "Zinh" for marks that take the script of the
// character before them.
const char* scriptOfCodePoint(char32_t cp);
bool isRightToLeftScript(const std::string& script);

// Text through SDL2_ttf. Font names map to files through the font table; text is cut into runs
// of one script, each drawn with the first font of the table that has all of its glyphs (the
// named font first, then the script's fallbacks) and shaped by HarfBuzz with the run's script
// and direction. Measure and render use the same runs, so widths always agree.
class TtfFontRasteriser : public FontRasteriser {
public:
    ~TtfFontRasteriser() override = default;
    // The font file that draws `text` (the first run's), "" when no font file is available.
    virtual std::string fontFileFor(const std::string& font, const std::string& text) = 0;
    // The lines `text` is broken into for a box `width` wide, each in reading order.
    virtual std::vector<std::string> wrappedLines(const std::string& font, float size, const std::string& text,
                                                  float width) = 0;
    // The runs of one line of `text` from left to right as they are drawn (each shaped on its own).
    virtual std::vector<std::string> visualRuns(const std::string& font, const std::string& text) = 0;
    // Characters of `text` (spaces and controls aside) that no chosen font can draw.
    virtual int countMissingGlyphs(const std::string& font, const std::string& text) = 0;
    // False when not a single font file of the table could be found.
    virtual bool hasFonts() const = 0;
};

// Reads <fontsDir>/fontmap.txt and finds its files in fontsDir; without a table there, the
// table built into the program is used, with files looked up under /usr/share/fonts. An empty
// fontsDir goes straight to the built-in table. Never returns null: without any font file it
// measures approximately and renders nothing (with one warning).
std::unique_ptr<TtfFontRasteriser> makeTtfFontRasteriser(const std::string& fontsDir);

// --- sound --------------------------------------------------------------------------------------

// SDL2_mixer: effects on their own channels (more are added when every channel is busy, so
// overlapping voices never cut each other), music on the music stream. Without an audio device
// it logs one warning and stays silent. Decoded effects are kept for their next play up to
// `keptBytes`, the least recently played let go first (never one that is playing). A decoded
// second costs 172 KB at the device's 44.1 kHz stereo: 8 MB keeps some 45 s of the latest sounds,
// a game round's words, prompts and praise; one heard again after that is decoded anew.
inline constexpr size_t kKeptSoundBytes = 8u << 20;
std::unique_ptr<AudioDevice> makeMixerAudioDevice(size_t keptBytes = kKeptSoundBytes);

// --- input --------------------------------------------------------------------------------------

// The window's events: the mouse is touch 0, touch-screen fingers are touches 1, 2, …; Escape and
// the Android back key are the back key; text input, Backspace and Return go to edit boxes;
// focus loss and gain are Background and Foreground.
std::unique_ptr<EventSource> makeSdlEventSource(SDL_Window* window);

}  // namespace eng
