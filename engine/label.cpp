/*
 * Turns label text into textures and draws them as quads. A label measures its text when the
 * string, font, size or box changes and marks its texture stale; the next draw(), which has a
 * renderer at hand, fetches a new one. That fetch goes through the shared LabelTextureCache, which
 * rasterises on a miss and keeps the result for other labels with the same request. An entry
 * counts as in use while a shared_ptr outside the cache holds its texture, so a label letting go
 * of texture_ is what makes an entry evictable.
 */
#include "engine/label.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/sprite.hpp"

namespace eng {

std::shared_ptr<Texture> LabelTextureCache::get(const TextRequest& r, FontRasteriser& fonts, Renderer& renderer) {
    // The separators keep neighbouring fields apart: without them font "A1" at size 2 and font "A"
    // at size 12 would both begin "A12.000000". The text goes last, so whatever it contains cannot
    // run into another field.
    std::string key = r.font;
    key += '\x1f';
    key += std::to_string(r.size) + '\x1f' + std::to_string(r.wrapWidth) + '\x1f' + std::to_string(int(r.align)) + '\x1f';
    key += r.text;
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    Image img;
    // Failures are not stored, so a later call with the same request tries to rasterise again.
    if (!fonts.render(r, img) || img.empty()) return nullptr;
    auto tex = renderer.createTexture(img);
    if (!tex) return nullptr;
    cache_[key] = Entry{tex, ++uses_};
    // The local `tex` still holds a reference here, so the new entry counts as shown and cannot be
    // evicted by its own insertion. This is the one place that trims, so a lowered bound takes
    // effect at the next miss.
    keepWithinBound();
    return tex;
}

size_t LabelTextureCache::bytes() const {
    size_t n = 0;
    for (auto& [key, e] : cache_) n += e.texture->bytes();
    return n;
}

void LabelTextureCache::keepWithinBound() {
    // Only texts no label shows count against the bound; shown ones stay whatever they weigh.
    size_t unused = 0;
    // A use count of 1 means the cache's own reference is the last one left.
    for (auto& [key, e] : cache_)
        if (e.texture.use_count() == 1) unused += e.texture->bytes();
    // With a bound of 4 MiB and three unused textures of 2 MiB whose lastUse is 5, 9 and 7, the
    // one with 5 goes first; the 4 MiB left are not above the bound, so the loop ends.
    while (unused > bound_) {
        auto victim = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.texture.use_count() == 1 && (victim == cache_.end() || it->second.lastUse < victim->second.lastUse))
                victim = it;
        if (victim == cache_.end()) return;
        unused -= victim->second.texture->bytes();
        cache_.erase(victim);
    }
}

Label::Label() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<Label> Label::create(const std::string& text, const std::string& font, float size, Size dimensions,
                                     TextHAlign hAlign, TextVAlign vAlign) {
    auto l = std::make_shared<Label>();
    l->text_ = text;
    l->font_ = font;
    l->fontSize_ = size;
    l->dimensions_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    // Setting the same text again costs neither a measurement nor a texture fetch.
    if (text == text_) return;
    text_ = text;
    relayout();
}
void Label::setFontName(const std::string& font) {
    font_ = font;
    relayout();
}
void Label::setFontSize(float size) {
    fontSize_ = size;
    relayout();
}
void Label::setDimensions(Size d) {
    dimensions_ = d;
    relayout();
}
void Label::setHorizontalAlignment(TextHAlign a) {
    hAlign_ = a;
    // The measured size does not depend on the alignment, so no relayout is needed, but the
    // alignment is part of the texture request.
    dirty_ = true;
}
void Label::setVerticalAlignment(TextVAlign a) {
    vAlign_ = a;
    dirty_ = true;
}
void Label::enableShadow(Color4B color, Size offset) {
    // The shadow is the same texture drawn with another tint and offset, so the texture stays
    // valid.
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
}

Size Label::getRenderedSize() const { return textSize_; }
float Label::getRenderedWidth() const { return textSize_.width; }

void Label::relayout() {
    if (Engine::exists()) {
        // Empty text still gets a line's height, so the label does not collapse to zero height.
        textSize_ = text_.empty() ? Size(0, fontSize_ * 1.2f) : Engine::get().fonts().measure(font_, fontSize_, text_);
    } else {
        // Without an engine there is no rasteriser, so the width is estimated per byte: 5 bytes at
        // size 20 give 55 by 24.
        textSize_ = Size(0.55f * fontSize_ * static_cast<float>(text_.size()), fontSize_ * 1.2f);
    }
    Size s = textSize_;
    // Each side of the box counts on its own; a side of 0 keeps the measured value.
    if (dimensions_.width > 0) s.width = dimensions_.width;
    if (dimensions_.height > 0) s.height = dimensions_.height;
    setContentSize(s);
    dirty_ = true;
}

namespace {
// How many window pixels one design unit covers (in quarter steps, 1 to 3): text is rasterised that
// much finer, so it stays sharp on a window bigger than the design grid.
float rasterScale() {
    auto& d = Engine::get().director();
    Size frame = d.getPictureRect().size, design = d.getWinSize();
    if (design.width <= 0 || design.height <= 0) return 1.0f;
    float s = std::max(frame.width / design.width, frame.height / design.height);
    // Rounded up to the next quarter: a 1280 wide picture on a 960 wide design gives 1.33, which
    // becomes 1.5.
    return std::clamp(std::ceil(s * 4.0f) / 4.0f, 1.0f, 3.0f);
}
}  // namespace

void Label::draw(DrawContext& ctx, const AffineTransform& toWorld, uint8_t opacity) {
    if (text_.empty() || opacity == 0 || !Engine::exists()) return;
    float scale = rasterScale();
    if (dirty_ || scale != textureScale_) {
        dirty_ = false;
        textureScale_ = scale;
        // Releasing the old texture before the fetch lets the cache count it as unused when it
        // trims.
        texture_.reset();
        TextRequest req{font_, fontSize_ * scale, text_, dimensions_.width * scale, hAlign_};
        texture_ = Engine::get().labelTextures().get(req, Engine::get().fonts(), ctx.renderer);
    }
    if (!texture_) return;
    // The texture was rasterised textureScale_ times finer, so dividing brings it back to design
    // units.
    float w = float(texture_->width) / textureScale_, h = float(texture_->height) / textureScale_;
    float x = 0, y = 0;
    // Left and Bottom keep the offset 0. In a box 200 wide, a text 80 wide starts at 60 when
    // centred and at 120 when right-aligned.
    if (hAlign_ == TextHAlign::Center) x = (size_.width - w) / 2;
    if (hAlign_ == TextHAlign::Right) x = size_.width - w;
    if (vAlign_ == TextVAlign::Center) y = (size_.height - h) / 2;
    if (vAlign_ == TextVAlign::Top) y = size_.height - h;
    if (shadow_) {
        // The shadow fades with the label: alpha 128 at opacity 128 gives 64.
        uint8_t a = static_cast<uint8_t>(shadowColor_.a * opacity / 255);
        Quad(toWorld, Rect(x + shadowOffset_.width, y + shadowOffset_.height, w, h), Rect(0, 0, 1, 1),
             {shadowColor_.r, shadowColor_.g, shadowColor_.b, a})
            .draw(ctx.renderer, texture_.get(), BlendFunc::alpha());
    }
    Quad(toWorld, Rect(x, y, w, h), Rect(0, 0, 1, 1), {color_.r, color_.g, color_.b, opacity})
        .draw(ctx.renderer, texture_.get(), BlendFunc::alpha());
}

}  // namespace eng
