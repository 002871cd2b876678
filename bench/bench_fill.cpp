// What one full-screen layer costs a software GL (Mesa's llvmpipe under Xvfb), by how it is drawn.
//
// Every benchmark draws whole frames into a real 1024 × 768 window: clear, N times the layer,
// present. The figure is process CPU per frame (llvmpipe's rasteriser threads included); subtract
// the "Present" row (clear and present only) and divide by N for what one layer costs. Layers are
// drawn straight through SDL_Renderer, the calls our window renderer makes, except the
// "Engine_*" rows, which go through the engine's renderer (picture shapes, opaque pictures unblended).
//
//   DISPLAY=:91 taskset -c 11,12 build/bin/bench_fill                      # SDL's default driver (opengl)
//   SDL_RENDER_DRIVER=opengles2 DISPLAY=:91 taskset -c 11,12 build/bin/bench_fill
//   BENCH_XVFB_PID=$(pgrep -n Xvfb) ...   adds the X server's own CPU per frame (xvfb_ms)
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true    min / median of five runs
//
// The real pictures of the main screen come from build/resources (BENCH_RESOURCES to point elsewhere);
// rows that need one are skipped without it.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/image.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/log.hpp"

using namespace eng;

namespace {

constexpr int kW = 1024, kH = 768;

// CPU seconds the X server has used so far (0 when its pid is not given).
double xvfbSeconds() {
    static const char* pid = std::getenv("BENCH_XVFB_PID");
    if (!pid || !*pid) return 0;
    std::ifstream f(std::string("/proc/") + pid + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t p = close + 2;
    while (p < s.size()) {
        size_t q = s.find(' ', p);
        if (q == std::string::npos) q = s.size();
        fields.push_back(s.substr(p, q - p));
        p = q + 1;
    }
    // utime and stime are fields 14 and 15 of the line; fields[0] is field 3.
    if (fields.size() < 13) return 0;
    return double(std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str())) / double(sysconf(_SC_CLK_TCK));
}

std::string resources() {
    const char* r = std::getenv("BENCH_RESOURCES");
    return r && *r ? r : "build/resources";
}

// Decodes one of the pack's pictures; without it the benchmark is skipped with the reason.
bool packPicture(benchmark::State& state, const std::string& name, Image& img) {
    const std::string file = resources() + "/" + name;
    if (decodeImageFile(file, img)) return true;
    state.SkipWithError(("cannot read " + file).c_str());
    for (auto _ : state) {}
    return false;
}

Image gradient(int w, int h, bool alpha) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(x + y);
            p[3] = alpha ? uint8_t(((x / 64 + y / 64) % 2) ? 0 : 160) : 255;
        }
    return img;
}

