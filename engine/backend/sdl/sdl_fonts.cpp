// Text through SDL2_ttf (FreeType + HarfBuzz).
//
// A line of text is cut into runs of one script (characters every script shares join the run
// they stand in). Each run is drawn with the first font of the font table that has all of its
// glyphs: the file the font name maps to, then the fallbacks of the run's script, then the
// default face. Runs are shaped with their script and direction; in a paragraph that starts in
// a right-to-left script the runs are laid out from right to left. One design unit is one pixel
// of the rasterised text, so measured and drawn widths are the same numbers.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "engine/backend/sdl/fontmap_builtin.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/backend/sdl/sdl_common.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"

namespace eng {

std::vector<FontMapEntry> parseFontMap(const std::string& text, const std::string& origin) {
    std::vector<FontMapEntry> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || tab + 1 >= line.size()) {
            ENG_LOGW("fonts", "%s line %d: expected \"name<TAB>file\", skipped", origin.c_str(), number);
            continue;
        }
        FontMapEntry e;
        e.key = line.substr(0, tab);
        e.file = line.substr(tab + 1);
        while (!e.file.empty() && (e.file.back() == ' ' || e.file.back() == '\t')) e.file.pop_back();
        if (e.file.empty() || e.file.find('/') != std::string::npos || e.file.find("..") != std::string::npos) {
            ENG_LOGW("fonts", "%s line %d: \"%s\" is not a plain font file name, skipped", origin.c_str(), number,
                     e.file.c_str());
            continue;
        }
        if (e.key == "*") {
            e.kind = FontMapEntry::Kind::Default;
        } else if (e.key.rfind("script:", 0) == 0) {
            e.kind = FontMapEntry::Kind::Script;
            e.key = e.key.substr(7);
            if (e.key.size() != 4) {
                ENG_LOGW("fonts", "%s line %d: \"%s\" is not a four-letter script code, skipped", origin.c_str(),
                         number, e.key.c_str());
                continue;
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

namespace {

struct Range {
    char32_t first, last;
    const char* script;
};

// Sorted, non-overlapping ranges; anything else is "Zyyy".
constexpr Range kScriptRanges[] = {
    {0x0041, 0x005A, "Latn"}, {0x0061, 0x007A, "Latn"}, {0x00AA, 0x00AA, "Latn"}, {0x00BA, 0x00BA, "Latn"},
    {0x00C0, 0x00D6, "Latn"}, {0x00D8, 0x00F6, "Latn"}, {0x00F8, 0x02AF, "Latn"}, {0x0300, 0x036F, "Zinh"},
    {0x0370, 0x03FF, "Grek"}, {0x0400, 0x052F, "Cyrl"}, {0x0530, 0x058F, "Armn"}, {0x0590, 0x05FF, "Hebr"},
    {0x0600, 0x060B, "Arab"}, {0x060D, 0x061A, "Arab"}, {0x061C, 0x061E, "Arab"}, {0x0620, 0x063F, "Arab"},
    {0x0641, 0x064A, "Arab"}, {0x064B, 0x0655, "Zinh"}, {0x0656, 0x066F, "Arab"}, {0x0670, 0x0670, "Zinh"},
    {0x0671, 0x06DC, "Arab"}, {0x06DE, 0x06FF, "Arab"}, {0x0700, 0x074F, "Syrc"}, {0x0750, 0x077F, "Arab"},
    {0x0780, 0x07BF, "Thaa"}, {0x08A0, 0x08FF, "Arab"}, {0x0900, 0x0950, "Deva"}, {0x0951, 0x0954, "Zinh"},
    {0x0955, 0x0963, "Deva"}, {0x0964, 0x0965, "Zyyy"}, {0x0966, 0x097F, "Deva"}, {0x0980, 0x09FF, "Beng"},
    {0x0A00, 0x0A7F, "Guru"}, {0x0A80, 0x0AFF, "Gujr"}, {0x0B00, 0x0B7F, "Orya"}, {0x0B80, 0x0BFF, "Taml"},
    {0x0C00, 0x0C7F, "Telu"}, {0x0C80, 0x0CFF, "Knda"}, {0x0D00, 0x0D7F, "Mlym"}, {0x0D80, 0x0DFF, "Sinh"},
    {0x0E00, 0x0E7F, "Thai"}, {0x0E80, 0x0EFF, "Laoo"}, {0x0F00, 0x0FFF, "Tibt"}, {0x1000, 0x109F, "Mymr"},
    {0x10A0, 0x10FF, "Geor"}, {0x1100, 0x11FF, "Hang"}, {0x1200, 0x139F, "Ethi"}, {0x1780, 0x17FF, "Khmr"},
    {0x1AB0, 0x1AFF, "Zinh"}, {0x1C80, 0x1C8F, "Cyrl"}, {0x1C90, 0x1CBF, "Geor"}, {0x1DC0, 0x1DFF, "Zinh"},
    {0x1E00, 0x1EFF, "Latn"}, {0x1F00, 0x1FFF, "Grek"}, {0x200C, 0x200D, "Zinh"}, {0x20D0, 0x20FF, "Zinh"},
    {0x2C60, 0x2C7F, "Latn"}, {0x2D00, 0x2D2F, "Geor"}, {0x2DE0, 0x2DFF, "Cyrl"}, {0x2E80, 0x2FDF, "Hani"},
    {0x3005, 0x3007, "Hani"}, {0x3021, 0x3029, "Hani"}, {0x3041, 0x309F, "Kana"}, {0x30A1, 0x30FA, "Kana"},
    {0x30FD, 0x30FF, "Kana"}, {0x3105, 0x312F, "Hani"}, {0x3131, 0x318E, "Hang"}, {0x31F0, 0x31FF, "Kana"},
    {0x3400, 0x4DBF, "Hani"}, {0x4E00, 0x9FFF, "Hani"}, {0xA640, 0xA69F, "Cyrl"}, {0xA720, 0xA7FF, "Latn"},
    {0xA960, 0xA97F, "Hang"}, {0xAB30, 0xAB6F, "Latn"}, {0xAC00, 0xD7FF, "Hang"}, {0xF900, 0xFAFF, "Hani"},
    {0xFB00, 0xFB06, "Latn"}, {0xFB1D, 0xFB4F, "Hebr"}, {0xFB50, 0xFDFF, "Arab"}, {0xFE00, 0xFE0F, "Zinh"},
    {0xFE20, 0xFE2F, "Zinh"}, {0xFE70, 0xFEFF, "Arab"}, {0xFF21, 0xFF3A, "Latn"}, {0xFF41, 0xFF5A, "Latn"},
    {0xFF66, 0xFF9F, "Kana"}, {0xFFA0, 0xFFDC, "Hang"}, {0x20000, 0x3FFFF, "Hani"},
};

bool isCommon(const char* script) { return script[0] == 'Z'; }
bool isCjk(const std::string& s) { return s == "Hani" || s == "Kana"; }

// Characters that need no glyph: spaces, controls, joiners, variation selectors.
bool needsNoGlyph(char32_t cp) {
    return cp <= 0x20 || (cp >= 0x7F && cp <= 0xA0) || cp == 0x200B || cp == 0x200C || cp == 0x200D ||
           cp == 0x200E || cp == 0x200F || cp == 0x2060 || cp == 0xFEFF || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           cp == 0x3000 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A);
}

struct FontKey {
    std::string path;
    int face;
    int size;
    bool operator<(const FontKey& o) const { return std::tie(path, face, size) < std::tie(o.path, o.face, o.size); }
};

struct Run {
    std::u32string text;
    std::string utf8;
    std::string script;
    bool rtl = false;
    bool number = false;  // digits cut out of right-to-left text
    int order = 0;        // position in reading order
    int level = 0;        // embedding level: even left to right, odd right to left
    TTF_Font* font = nullptr;
    std::string file;  // font file name
    int width = 0, ascent = 0, height = 0;
    int missing = 0;
};

struct Line {
    std::vector<Run> runs;  // in visual order, left to right
    int width = 0, ascent = 0, descent = 0;
    int height() const { return ascent + descent; }
};

class Ttf final : public TtfFontRasteriser {
public:
    explicit Ttf(const std::string& fontsDir) : fontsDir_(fontsDir) {
        if (TTF_Init() != 0) {
            ENG_LOGE("fonts", "cannot start SDL_ttf: %s", TTF_GetError());
        } else {
            ttfStarted_ = true;
        }
        std::string text, origin;
        if (!fontsDir.empty()) {
            if (auto file = readWholeFile((std::filesystem::path(fontsDir) / "fontmap.txt").string())) {
                text = std::move(*file);
                origin = fontsDir + "/fontmap.txt";
            }
        }
        if (origin.empty()) {
            text = kBuiltinFontMap;
            origin = "the built-in font table";
            if (!fontsDir.empty())
                ENG_LOGI("fonts", "no fontmap.txt in %s; using the built-in font table", fontsDir.c_str());
        }
        for (auto& e : parseFontMap(text, origin)) {
            switch (e.kind) {
                case FontMapEntry::Kind::Name: names_[e.key] = e.file; break;
                case FontMapEntry::Kind::Default: defaultFile_ = e.file; break;
                case FontMapEntry::Kind::Script: scripts_[e.key].push_back(e.file); break;
            }
        }
        hasFonts_ = false;
        auto check = [&](const std::string& f) {
            if (!hasFonts_ && !resolve(f).empty()) hasFonts_ = true;
        };
        for (auto& [k, f] : names_) check(f);
        check(defaultFile_);
        for (auto& [k, files] : scripts_)
            for (auto& f : files) check(f);
        if (!hasFonts_) ENG_LOGW("fonts", "no font file of %s was found; text will not be drawn", origin.c_str());
    }

    ~Ttf() override {
        for (auto& [k, f] : fonts_)
            if (f.font) TTF_CloseFont(f.font);
        fonts_.clear();
        if (ttfStarted_) TTF_Quit();
    }

    bool hasFonts() const override { return hasFonts_; }

    Size measure(const std::string& font, float size, const std::string& text) override {
        trimFonts();
        int px = pixelSize(size);
        if (px <= 0) return {0, 0};
        if (!hasFonts_) return approximate(size, text);
        Line line = layout(font, px, clean(sdl::decodeUtf8(text), false));
        return {float(line.width), float(line.height())};
    }

    bool render(const TextRequest& request, Image& out) override {
        trimFonts();
        int px = pixelSize(request.size);
        if (px <= 0 || request.text.empty()) return false;
        if (!hasFonts_) {
            logOnce(LogLevel::Warn, "fonts:none", "fonts", "no font files: labels are not drawn");
            return false;
        }
        std::vector<Line> lines;
        std::u32string all = clean(sdl::decodeUtf8(request.text), true);
        size_t start = 0;
        while (start <= all.size()) {
            size_t nl = all.find(U'\n', start);
            std::u32string para = all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
            if (request.wrapWidth > 0)
                wrap(request.font, px, para, request.wrapWidth, lines);
            else
                lines.push_back(layout(request.font, px, para));
            if (nl == std::u32string::npos) break;
            start = nl + 1;
        }
        int width = 0, height = 0;
        for (auto& l : lines) {
            width = std::max(width, l.width);
            height += l.height();
        }
        if (request.wrapWidth > 0) width = std::max(width, int(std::ceil(request.wrapWidth)));
        if (width <= 0 || height <= 0) return false;
        if (size_t(width) * height > 64u * 1024 * 1024) {
            ENG_LOGW("fonts", "text of %d x %d pixels is too big to draw", width, height);
            return false;
        }
        Image img;
        img.width = width;
        img.height = height;
        img.rgba.assign(size_t(width) * height * 4, 255);
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 0;
        bool drew = false;
        int y = 0;
        for (auto& l : lines) {
            int x = 0;
            if (request.align == TextHAlign::Center) x = (width - l.width) / 2;
            else if (request.align == TextHAlign::Right) x = width - l.width;
            for (auto& r : l.runs) {
                if (r.font && !r.utf8.empty()) drew |= blit(r, img, x, y + l.ascent - r.ascent);
                x += r.width;
            }
            y += l.height();
        }
        if (!drew) return false;
        out = std::move(img);
        return true;
    }

    std::string fontFileFor(const std::string& font, const std::string& text) override {
        trimFonts();
        Line line = layout(font, 32, clean(sdl::decodeUtf8(text), false));
        if (line.runs.empty()) return "";
        // The first run in reading order.
        bool rtl = !line.runs.empty() && paragraphRtl_;
        return rtl ? line.runs.back().file : line.runs.front().file;
    }

    std::vector<std::string> wrappedLines(const std::string& font, float size, const std::string& text,
                                          float width) override {
        trimFonts();
        std::vector<Line> lines;
        int px = pixelSize(size);
        if (px <= 0 || !hasFonts_) return {};
        wrap(font, px, clean(sdl::decodeUtf8(text), false), width, lines);
        std::vector<std::string> out;
        for (auto& l : lines) {
            // Logical order: the runs as they were cut, whatever their drawing order.
            std::vector<const Run*> runs;
            for (auto& r : l.runs) runs.push_back(&r);
            std::string s;
            if (paragraphRtl_ || std::any_of(runs.begin(), runs.end(), [](const Run* r) { return r->level > 0; })) {
                std::sort(runs.begin(), runs.end(), [](const Run* a, const Run* b) { return a->order < b->order; });
            }
            for (auto* r : runs) s += r->utf8;
            out.push_back(s);
        }
        return out;
    }

    std::vector<std::string> visualRuns(const std::string& font, const std::string& text) override {
        trimFonts();
        Line line = layout(font, 32, clean(sdl::decodeUtf8(text), false));
        std::vector<std::string> out;
        for (auto& r : line.runs) out.push_back(r.utf8);
        return out;
    }

    int countMissingGlyphs(const std::string& font, const std::string& text) override {
        trimFonts();
        Line line = layout(font, 32, clean(sdl::decodeUtf8(text), false));
        int missing = 0;
        for (auto& r : line.runs) missing += r.missing;
        return missing;
    }

private:
    // Many sizes come and go while texts are fitted, and each open font holds its face's tables,
    // its shaper and its glyphs (from a few hundred kilobytes for a big face): past kOpenFonts the
    // least recently used are closed. Only done between calls, when no laid-out line holds a font.
    void trimFonts() {
        if (fonts_.size() <= kOpenFonts) return;
        std::vector<std::pair<uint64_t, FontKey>> byUse;
        byUse.reserve(fonts_.size());
        for (auto& [k, f] : fonts_) byUse.emplace_back(f.used, k);
        std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i + kOpenFonts < byUse.size(); ++i) {
            auto it = fonts_.find(byUse[i].second);
            if (it->second.font) TTF_CloseFont(it->second.font);
            fonts_.erase(it);
        }
    }

    static int pixelSize(float size) {
        if (!std::isfinite(size) || size < 0.5f) return 0;
        return int(std::lround(std::min(size, 2000.0f)));
    }

    static Size approximate(float size, const std::string& text) {
        size_t chars = sdl::decodeUtf8(text).size();
        return {0.55f * size * float(chars), 1.2f * size};
    }

    // Tabs become spaces; other controls go (line breaks stay when `keepNewlines`).
    static std::u32string clean(std::u32string s, bool keepNewlines) {
        std::u32string out;
        out.reserve(s.size());
        for (char32_t c : s) {
            if (c == U'\t') c = U' ';
            if (c == U'\n') {
                out.push_back(keepNewlines ? U'\n' : U' ');
                continue;
            }
            if (c < 0x20 || c == 0x7F) continue;
            out.push_back(c);
        }
        return out;
    }

    // Finds a font file: the pack's fonts folder first, then the system's font folders.
    std::string resolve(const std::string& file) {
        if (file.empty()) return "";
        auto it = resolved_.find(file);
        if (it != resolved_.end()) return it->second;
        std::string path;
        std::error_code ec;
        if (!fontsDir_.empty()) {
            auto p = std::filesystem::path(fontsDir_) / file;
            if (std::filesystem::is_regular_file(p, ec)) path = p.string();
        }
        if (path.empty()) {
            auto& system = systemFonts();
            auto s = system.find(file);
            if (s != system.end()) path = s->second;
        }
        if (path.empty()) ENG_LOGW("fonts", "font file %s not found", file.c_str());
        resolved_[file] = path;
        return path;
    }

    // File name → path of every font under the system's font folders; walked once per process.
    static const std::unordered_map<std::string, std::string>& systemFonts() {
        static const std::unordered_map<std::string, std::string> index = [] {
            std::unordered_map<std::string, std::string> out;
            std::error_code ec;
            for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
                if (!std::filesystem::is_directory(root, ec)) continue;
                for (auto it = std::filesystem::recursive_directory_iterator(
                         root, std::filesystem::directory_options::skip_permission_denied, ec);
                     it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                    if (ec) break;
                    if (it->is_regular_file(ec)) out.emplace(it->path().filename().string(), it->path().string());
                }
            }
            return out;
        }();
        return index;
    }

    // The face of a font collection that suits the script (Noto CJK holds JP, KR, SC, TC, HK).
    int faceFor(const std::string& path, const std::string& script) {
        auto ext = std::filesystem::path(path).extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext != ".ttc" && ext != ".otc") return 0;
        const char* want = script == "Kana" ? " JP" : script == "Hang" ? " KR" : script == "Hani" ? " SC" : nullptr;
        if (!want) return 0;
        auto key = path + "|" + want;
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second;
        int chosen = 0;
        for (int i = 0; i < 16; ++i) {
            TTF_Font* f = TTF_OpenFontIndex(path.c_str(), 16, i);
            if (!f) break;
            const char* family = TTF_FontFaceFamilyName(f);
            bool match = family && std::strstr(family, want);
            TTF_CloseFont(f);
            if (match) {
                chosen = i;
                break;
            }
        }
        faces_[key] = chosen;
        return chosen;
    }

