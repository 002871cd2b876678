// Drawing less in a real window (an X display; Mesa's software GL under Xvfb) must not change a
// pixel: a frame that redraws only what changed shows what a whole frame shows; a picture drawn
// only where it is not transparent gives the pixels of the whole picture; a picture drawn texel
// for pixel with the plain lookup gives its own texels.
#include <cmath>
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/actions.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/clipping.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"

using namespace eng;

namespace {

std::string testDisplay() {
    if (const char* d = std::getenv("LUMIRROW_TEST_DISPLAY"); d && *d) return d;
    if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
    return "";
}

// Deterministic noise: every texel differs from its neighbours, so a misplaced sample shows.
Image noise(int w, int h, uint32_t seed, bool withHoles) {
    Image img;
    img.width = w;
    img.height = h;
    img.rgba.resize(size_t(w) * size_t(h) * 4);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            uint8_t* p = img.pixel(x, y);
            p[0] = uint8_t(s >> 24);
            p[1] = uint8_t(s >> 16);
            p[2] = uint8_t(s >> 8);
            p[3] = 255;
            if (withHoles) {
                // A transparent left part, bands and a hole, a soft edge, opaque blocks: every
                // kind of tile.
                bool band = (x / 24) % 3 == 1, hole = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < 20 * 20;
                bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                if (x < w / 3 || band || hole || edge) p[3] = 0;
                else if (y < h / 4) p[3] = uint8_t(40 + (x * 7) % 200);
            }
        }
    return img;
}

// Largest difference of any colour channel between two pictures of one size (the window has
// no alpha to speak of), and how many pixels differ at all.
struct Difference {
    int most = 0;
    int pixels = 0;
};
Difference difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height) return {256, a.width * a.height};
    Difference d;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int m = 0;
        for (size_t k = 0; k < 3; ++k) m = std::max(m, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        d.most = std::max(d.most, m);
        d.pixels += m > 0;
    }
    return d;
}