// A window, SDL's renderer on it and the textures of one benchmark.
struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* r = nullptr;
    std::string error, driver;
    bool open() {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            error = "no X display: run under Xvfb (DISPLAY=:N)";
            return false;
        }
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        window = SDL_CreateWindow("bench_fill", 0, 0, kW, kH, SDL_WINDOW_OPENGL);
        if (window) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!r) {
            error = std::string("no renderer: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info;
        SDL_GetRendererInfo(r, &info);
        driver = info.name ? info.name : "?";
        return true;
    }
    // format: SDL_PIXELFORMAT_RGBA32 (what the engine makes) or ARGB8888 (the window's own order).
    SDL_Texture* texture(const Image& img, Uint32 format = SDL_PIXELFORMAT_RGBA32) {
        SDL_Texture* t = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, img.width, img.height);
        if (!t) return nullptr;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // as the engine's textures (SDL's default is nearest)
        if (format == SDL_PIXELFORMAT_RGBA32) {
            SDL_UpdateTexture(t, nullptr, img.rgba.data(), img.width * 4);
        } else {
            std::vector<uint8_t> converted(img.rgba.size());
            SDL_ConvertPixels(img.width, img.height, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4, format,
                              converted.data(), img.width * 4);
            SDL_UpdateTexture(t, nullptr, converted.data(), img.width * 4);
        }
        return t;
    }
    ~Window() {
        if (r) SDL_DestroyRenderer(r);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Runs `draw` between a clear and a present per iteration; process CPU is what the benchmark counts.
template <class Draw>
void frames(benchmark::State& state, Window& w, const std::string& label, Draw draw) {
    auto frame = [&] {
        SDL_SetRenderDrawBlendMode(w.r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(w.r, 20, 30, 40, 255);
        SDL_RenderClear(w.r);
        draw();
        SDL_RenderPresent(w.r);
    };
    for (int i = 0; i < 5; ++i) frame();  // shaders compiled, buffers made
    double x0 = xvfbSeconds();
    for (auto _ : state) frame();
    // The last frame is really drawn before the clock stops.
    uint32_t px = 0;
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(w.r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
    double x1 = xvfbSeconds();
    if (x1 > 0) state.counters["xvfb_ms"] = benchmark::Counter((x1 - x0) * 1000.0 / double(state.iterations()));
    state.SetLabel(w.driver + " " + label);
}

// With --benchmark_repetitions=N: the least of the runs beside the mean and median.
double least(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

#define OPEN_OR_SKIP(w)                       \
    Window w;                                 \
    if (!w.open()) {                          \
        state.SkipWithError(w.error.c_str()); \
        for (auto _ : state) {}               \
        return;                               \
    }

// A quad from four corners (pixels) with uv over the whole texture and one colour.
void quad(SDL_Renderer* r, SDL_Texture* t, const SDL_FPoint c[4], SDL_Color col) {
    SDL_Vertex v[4];
    const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{c[i], col, uv[i]};
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, t, v, 4, idx, 6);
}

void rectCorners(float x, float y, float w, float h, SDL_FPoint out[4]) {
    out[0] = {x, y};
    out[1] = {x + w, y};
    out[2] = {x + w, y + h};
    out[3] = {x, y + h};
}

void turnedCorners(float cx, float cy, float size, float deg, SDL_FPoint out[4]) {
    float a = deg * float(M_PI) / 180, c = std::cos(a), s = std::sin(a), h = size / 2;
    const float xs[4] = {-h, h, h, -h}, ys[4] = {-h, -h, h, h};
    for (int i = 0; i < 4; ++i) out[i] = {cx + xs[i] * c - ys[i] * s, cy + xs[i] * s + ys[i] * c};
}

// --- the present alone ---------------------------------------------------------------------------

void BM_Present(benchmark::State& state) {
    OPEN_OR_SKIP(w);
    frames(state, w, "clear + present", [] {});
}
BENCHMARK(BM_Present)->ComputeStatistics("min", least)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// --- an opaque full-screen picture, texel for pixel -----------------------------------------------
// range(0): 0 blended + linear, 1 unblended + linear, 2 unblended + nearest, 3 blended + nearest;
// range(1): how many times per frame; range(2): 0 an RGBA32 texture, 1 ARGB8888.
void BM_OpaqueTexelForPixel(benchmark::State& state) {
    OPEN_OR_SKIP(w);
    const bool argb = state.range(2) == 1;
    SDL_Texture* t = w.texture(gradient(kW, kH, false), argb ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32);
    const int how = int(state.range(0)), n = int(state.range(1));
    SDL_SetTextureBlendMode(t, how == 0 || how == 3 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(t, how >= 2 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    static const char* names[] = {"blend linear", "noblend linear", "noblend nearest", "blend nearest"};
    SDL_FPoint c[4];
    rectCorners(0, 0, kW, kH, c);
    frames(state, w, std::string(names[how]) + (argb ? " argb" : " rgba"), [&] {
        for (int i = 0; i < n; ++i) quad(w.r, t, c, SDL_Color{255, 255, 255, 255});
    });
}
BENCHMARK(BM_OpaqueTexelForPixel)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4}, {0, 1}})
    ->ComputeStatistics("min", least)->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same quad through SDL_RenderCopy (SDL makes the same two triangles) and with a vertex colour
// that is not white (the shader multiplies either way).
void BM_OpaqueCopyAndTint(benchmark::State& state) {
    OPEN_OR_SKIP(w);
    SDL_Texture* t = w.texture(gradient(kW, kH, false));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const int how = int(state.range(0));
    SDL_FPoint c[4];
    rectCorners(0, 0, kW, kH, c);
    frames(state, w, how == 0 ? "RenderCopy blend x4" : "geometry tinted blend x4", [&] {
        for (int i = 0; i < 4; ++i) {
            if (how == 0)
                SDL_RenderCopy(w.r, t, nullptr, nullptr);
            else
                quad(w.r, t, c, SDL_Color{250, 240, 230, 200});
        }
    });
}
BENCHMARK(BM_OpaqueCopyAndTint)->Arg(0)->Arg(1)->ComputeStatistics("min", least)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// --- scaled and turned ------------------------------------------------------------------------------
// A 1100² picture with transparent parts over the screen, blended, 4 per frame.
// range(0): 0 scaled to 1024² (centred), 1 turned 30°, 2 turned 30° nearest, 3 axis-aligned texel for pixel.
void BM_BigPictureScaledOrTurned(benchmark::State& state) {
    OPEN_OR_SKIP(w);
    SDL_Texture* t = w.texture(gradient(1100, 1100, true));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const int how = int(state.range(0));
    SDL_SetTextureScaleMode(t, how == 2 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    static const char* names[] = {"scaled", "turned", "turned nearest", "texel for pixel"};
    SDL_FPoint c[4];
    if (how == 0) turnedCorners(kW / 2, kH / 2, 1024, 0, c);
    if (how == 1 || how == 2) turnedCorners(kW / 2, kH / 2, 1100, 30, c);
    if (how == 3) turnedCorners(kW / 2, kH / 2, 1100, 0, c);
    frames(state, w, names[how], [&] {
        for (int i = 0; i < 4; ++i) quad(w.r, t, c, SDL_Color{255, 255, 255, 255});
    });
}
BENCHMARK(BM_BigPictureScaledOrTurned)
    ->DenseRange(0, 3)
    ->ComputeStatistics("min", least)->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// --- many small quads (snow) ------------------------------------------------------------------------
// 400 quads of 24² px: range(0) 0 one geometry call, 1 one call per quad.
void BM_SmallQuads(benchmark::State& state) {
    OPEN_OR_SKIP(w);
    SDL_Texture* t = w.texture(gradient(32, 32, true));
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const bool one = state.range(0) == 0;
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    for (int q = 0; q < 400; ++q) {
        float x = float((q * 97) % (kW - 24)), y = float((q * 61) % (kH - 24));
        SDL_FPoint c[4];
        rectCorners(x, y, 24, 24, c);
        const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        int base = int(v.size());
        for (int i = 0; i < 4; ++i) v.push_back(SDL_Vertex{c[i], SDL_Color{255, 255, 255, 200}, uv[i]});
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    frames(state, w, one ? "400 quads, one call" : "400 quads, 400 calls", [&] {
        if (one) {
            SDL_RenderGeometry(w.r, t, v.data(), int(v.size()), idx.data(), int(idx.size()));
        } else {
            const int local[6] = {0, 1, 2, 0, 2, 3};
            for (int q = 0; q < 400; ++q) SDL_RenderGeometry(w.r, t, &v[size_t(q) * 4], 4, local, 6);
        }
    });
}
BENCHMARK(BM_SmallQuads)->Arg(0)->Arg(1)->ComputeStatistics("min", least)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// --- through the engine's renderer: the main screen's turning rays and its background -----------------
// range(0): 0 the rays as one whole quad (no shape), 1 the rays over their shape, 2 the background
// (opaque, texel for pixel), 3 the background drawn blended as one quad through SDL (what it cost before
// opaque pictures went unblended).
void BM_Engine_MainScreenLayers(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
    const int how = int(state.range(0));
    Image img;
    if (!packPicture(state, how >= 2 ? "Main_bg.png" : "Main_rays.png", img)) return;
    OPEN_OR_SKIP(w);
    // The engine's renderer on the same window (its own SDL_Renderer replaces the raw one).
    SDL_DestroyRenderer(w.r);
    w.r = nullptr;
    std::unique_ptr<Renderer> renderer = makeSdlWindowRenderer(w.window, false);
    if (!renderer) {
        state.SkipWithError("no engine renderer");
        for (auto _ : state) {}
        return;
    }
    renderer->setViewport(Viewport{kW, kH, Size(kW, kH), Rect(0, 0, kW, kH)});
    std::shared_ptr<Texture> tex = renderer->createTexture(img);
    // range(1): the shape's tile size (texels), no bound on its runs; 0 the default shape.
    const int tile = int(state.range(1));
    PictureShape shape = tile > 0 ? findShape(img, tile, 1u << 20) : findShape(img);
    tex->opaque = shape.opaque;
    if (how == 1 && !shape.rows.empty()) tex->shape = std::make_shared<const PictureShape>(shape);
    if (how == 3) tex->opaque = false;
    const float size = float(img.width);
    float deg = 0;
    static const char* names[] = {"rays whole quad", "rays over their shape", "background opaque", "background blended"};
    auto frame = [&] {
        renderer->beginFrame(Color4B{20, 30, 40, 255});
        Vertex v[4];
        const float a = deg * float(M_PI) / 180, c = std::cos(a), s = std::sin(a);
        const float hx = float(img.width) / 2, hy = float(img.height) / 2;
        const float cx = how >= 2 ? kW / 2.0f : 530, cy = how >= 2 ? kH / 2.0f : 457;
        const float xs[4] = {-hx, hx, hx, -hx}, ys[4] = {hy, hy, -hy, -hy};
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            float x = xs[i], y = ys[i];
            if (how < 2) {
                float rx = x * c - y * s, ry = x * s + y * c;
                x = rx;
                y = ry;
            }
            v[i] = Vertex{Vec2(cx + x, cy + y), uv[i], Color4B{255, 255, 255, 255}};
        }
        const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        renderer->drawTriangles(tex.get(), v, 4, idx, 6, BlendFunc::alpha());
        renderer->endFrame();
        if (how < 2) deg += 0.4f;  // a turn every 15 s at 60 frames a second
    };
    (void)size;
    for (int i = 0; i < 5; ++i) frame();
    double x0 = xvfbSeconds();
    for (auto _ : state) frame();
    double x1 = xvfbSeconds();
    if (x1 > 0) state.counters["xvfb_ms"] = benchmark::Counter((x1 - x0) * 1000.0 / double(state.iterations()));
    if (how == 1) {
        state.counters["shown"] = shape.rows.empty() ? 1.0 : shape.shownFraction;
        state.counters["runs"] = double(shape.runCount());
        state.counters["bands"] = double(shape.bands.size());
        state.counters["banded"] = shape.bands.empty() ? 1.0 : shape.bandsFraction;
    }
    state.SetLabel(std::string(sdlRendererName(*renderer)) + " " + names[how]);
    tex.reset();
    renderer.reset();
}
BENCHMARK(BM_Engine_MainScreenLayers)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 32})
    ->Args({1, 16})
    ->Args({1, 8})
    ->Args({1, 4})
    ->Args({2, 0})
    ->Args({3, 0})
    ->ComputeStatistics("min", least)->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Experiment: the rays as tight trapezoids per band of `band` texel rows (each run's left and right
// edges a line that keeps every visible texel, and one around it, inside), straight through SDL,
// two triangles a trapezoid: what llvmpipe would save with few, large triangles over the shown part.
void BM_RaysTrapezoids(benchmark::State& state) {
    Image img;
    if (!packPicture(state, "Main_rays.png", img)) return;
    OPEN_OR_SKIP(w);
    SDL_Texture* t = w.texture(img);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);  // SDL's default is the plain lookup
    const int W = img.width, H = img.height, band = int(state.range(0));
    // Visible, one texel around.
    std::vector<uint8_t> vis(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.pixel(x, y)[3])
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < W && yy < H) vis[size_t(yy) * W + xx] = 1;
                    }
    struct Trap { float y0, y1, l0, l1, r0, r1; };
    std::vector<Trap> traps;
    double area = 0;
    for (int y0 = 0; y0 < H; y0 += band) {
        int y1 = std::min(H, y0 + band);
        std::vector<uint8_t> col(W, 0);
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x) col[x] |= vis[size_t(y) * W + x];
        for (int x = 0; x < W;) {
            if (!col[x]) { ++x; continue; }
            int a = x;
            while (x < W && col[x]) ++x;
            int b = x;
            // Per row: leftmost and rightmost visible texel in [a, b).
            std::vector<int> lx(y1 - y0, -1), rx(y1 - y0, -1);
            for (int y = y0; y < y1; ++y)
                for (int xx = a; xx < b; ++xx)
                    if (vis[size_t(y) * W + xx]) {
                        if (lx[y - y0] < 0) lx[y - y0] = xx;
                        rx[y - y0] = xx + 1;
                    }
            auto fit = [&](bool left) {
                // Line x = p + q (y - y0) through the first and last rows' ends, moved out until it holds.
                int f = 0, l = y1 - y0 - 1;
                while (f < l && lx[f] < 0) ++f;
                while (l > f && lx[l] < 0) --l;
                float pf = left ? float(lx[f]) : float(rx[f]), pl = left ? float(lx[l]) : float(rx[l]);
                float q = l > f ? (pl - pf) / float(l - f) : 0, p = pf - q * float(f);
                float worst = 0;
                for (int i = 0; i < y1 - y0; ++i) {
                    if (lx[i] < 0) continue;
                    for (float yy : {float(i), float(i + 1)}) {
                        float at = p + q * yy;
                        worst = std::max(worst, left ? at - float(lx[i]) : float(rx[i]) - at);
                    }
                }
                p += left ? -worst : worst;
                float e0 = std::clamp(p, float(a), float(b)), e1 = std::clamp(p + q * float(y1 - y0), float(a), float(b));
                return std::make_pair(e0, e1);
            };
            auto [l0, l1] = fit(true);
            auto [r0, r1] = fit(false);
            traps.push_back({float(y0), float(y1), l0, l1, r0, r1});
            area += 0.5 * ((r0 - l0) + (r1 - l1)) * (y1 - y0);
        }
    }
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
    float deg = 0;
    frames(state, w, "rays trapezoids band " + std::to_string(band), [&] {
        v.clear();
        idx.clear();
        const float a = deg * float(M_PI) / 180, c = std::cos(a), s = std::sin(a);
        auto at = [&](float x, float y) {
            float dx = x - W / 2.0f, dy = y - H / 2.0f;
            return SDL_Vertex{SDL_FPoint{530 + dx * c - dy * s, 311 + dx * s + dy * c}, SDL_Color{255, 255, 255, 255},
                              SDL_FPoint{x / float(W), y / float(H)}};
        };
        for (const Trap& tr : traps) {
            int base = int(v.size());
            v.push_back(at(tr.l0, tr.y0));
            v.push_back(at(tr.r0, tr.y0));
            v.push_back(at(tr.r1, tr.y1));
            v.push_back(at(tr.l1, tr.y1));
            for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
        }
        SDL_RenderGeometry(w.r, t, v.data(), int(v.size()), idx.data(), int(idx.size()));
        deg += 0.4f;
    });
    state.counters["traps"] = double(traps.size());
    state.counters["shown"] = area / (double(W) * H);
}
BENCHMARK(BM_RaysTrapezoids)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(128)
    ->Arg(1100)
    ->ComputeStatistics("min", least)->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