    TTF_Font* open(const std::string& path, int face, int px) {
        FontKey key{path, face, px};
        auto it = fonts_.find(key);
        if (it != fonts_.end()) {
            it->second.used = ++fontUses_;
            return it->second.font;
        }
        TTF_Font* f = TTF_OpenFontIndex(path.c_str(), px, face);
        if (!f) logOnce(LogLevel::Warn, "fonts:open:" + path, "fonts", "cannot open " + path + ": " + TTF_GetError());
        else TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        fonts_[key] = OpenFont{f, ++fontUses_};
        return f;
    }

    const std::string& fileForName(const std::string& font) {
        auto it = names_.find(font);
        if (it != names_.end()) return it->second;
        if (!font.empty())
            logOnce(LogLevel::Info, "fonts:name:" + font, "fonts",
                    "font \"" + font + "\" is not in the font table; using the default face");
        return defaultFile_;
    }

    // Splits a line into runs of one script, in logical order.
    static std::vector<Run> splitRuns(const std::u32string& text) {
        std::vector<Run> runs;
        std::u32string pending;  // shared characters before the first run with a script
        for (char32_t c : text) {
            const char* sc = scriptOfCodePoint(c);
            if (isCommon(sc)) {
                if (runs.empty()) pending.push_back(c);
                else runs.back().text.push_back(c);
                continue;
            }
            std::string s = sc;
            if (!runs.empty() && (runs.back().script == s || (isCjk(runs.back().script) && isCjk(s)))) {
                if (s == "Kana") runs.back().script = "Kana";  // mixed Japanese text takes the Japanese face
                runs.back().text.push_back(c);
                continue;
            }
            Run r;
            r.script = s;
            r.rtl = isRightToLeftScript(s);
            if (runs.empty()) {
                r.text = pending;
                pending.clear();
            } else if (runs.back().rtl != r.rtl && runs.front().rtl == r.rtl) {
                // Spaces and marks between runs of the two directions take the paragraph's: here
                // that is the new run's, so they move over to it.
                std::u32string& prev = runs.back().text;
                size_t keep = prev.size();
                while (keep > 0 && isCommon(scriptOfCodePoint(prev[keep - 1])) && !isDigit(prev[keep - 1])) --keep;
                r.text = prev.substr(keep);
                prev.erase(keep);
            }
            r.text.push_back(c);
            runs.push_back(std::move(r));
        }
        if (runs.empty() && !pending.empty()) {
            Run r;
            r.script = "Zyyy";
            r.text = pending;
            runs.push_back(std::move(r));
        }
        return runs;
    }

