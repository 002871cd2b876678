// Sprites (a picture by file name) and nine-slice sprites.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/renderer.hpp"
#include "engine/node.hpp"

namespace eng {

// One textured quad covering `rect` (node space) with texture coordinates `uv`, on the stack: a
// sprite's frame allocates nothing.
struct Quad {
    Quad(const AffineTransform& toWorld, const Rect& rect, const Rect& uv, Color4B color);
    void draw(Renderer& renderer, const Texture* texture, BlendFunc blend) const;
    Vertex vertices[4];
    static constexpr uint16_t kIndices[6] = {0, 1, 2, 2, 1, 3};
};

// Appends textured quads to a vertex/index batch; shared by the drawing nodes. Kept by its node
// and cleared each frame, so its buffers are reused.
struct QuadBatch {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    void add(const AffineTransform& toWorld, const Rect& rect, const Rect& uv, Color4B color);
    void clear() { vertices.clear(); indices.clear(); }
    void draw(Renderer& renderer, const Texture* texture, BlendFunc blend) const;
};

class Sprite : public Node {
public:
    Sprite();
    // A missing picture gives a placeholder of fixed size (and one warning), never a crash.
    static std::shared_ptr<Sprite> create(const std::string& file);
    static std::shared_ptr<Sprite> create();  // no picture yet

    // Shows another picture; the content size becomes the picture's size.
    void setTexture(const std::string& file);
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& getTexture() const { return texture_; }
    // The file name of the picture shown ("" when none).
    const std::string& getFileName() const { return file_; }

    void setFlippedX(bool f) { flipX_ = f; }
    bool isFlippedX() const { return flipX_; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedY() const { return flipY_; }
    void setBlendFunc(BlendFunc b) { blend_ = b; }
    BlendFunc getBlendFunc() const { return blend_; }

    void draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) override;

protected:
    std::shared_ptr<Texture> texture_;
    std::string file_;
    bool flipX_ = false, flipY_ = false;
    BlendFunc blend_ = BlendFunc::alpha();
};

// A picture cut in nine by cap insets (in picture pixels: x, y from the top-left, width and
// height of the stretchable middle); corners keep their size when the content size changes.
class Scale9Sprite : public Node {
public:
    Scale9Sprite();
    static std::shared_ptr<Scale9Sprite> create(const std::string& file, const Rect& capInsets);
    void setPreferredSize(const Size& s) { setContentSize(s); }
    const Rect& getCapInsets() const { return insets_; }
    const std::string& getFileName() const { return file_; }
    const std::shared_ptr<Texture>& getTexture() const { return texture_; }
    void draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) override;

private:
    std::shared_ptr<Texture> texture_;
    std::string file_;
    Rect insets_;
    QuadBatch batch_;
};



}  // namespace eng
