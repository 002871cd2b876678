// The text seam: measures and rasterises single- or multi-line UTF-8 text by the font names the
// game uses ("Arial Rounded MT Bold", "GROBOLD", ...); the backend maps names to real font files.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/image.hpp"
#include "engine/math.hpp"

namespace eng {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextRequest {
    std::string font;
    float size = 12;
    std::string text;        // UTF-8
    float wrapWidth = 0;     // 0: one line; otherwise lines are broken to fit this width
    TextHAlign align = TextHAlign::Left;
};

class FontRasteriser {
public:
    virtual ~FontRasteriser() = default;
    // Size of the text as it would be rendered on one line (no wrapping), in design units.
    virtual Size measure(const std::string& font, float size, const std::string& text) = 0;
    // White glyphs on transparent; false when nothing could be rendered (empty text included).
    virtual bool render(const TextRequest& request, Image& out) = 0;
};

// Approximate metrics only (0.55 em per character, 1.2 em line height); renders nothing.
std::unique_ptr<FontRasteriser> makeApproximateFontRasteriser();

}  // namespace eng
