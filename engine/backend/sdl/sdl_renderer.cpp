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
    SDL_ScaleMode scale = SDL_ScaleModeLinear;  // the filter it samples with now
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
    // What this pass draws: `area`, or the part of it a drawOnly() rectangle leaves (`only`).
    bool hasOnly = false;
    SDL_Rect only{0, 0, 0, 0};
    const SDL_Rect& base() const { return hasOnly ? only : area; }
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
        // A window of a new size gets new buffers, which the driver may make only a frame or two
        // later: until some whole frames have been shown in it, none is taken to keep its pixels.
        if (v.pixelWidth != pixelW_ || v.pixelHeight != pixelH_) wholeFramesInThisSize_ = 0;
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
        if (wholeFramesInThisSize_ < kWholeFramesAfterResize) ++wholeFramesInThisSize_;
        stack_.clear();
        stack_.push_back(screenState());
        startDrawing(stack_.back(), clear);
        inFrame_ = true;
    }

    bool keepsFrame() const override { return keepsFrame_ && wholeFramesInThisSize_ >= kWholeFramesAfterResize; }

    AffineTransform screenTransform() const override {
        // As toPixel maps the screen: the design grid over the picture rectangle.
        float sx = float(picture_.w) / design_.width, sy = float(picture_.h) / design_.height;
        return {sx, 0, 0, -sy, float(picture_.x), float(picture_.y + picture_.h)};
    }

    void beginFrameKeeping() override {
        stack_.clear();
        stack_.push_back(screenState());
        SDL_SetRenderTarget(core_->renderer, stack_.back().tex);
        applyClip(stack_.back());
        inFrame_ = true;
    }

    void drawOnly(const PixelRect& area, Color4B clear) override {
        // Only on the screen itself, between drawing passes (no target or clip left pushed).
        if (stack_.size() != 1 || !stack_.back().clips.empty()) return;
        FrameState& st = stack_.back();
        // Inside the picture only: the bars beside it keep their colour.
        SDL_Rect r{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
        st.hasOnly = true;
        if (!SDL_IntersectRect(&r, &st.area, &st.only)) st.only = SDL_Rect{0, 0, 0, 0};
        applyClip(st);
        if (st.clipEmpty) return;
        SDL_SetRenderDrawBlendMode(core_->renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(core_->renderer, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderFillRect(core_->renderer, &st.only);
    }

    // Whether the window's back buffer keeps what was drawn into it after being presented (true
    // of Mesa's software GL on X, not of every GPU driver): two frames of different colours are
    // presented and the second must still be there. They are nearly black, like the first frame.
    void probeKeepsFrame() {
        if (!window_) return;
#ifdef __EMSCRIPTEN__
        // A page's canvas is cleared when the browser shows it, after the frame's code has
        // returned: within one call, as here, it would seem to keep its pixels.
        return;
#endif
        SDL_Renderer* r = core_->renderer;
        SDL_SetRenderTarget(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, 3, 1, 2, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        SDL_SetRenderDrawColor(r, 1, 2, 3, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        bool kept = true;
        const SDL_Point points[2] = {{0, 0}, {std::max(0, pixelW_ - 1), std::max(0, pixelH_ - 1)}};
        for (const SDL_Point& p : points) {
            uint8_t px[4] = {0, 0, 0, 0};
            SDL_Rect one{p.x, p.y, 1, 1};
            if (SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, px, 4) != 0 || px[0] != 1 || px[1] != 2 || px[2] != 3)
                kept = false;
        }
        keepsFrame_ = kept;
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
        // A picture drawn texel for pixel (a background the size of the window) samples every
        // texel at its centre, where the smooth filter gives the texel itself: the plain lookup
        // gives the same pixels for less work.
        const bool texelForPixelQuad = texture && vertexCount == 4 && indexCount == 6 && texelForPixel(*texture, &geo_[0]);
        if (texture) useScaleMode(*texture, texelForPixelQuad ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        // (the shape of a picture that shows at its edges holds only where it is drawn texel for pixel)
        if (texture && texture->shape && (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD) &&
            (!texture->shape->edgesShow || texelForPixelQuad) &&
            drawShaped(tex, *texture, mode, indices, vertexCount, indexCount))
            return;
        setBlend(tex, mode);
        SDL_RenderGeometryRaw(core_->renderer, tex, &geo_[0].x, sizeof(GeoVertex), &geo_[0].color, sizeof(GeoVertex),
                              &geo_[0].u, sizeof(GeoVertex), vertexCount, indices, indexCount, 2);
    }

    // A software GL pays for every pixel a draw covers, transparent or not. Each quad of the batch
    // that shows a rectangle of a picture with a known shape (Texture::shape) is drawn as the parts
    // of that rectangle where the picture shows; with the alpha blend (or the additive one), the
    // parts left out are fully transparent and would not change a pixel. A lone quad's opaque
    // parts go without blending. False when the batch is not of that kind: it is drawn whole.
    bool drawShaped(SDL_Texture* tex, const Texture& texture, SDL_BlendMode mode, const uint16_t* indices,
                    int vertexCount, int indexCount) {
        const int quads = vertexCount / 4;
        if (vertexCount % 4 != 0 || indexCount != quads * 6) return false;
        for (int i = 0; i < indexCount; ++i)
            if (indices[i] / 4 != i / 6) return false;
        shapedBlend_.clear();
        shapedBlendIdx_.clear();
        shapedSolid_.clear();
        shapedSolidIdx_.clear();
        // Opaque parts can go unblended only when nothing else of the batch may lie under them.
        const bool splitOpaque = quads == 1 && mode == SDL_BLENDMODE_BLEND;
        uint16_t local[6];
        for (int q = 0; q < quads; ++q) {
            for (int k = 0; k < 6; ++k) local[k] = uint16_t(indices[q * 6 + k] - q * 4);
            const GeoVertex* corners = &geo_[size_t(q) * 4];
            if (!addShapedQuad(texture, corners, local, splitOpaque)) {
                int base = int(shapedBlend_.size());
                shapedBlend_.insert(shapedBlend_.end(), corners, corners + 4);
                for (uint16_t i : local) shapedBlendIdx_.push_back(base + i);
            }
        }
        if (!shapedBlendIdx_.empty()) {
            setBlend(tex, mode);
            SDL_RenderGeometryRaw(core_->renderer, tex, &shapedBlend_[0].x, sizeof(GeoVertex), &shapedBlend_[0].color,
                                  sizeof(GeoVertex), &shapedBlend_[0].u, sizeof(GeoVertex), int(shapedBlend_.size()),
                                  shapedBlendIdx_.data(), int(shapedBlendIdx_.size()), 4);
        }
        if (!shapedSolidIdx_.empty()) {
            setBlend(tex, SDL_BLENDMODE_NONE);
            SDL_RenderGeometryRaw(core_->renderer, tex, &shapedSolid_[0].x, sizeof(GeoVertex), &shapedSolid_[0].color,
                                  sizeof(GeoVertex), &shapedSolid_[0].u, sizeof(GeoVertex), int(shapedSolid_.size()),
                                  shapedSolidIdx_.data(), int(shapedSolidIdx_.size()), 4);
        }
        return true;
    }

    // One quad as the parts of its picture rectangle where the picture shows. False when the quad
    // does not show a rectangle of the picture as a parallelogram in one colour (a mesh, a skewed
    // or tinted-per-corner quad): the caller draws it whole.
    bool addShapedQuad(const Texture& texture, const GeoVertex* v, const uint16_t* idx, bool splitOpaque) {
        for (int i = 1; i < 4; ++i)
            if (std::memcmp(&v[i].color, &v[0].color, sizeof(SDL_Color)) != 0) return false;
        int used = 0;
        for (int i = 0; i < 6; ++i) used |= 1 << idx[i];
        if (used != 0xF) return false;
        QuadMap m;
        if (!mapQuad(v, m)) return false;
        const float u0 = m.u0, u1 = m.u1, v0 = m.v0, v1 = m.v1;
        // The whole picture only, whose edges are transparent (a part of an atlas page or of a
        // nine-slice picture is drawn whole).
        if (u0 != 0 || u1 != 1 || v0 != 0 || v1 != 1) return false;
        const int* corner = m.corner;
        const GeoVertex &A = v[corner[0]], &B = v[corner[1]], &C = v[corner[2]], &D = v[corner[3]];
        const float ex = B.x - A.x, ey = B.y - A.y, fx = C.x - A.x, fy = C.y - A.y;
        const float area = std::fabs(ex * fy - ey * fx);
        if (!(area > 1.0f) || !std::isfinite(area)) return false;
        // A parallelogram (the mapping from the picture is affine), covered once by the two triangles.
        if (std::fabs(D.x - (A.x + ex + fx)) > 0.05f || std::fabs(D.y - (A.y + ey + fy)) > 0.05f) return false;
        auto tri = [&](int a, int b, int c) {
            return std::fabs((v[b].x - v[a].x) * (v[c].y - v[a].y) - (v[c].x - v[a].x) * (v[b].y - v[a].y));
        };
        // (each triangle's cross product is the parallelogram's area when it is one half of it)
        if (std::fabs(tri(idx[0], idx[1], idx[2]) - area) > 0.01f * area ||
            std::fabs(tri(idx[3], idx[4], idx[5]) - area) > 0.01f * area)
            return false;

        // The quad's picture rectangle in texels, and the shown runs of each row of tiles in it.
        // Neighbouring rows meet on a line through the ends of both rows' runs: each run's top
        // and bottom edges pass through every such end (a strip of triangles between them), so
        // neighbouring parts share every edge exactly and no pixel falls between them.
        const float W = float(texture.width), H = float(texture.height);
        const float s0 = u0 * W, s1 = u1 * W, t0 = v0 * H, t1 = v1 * H;
        const SDL_Color c = v[0].color;
        // Edges on the quad's own edges keep its exact coordinates.
        auto uOf = [&](float x) { return x <= s0 ? u0 : x >= s1 ? u1 : x / W; };
        auto vOf = [&](float y) { return y <= t0 ? v0 : y >= t1 ? v1 : y / H; };
        auto at = [&](float x, float y) {
            float u = uOf(x), w = vOf(y);
            float a = (u - u0) / (u1 - u0), b = (w - v0) / (v1 - v0);
            return GeoVertex{A.x + a * ex + b * fx, A.y + a * ey + b * fy, c, u, w};
        };
        const bool solidOk = splitOpaque && c.a == 255;
        // The parts, row by row: the rows of tiles, or the bands of trapezoids where the picture has
        // them. A part runs from top0 to top1 along its row's top edge and from bottom0 to bottom1
        // along its bottom edge (equal for a run of tiles), cut to the quad.
        const PictureShape& shape = *texture.shape;
        const bool banded = !shape.bands.empty();
        const size_t rowCount = banded ? shape.bands.size() : shape.rows.size();
        auto rowY0 = [&](size_t k) { return banded ? shape.bands[k].y0 : shape.rows[k].y0; };
        auto rowY1 = [&](size_t k) { return banded ? shape.bands[k].y1 : shape.rows[k].y1; };
        auto partCount = [&](size_t k) { return banded ? shape.bands[k].spans.size() : shape.rows[k].runs.size(); };
        struct Part {
            float top0, top1, bottom0, bottom1;
            bool opaque;
        };
        auto part = [&](size_t k, size_t j) {
            Part p;
            if (banded) {
                const ShapeSpan& sp = shape.bands[k].spans[j];
                p = Part{sp.top0, sp.top1, sp.bottom0, sp.bottom1, false};
            } else {
                const ShapeRun& r = shape.rows[k].runs[j];
                p = Part{float(r.x0), float(r.x1), float(r.x0), float(r.x1), r.opaque};
            }
            p.top0 = std::max(p.top0, s0), p.top1 = std::min(p.top1, s1);
            p.bottom0 = std::max(p.bottom0, s0), p.bottom1 = std::min(p.bottom1, s1);
            return p;
        };
        // The part ends of a row along its top (or bottom) edge, inside the quad.
        auto ends = [&](size_t k, bool bottom, std::vector<float>& out) {
            for (size_t j = 0; j < partCount(k); ++j) {
                const Part p = part(k, j);
                const float a = bottom ? p.bottom0 : p.top0, b = bottom ? p.bottom1 : p.top1;
                if (b > a) {
                    out.push_back(a);
                    out.push_back(b);
                }
            }
        };
        auto inQuad = [&](size_t k) { return float(rowY1(k)) > t0 && float(rowY0(k)) < t1; };
        for (size_t k = 0; k < rowCount; ++k) {
            if (!inQuad(k)) continue;
            const float y0 = std::max(float(rowY0(k)), t0), y1 = std::min(float(rowY1(k)), t1);
            top_.clear();
            bottom_.clear();
            ends(k, false, top_);
            ends(k, true, bottom_);
            if (k > 0 && rowY1(k - 1) == rowY0(k) && inQuad(k - 1) && float(rowY0(k)) > t0) ends(k - 1, true, top_);
            if (k + 1 < rowCount && rowY0(k + 1) == rowY1(k) && inQuad(k + 1) && float(rowY1(k)) < t1) ends(k + 1, false, bottom_);
            std::sort(top_.begin(), top_.end());
            top_.erase(std::unique(top_.begin(), top_.end()), top_.end());
            std::sort(bottom_.begin(), bottom_.end());
            bottom_.erase(std::unique(bottom_.begin(), bottom_.end()), bottom_.end());
            for (size_t j = 0; j < partCount(k); ++j) {
                const Part p = part(k, j);
                if (!(p.top1 > p.top0) && !(p.bottom1 > p.bottom0)) continue;
                const bool solid = solidOk && p.opaque;
                std::vector<GeoVertex>& out = solid ? shapedSolid_ : shapedBlend_;
                std::vector<int>& outIdx = solid ? shapedSolidIdx_ : shapedBlendIdx_;
                const int base = int(out.size());
                auto first = [](const std::vector<float>& xs, float x) {
                    return int(std::lower_bound(xs.begin(), xs.end(), x) - xs.begin());
                };
                // (a part whose edge has no length has one point there: its ends are one)
                auto span = [&](const std::vector<float>& xs, float a, float b, int& i0, int& i1) {
                    i0 = first(xs, a);
                    i1 = b > a ? first(xs, b) : i0;
                };
                int ti0, ti1, bi0, bi1;
                span(top_, p.top0, p.top1, ti0, ti1);
                span(bottom_, p.bottom0, p.bottom1, bi0, bi1);
                auto topAt = [&](int i) { return p.top1 > p.top0 ? top_[size_t(i)] : p.top0; };
                auto bottomAt = [&](int i) { return p.bottom1 > p.bottom0 ? bottom_[size_t(i)] : p.bottom0; };
                for (int i = ti0; i <= ti1; ++i) out.push_back(at(topAt(i), y0));
                const int bottomBase = base + (ti1 - ti0 + 1);
                for (int i = bi0; i <= bi1; ++i) out.push_back(at(bottomAt(i), y1));
                // A strip between the two edges, always stepping along the one whose next point is nearer.
                int i = ti0, j2 = bi0;
                while (i < ti1 || j2 < bi1) {
                    if (j2 == bi1 || (i < ti1 && topAt(i + 1) <= bottomAt(j2 + 1))) {
                        outIdx.insert(outIdx.end(), {base + i - ti0, base + i + 1 - ti0, bottomBase + j2 - bi0});
                        ++i;
                    } else {
                        outIdx.insert(outIdx.end(), {base + i - ti0, bottomBase + j2 + 1 - bi0, bottomBase + j2 - bi0});
                        ++j2;
                    }
                }
            }
        }
        return true;
    }

    // The picture rectangle a quad of four corners shows, and which corner shows each of the
    // rectangle's corners: (u0, v0), (u1, v0), (u0, v1), (u1, v1). False when the corners do not
    // show the four corners of one rectangle.
    struct QuadMap {
        float u0, u1, v0, v1;
        int corner[4];
    };
    static bool mapQuad(const GeoVertex* v, QuadMap& m) {
        m.u0 = m.u1 = v[0].u;
        m.v0 = m.v1 = v[0].v;
        for (int i = 1; i < 4; ++i) {
            m.u0 = std::min(m.u0, v[i].u); m.u1 = std::max(m.u1, v[i].u);
            m.v0 = std::min(m.v0, v[i].v); m.v1 = std::max(m.v1, v[i].v);
        }
        if (!(m.u1 > m.u0) || !(m.v1 > m.v0)) return false;
        constexpr float eps = 1e-5f;
        for (int& c : m.corner) c = -1;
        for (int i = 0; i < 4; ++i) {
            bool left = std::fabs(v[i].u - m.u0) <= eps, right = std::fabs(v[i].u - m.u1) <= eps;
            bool top = std::fabs(v[i].v - m.v0) <= eps, bottom = std::fabs(v[i].v - m.v1) <= eps;
            if (left == right || top == bottom) return false;
            int k = (left ? 0 : 1) + (top ? 0 : 2);
            if (m.corner[k] >= 0) return false;
            m.corner[k] = i;
        }
        return true;
    }

    // True when the quad shows its picture rectangle texel for pixel: not scaled, turned or
    // skewed (mirrored is fine), its corners on whole pixels.
    static bool texelForPixel(const Texture& texture, const GeoVertex* v) {
        QuadMap m;
        if (!mapQuad(v, m)) return false;
        const GeoVertex &A = v[m.corner[0]], &B = v[m.corner[1]], &C = v[m.corner[2]], &D = v[m.corner[3]];
        auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        const float w = (m.u1 - m.u0) * float(texture.width), h = (m.v1 - m.v0) * float(texture.height);
        return near(A.x, std::round(A.x)) && near(A.y, std::round(A.y)) && near(std::fabs(B.x - A.x), w) &&
               near(B.y, A.y) && near(C.x, A.x) && near(std::fabs(C.y - A.y), h) && near(D.x, B.x) && near(D.y, C.y);
    }

    // Sets the filter a picture samples with. SDL applies the change at once, not in the order of
    // the queued drawing, so what was queued with the other filter is drawn first.
    void useScaleMode(const Texture& texture, SDL_ScaleMode mode) {
        auto* t = static_cast<SdlTex*>(texture.handle.get());
        if (!t || t->scale == mode) return;
        SDL_RenderFlush(core_->renderer);
        SDL_SetTextureScaleMode(t->tex, mode);
        t->scale = mode;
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
        const SDL_Rect& c = st.clips.empty() ? st.base() : st.clips.back();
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
        SDL_Rect bounds = st->clips.empty() ? st->base() : st->clips.back();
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
        const SDL_Rect& b = st.base();
        if (st.clips.empty() && b.x == 0 && b.y == 0 && b.w == st.width && b.h == st.height) {
            st.clipEmpty = false;
            SDL_RenderSetClipRect(core_->renderer, nullptr);
            return;
        }
        const SDL_Rect& r = st.clips.empty() ? b : st.clips.back();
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
    std::vector<GeoVertex> shapedBlend_, shapedSolid_;
    std::vector<float> top_, bottom_;
    std::vector<int> shapedBlendIdx_, shapedSolidIdx_;
    bool inFrame_ = false;
    bool keepsFrame_ = false;
    static constexpr int kWholeFramesAfterResize = 10;
    int wholeFramesInThisSize_ = kWholeFramesAfterResize;
};

}  // namespace

SDL_Window* makeSdlWindow(const std::string& title, int width, int height, unsigned flags) {
    // SDL's renderers draw without a depth or stencil test: asking for neither keeps the driver
    // from holding a depth-stencil buffer the size of the window (3 MB at 1024 x 768 on a software GL).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          flags | SDL_WINDOW_OPENGL);
    if (window) return window;
    ENG_LOGI("render", "no OpenGL window (%s); opening a plain one", SDL_GetError());
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
}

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
    out->probeKeepsFrame();
    ENG_LOGI("render", "drawing with SDL's %s renderer at %d x %d pixels%s", out->name().c_str(), w, h,
             out->keepsFrame() ? "; the window keeps its pixels between frames" : "");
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
