// Nodes that draw into something other than the screen as it is: a clipping rectangle and an
// off-screen render target.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/renderer.hpp"
#include "engine/node.hpp"

namespace eng {

// Draws its children clipped to its own content rectangle (0, 0, width, height).
class ClippingRect : public Node {
public:
    static std::shared_ptr<ClippingRect> create(const Size& size);
    void visit(DrawContext& ctx, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;
};

// An off-screen picture of w × h design units (one pixel each) into which nodes are drawn.
class RenderTexture : public Node {
public:
    static std::shared_ptr<RenderTexture> create(int width, int height);
    // Draws `node` as it stands in the scene into the picture, whose lower-left corner is the
    // design point `origin` (clearing it first with `clear`).
    bool renderNode(Node& node, Vec2 origin = {0, 0}, Color4B clear = {0, 0, 0, 255});
    // The picture drawn last (empty when the renderer draws no pixels).
    const Image& image() const { return image_; }
    // PNG; RGB without alpha unless `withAlpha`.
    bool saveToFile(const std::string& path, bool withAlpha = false) const;

private:
    int width_ = 0, height_ = 0;
    Image image_;
};

}  // namespace eng
