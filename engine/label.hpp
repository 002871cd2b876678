// Text labels: font name and size, colour, optional shadow, optional fixed box with alignment.
// Metrics come from the font rasteriser, so headless runs see the widths a window shows.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backend/font.hpp"
#include "engine/backend/renderer.hpp"
#include "engine/node.hpp"

namespace eng {

// Rasterised label texts. Labels that show the same text in the same font, size, box width and
// alignment share one texture (the colour is applied when drawing). Texts no label shows any
// more are kept for a while, within a memory bound, the least recently used dropped first.
class LabelTextureCache {
public:
    std::shared_ptr<Texture> get(const TextRequest& request, FontRasteriser& fonts, Renderer& renderer);
    void setBound(size_t bytes) { bound_ = bytes; }
    size_t bytes() const;
    size_t size() const { return cache_.size(); }
    void clear() { cache_.clear(); }
    static constexpr size_t kDefaultBound = 4u << 20;

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        uint64_t lastUse = 0;
    };
    void keepWithinBound();
    std::unordered_map<std::string, Entry> cache_;
    uint64_t uses_ = 0;
    size_t bound_ = kDefaultBound;
};

class Label : public Node {
public:
    Label();
    // `dimensions` 0 × 0: the label is as big as its text. Otherwise the text is laid out in that
    // box (lines broken to its width when it has one) with the given alignment.
    static std::shared_ptr<Label> create(const std::string& text, const std::string& font, float size,
                                         Size dimensions = {0, 0}, TextHAlign hAlign = TextHAlign::Center,
                                         TextVAlign vAlign = TextVAlign::Center);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& font);
    const std::string& getFontName() const { return font_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(Size d);
    Size getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlign a);
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(TextVAlign a);

    // The colour of the glyphs (the node colour).
    void setTextColor(const Color3B& c) { setColor(c); }
    void enableShadow(Color4B color = {0, 0, 0, 128}, Size offset = {2, -2});
    void disableShadow() { shadow_ = false; }
    bool hasShadow() const { return shadow_; }

    // Width and height of the text on one line at the current font size.
    float getRenderedWidth() const;
    Size getRenderedSize() const;

    void draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) override;

private:
    void relayout();

    std::string text_, font_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlign hAlign_ = TextHAlign::Center;
    TextVAlign vAlign_ = TextVAlign::Center;
    bool shadow_ = false;
    Color4B shadowColor_{0, 0, 0, 128};
    Size shadowOffset_{2, -2};
    Size textSize_;  // measured, one line
    std::shared_ptr<Texture> texture_;
    float textureScale_ = 1.0f;  // window pixels per design unit the texture was made for
    bool dirty_ = true;
};

}  // namespace eng