class WindowRedraw : public ::testing::Test {
protected:
    void SetUp() override {
        std::string display = testDisplay();
        if (display.empty()) GTEST_SKIP() << "no X display (set DISPLAY, or run ./scripts/test, which starts Xvfb)";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "the X display cannot be opened: " << SDL_GetError();
        video_ = true;
        window_ = SDL_CreateWindow("window redraw test", 0, 0, kWidth, kHeight, 0);
        ASSERT_TRUE(window_) << SDL_GetError();
        EngineConfig cfg;
        cfg.windowWidth = kWidth;
        cfg.windowHeight = kHeight;
        cfg.renderer = makeSdlWindowRenderer(window_);
        ASSERT_TRUE(cfg.renderer);
        if (sdlRendererName(*cfg.renderer) == "software") GTEST_SKIP() << "no OpenGL on this display";
        Engine::boot(std::move(cfg));
        director().setFrameSize(Size(kWidth, kHeight));
        director().setDesignResolutionSize(Size(320, 240));
    }
    // The design grid of 320 x 240 fills a window twice its size.
    static constexpr int kWidth = 640, kHeight = 480;
    void partialFramesMatchWholeOnes();
    void TearDown() override {
        if (Engine::exists()) Engine::shutdown();
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    Renderer& renderer() { return Engine::get().renderer(); }
    // A texture of the picture, drawn whole, or only where it shows: as found, or in rows of tiles
    // only (its trapezoids left out).
    enum class Drawn { Whole, Shaped, InTiles };
    std::shared_ptr<Texture> texture(const Image& img, Drawn drawn) {
        auto t = renderer().createTexture(img);
        PictureShape shape = findShape(img);
        t->opaque = shape.opaque;
        if (drawn == Drawn::InTiles) shape.bands.clear();
        if (drawn != Drawn::Whole && (!shape.rows.empty() || !shape.bands.empty()))
            t->shape = std::make_shared<const PictureShape>(std::move(shape));
        return t;
    }
    // The picture drawn only where it shows (its shape) gives the pixels of the whole picture, in
    // poses turned, scaled, mirrored, faded and far off the window's edge.
    void shapedMatchesWhole(const Image& art, Drawn drawn);
    // The pixels on screen as they stand, without drawing anything.
    Image screen() {
        Image out;
        renderer().beginFrameKeeping();
        EXPECT_TRUE(renderer().readPixels(nullptr, out));
        renderer().endFrame();
        return out;
    }
    // The same moment drawn as a whole frame.
    Image wholeFrame() {
        Image out;
        director().setNeedsRedraw();
        EXPECT_TRUE(director().captureFrame(out));
        return out;
    }
    SDL_Window* window_ = nullptr;
    bool video_ = false;
};

// A scene where many kinds of change happen, frame after frame; each frame the window shows after
// redrawing what changed must be the frame drawn whole.
void WindowRedraw::partialFramesMatchWholeOnes() {
    auto scene = Scene::create();
    auto background = Sprite::create();
    background->setTexture(texture(noise(320, 240, 1, false), Drawn::Shaped));
    background->setPosition(160, 120);
    scene->addChild(background);
    // One picture for a batch of small sprites, each moving its own way (a run of one geometry call).
    auto dotPicture = texture(noise(12, 12, 2, false), Drawn::Shaped);
    std::vector<std::shared_ptr<Sprite>> dots;
    for (int i = 0; i < 6; ++i) {
        auto d = Sprite::create();
        d->setTexture(dotPicture);
        d->setPosition(float(20 + 45 * i), float(30 + 10 * i));
        if (i % 2) d->runAction(RepeatForever::create(MoveBy::create(0.5f, Vec2(float(3 + i), 2))));
        scene->addChild(d);
        dots.push_back(d);
    }
    auto turning = Sprite::create();
    turning->setTexture(texture(noise(60, 40, 3, true), Drawn::Shaped));
    turning->setPosition(240, 170);
    turning->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    scene->addChild(turning);
    auto fading = Sprite::create();
    fading->setTexture(texture(noise(50, 50, 4, true), Drawn::Shaped));
    fading->setPosition(60, 180);
    fading->runAction(RepeatForever::create(Sequence::create({FadeTo::create(0.3f, 60), FadeTo::create(0.3f, 255)})));
    scene->addChild(fading);
    // A clip with a child sliding through it.
    auto clip = ClippingRect::create(Size(80, 50));
    clip->setPosition(120, 90);
    auto slider = Sprite::create();
    slider->setTexture(texture(noise(30, 30, 5, false), Drawn::Shaped));
    slider->setPosition(0, 25);
    slider->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(100, 0))));
    clip->addChild(slider);
    scene->addChild(clip);
    // One that leaps across the screen every few frames, and one of the batch that jumps.
    auto leaper = Sprite::create();
    leaper->setTexture(texture(noise(40, 30, 6, true), Drawn::Shaped));
    leaper->setPosition(40, 120);
    leaper->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.05f), Place::create(Vec2(260, 40)),
                                                              DelayTime::create(0.05f), Place::create(Vec2(40, 120))})));
    scene->addChild(leaper);
    dots[4]->runAction(RepeatForever::create(Sequence::create({DelayTime::create(0.1f), Place::create(Vec2(300, 200)),
                                                               DelayTime::create(0.1f), Place::create(Vec2(20, 20))})));
    auto label = Label::create("cat", "Arial", 20);
    label->setPosition(160, 220);
    scene->addChild(label);
    director().setRenderEveryFrame(true);
    director().setPartialRedraw(true);
    director().runWithScene(scene);
    director().tick(1.0f / 60);

    int partial = 0;
    std::shared_ptr<Sprite> late;
    for (int frame = 1; frame <= 48; ++frame) {
        if (frame == 10) label->setString("dog");
        if (frame == 16) {  // a node comes, between the others
            late = Sprite::create();
            late->setTexture(dotPicture);
            late->setPosition(200, 60);
            scene->addChild(late, 0);
        }
        if (frame == 24) late->removeFromParent();
        if (frame == 30) dots[2]->setVisible(false);
        director().tick(1.0f / 60);
        if (!director().lastFrameDrawn()) continue;
        const double area = director().lastFrameArea();
        partial += area < 1;
        Image shown = screen();
        Image whole = wholeFrame();
        ASSERT_EQ(difference(shown, whole).most, 0) << "frame " << frame << " (redrew " << area * 100 << " % of the screen)";
    }
    EXPECT_GT(partial, 20) << "frames redrawing only what changed were not tried";
}

