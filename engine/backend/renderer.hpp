// The drawing seam. Nodes draw in design coordinates; a renderer maps the design grid onto its
// target (the window's picture rectangle, or an off-screen target one design unit per pixel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/image.hpp"
#include "engine/math.hpp"

namespace eng {

// A number no other texture of the process has, so a frame's drawing can be compared with the
// last one even when a new texture reuses a freed one's address.
uint64_t nextTextureSerial();

// A loaded picture. Backends keep their own data behind `handle`.
struct Texture {
    std::string name;      // the file name it was asked for
    int width = 0;         // pixels
    int height = 0;
    bool placeholder = false;  // stands in for a picture that could not be loaded
    bool opaque = false;       // every pixel opaque: drawn at full opacity it needs no blending
    // Holds only the top-left width x height pixels of its file: an atlas page kept as far as its
    // parts reach (what lies right of and below them is never drawn). Texture coordinates are
    // over the kept pixels then.
    bool trimmed = false;
    // Where the picture shows (null: everywhere, or not known). A renderer that pays for every
    // pixel it blends (a software GL) draws only these parts; the pixels are the same.
    std::shared_ptr<const PictureShape> shape;
    // Still being decoded off the main thread: the size is known, the pixels are not there yet.
    bool pending = false;
    uint64_t decodeJob = 0;
    std::shared_ptr<void> handle;
    uint64_t serial = nextTextureSerial();
    // Bytes the picture holds on the GPU (or in memory): what the texture cache's budget counts.
    size_t bytes() const { return size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) * 4; }
};

struct Vertex {
    Vec2 pos;     // design coordinates
    Vec2 uv;      // 0..1 over the texture
    Color4B color;  // multiplied with the texel (straight, not premultiplied, alpha)
};

// OpenGL blend factors as particle files write them (GL_ONE = 1, GL_SRC_ALPHA = 770,
// GL_ONE_MINUS_SRC_ALPHA = 771, ...). Renderers map them to the nearest mode they support.
struct BlendFunc {
    int src = 770;
    int dst = 771;
    static constexpr BlendFunc alpha() { return {770, 771}; }
    static constexpr BlendFunc additive() { return {770, 1}; }
    constexpr bool operator==(const BlendFunc&) const = default;
};

// Where the design grid lies in the window: stretched over `picture` (window pixels, origin
// top-left), which is the whole window unless the window changed shape after the game laid itself
// out; the rest of the window shows the frame's clear colour.
struct Viewport {
    int pixelWidth = 1;   // the window
    int pixelHeight = 1;
    Size design{1, 1};
    Rect picture{0, 0, 1, 1};
};

// A rectangle of screen pixels: [x0, x1) x [y0, y1), y down from the top-left corner.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    constexpr bool operator==(const PixelRect&) const = default;
};

class RenderTarget {
public:
    virtual ~RenderTarget() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void setViewport(const Viewport& viewport) = 0;

    // Textures. loadTexture returns nullptr when the file cannot be read or decoded.
    virtual std::shared_ptr<Texture> loadTexture(const std::string& fullPath) = 0;
    virtual std::shared_ptr<Texture> createTexture(const Image& image) = 0;

    virtual void beginFrame(Color4B clear) = 0;
    virtual void endFrame() = 0;

    // Whether the screen keeps its pixels from one presented frame to the next (a window whose
    // back buffer survives being presented), so that a frame may redraw only what changed.
    virtual bool keepsFrame() const { return false; }
    // How design coordinates map onto the screen's pixels (x right, y down from the top left).
    virtual AffineTransform screenTransform() const { return AffineTransform::identity(); }
    // A frame that keeps the screen's pixels (only where keepsFrame()): after beginFrameKeeping,
    // each drawOnly(area) limits the drawing that follows to one rectangle of screen pixels,
    // cleared to `clear` first; endFrame() presents as usual.
    virtual void beginFrameKeeping() { beginFrame({0, 0, 0, 255}); }
    virtual void drawOnly(const PixelRect& area, Color4B clear) {
        (void)area;
        (void)clear;
    }

    // Textured triangles; `texture` null draws the vertex colours alone.
    virtual void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                               const uint16_t* indices, int indexCount, BlendFunc blend) = 0;

    // Clip rectangles in design coordinates of the current target; each push intersects with the
    // clip in force. A push on a new target starts from that target's full area.
    virtual void pushClip(const Rect& designRect) = 0;
    virtual void popClip() = 0;

    // Off-screen pictures of w × h pixels that map design units 1:1; the design point
    // `designOrigin` lands on the target's lower-left corner.
    virtual std::unique_ptr<RenderTarget> createTarget(int width, int height) = 0;
    virtual void pushTarget(RenderTarget* target, Color4B clear, Vec2 designOrigin) = 0;
    virtual void popTarget() = 0;

    // Reads back a target as RGBA, top row first. With a null target it reads the screen: a
    // window's back buffer while a frame is drawn (between the scene and endFrame, see
    // Director::captureFrame); a renderer that draws into memory also keeps its last frame.
    virtual bool readPixels(RenderTarget* target, Image& out) = 0;

    // True when the backend really produces pixels (screenshots are meaningful).
    virtual bool drawsPixels() const = 0;
};

// Draws nothing; knows picture sizes from their file headers. The fast default for tests.
std::unique_ptr<Renderer> makeNullRenderer();

// Reads the pixel size from a PNG, JPEG or GIF header without decoding. False when unknown.
bool readImageSize(const std::string& path, int& width, int& height);

}  // namespace eng