    static int countMissing(TTF_Font* f, const std::u32string& text) {
        int missing = 0;
        for (char32_t c : text)
            if (!needsNoGlyph(c) && !TTF_GlyphIsProvided32(f, c)) ++missing;
        return missing;
    }

    // Picks the font of a run: the named font, the script's fallbacks, the default face, and for
    // shared characters alone the Latin fallbacks. The first with every glyph wins; otherwise the
    // one missing the fewest.
    void chooseFont(Run& r, const std::string& primaryFile, int px) {
        std::vector<std::string> candidates{primaryFile};
        auto add = [&](const std::string& script) {
            auto it = scripts_.find(script);
            if (it != scripts_.end())
                for (auto& f : it->second) candidates.push_back(f);
        };
        add(r.script);
        if (r.script == "Kana") add("Hani");
        candidates.push_back(defaultFile_);
        if (r.script != "Latn") add("Latn");
        int best = -1;
        for (auto& file : candidates) {
            std::string path = resolve(file);
            if (path.empty()) continue;
            TTF_Font* f = open(path, faceFor(path, r.script), px);
            if (!f) continue;
            int missing = countMissing(f, r.text);
            if (best < 0 || missing < best) {
                best = missing;
                r.font = f;
                r.file = file;
                r.missing = missing;
                if (missing == 0) break;
            }
        }
    }