TEST_F(WindowRedraw, FramesThatRedrawOnlyWhatChangedShowWhatWholeFramesShow) {
    if (!renderer().keepsFrame()) GTEST_SKIP() << "this display's windows do not keep their pixels between frames";
    partialFramesMatchWholeOnes();
}

TEST_F(WindowRedraw, ThePartsRedrawnInAWiderWindowStayInsideThePicture) {
    if (!renderer().keepsFrame()) GTEST_SKIP() << "this display's windows do not keep their pixels between frames";
    // Made wider after the game laid itself out: the picture keeps its shape, with bars beside it.
    SDL_SetWindowSize(window_, kWidth + 160, kHeight);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(window_), &w, &h);
    if (w != kWidth + 160) GTEST_SKIP() << "the window could not be resized";
    director().setFrameSize(Size(float(w), float(h)));
    ASSERT_EQ(director().getPictureRect().origin.x, 80);
    partialFramesMatchWholeOnes();
}

void WindowRedraw::shapedMatchesWhole(const Image& art, Drawn drawn) {
    auto whole = texture(art, Drawn::Whole), shaped = texture(art, drawn);
    ASSERT_TRUE(shaped->shape) << "the test picture has nothing to leave out";
    ASSERT_LT(std::min(shaped->shape->shownFraction, shaped->shape->bandsFraction), 0.9);
    struct Pose {
        float x, y, rotation, scaleX, scaleY;
        uint8_t opacity;
    };
    const Pose poses[] = {
        {160, 120, 0, 1, 1, 255},     {160.5f, 119.3f, 0, 1, 1, 255}, {150, 110, 33, 1, 1, 255},
        {170, 130, -71, 1.7f, 0.6f, 255}, {160, 120, 0, -1, 1, 255},  {140, 100, 12, 0.45f, 0.45f, 128},
        {60, 40, 200, 2.5f, 2.5f, 255},  // far off the window's edge
    };
    for (const Pose& p : poses) {
        Image pictures[2];
        for (int i = 0; i < 2; ++i) {
            auto scene = Scene::create();
            auto s = Sprite::create();
            s->setTexture(i == 0 ? whole : shaped);
            s->setPosition(p.x, p.y);
            s->setRotation(p.rotation);
            s->setScale(p.scaleX, p.scaleY);
            s->setOpacity(p.opacity);
            scene->addChild(s);
            director().runWithScene(scene);  // replaces the last one at the next frame
            director().tick(1.0f / 60);
            ASSERT_TRUE(director().captureFrame(pictures[i]));
        }
        // The parts' corners are the whole's corners up to float rounding, and the rasteriser
        // weighs the four texels of a smooth sample in 1/256ths: now and then a pixel of this
        // noise (neighbouring texels up to 255 apart) comes out a step or two apart; never more.
        Difference d = difference(pictures[0], pictures[1]);
        EXPECT_LE(d.most, 2) << "at " << p.x << "," << p.y << " turned " << p.rotation;
        EXPECT_LT(d.pixels, art.width * art.height / 50)
            << "at " << p.x << "," << p.y << " turned " << p.rotation << " scaled " << p.scaleX << "x" << p.scaleY;
    }
}

TEST_F(WindowRedraw, APictureDrawnOnlyWhereItShowsGivesThePixelsOfTheWholePicture) {
    Image art = noise(150, 90, 7, true);
    ASSERT_FALSE(findShape(art).rows.empty());
    shapedMatchesWhole(art, Drawn::InTiles);
    shapedMatchesWhole(art, Drawn::Shaped);
}

