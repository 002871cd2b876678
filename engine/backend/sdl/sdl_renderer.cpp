// The renderer on SDL_Renderer: a window's (GPU where available) or SDL's software renderer.
//
// A window's frames are drawn straight into its back buffer and presented at endFrame; the
// renderer that draws into memory (headless screenshots) draws into a canvas texture of the
// window's pixel size, which keeps the last frame for readPixels. Design coordinates (origin lower-left, y up) are mapped
// to pixels (origin top-left, y down) here: the screen stretches the design grid over the
// picture rectangle the director gives (the whole canvas, or a part of it with bars of the clear
// colour around it, which nothing is drawn into); an off-screen target maps one design unit to one pixel.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/backend/sdl/sdl_common.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

// Owns the SDL_Renderer. Textures hold a weak reference: once the renderer is gone SDL has freed
// them already and they must not be destroyed a second time.
struct SdlTex;
struct Core {
    SDL_Renderer* renderer = nullptr;
    std::unordered_set<const void*> live;  // handles of the textures this renderer made
    SDL_Surface* surface = nullptr;  // the software renderer's own (unused) surface
    ~Core() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

struct SdlTex {
    SDL_Texture* tex = nullptr;
    const Core* owner = nullptr;
    std::weak_ptr<Core> core;
    ~SdlTex() {
        if (auto c = core.lock()) {
            c->live.erase(this);
            if (tex) SDL_DestroyTexture(tex);
        }
    }
};

class SdlTarget : public RenderTarget {
public:
    SdlTarget(std::shared_ptr<SdlTex> t, int w, int h) : tex(std::move(t)), w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    std::shared_ptr<SdlTex> tex;

private:
    int w_, h_;
};

struct FrameState {
    SDL_Texture* tex = nullptr;
    int width = 0, height = 0;
    bool screen = false;       // the canvas: the design grid stretched over `area`
    SDL_Rect area{0, 0, 0, 0};  // the pixels that may be drawn: the picture, or a whole target
    Vec2 origin;               // off-screen targets: design point at the lower-left corner
    std::vector<SDL_Rect> clips;
    bool clipEmpty = false;    // the clip in force covers nothing: draws are skipped
};

struct GeoVertex {
    float x, y;
    SDL_Color color;
    float u, v;
};

class SdlRenderer : public Renderer {
public:
    SdlRenderer(std::shared_ptr<Core> core, SDL_Window* window, int w, int h)
        : core_(std::move(core)), window_(window), pixelW_(std::max(1, w)), pixelH_(std::max(1, h)),
          design_(float(pixelW_), float(pixelH_)), picture_{0, 0, pixelW_, pixelH_} {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(core_->renderer, &info) == 0 && info.name) name_ = info.name;
        software_ = name_ == "software";
    }

    ~SdlRenderer() override {
        canvas_.reset();
    }

    const std::string& name() const { return name_; }

    void setViewport(const Viewport& v) override {
        if (v.pixelWidth <= 0 || v.pixelHeight <= 0 || v.pixelWidth > 16384 || v.pixelHeight > 16384) {
            ENG_LOGW("render", "ignoring a window size of %d x %d pixels", v.pixelWidth, v.pixelHeight);
            return;
        }
        pixelW_ = v.pixelWidth;
        pixelH_ = v.pixelHeight;
        if (v.design.width > 0 && v.design.height > 0 && std::isfinite(v.design.width) && std::isfinite(v.design.height))
            design_ = v.design;
        else
            design_ = Size(float(pixelW_), float(pixelH_));
        // The picture on whole pixels, inside the window; a broken one is the whole window.
        const Rect& p = v.picture;
        SDL_Rect r{int(std::lround(p.origin.x)), int(std::lround(p.origin.y)), int(std::lround(p.size.width)),
                   int(std::lround(p.size.height))};
        SDL_Rect whole{0, 0, pixelW_, pixelH_}, inside{0, 0, 0, 0};
        bool finite = std::isfinite(p.origin.x + p.origin.y + p.size.width + p.size.height);
        picture_ = finite && SDL_IntersectRect(&r, &whole, &inside) ? inside : whole;
    }

