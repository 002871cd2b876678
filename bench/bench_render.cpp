// Rendering figures: a full 1024 × 768 frame of 60 sprites (a background, plain, turned, scaled
// and faded sprites) drawn through the director, with SDL's software renderer in memory and with
// the GPU renderer of a real window (under Xvfb: Mesa's OpenGL) when an X display is there.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"

using namespace eng;

namespace {

Image picture(int w, int h, uint8_t shade) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            p[0] = uint8_t(shade + x);
            p[1] = uint8_t(255 - shade - y);
            p[2] = edge ? 0 : 200;
            p[3] = (x + y) % 7 == 0 ? 128 : 255;  // some translucency, as real art has at its edges
        }
    return img;
}

// A background filling the screen and 59 sprites of 128 × 128: a third plain, a third turned, a
// third scaled and faded.
void buildScene() {
    auto& e = Engine::get();
    auto add = [&](const std::string& name, const Image& img) {
        auto t = e.renderer().createTexture(img);
        t->name = name;
        e.textures().add(name, t);
    };
    add("bg.png", picture(1024, 768, 30));
    for (int i = 0; i < 4; ++i) add("s" + std::to_string(i) + ".png", picture(128, 128, uint8_t(60 * i)));
    auto scene = Scene::create();
    auto bg = Sprite::create("bg.png");
    bg->setPosition(512, 384);
    scene->addChild(bg);
    for (int i = 0; i < 59; ++i) {
        auto s = Sprite::create("s" + std::to_string(i % 4) + ".png");
        s->setPosition(float(60 + (i % 10) * 100), float(80 + (i / 10) * 110));
        if (i % 3 == 1) s->setRotation(float(15 * i));
        if (i % 3 == 2) {
            s->setScale(0.6f + 0.05f * float(i % 8));
            s->setOpacity(180);
        }
        scene->addChild(s);
    }
    e.director().setDesignResolutionSize(Size(1024, 768));
    e.director().runWithScene(scene);
}

void BM_SceneOf60Sprites_Software(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
    EngineConfig cfg;
    cfg.renderer = makeSoftwareRenderer(1024, 768);
    cfg.dataDir = "/tmp/lumirrow-bench-render";
    Engine::boot(std::move(cfg));
    buildScene();
    director().render();
    for (auto _ : state) director().render();
    state.SetLabel("software");
    Engine::shutdown();
}
BENCHMARK(BM_SceneOf60Sprites_Software)->Unit(benchmark::kMicrosecond);

void BM_SceneOf60Sprites_Window(benchmark::State& state) {
    setLogLevel(LogLevel::Warn);
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) display = std::getenv("LUMIRROW_TEST_DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display: run under Xvfb (DISPLAY=:N)");
        for (auto _ : state) {}
        return;
    }
    setenv("DISPLAY", display, 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        for (auto _ : state) {}
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, 0);
    EngineConfig cfg;
    cfg.renderer = window ? makeSdlWindowRenderer(window, state.range(0) == 1) : nullptr;
    if (!cfg.renderer) {
        state.SkipWithError("no renderer for the window");
        for (auto _ : state) {}
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    std::string name = sdlRendererName(*cfg.renderer);
    cfg.dataDir = "/tmp/lumirrow-bench-render";
    Engine::boot(std::move(cfg));
    buildScene();
    director().render();
    Image img;
    for (auto _ : state) {
        director().render();
    }
    // Make sure the last frames were really drawn before the clock stops counting.
    Engine::get().renderer().readPixels(nullptr, img);
    state.SetLabel(name);
    Engine::shutdown();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
// 0: the accelerated renderer SDL picks (OpenGL under Xvfb); 1: SDL's software renderer on the window.
BENCHMARK(BM_SceneOf60Sprites_Window)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