// Soft wedges turning about the centre, like sun rays: nothing opaque, slanted edges everywhere.
// Drawn as trapezoids that follow the wedges, it must look as it does drawn whole.
TEST_F(WindowRedraw, APictureDrawnAsTrapezoidsGivesThePixelsOfTheWholePicture) {
    Image art = noise(160, 144, 11, false);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const float dx = float(x) + 0.5f - 80, dy = float(y) + 0.5f - 72, r = std::sqrt(dx * dx + dy * dy);
            const float turn = std::atan2(dy, dx) / float(2 * M_PI) * 7;  // seven wedges
            const bool wedge = turn - std::floor(turn) < 0.4f && r < 68;
            art.pixel(x, y)[3] = wedge ? uint8_t(30 + (x * 13 + y * 7) % 110) : 0;
        }
    PictureShape shape = findShape(art);
    ASSERT_FALSE(shape.bands.empty()) << "the wedges are drawn as trapezoids";
    ASSERT_LT(shape.bandsFraction, 0.75);
    shapedMatchesWhole(art, Drawn::Shaped);
}

// An overlay the size of a window that shows at its edges (opaque ground along the bottom and the
// sides, a clear sky with a soft cloud): drawn texel for pixel, only where it shows and its
// opaque part unblended, it gives exactly the pixels of the whole picture; drawn any other way
// (moved by half a pixel, scaled, turned) it is drawn whole.
TEST_F(WindowRedraw, AnOverlayThatShowsAtItsEdgesIsDrawnInPartsOnlyTexelForPixel) {
    Image art = noise(1024, 600, 13, false);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const int dx = x - 300, dy = y - 150;
            const bool ground = y >= 420 || x < 40, cloud = dx * dx + dy * dy < 90 * 90;
            art.pixel(x, y)[3] = ground ? 255 : cloud ? uint8_t(60 + (x + y) % 150) : y >= 400 ? uint8_t(y - 390) : 0;
        }
    PictureShape shape = findShape(art);
    ASSERT_TRUE(shape.edgesShow);
    ASSERT_FALSE(shape.rows.empty());
    ASSERT_LT(shape.shownFraction, 0.9);
    auto whole = texture(art, Drawn::Whole), shaped = texture(art, Drawn::Shaped);
    // Design units are two pixels: a scale of one half is texel for pixel.
    struct Pose {
        float x, y, rotation, scale;
        bool texelForPixel;
    };
    const Pose poses[] = {
        {160, 120, 0, 0.5f, true},  {100.5f, 80, 0, 0.5f, true},  // whole pixels
        {160.25f, 120, 0, 0.5f, false}, {160, 120, 0, 0.45f, false}, {160, 120, 7, 0.5f, false},
    };
    for (const Pose& p : poses) {
        Image pictures[2];
        for (int i = 0; i < 2; ++i) {
            auto scene = Scene::create();
            auto s = Sprite::create();
            s->setTexture(i == 0 ? whole : shaped);
            s->setPosition(p.x, p.y);
            s->setRotation(p.rotation);
            s->setScale(p.scale);
            scene->addChild(s);
            director().runWithScene(scene);
            director().tick(1.0f / 60);
            ASSERT_TRUE(director().captureFrame(pictures[i]));
        }
        Difference d = difference(pictures[0], pictures[1]);
        EXPECT_EQ(d.most, 0) << "at " << p.x << "," << p.y << " turned " << p.rotation << " scaled " << p.scale;
    }
}

TEST_F(WindowRedraw, APictureDrawnTexelForPixelShowsItsOwnTexels) {
    director().setDesignResolutionSize(Size(kWidth, kHeight));
    Image art = noise(100, 60, 9, false);
    auto scene = Scene::create();
    auto s = Sprite::create();
    s->setTexture(texture(art, Drawn::Shaped));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(37, 91);  // whole pixels: x 37..137, rows kHeight - 151 .. kHeight - 91 from the top
    scene->addChild(s);
    director().runWithScene(scene);
    director().tick(1.0f / 60);
    Image out;
    ASSERT_TRUE(director().captureFrame(out));
    int wrong = 0;
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const uint8_t* want = art.pixel(x, y);
            const uint8_t* got = out.pixel(37 + x, kHeight - 91 - art.height + y);
            wrong += want[0] != got[0] || want[1] != got[1] || want[2] != got[2];
        }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
