// One frame's drawing, recorded before anything reaches the backend.
//
// The scene is visited into a DrawList through a RecordingRenderer; the list is then replayed
// into the real renderer. Recording first gives two things:
// - consecutive triangles that share a texture and a blend mode (with no clip change between)
//   are merged into one command, so the backend makes one geometry call for a run of sprites;
// - a frame can be compared with the one on screen: when nothing visible changed (no node moved,
//   no label, colour or picture changed, no particle or skeleton moved) the frame need not be
//   drawn or presented at all.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/backend/renderer.hpp"

namespace eng {

// Where a frame differs from the one on screen: a grid of cells of screen pixels, marked.
class FrameDamage {
public:
    static constexpr int kCell = 32;  // pixels

    // An empty grid over a screen of width x height pixels.
    void reset(int width, int height);
    // Marks the cells under a rectangle of pixels (any coordinates; what lies off screen is dropped).
    void add(float x0, float y0, float x1, float y1);
    void addAll() { all_ = true; }
    bool all() const { return all_; }
    bool none() const { return !all_ && marked_ == 0; }
    // The marked share of the screen (1 when all).
    double fraction() const;
    // The marked cells as rectangles, cut to the screen: the runs of each row of cells, joined
    // with equal runs of the rows below; when that gives more than `maxRects`, the two whose
    // joint bounds add the least are joined until it does not.
    std::vector<PixelRect> rects(size_t maxRects) const;

private:
    int width_ = 0, height_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> cells_;
    size_t marked_ = 0;
    bool all_ = false;
};

class DrawList {
public:
    struct Command {
        enum class Kind : uint8_t { Triangles, PushClip, PopClip };
        Kind kind = Kind::Triangles;
        const Texture* texture = nullptr;  // alive while the frame is replayed; never read afterwards
        uint64_t textureSerial = 0;
        BlendFunc blend;
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t firstIndex = 0, indexCount = 0;  // indices count from firstVertex
        Rect clip;
        bool operator==(const Command& o) const;
    };

    void clear();
    void addTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                      int indexCount, BlendFunc blend);
    void pushClip(const Rect& designRect);
    void popClip();

    // Same commands with the same vertices, indices, textures and clips: the same picture.
    bool sameAs(const DrawList& other) const;
    // Sends the commands to `renderer` (inside its beginFrame/endFrame).
    void replay(Renderer& renderer) const;
    // Sends only what can reach `area` (screen pixels, design coordinates mapped by `toScreen`):
    // the commands, and the quads of a batch, whose bounds meet it; every clip change.
    void replay(Renderer& renderer, const PixelRect& area, const AffineTransform& toScreen) const;

    // Marks where this frame's picture can differ from `shown`'s: the bounds on screen, before
    // and after, of every command, or quad of a batch, that changed. Lists that cannot be paired
    // command by command (a clip changed, commands came or went between clips) mark everything.
    void damageSince(const DrawList& shown, const AffineTransform& toScreen, FrameDamage& damage) const;
    // How far, in screen pixels, any visible point of the picture moved since `shown` when
    // nothing changed but where things are drawn (the same pictures in the same order; colours
    // changed by `colourSteps` at most; with `particlesComeAndGo`, particles born or gone): a
    // negative value when something else changed. Only what lies on the screen (`screen`, in
    // pixels) counts.
    float motionSince(const DrawList& shown, const AffineTransform& toScreen, const PixelRect& screen,
                      int colourSteps = 8, bool particlesComeAndGo = true) const;

    const std::vector<Command>& commands() const { return commands_; }
    // Geometry calls the replay makes, and the triangle calls that were merged into them.
    size_t drawCalls() const;
    size_t recordedDraws() const { return recordedDraws_; }
    bool empty() const { return commands_.empty(); }

private:
    // Screen bounds of `count` vertices from `first`; empty (x1 < x0) for none.
    struct Bounds {
        float x0, y0, x1, y1;
    };
    Bounds boundsOf(uint32_t first, uint32_t count, const AffineTransform& toScreen) const;
    bool isQuadList(const Command& c) const;

    std::vector<Command> commands_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
    // Scratch for replaying part of a batch.
    mutable std::vector<Vertex> quadVertices_;
    mutable std::vector<uint16_t> quadIndices_;
    size_t recordedDraws_ = 0;
};

// A renderer that records the drawing into a DrawList and hands everything else (textures,
// off-screen targets, reading pixels) to the real backend.
class RecordingRenderer final : public Renderer {
public:
    // `ready` is called for a texture still being decoded before it is recorded.
    RecordingRenderer(Renderer& backend, DrawList& list, const std::function<void(const Texture&)>* ready = nullptr)
        : backend_(backend), list_(&list), ready_(ready) {}
    void setList(DrawList& list) { list_ = &list; }

    void setViewport(const Viewport& viewport) override { backend_.setViewport(viewport); }
    std::shared_ptr<Texture> loadTexture(const std::string& fullPath) override { return backend_.loadTexture(fullPath); }
    std::shared_ptr<Texture> createTexture(const Image& image) override { return backend_.createTexture(image); }
    void beginFrame(Color4B) override {}
    void endFrame() override {}
    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendFunc blend) override {
        if (texture && texture->pending && ready_) (*ready_)(*texture);
        list_->addTriangles(texture, vertices, vertexCount, indices, indexCount, blend);
    }
    void pushClip(const Rect& designRect) override { list_->pushClip(designRect); }
    void popClip() override { list_->popClip(); }
    std::unique_ptr<RenderTarget> createTarget(int width, int height) override {
        return backend_.createTarget(width, height);
    }
    void pushTarget(RenderTarget* target, Color4B clear, Vec2 designOrigin) override {
        backend_.pushTarget(target, clear, designOrigin);
    }
    void popTarget() override { backend_.popTarget(); }
    bool readPixels(RenderTarget* target, Image& out) override { return backend_.readPixels(target, out); }
    bool drawsPixels() const override { return backend_.drawsPixels(); }

private:
    Renderer& backend_;
    DrawList* list_;
    const std::function<void(const Texture&)>* ready_;
};

}  // namespace eng