    std::shared_ptr<Texture> loadTexture(const std::string& fullPath) override {
        SDL_Surface* s = IMG_Load(fullPath.c_str());
        if (!s) {
            ENG_LOGD("render", "cannot read %s: %s", fullPath.c_str(), IMG_GetError());
            return nullptr;
        }
        SDL_Texture* t = SDL_CreateTextureFromSurface(core_->renderer, s);
        int w = s->w, h = s->h;
        SDL_FreeSurface(s);
        if (!t) {
            ENG_LOGW("render", "cannot make a texture of %s: %s", fullPath.c_str(), SDL_GetError());
            return nullptr;
        }
        return wrap(t, w, h, fullPath);
    }

    std::shared_ptr<Texture> createTexture(const Image& image) override {
        if (image.empty() || image.rgba.size() < size_t(image.width) * image.height * 4) return nullptr;
        // The software renderer blends fastest from its own canvas format.
        Uint32 format = software_ ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
        SDL_Texture* t =
            SDL_CreateTexture(core_->renderer, format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (!t) {
            ENG_LOGW("render", "cannot make a %d x %d texture: %s", image.width, image.height, SDL_GetError());
            return nullptr;
        }
        if (format == SDL_PIXELFORMAT_RGBA32) {
            SDL_UpdateTexture(t, nullptr, image.rgba.data(), image.width * 4);
        } else {
            std::vector<uint8_t> converted(image.rgba.size());
            SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4,
                              format, converted.data(), image.width * 4);
            SDL_UpdateTexture(t, nullptr, converted.data(), image.width * 4);
        }
        return wrap(t, image.width, image.height, "");
    }

    void beginFrame(Color4B clear) override {
        stack_.clear();
        stack_.push_back(screenState());
        startDrawing(stack_.back(), clear);
        inFrame_ = true;
    }

    void endFrame() override {
        // Targets left pushed by mistake are dropped so the next frame starts clean.
        while (stack_.size() > 1) popTarget();
        if (window_) {
            SDL_RenderPresent(core_->renderer);
        } else {
            SDL_RenderFlush(core_->renderer);
        }
        inFrame_ = false;
    }

