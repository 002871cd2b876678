/*
 * Turns a texture, a box and a tint into triangles for the renderer. Quad does the shared work: it
 * moves the box corners into world space and pairs them with texture coordinates. Sprite stretches
 * the whole picture over its box as one Quad, while Scale9Sprite cuts it into up to nine pieces
 * and sends them through a QuadBatch in a single call. Both look textures up by file name in the
 * engine and draw nothing while they hold none.
 */
#include "engine/sprite.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace eng {

Quad::Quad(const AffineTransform& toWorld, const Rect& rect, const Rect& uv, Color4B color) {
    float u0 = uv.getMinX(), u1 = uv.getMaxX(), v0 = uv.getMinY(), v1 = uv.getMaxY();
    // Texture rows run from the top; node y runs up.
    vertices[0] = {toWorld.apply({rect.getMinX(), rect.getMinY()}), {u0, v1}, color};
    // The order is bottom left, bottom right, top left, top right. kIndices picks corners by
    // position, so the two must change together.
    vertices[1] = {toWorld.apply({rect.getMaxX(), rect.getMinY()}), {u1, v1}, color};
    vertices[2] = {toWorld.apply({rect.getMinX(), rect.getMaxY()}), {u0, v0}, color};
    vertices[3] = {toWorld.apply({rect.getMaxX(), rect.getMaxY()}), {u1, v0}, color};
}

void Quad::draw(Renderer& renderer, const Texture* texture, BlendFunc blend) const {
    renderer.drawTriangles(texture, vertices, 4, kIndices, 6, blend);
}

void QuadBatch::add(const AffineTransform& toWorld, const Rect& rect, const Rect& uv, Color4B color) {
    // A quad needs four free index values. At 65532 vertices the last one fits, using 65532 to
    // 65535; after that, further quads are silently dropped.
    if (vertices.size() > 65532) return;  // 16-bit indices
    auto base = static_cast<uint16_t>(vertices.size());
    Quad q(toWorld, rect, uv, color);
    vertices.insert(vertices.end(), q.vertices, q.vertices + 4);
    // kIndices counts from 0 within one quad, so it is shifted by the vertices already stored: in
    // the second quad, corner 0 becomes 4.
    for (uint16_t i : Quad::kIndices) indices.push_back(static_cast<uint16_t>(base + i));
}

void QuadBatch::draw(Renderer& renderer, const Texture* texture, BlendFunc blend) const {
    if (vertices.empty()) return;
    renderer.drawTriangles(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()), blend);
}

namespace {
Color4B tint(const Color3B& c, uint8_t opacity) { return {c.r, c.g, c.b, opacity}; }
}  // namespace

Sprite::Sprite() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    auto s = std::make_shared<Sprite>();
    s->setTexture(file);
    return s;
}

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

void Sprite::setTexture(const std::string& file) {
    file_ = file;
    // Without a running engine the sprite still gets its file name, just no texture.
    setTexture(Engine::exists() ? Engine::get().textures().get(file) : nullptr);
    // The overload above set file_ to the texture's own name, or emptied it on null. Setting it
    // again keeps the requested name even when no texture was found.
    file_ = file;
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = std::move(texture);
    file_ = texture_ ? texture_->name : std::string();
    // A null texture leaves the previous content size in place.
    if (texture_) setContentSize(Size(static_cast<float>(texture_->width), static_cast<float>(texture_->height)));
}

void Sprite::draw(DrawContext& ctx, const AffineTransform& toWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    Rect uv(0, 0, 1, 1);
    // A flip starts at 1 with size -1, so the coordinates run from 1 back to 0. Each flip keeps
    // the other axis as it was, so both can apply together.
    if (flipX_) uv = Rect(1, uv.origin.y, -1, uv.size.height);
    if (flipY_) uv = Rect(uv.origin.x, 1, uv.size.width, -1);
    Quad(toWorld, Rect(0, 0, size_.width, size_.height), uv, tint(color_, opacity)).draw(ctx.renderer, texture_.get(), blend_);
}

Scale9Sprite::Scale9Sprite() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
    auto s = std::make_shared<Scale9Sprite>();
    s->file_ = file;
    s->insets_ = capInsets;
    s->texture_ = Engine::exists() ? Engine::get().textures().get(file) : nullptr;
    if (s->texture_) s->setContentSize(Size(float(s->texture_->width), float(s->texture_->height)));
    return s;
}

void Scale9Sprite::draw(DrawContext& ctx, const AffineTransform& toWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    float tw = float(texture_->width), th = float(texture_->height);
    if (tw <= 0 || th <= 0) return;
    // Caps in picture pixels; a missing or oversized inset rectangle falls back to thirds.
    Rect in = insets_;
    if (in.size.width <= 0 || in.size.height <= 0 || in.getMaxX() > tw || in.getMaxY() > th)
        in = Rect(tw / 3, th / 3, tw / 3, th / 3);
    // Insets are measured from the top left of the picture, so the right and bottom caps are what
    // remains beyond the rectangle.
    float left = in.getMinX(), right = tw - in.getMaxX(), top = in.getMinY(), bottom = th - in.getMaxY();
    float w = size_.width, h = size_.height;
    // Shrink the caps proportionally when the box is smaller than they are.
    float sx = (left + right) > w && (left + right) > 0 ? w / (left + right) : 1.0f;
    float sy = (top + bottom) > h && (top + bottom) > 0 ? h / (top + bottom) : 1.0f;
    // With 10 pixel caps, a box 100 wide gives 0, 10, 90, 100. At 12 wide sx is 0.6, giving 0, 6,
    // 6, 12, and the empty middle column is skipped below.
    float xs[4] = {0, left * sx, w - right * sx, w};
    float ys[4] = {0, bottom * sy, h - top * sy, h};  // node space, from the bottom
    float us[4] = {0, left / tw, in.getMaxX() / tw, 1};
    float vs[4] = {1, 1 - bottom / th, top / th, 0};  // texture space, v from the top
    QuadBatch& q = batch_;
    // The batch outlives the call, so the previous draw's quads must go first.
    q.clear();
    Color4B c = tint(color_, opacity);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Rect r(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            if (r.size.width <= 0 || r.size.height <= 0) continue;
            // Row 0 is the bottom of the box but v grows downwards, so the smaller v of a row is
            // vs[row + 1].
            Rect uv(us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]);
            q.add(toWorld, r, uv, c);
        }
    }
    q.draw(ctx.renderer, texture_.get(), BlendFunc::alpha());
}

}  // namespace eng