    void shapeFor(TTF_Font* f, const Run& r) {
        const char* script = isCommon(r.script.c_str()) ? "Latn" : r.script.c_str();
        if (TTF_SetFontScriptName(f, script) != 0)
            logOnce(LogLevel::Warn, "fonts:script", "fonts",
                    std::string("text shaping is not available: ") + TTF_GetError());
        TTF_SetFontDirection(f, r.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    }

    static bool isDigit(char32_t c) {
        return (c >= U'0' && c <= U'9') || (c >= 0x0660 && c <= 0x0669) || (c >= 0x06F0 && c <= 0x06F9);
    }

    // Numbers inside right-to-left text still read left to right: they become runs of their own
    // (with the font of the text around them). Separators between digits belong to the number.
    static std::vector<Run> splitNumbers(std::vector<Run> runs) {
        std::vector<Run> out;
        for (auto& r : runs) {
            if (!r.rtl) {
                out.push_back(std::move(r));
                continue;
            }
            const std::u32string& t = r.text;
            size_t start = 0, i = 0;
            auto piece = [&](size_t from, size_t to, bool number) {
                if (to <= from) return;
                Run p = r;
                p.text = t.substr(from, to - from);
                p.rtl = !number;
                p.number = number;
                p.missing = p.font ? countMissing(p.font, p.text) : 0;
                out.push_back(std::move(p));
            };
            while (i < t.size()) {
                if (!isDigit(t[i])) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < t.size() && (isDigit(t[j]) || ((t[j] == U'.' || t[j] == U',' || t[j] == U':' ||
                                                          t[j] == 0x066B || t[j] == 0x066C) &&
                                                         j + 1 < t.size() && isDigit(t[j + 1]))))
                    ++j;
                piece(start, i, false);
                piece(i, j, true);
                start = i = j;
            }
            piece(start, t.size(), false);
        }
        return out;
    }