    void drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const uint16_t* indices,
                       int indexCount, BlendFunc blend) override {
        if (!vertices || vertexCount <= 0 || indexCount < 3 || !indices) return;
        FrameState* st = current();
        if (!st || st->clipEmpty) return;
        SDL_Texture* tex = nullptr;
        if (texture) {
            tex = native(*texture);
            if (!tex) return;  // a texture of another renderer: nothing sensible to draw
        }
        SDL_BlendMode mode = blendMode(blend);

        geo_.resize(size_t(vertexCount));
        uint8_t minAlpha = 255;
        for (int i = 0; i < vertexCount; ++i) {
            const Vertex& v = vertices[i];
            Vec2 p = toPixel(*st, v.pos);
            geo_[i] = {p.x, p.y, SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a}, v.uv.x, v.uv.y};
            minAlpha = std::min(minAlpha, v.color.a);
        }

        for (int i = 0; i < indexCount; ++i)
            if (indices[i] >= vertexCount) return;  // a broken batch draws nothing rather than garbage

        if (software_) {
            drawSoftware(*st, tex, texture, mode, indices, vertexCount, indexCount);
            return;
        }
        // A GPU draws the whole batch (a run of sprites of one picture) in one geometry call. An
        // opaque picture drawn at full opacity covers what is below: blending it would only cost
        // a read of every pixel it covers.
        if (mode == SDL_BLENDMODE_BLEND && texture && texture->opaque && minAlpha == 255) mode = SDL_BLENDMODE_NONE;
        setBlend(tex, mode);
        SDL_RenderGeometryRaw(core_->renderer, tex, &geo_[0].x, sizeof(GeoVertex), &geo_[0].color, sizeof(GeoVertex),
                              &geo_[0].u, sizeof(GeoVertex), vertexCount, indices, indexCount, 2);
    }

    void setBlend(SDL_Texture* tex, SDL_BlendMode mode) {
        if (tex) {
            if (SDL_SetTextureBlendMode(tex, mode) != 0) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        } else {
            SDL_SetRenderDrawBlendMode(core_->renderer, mode);
        }
    }

    // SDL's software renderer copies rectangles many times faster than it fills triangles, so a
    // batch of quads goes quad by quad: each plain rectangle of the picture as a copy, runs of the
    // others as triangles, in the batch's order.
    void drawSoftware(const FrameState& st, SDL_Texture* tex, const Texture* texture, SDL_BlendMode mode,
                      const uint16_t* indices, int vertexCount, int indexCount) {
        int quads = vertexCount / 4;
        bool quadList = vertexCount % 4 == 0 && indexCount == quads * 6;
        for (int i = 0; quadList && i < indexCount; ++i) quadList = indices[i] / 4 == i / 6;
        if (!quadList) {
            drawTrianglesSoftware(st, tex, mode, indices, indexCount);
            return;
        }
        int pending = 0;  // first quad of the run waiting to go through triangles
        uint16_t local[6];
        for (int q = 0; q < quads; ++q) {
            for (int k = 0; k < 6; ++k) local[k] = uint16_t(indices[q * 6 + k] - q * 4);
            const GeoVertex* corners = &geo_[size_t(q) * 4];
            if (!drawQuadFast(tex, texture, mode, corners, local, true)) continue;
            if (pending < q) drawTrianglesSoftware(st, tex, mode, indices + pending * 6, (q - pending) * 6);
            drawQuadFast(tex, texture, mode, corners, local, false);
            pending = q + 1;
        }
        if (pending < quads) drawTrianglesSoftware(st, tex, mode, indices + pending * 6, (quads - pending) * 6);
    }

    void drawTrianglesSoftware(const FrameState& st, SDL_Texture* tex, SDL_BlendMode mode, const uint16_t* indices,
                               int indexCount) {
        // SDL 2.26's software triangles can write past the target when a triangle reaches far
        // beyond it (a big turned background on a wide window crashed): cut them to the drawing
        // area first.
        if (!clipTriangles(st, indices, indexCount)) return;
        setBlend(tex, mode);
        SDL_RenderGeometryRaw(core_->renderer, tex, &clipped_[0].x, sizeof(GeoVertex), &clipped_[0].color,
                              sizeof(GeoVertex), &clipped_[0].u, sizeof(GeoVertex), int(clipped_.size()),
                              clippedIdx_.data(), int(clippedIdx_.size()), 4);
    }

    // Cuts the triangles of geo_ to the clip in force (or the target), into clipped_ and
    // clippedIdx_. False when nothing is left.
    bool clipTriangles(const FrameState& st, const uint16_t* idx, int count) {
        const SDL_Rect& c = st.clips.empty() ? st.area : st.clips.back();
        float x0 = float(c.x), y0 = float(c.y), x1 = float(c.x + c.w), y1 = float(c.y + c.h);
        clipped_.clear();
        clippedIdx_.clear();
        auto inside = [&](const GeoVertex& v) { return v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1; };
        auto lerp = [](const GeoVertex& a, const GeoVertex& b, float t) {
            auto mix = [t](uint8_t p, uint8_t q) { return uint8_t(std::lround(float(p) + (float(q) - float(p)) * t)); };
            return GeoVertex{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                             SDL_Color{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                                       mix(a.color.a, b.color.a)},
                             a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
        };
        std::vector<GeoVertex>& poly = poly_;
        std::vector<GeoVertex>& next = next_;
        for (int t = 0; t + 2 < count; t += 3) {
            const GeoVertex &a = geo_[idx[t]], &b = geo_[idx[t + 1]], &c = geo_[idx[t + 2]];
            if (!std::isfinite(a.x + a.y + b.x + b.y + c.x + c.y)) continue;
            if (inside(a) && inside(b) && inside(c)) {
                addSmall(a, b, c);
                continue;
            }
            poly.assign({a, b, c});
            // One edge of the area at a time (Sutherland–Hodgman).
            for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
                auto dist = [&](const GeoVertex& v) {
                    switch (edge) {
                        case 0: return v.x - x0;
                        case 1: return x1 - v.x;
                        case 2: return v.y - y0;
                        default: return y1 - v.y;
                    }
                };
                next.clear();
                for (size_t i = 0; i < poly.size(); ++i) {
                    const GeoVertex& p = poly[i];
                    const GeoVertex& q = poly[(i + 1) % poly.size()];
                    float dp = dist(p), dq = dist(q);
                    if (dp >= 0) next.push_back(p);
                    if ((dp >= 0) != (dq >= 0)) next.push_back(lerp(p, q, dp / (dp - dq)));
                }
                poly.swap(next);
            }
            if (poly.size() < 3) continue;
            for (size_t i = 1; i + 1 < poly.size(); ++i) addSmall(poly[0], poly[i], poly[i + 1]);
        }
        return !clippedIdx_.empty();
    }

    // Adds a triangle, halved at its longest side until it spans at most kMaxSpan pixels each
    // way: SDL 2.26's software triangles overflow and crash on big ones (a 1000 × 500 triangle
    // of a 1100-pixel picture did). The texture mapping is linear, so the halves draw the same.
    void addSmall(const GeoVertex& a, const GeoVertex& b, const GeoVertex& c, int depth = 0) {
        constexpr float kMaxSpan = 256;
        float w = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x});
        float h = std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
        if ((w <= kMaxSpan && h <= kMaxSpan) || depth > 16) {
            int base = int(clipped_.size());
            clipped_.insert(clipped_.end(), {a, b, c});
            clippedIdx_.insert(clippedIdx_.end(), {base, base + 1, base + 2});
            return;
        }
        auto len = [](const GeoVertex& p, const GeoVertex& q) { return (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y); };
        float ab = len(a, b), bc = len(b, c), ca = len(c, a);
        auto mid = [](const GeoVertex& p, const GeoVertex& q) {
            auto m = [](uint8_t x, uint8_t y) { return uint8_t((int(x) + int(y) + 1) / 2); };
            return GeoVertex{(p.x + q.x) / 2, (p.y + q.y) / 2,
                             SDL_Color{m(p.color.r, q.color.r), m(p.color.g, q.color.g), m(p.color.b, q.color.b),
                                       m(p.color.a, q.color.a)},
                             (p.u + q.u) / 2, (p.v + q.v) / 2};
        };
        if (ab >= bc && ab >= ca) {
            GeoVertex m = mid(a, b);
            addSmall(a, m, c, depth + 1);
            addSmall(m, b, c, depth + 1);
        } else if (bc >= ca) {
            GeoVertex m = mid(b, c);
            addSmall(a, b, m, depth + 1);
            addSmall(a, m, c, depth + 1);
        } else {
            GeoVertex m = mid(c, a);
            addSmall(a, b, m, depth + 1);
            addSmall(m, b, c, depth + 1);
        }
    }

    void pushClip(const Rect& designRect) override {
        FrameState* st = current();
        if (!st) return;
        Vec2 a = toPixel(*st, designRect.origin);
        Vec2 b = toPixel(*st, Vec2(designRect.getMaxX(), designRect.getMaxY()));
        int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x)));
        int y0 = int(std::lround(std::min(a.y, b.y))), y1 = int(std::lround(std::max(a.y, b.y)));
        SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        SDL_Rect bounds = st->clips.empty() ? st->area : st->clips.back();
        SDL_Rect out{0, 0, 0, 0};
        if (!SDL_IntersectRect(&r, &bounds, &out)) out = SDL_Rect{0, 0, 0, 0};
        st->clips.push_back(out);
        applyClip(*st);
    }

    void popClip() override {
        FrameState* st = current();
        if (!st || st->clips.empty()) return;
        st->clips.pop_back();
        applyClip(*st);
    }

    std::unique_ptr<RenderTarget> createTarget(int width, int height) override {
        if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
            ENG_LOGW("render", "cannot make a %d x %d off-screen picture", width, height);
            return nullptr;
        }
        SDL_Texture* t =
            SDL_CreateTexture(core_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) {
            ENG_LOGW("render", "cannot make a %d x %d off-screen picture: %s", width, height, SDL_GetError());
            return nullptr;
        }
        auto handle = std::make_shared<SdlTex>();
        handle->tex = t;
        handle->owner = core_.get();
        handle->core = core_;
        return std::make_unique<SdlTarget>(handle, width, height);
    }

    void pushTarget(RenderTarget* target, Color4B clear, Vec2 designOrigin) override {
        auto* t = dynamic_cast<SdlTarget*>(target);
        if (!t || !t->tex || t->tex->owner != core_.get()) {
            ENG_LOGW("render", "pushTarget: not an off-screen picture of this renderer");
            return;
        }
        if (stack_.empty()) {
            // Drawing off-screen outside a frame (a RenderTexture between frames).
            stack_.push_back(screenState());
        }
        FrameState st;
        st.tex = t->tex->tex;
        st.width = t->width();
        st.height = t->height();
        st.area = SDL_Rect{0, 0, st.width, st.height};
        st.origin = designOrigin;
        stack_.push_back(st);
        startDrawing(stack_.back(), clear);
    }

    void popTarget() override {
        if (stack_.size() <= 1) return;
        stack_.pop_back();
        FrameState& st = stack_.back();
        SDL_SetRenderTarget(core_->renderer, st.tex);
        applyClip(st);
        if (stack_.size() == 1 && !inFrame_) stack_.clear();
    }

    bool readPixels(RenderTarget* target, Image& out) override {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        if (target) {
            auto* t = dynamic_cast<SdlTarget*>(target);
            if (!t || !t->tex || t->tex->owner != core_.get()) return false;
            tex = t->tex->tex;
            w = t->width();
            h = t->height();
        } else if (window_) {
            // The back buffer: what the frame being drawn shows so far.
            if (!inFrame_) {
                ENG_LOGW("render", "the window's pixels can only be read while a frame is drawn");
                return false;
            }
            if (SDL_GetRendererOutputSize(core_->renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
        } else {
            if (!canvas_) return false;
            tex = canvas_->tex;
            w = canvasW_;
            h = canvasH_;
        }
        SDL_Texture* previous = SDL_GetRenderTarget(core_->renderer);
        SDL_SetRenderTarget(core_->renderer, tex);
        SDL_RenderSetClipRect(core_->renderer, nullptr);
        Image img;
        img.width = w;
        img.height = h;
        img.rgba.resize(size_t(w) * h * 4);
        bool ok = SDL_RenderReadPixels(core_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4) == 0;
        SDL_SetRenderTarget(core_->renderer, previous);
        if (FrameState* st = current()) applyClip(*st);
        if (!ok) {
            ENG_LOGW("render", "cannot read pixels: %s", SDL_GetError());
            return false;
        }
        out = std::move(img);
        return true;
    }

    bool drawsPixels() const override { return true; }

private:
    // Points the renderer at the state's picture, clears all of it to `clear` (the bars beside the
    // screen's picture too) and clips to the area that may be drawn.
    void startDrawing(FrameState& st, Color4B clear) {
        SDL_SetRenderTarget(core_->renderer, st.tex);
        SDL_RenderSetClipRect(core_->renderer, nullptr);
        SDL_SetRenderDrawBlendMode(core_->renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(core_->renderer, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(core_->renderer);
        applyClip(st);
    }

    std::shared_ptr<Texture> wrap(SDL_Texture* t, int w, int h, const std::string& name) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        auto handle = std::make_shared<SdlTex>();
        handle->tex = t;
        handle->owner = core_.get();
        handle->core = core_;
        auto tex = std::make_shared<Texture>();
        tex->name = name;
        tex->width = w;
        tex->height = h;
        core_->live.insert(handle.get());
        tex->handle = std::static_pointer_cast<void>(handle);
        return tex;
    }

    // The SDL texture behind a Texture made by this renderer, null for any other.
    SDL_Texture* native(const Texture& t) const {
        if (!t.handle || !core_->live.count(t.handle.get())) return nullptr;
        return static_cast<const SdlTex*>(t.handle.get())->tex;
    }

    // The screen's frame state: the window's back buffer, or the canvas of a renderer that draws
    // into memory.
    FrameState screenState() {
        FrameState screen;
        if (!window_) {
            ensureCanvas();
            screen.tex = canvas_ ? canvas_->tex : nullptr;
        }
        screen.width = pixelW_;
        screen.height = pixelH_;
        screen.area = picture_;
        screen.screen = true;
        return screen;
    }

    void ensureCanvas() {
        if (canvas_ && canvasW_ == pixelW_ && canvasH_ == pixelH_) return;
        canvas_.reset();
        SDL_Texture* t =
            SDL_CreateTexture(core_->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pixelW_, pixelH_);
        if (!t) {
            ENG_LOGE("render", "cannot make the %d x %d canvas: %s", pixelW_, pixelH_, SDL_GetError());
            return;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        canvas_ = std::make_shared<SdlTex>();
        canvas_->tex = t;
        canvas_->owner = core_.get();
        canvas_->core = core_;
        canvasW_ = pixelW_;
        canvasH_ = pixelH_;
    }

    FrameState* current() {
        if (stack_.empty()) return nullptr;
        return &stack_.back();
    }

    Vec2 toPixel(const FrameState& st, Vec2 p) const {
        if (st.screen) {
            float sx = float(st.area.w) / design_.width, sy = float(st.area.h) / design_.height;
            return {float(st.area.x) + p.x * sx, float(st.area.y) + (design_.height - p.y) * sy};
        }
        return {p.x - st.origin.x, float(st.height) - (p.y - st.origin.y)};
    }

    void applyClip(FrameState& st) {
        if (st.clips.empty() && st.area.x == 0 && st.area.y == 0 && st.area.w == st.width && st.area.h == st.height) {
            st.clipEmpty = false;
            SDL_RenderSetClipRect(core_->renderer, nullptr);
            return;
        }
        const SDL_Rect& r = st.clips.empty() ? st.area : st.clips.back();
        // SDL turns clipping off for an empty rectangle, so an empty clip skips drawing instead.
        st.clipEmpty = r.w <= 0 || r.h <= 0;
        if (!st.clipEmpty) SDL_RenderSetClipRect(core_->renderer, &r);
    }

    SDL_BlendMode blendMode(BlendFunc b) {
        constexpr int ONE = 1, ZERO = 0, SRC_ALPHA = 770, ONE_MINUS_SRC_ALPHA = 771, DST_COLOR = 774;
        if (b.src == SRC_ALPHA && b.dst == ONE_MINUS_SRC_ALPHA) return SDL_BLENDMODE_BLEND;
        if ((b.src == SRC_ALPHA || b.src == ONE) && b.dst == ONE) return SDL_BLENDMODE_ADD;
        if (b.src == DST_COLOR && b.dst == ZERO) return SDL_BLENDMODE_MOD;
        if (b.src == ONE && b.dst == ZERO) return SDL_BLENDMODE_NONE;
        SDL_BlendFactor s = factor(b.src), d = factor(b.dst);
        SDL_BlendMode custom = SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD);
        // Renderers that cannot do it (the software one) fall back to the alpha blend when the
        // mode is set on the texture.
        return custom;
    }

    static SDL_BlendFactor factor(int gl) {
        switch (gl) {
            case 0: return SDL_BLENDFACTOR_ZERO;
            case 1: return SDL_BLENDFACTOR_ONE;
            case 0x300: return SDL_BLENDFACTOR_SRC_COLOR;
            case 0x301: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
            case 0x302: return SDL_BLENDFACTOR_SRC_ALPHA;
            case 0x303: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
            case 0x304: return SDL_BLENDFACTOR_DST_ALPHA;
            case 0x305: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
            case 0x306: return SDL_BLENDFACTOR_DST_COLOR;
            case 0x307: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
            default: return SDL_BLENDFACTOR_ONE;
        }
    }

    // Quads of one colour that show a rectangle of the texture as a rectangle on screen (moved,
    // scaled, turned or mirrored, never skewed) go through SDL_RenderCopyEx, which is many times
    // faster than triangles on the software renderer. False when the quad is not of that kind;
    // with `check` it only tells, drawing nothing.
    bool drawQuadFast(SDL_Texture* tex, const Texture* texture, SDL_BlendMode mode, const GeoVertex* v,
                      const uint16_t* idx, bool check) {
        for (int i = 1; i < 4; ++i)
            if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
        // The two triangles must use all four corners.
        int used = 0;
        for (int i = 0; i < 6; ++i) used |= 1 << idx[i];
        if (used != 0xF) return false;
        float u0 = v[0].u, u1 = v[0].u, v0 = v[0].v, v1 = v[0].v;
        for (int i = 1; i < 4; ++i) {
            u0 = std::min(u0, v[i].u); u1 = std::max(u1, v[i].u);
            v0 = std::min(v0, v[i].v); v1 = std::max(v1, v[i].v);
        }
        constexpr float eps = 1e-4f;
        auto same = [](float a, float b, float e) { return std::fabs(a - b) <= e; };
        // The corner showing each texture corner: tl (u0, v0), tr (u1, v0), bl (u0, v1), br (u1, v1).
        int corner[4] = {-1, -1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            bool left = same(v[i].u, u0, eps), right = same(v[i].u, u1, eps);
            bool top = same(v[i].v, v0, eps), bottom = same(v[i].v, v1, eps);
            if (left == right || top == bottom) return false;
            int k = (left ? 0 : 1) + (top ? 0 : 2);
            if (corner[k] >= 0) return false;
            corner[k] = i;
        }
        const GeoVertex &A = v[corner[0]], &B = v[corner[1]], &C = v[corner[2]], &D = v[corner[3]];
        float abx = B.x - A.x, aby = B.y - A.y, acx = C.x - A.x, acy = C.y - A.y;
        float w = std::sqrt(abx * abx + aby * aby), h = std::sqrt(acx * acx + acy * acy);
        if (w < 0.5f || h < 0.5f) return false;
        // A rectangle: sides at right angles and the fourth corner where they meet.
        if (std::fabs(abx * acx + aby * acy) > 1e-3f * w * h) return false;
        if (!same(D.x, A.x + abx + acx, 0.05f) || !same(D.y, A.y + aby + acy, 0.05f)) return false;
        // The two triangles must cover it, not fold over one half.
        auto area = [&](int a, int b, int c) {
            return std::fabs((v[b].x - v[a].x) * (v[c].y - v[a].y) - (v[c].x - v[a].x) * (v[b].y - v[a].y)) / 2;
        };
        float rectArea = w * h;
        if (!same(area(idx[0], idx[1], idx[2]) / rectArea, 0.5f, 0.01f) ||
            !same(area(idx[3], idx[4], idx[5]) / rectArea, 0.5f, 0.01f))
            return false;

        const SDL_Color& c = v[0].color;
        float cx = (A.x + D.x) / 2, cy = (A.y + D.y) / 2;
        SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
        // Screen y points down: the picture is mirrored when its axes turn the other way.
        bool mirrored = abx * acy - aby * acx < 0;
        double angle = mirrored ? std::atan2(-aby, -abx) : std::atan2(aby, abx);
        angle = angle * 180.0 / M_PI;
        if (std::fabs(angle) < 0.01) angle = 0;
        if (!tex) {
            if (angle != 0) return false;  // a turned plain-colour rectangle: triangles
            if (check) return true;
            SDL_SetRenderDrawBlendMode(core_->renderer, mode);
            SDL_SetRenderDrawColor(core_->renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRectF(core_->renderer, &dst);
            return true;
        }
        // The source rectangle is whole texels; a quad cutting a texel falls back to triangles.
        float su0 = u0 * texture->width, su1 = u1 * texture->width;
        float sv0 = v0 * texture->height, sv1 = v1 * texture->height;
        auto whole = [](float f) { return std::fabs(f - std::round(f)) < 0.02f; };
        if (!whole(su0) || !whole(su1) || !whole(sv0) || !whole(sv1)) return false;
        SDL_Rect src{int(std::lround(su0)), int(std::lround(sv0)), int(std::lround(su1 - su0)), int(std::lround(sv1 - sv0))};
        if (src.w <= 0 || src.h <= 0) return false;
        if (check) return true;
        if (SDL_SetTextureBlendMode(tex, mode) != 0) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        // SDL's software renderer turns pictures four times faster without smoothing; turned
        // sprites are small and move, so the speed matters more than their edges.
        bool sharpTurn = angle != 0 && software_;
        if (sharpTurn) SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        SDL_RenderCopyExF(core_->renderer, tex, &src, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        if (sharpTurn) SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        SDL_SetTextureColorMod(tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex, 255);
        return true;
    }

    std::shared_ptr<Core> core_;
    SDL_Window* window_;
    std::string name_;
    bool software_ = false;
    int pixelW_, pixelH_;
    Size design_;
    SDL_Rect picture_;
    std::shared_ptr<SdlTex> canvas_;
    int canvasW_ = 0, canvasH_ = 0;
    std::vector<FrameState> stack_;
    std::vector<GeoVertex> geo_;
    std::vector<GeoVertex> clipped_;
    std::vector<int> clippedIdx_;
    std::vector<GeoVertex> poly_, next_;
    bool inFrame_ = false;
};

}  // namespace

std::unique_ptr<Renderer> makeSdlWindowRenderer(SDL_Window* window, bool preferSoftware) {
    if (!window) return nullptr;
    SDL_Renderer* r = nullptr;
    if (!preferSoftware) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!r) {
        ENG_LOGE("render", "cannot make a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    auto core = std::make_shared<Core>();
    core->renderer = r;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    auto out = std::make_unique<SdlRenderer>(core, window, w, h);
    ENG_LOGI("render", "drawing with SDL's %s renderer at %d x %d pixels", out->name().c_str(), w, h);
    return out;
}

std::unique_ptr<Renderer> makeSoftwareRenderer(int width, int height) {
    sdl::ensureImageInit();
    auto core = std::make_shared<Core>();
    core->surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!core->surface) {
        ENG_LOGE("render", "cannot make a surface: %s", SDL_GetError());
        return nullptr;
    }
    core->renderer = SDL_CreateSoftwareRenderer(core->surface);
    if (!core->renderer) {
        ENG_LOGE("render", "cannot make the software renderer: %s", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlRenderer>(core, nullptr, width, height);
}

std::string sdlRendererName(const Renderer& renderer) {
    if (auto* r = dynamic_cast<const SdlRenderer*>(&renderer)) return r->name();
    return "";
}

}  // namespace eng
