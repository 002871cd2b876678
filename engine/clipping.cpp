/*
 * Draws nodes somewhere other than straight onto the screen. The clipping node pushes its
 * rectangle on the renderer, lets the base class draw, then pops it again. The off-screen picture
 * records a node into a draw list first, replays that list into a temporary target and reads the
 * pixels back into image_, which saveToFile later writes out.
 */
#include "engine/clipping.hpp"

#include "engine/draw_list.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace eng {

std::shared_ptr<ClippingRect> ClippingRect::create(const Size& size) {
    auto c = std::make_shared<ClippingRect>();
    c->setContentSize(size);
    return c;
}

void ClippingRect::visit(DrawContext& ctx, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    // The invisible case has returned already, so each push here meets its pop. The world
    // transform serves only the clip; Node::visit is handed the parent's.
    ctx.renderer.pushClip(world.applyRect(Rect(0, 0, size_.width, size_.height)));
    Node::visit(ctx, parentToWorld, parentOpacity);
    ctx.renderer.popClip();
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto r = std::make_shared<RenderTexture>();
    r->width_ = std::max(1, width);
    r->height_ = std::max(1, height);
    r->setContentSize(Size(float(r->width_), float(r->height_)));
    return r;
}

bool RenderTexture::renderNode(Node& node, Vec2 origin, Color4B clear) {
    // The early exits leave image_ as the previous call left it.
    if (!Engine::exists()) return false;
    Renderer& r = Engine::get().renderer();
    auto target = r.createTarget(width_, height_);
    if (!target) return false;
    // Drawn the way a frame is: through a draw list whose recorder finishes the pictures still
    // being decoded (a run that draws no frames, such as a headless one, has not made them yet).
    DrawList list;
    // The recorder is given this function's address, so it must live as long as the recorder does.
    const std::function<void(const Texture&)> ready = [](const Texture& t) { Engine::get().textures().ensureReady(t); };
    RecordingRenderer recorder(r, list, &ready);
    DrawContext ctx{recorder};
    AffineTransform parent = node.getParent() ? node.getParent()->getNodeToWorldTransform() : AffineTransform::identity();
    // Position follows the node's ancestors, but opacity starts at a full 255.
    node.visit(ctx, parent, 255);
    r.pushTarget(target.get(), clear, origin);
    list.replay(r);
    r.popTarget();
    bool ok = r.readPixels(target.get(), image_);
    if (!ok) ENG_LOGW("render", "could not read back a %dx%d off-screen picture", width_, height_);
    return ok;
}

bool RenderTexture::saveToFile(const std::string& path, bool withAlpha) const {
    if (image_.empty()) {
        ENG_LOGW("render", "nothing drawn yet; %s not saved", path.c_str());
        return false;
    }
    return savePng(image_, path, withAlpha);
}

}  // namespace eng