    // Characters every script shares (digits, punctuation, dashes) join the run of the script
    // around them, but a script's face may lack them: Noto Sans Thai has no ASCII digits at all,
    // Noto Naskh Arabic no en dash. Those characters become runs of their own, with the first face
    // that has them (the named font, the default face, the Latin fallbacks), in the same direction.
    std::vector<Run> splitUncoveredShared(std::vector<Run> runs, const std::string& primary, int px) {
        std::vector<Run> out;
        for (auto& r : runs) {
            if (!r.font || r.missing == 0) {
                out.push_back(std::move(r));
                continue;
            }
            TTF_Font* own = r.font;
            auto lacking = [own](char32_t c) {
                const char* sc = scriptOfCodePoint(c);  // marks (Zinh) stay on the letter they sit on
                return isCommon(sc) && std::strcmp(sc, "Zinh") != 0 && !needsNoGlyph(c) &&
                       !TTF_GlyphIsProvided32(own, c);
            };
            const std::u32string t = r.text;
            auto piece = [&](size_t from, size_t to, bool shared) {
                if (to <= from) return;
                Run p = r;
                p.text = t.substr(from, to - from);
                if (shared) {
                    p.script = "Zyyy";
                    chooseFont(p, primary, px);
                    if (p.missing >= int(p.text.size())) {  // no face has them: keep the run's own
                        p.font = own;
                        p.file = r.file;
                        p.script = r.script;
                    }
                }
                p.missing = p.font ? countMissing(p.font, p.text) : 0;
                out.push_back(std::move(p));
            };
            size_t start = 0, i = 0;
            while (i < t.size()) {
                if (!lacking(t[i])) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < t.size() && lacking(t[j])) ++j;
                piece(start, i, false);
                piece(i, j, true);
                start = i = j;
            }
            piece(start, t.size(), false);
        }
        return out;
    }

    // Visual order of the runs of one line (the reordering of resolved levels, run by run): the
    // paragraph takes the direction of its first run; right-to-left runs in a left-to-right
    // paragraph sit at level 1 and the numbers after their letters at 2; in a right-to-left
    // paragraph everything that reads left to right sits at level 2. From the highest level down to 1, every stretch of
    // runs at that level or above is reversed.
    void reorder(std::vector<Run>& runs) {
        if (runs.empty()) return;
        bool rtlParagraph = paragraphRtl_;
        int maxLevel = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            Run& r = runs[i];
            if (rtlParagraph) {
                r.level = r.rtl ? 1 : 2;
            } else if (r.rtl) {
                r.level = 1;
            } else {
                // A number after right-to-left letters reads inside their run.
                r.level = r.number ? 2 : 0;
            }
            maxLevel = std::max(maxLevel, r.level);
        }
        for (int level = maxLevel; level >= 1; --level) {
            size_t i = 0;
            while (i < runs.size()) {
                if (runs[i].level < level) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < runs.size() && runs[j].level >= level) ++j;
                std::reverse(runs.begin() + long(i), runs.begin() + long(j));
                i = j;
            }
        }
    }

    Line layout(const std::string& font, int px, const std::u32string& text) {
        Line line;
        const std::string& primary = fileForName(font);
        std::vector<Run> runs = splitRuns(text);
        paragraphRtl_ = !runs.empty() && runs.front().rtl;
        for (auto& r : runs) chooseFont(r, primary, px);
        runs = splitNumbers(std::move(runs));
        runs = splitUncoveredShared(std::move(runs), primary, px);
        for (size_t i = 0; i < runs.size(); ++i) runs[i].order = int(i);
        for (auto& r : runs) {
            r.utf8 = sdl::encodeUtf8(r.text);
            if (!r.font) continue;
            shapeFor(r.font, r);
            int w = 0, h = 0;
            if (TTF_SizeUTF8(r.font, r.utf8.c_str(), &w, &h) == 0) r.width = w;
            r.ascent = TTF_FontAscent(r.font);
            r.height = TTF_FontHeight(r.font);
            line.width += r.width;
        }
        reorder(runs);
        for (auto& r : runs) {
            if (!r.font) continue;
            line.ascent = std::max(line.ascent, r.ascent);
            line.descent = std::max(line.descent, r.height - r.ascent);
        }
        if (runs.empty() || line.height() == 0) {
            // An empty line still takes the named font's height.
            std::string path = resolve(primary.empty() ? defaultFile_ : primary);
            if (path.empty()) path = resolve(defaultFile_);
            if (TTF_Font* f = path.empty() ? nullptr : open(path, 0, px)) {
                line.ascent = TTF_FontAscent(f);
                line.descent = TTF_FontHeight(f) - line.ascent;
            }
        }
        line.runs = std::move(runs);
        return line;
    }

    // True for a character drawn onto the one before it: combining marks, the vowel signs and
    // other dependent signs of the Indic scripts and of Thai, Arabic and Hebrew points.
    static bool joinsPrevious(char32_t c) {
        if (std::strcmp(scriptOfCodePoint(c), "Zinh") == 0) return true;
        if (c >= 0x0900 && c <= 0x0D7F) {  // Devanagari to Malayalam share one block layout
            unsigned o = unsigned(c) & 0x7F;
            return o <= 0x03 || (o >= 0x3A && o <= 0x4F && o != 0x3D) || (o >= 0x51 && o <= 0x57) || o == 0x62 ||
                   o == 0x63 || o == 0x3C;
        }
        if (c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E)) return true;  // Thai
        if ((c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
            (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED))
            return true;  // Arabic
        if ((c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 || c == 0x05C4 ||
            c == 0x05C5 || c == 0x05C7)
            return true;  // Hebrew
        return false;
    }

    // A word cut into the pieces a line may break between.
    static std::vector<std::u32string> clusters(const std::u32string& word) {
        std::vector<std::u32string> out;
        bool afterVirama = false;
        for (char32_t c : word) {
            bool virama = c >= 0x0900 && c <= 0x0D7F && (unsigned(c) & 0x7F) == 0x4D;
            if (!out.empty() && (joinsPrevious(c) || afterVirama)) out.back().push_back(c);
            else out.emplace_back(1, c);
            afterVirama = virama || c == 0x200D;
        }
        return out;
    }

    // Greedy line breaking at spaces; a word wider than the box is broken between characters.
    void wrap(const std::string& font, int px, const std::u32string& para, float width, std::vector<Line>& out) {
        std::vector<std::u32string> words;
        std::u32string word;
        for (char32_t c : para) {
            if (c == U' ') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word.push_back(c);
            }
        }
        if (!word.empty()) words.push_back(word);
        if (words.empty()) {
            out.push_back(layout(font, px, U""));
            return;
        }
        std::u32string current;
        auto fits = [&](const std::u32string& s) { return float(layout(font, px, s).width) <= width; };
        for (auto& w : words) {
            std::u32string candidate = current.empty() ? w : current + U' ' + w;
            if (fits(candidate)) {
                current = candidate;
                continue;
            }
            if (!current.empty()) out.push_back(layout(font, px, current));
            current.clear();
            if (fits(w)) {
                current = w;
                continue;
            }
            // Break the word itself (texts without spaces, such as Chinese or Thai, break here),
            // between clusters only: a vowel sign or mark stays with the letter it belongs to.
            std::u32string piece;
            for (const std::u32string& cluster : clusters(w)) {
                std::u32string next = piece + cluster;
                if (!piece.empty() && !fits(next)) {
                    out.push_back(layout(font, px, piece));
                    piece.clear();
                    next = cluster;
                }
                piece = next;
            }
            current = piece;
        }
        if (!current.empty()) out.push_back(layout(font, px, current));
    }

    bool blit(Run& r, Image& img, int x0, int y0) {
        shapeFor(r.font, r);
        SDL_Surface* s = TTF_RenderUTF8_Blended(r.font, r.utf8.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) return false;
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s
                                                                         : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        bool drew = false;
        if (argb) {
            if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                int ty = y0 + y;
                if (ty < 0 || ty >= img.height) continue;
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                                    size_t(y) * argb->pitch);
                for (int x = 0; x < argb->w; ++x) {
                    int tx = x0 + x;
                    if (tx < 0 || tx >= img.width) continue;
                    uint8_t a = uint8_t(row[x] >> 24);
                    if (!a) continue;
                    uint8_t* p = img.pixel(tx, ty);
                    p[3] = std::max(p[3], a);
                    drew = true;
                }
            }
            if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
            if (argb != s) SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(s);
        return drew;
    }

    std::string fontsDir_;
    bool ttfStarted_ = false;
    bool hasFonts_ = false;
    bool paragraphRtl_ = false;
    std::unordered_map<std::string, std::string> names_;
    std::string defaultFile_;
    std::unordered_map<std::string, std::vector<std::string>> scripts_;
    std::unordered_map<std::string, std::string> resolved_;
    std::unordered_map<std::string, int> faces_;
    struct OpenFont {
        TTF_Font* font = nullptr;  // null: the file could not be opened at that size (not tried again)
        uint64_t used = 0;
    };
    static constexpr size_t kOpenFonts = 48;
    std::map<FontKey, OpenFont> fonts_;
    uint64_t fontUses_ = 0;
};

}  // namespace

const char* scriptOfCodePoint(char32_t cp) {
    const Range* begin = std::begin(kScriptRanges);
    const Range* end = std::end(kScriptRanges);
    const Range* it = std::upper_bound(begin, end, cp, [](char32_t c, const Range& r) { return c < r.first; });
    if (it == begin) return "Zyyy";
    --it;
    return cp <= it->last ? it->script : "Zyyy";
}

bool isRightToLeftScript(const std::string& script) {
    return script == "Arab" || script == "Hebr" || script == "Syrc" || script == "Thaa";
}

std::unique_ptr<TtfFontRasteriser> makeTtfFontRasteriser(const std::string& fontsDir) {
    return std::make_unique<Ttf>(fontsDir);
}

}  // namespace eng
