// The SDL renderer drawn through the seam directly: triangles, textures, clips, targets, pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/image.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"

namespace {

using eng::Color4B;
using eng::Image;
using eng::Rect;
using eng::Vec2;
using eng::Vertex;

struct Rgba {
    int r, g, b, a;
};

Rgba at(const Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(const Rgba& got, const Rgba& want, int tol, const std::string& where) {
    EXPECT_NEAR(got.r, want.r, tol) << where;
    EXPECT_NEAR(got.g, want.g, tol) << where;
    EXPECT_NEAR(got.b, want.b, tol) << where;
}

// Four 16 × 16 blocks: red, green on top; blue, white below.
Image quadrants() {
    Image img;
    img.width = img.height = 32;
    img.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = img.pixel(x, y);
            bool right = x >= 16, bottom = y >= 16;
            p[0] = (!right && !bottom) || (right && bottom) ? 255 : 0;
            p[1] = right ? 255 : 0;
            p[2] = bottom ? 255 : 0;
            p[3] = 255;
        }
    return img;
}

// Corners of a rectangle in design space with texture coordinates (y of uv from the top).
struct Quad {
    Vertex v[4];
    uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
};

Quad quad(const Rect& r, Color4B c = {255, 255, 255, 255}, bool flipX = false) {
    Quad q;
    float u0 = flipX ? 1 : 0, u1 = flipX ? 0 : 1;
    q.v[0] = {{r.getMinX(), r.getMinY()}, {u0, 1}, c};
    q.v[1] = {{r.getMaxX(), r.getMinY()}, {u1, 1}, c};
    q.v[2] = {{r.getMinX(), r.getMaxY()}, {u0, 0}, c};
    q.v[3] = {{r.getMaxX(), r.getMaxY()}, {u1, 0}, c};
    return q;
}

void draw(eng::Renderer& r, const eng::Texture* t, const Quad& q, eng::BlendFunc b = eng::BlendFunc::alpha()) {
    r.drawTriangles(t, q.v, 4, q.idx, 6, b);
}

class SoftwareRenderer : public ::testing::Test {
protected:
    void SetUp() override {
        r = eng::makeSoftwareRenderer(100, 80);
        ASSERT_TRUE(r);
        // Design grid of 200 × 160 stretched over 100 × 80 pixels.
        r->setViewport({100, 80, {200, 160}, {0, 0, 100, 80}});
    }
    Image frame() {
        Image img;
        EXPECT_TRUE(r->readPixels(nullptr, img));
        return img;
    }
    std::unique_ptr<eng::Renderer> r;
};

TEST_F(SoftwareRenderer, MapsTheDesignGridOntoPixelsWithYUp) {
    EXPECT_TRUE(r->drawsPixels());
    r->beginFrame({0, 0, 0, 255});
    draw(*r, nullptr, quad(Rect(0, 0, 100, 80), {255, 0, 0, 255}));  // lower-left quarter of the design
    r->endFrame();
    Image img = frame();
    ASSERT_EQ(img.width, 100);
    ASSERT_EQ(img.height, 80);
    expectNear(at(img, 10, 70), {255, 0, 0, 255}, 0, "lower left is red");
    expectNear(at(img, 10, 10), {0, 0, 0, 255}, 0, "upper left stays black");
    expectNear(at(img, 70, 70), {0, 0, 0, 255}, 0, "lower right stays black");
}

// A picture rectangle smaller than the window (a resized window keeps the picture's shape): the
// design grid fills the rectangle, nothing drawn reaches the bars around it, which keep the clear
// colour, on the fast path for plain quads and on the triangle path alike.
TEST_F(SoftwareRenderer, DrawsTheDesignGridIntoThePictureAndNothingIntoTheBars) {
    r->setViewport({100, 80, {200, 160}, {10, 8, 80, 64}});
    auto tex = r->createTexture(Image::filled(4, 4, {0, 0, 255, 255}));
    ASSERT_TRUE(tex);
    for (bool turned : {false, true}) {
        r->beginFrame({9, 9, 9, 255});
        // Far past the design grid on every side, then the grid's lower-left quarter in red.
        Quad big = quad(Rect(-200, -200, 600, 560));
        if (turned) {
            // The same quad as six vertices never takes the fast path.
            Vertex six[6] = {big.v[0], big.v[1], big.v[2], big.v[2], big.v[1], big.v[3]};
            uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
            r->drawTriangles(tex.get(), six, 6, idx, 6, eng::BlendFunc::alpha());
        } else {
            draw(*r, tex.get(), big);
        }
        r->pushClip(Rect(-50, -50, 500, 500));  // a clip beyond the grid stays inside the picture
        draw(*r, nullptr, quad(Rect(0, 0, 100, 80), {255, 0, 0, 255}));
        r->popClip();
        r->endFrame();
        Image img = frame();
        const std::string how = turned ? "triangles: " : "fast path: ";
        for (auto [x, y] : {std::pair{5, 40}, {95, 40}, {50, 3}, {50, 76}})
            expectNear(at(img, x, y), {9, 9, 9, 255}, 0, how + "a bar keeps the clear colour");
        expectNear(at(img, 11, 9), {0, 0, 255, 255}, 0, how + "the picture's top-left corner");
        expectNear(at(img, 88, 70), {0, 0, 255, 255}, 0, how + "the picture's bottom-right corner");
        // Design (0, 0)-(100, 80) at 0.4 pixels a unit from the picture's lower-left corner (10, 72).
        expectNear(at(img, 11, 70), {255, 0, 0, 255}, 0, how + "the grid's lower-left corner");
        expectNear(at(img, 48, 42), {255, 0, 0, 255}, 0, how + "the red quarter's far corner");
        expectNear(at(img, 52, 60), {0, 0, 255, 255}, 0, how + "right of the red quarter");
        expectNear(at(img, 30, 38), {0, 0, 255, 255}, 0, how + "above the red quarter");
    }
}

// The fast path for unrotated quads and the triangle path must put the same pixels down.
TEST_F(SoftwareRenderer, TexturedQuadsMatchOnFastAndTrianglePaths) {
    auto tex = r->createTexture(quadrants());
    ASSERT_TRUE(tex);
    struct Case {
        const char* name;
        bool flip;
        Color4B color;
    } cases[] = {
        {"plain", false, {255, 255, 255, 255}},
        {"flipped", true, {255, 255, 255, 255}},
        {"tinted and faded", false, {255, 128, 0, 128}},
    };
    for (auto& c : cases) {
        Quad q = quad(Rect(20, 20, 160, 120), c.color, c.flip);
        r->beginFrame({0, 0, 0, 255});
        draw(*r, tex.get(), q);
        r->endFrame();
        Image fast = frame();
        // Same quad as six vertices: never takes the fast path.
        Vertex six[6] = {q.v[0], q.v[1], q.v[2], q.v[2], q.v[1], q.v[3]};
        uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
        r->beginFrame({0, 0, 0, 255});
        r->drawTriangles(tex.get(), six, 6, idx, 6, eng::BlendFunc::alpha());
        r->endFrame();
        Image slow = frame();
        int bad = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x) {
                Rgba a = at(fast, x, y), b = at(slow, x, y);
                if (std::abs(a.r - b.r) > 40 || std::abs(a.g - b.g) > 40 || std::abs(a.b - b.b) > 40) ++bad;
            }
        // Only the seams between texels may differ (linear filtering on one path).
        EXPECT_LT(bad, 100 * 80 / 20) << c.name;
        // Probe the middles of the quadrants: top-left red (green when flipped), bottom-right white.
        Rgba topLeft = at(fast, 30, 25), bottomRight = at(fast, 70, 55);
        float k = c.color.a / 255.0f;
        Rgba wantTL = c.flip ? Rgba{0, int(c.color.g * k), 0, 255} : Rgba{int(c.color.r * k), 0, 0, 255};
        expectNear(topLeft, wantTL, 8, std::string(c.name) + " top left");
        Rgba wantBR = c.flip ? Rgba{0, 0, int(c.color.b * k), 255}
                             : Rgba{int(c.color.r * k), int(c.color.g * k), int(c.color.b * k), 255};
        expectNear(bottomRight, wantBR, 8, std::string(c.name) + " bottom right");
    }
}

TEST_F(SoftwareRenderer, RotatedQuadsGoThroughTrianglesWithTheirFullTransform) {
    auto tex = r->createTexture(quadrants());
    // The picture turned a quarter: its top-left (red) corner lands at the lower left.
    Quad q;
    Color4B w{255, 255, 255, 255};
    q.v[0] = {{20, 20}, {1, 1}, w};
    q.v[1] = {{180, 20}, {1, 0}, w};
    q.v[2] = {{20, 140}, {0, 1}, w};
    q.v[3] = {{180, 140}, {0, 0}, w};
    r->beginFrame({0, 0, 0, 255});
    draw(*r, tex.get(), q);
    r->endFrame();
    Image img = frame();
    expectNear(at(img, 70, 55), {0, 255, 0, 255}, 10, "lower right shows the green texel");
    expectNear(at(img, 30, 25), {0, 0, 255, 255}, 10, "upper left shows the blue texel");
}

TEST_F(SoftwareRenderer, BlendModesAndForeignTextures) {
    auto red = r->createTexture(eng::Image::filled(4, 4, {200, 0, 0, 255}));
    r->beginFrame({0, 50, 0, 255});
    draw(*r, red.get(), quad(Rect(0, 0, 100, 160)), eng::BlendFunc::additive());
    draw(*r, red.get(), quad(Rect(100, 0, 100, 160), {255, 255, 255, 0}));  // fully transparent
    eng::Texture foreign;
    foreign.width = foreign.height = 4;
    foreign.handle = std::make_shared<int>(7);
    draw(*r, &foreign, quad(Rect(100, 0, 100, 160)));  // not this renderer's: nothing drawn
    r->endFrame();
    Image img = frame();
    expectNear(at(img, 20, 40), {200, 50, 0, 255}, 2, "additive");
    expectNear(at(img, 80, 40), {0, 50, 0, 255}, 0, "transparent and foreign draw nothing");
}

TEST_F(SoftwareRenderer, ClipsNestIntersectAndSurviveTargetSwitches) {
    auto target = r->createTarget(20, 20);
    ASSERT_TRUE(target);
    r->beginFrame({0, 0, 0, 255});
    r->pushClip(Rect(0, 0, 120, 160));   // left 60 pixels
    r->pushClip(Rect(80, 0, 120, 80));   // ∩ → x 80..120 design, lower half
    // Drawing into a target in between must not disturb the clip of the screen.
    r->pushTarget(target.get(), {0, 0, 255, 255}, {0, 0});
    draw(*r, nullptr, quad(Rect(0, 0, 10, 10), {255, 255, 0, 255}));
    r->popTarget();
    draw(*r, nullptr, quad(Rect(0, 0, 200, 160), {255, 0, 0, 255}));
    r->popClip();
    r->pushClip(Rect(10, 10, 0, 0));  // an empty clip hides everything
    draw(*r, nullptr, quad(Rect(0, 0, 200, 160), {0, 255, 0, 255}));
    r->popClip();
    r->popClip();
    r->endFrame();
    Image img = frame();
    expectNear(at(img, 50, 60), {255, 0, 0, 255}, 0, "inside both clips");
    expectNear(at(img, 30, 60), {0, 0, 0, 255}, 0, "left of the inner clip");
    expectNear(at(img, 50, 20), {0, 0, 0, 255}, 0, "above the inner clip");
    expectNear(at(img, 70, 60), {0, 0, 0, 255}, 0, "right of the outer clip");

    Image off;
    ASSERT_TRUE(r->readPixels(target.get(), off));
    ASSERT_EQ(off.width, 20);
    expectNear(at(off, 5, 15), {255, 255, 0, 255}, 0, "target lower left: yellow, one design unit a pixel");
    expectNear(at(off, 15, 5), {0, 0, 255, 255}, 0, "target elsewhere: its clear colour");
}

TEST_F(SoftwareRenderer, TargetsPlaceTheirDesignOriginAtTheLowerLeft) {
    auto target = r->createTarget(40, 30);
    ASSERT_TRUE(target);
    EXPECT_FALSE(r->createTarget(0, 10));
    EXPECT_FALSE(r->createTarget(10, -1));
    // Off-screen drawing between frames (a picture saved from a button press).
    r->pushTarget(target.get(), {0, 0, 0, 255}, {500, 300});
    r->pushClip(Rect(500, 300, 20, 30));
    draw(*r, nullptr, quad(Rect(500, 300, 10, 10), {255, 255, 255, 255}));
    draw(*r, nullptr, quad(Rect(530, 320, 10, 10), {255, 0, 0, 255}));  // outside the clip
    r->popClip();
    r->popTarget();
    Image off;
    ASSERT_TRUE(r->readPixels(target.get(), off));
    expectNear(at(off, 5, 25), {255, 255, 255, 255}, 0, "lower left corner");
    expectNear(at(off, 35, 5), {0, 0, 0, 255}, 0, "clipped away");
}

TEST_F(SoftwareRenderer, FollowsANewViewportSize) {
    r->setViewport({64, 32, {1024, 768}, {0, 0, 64, 32}});
    r->setViewport({0, 10, {1024, 768}, {0, 0, 0, 10}});  // ignored with a warning
    r->beginFrame({10, 20, 30, 255});
    r->endFrame();
    Image img = frame();
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 32);
    expectNear(at(img, 63, 31), {10, 20, 30, 255}, 0, "cleared");
}

// A big turned picture on a wide target once crashed SDL's software triangles; large triangles
// are now cut up. Covered areas must still be whole, without seams.
TEST(SoftwareRendererTriangles, BigTurnedPicturesDrawWholeAndNeverCrash) {
    auto r = eng::makeSoftwareRenderer(1280, 720);
    r->setViewport({1280, 720, {1280, 720}, {0, 0, 1280, 720}});
    auto tex = r->createTexture(eng::Image::filled(1100, 1100, {0, 200, 0, 255}));
    ASSERT_TRUE(tex);
    // The quad that crashed (in pixels, y down), as design points (y up).
    Vec2 px[4] = {{-303.33f, 375.38f}, {774.25f, 1015.93f}, {550.75f, -432.81f}, {1628.33f, 207.75f}};
    Quad q;
    Vec2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (int i = 0; i < 4; ++i) q.v[i] = {{px[i].x, 720 - px[i].y}, uv[i], {255, 255, 255, 255}};
    r->beginFrame({0, 0, 0, 255});
    draw(*r, tex.get(), q);
    r->endFrame();
    Image img;
    ASSERT_TRUE(r->readPixels(nullptr, img));
    // Every pixel well inside the turned square is green: no gaps where it was cut.
    int holes = 0, inside = 0;
    auto cross = [](Vec2 a, Vec2 b, Vec2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
    Vec2 ring[4] = {px[0], px[2], px[3], px[1]};  // around the square
    for (int y = 0; y < 720; y += 3)
        for (int x = 0; x < 1280; x += 3) {
            Vec2 p{float(x) + 0.5f, float(y) + 0.5f};
            bool in = true;
            for (int k = 0; k < 4; ++k) {
                Vec2 a = ring[k], b = ring[(k + 1) % 4];
                float len = std::hypot(b.x - a.x, b.y - a.y);
                if (cross(a, b, p) / len < 3) in = false;  // at least 3 pixels inside each side
            }
            if (!in) continue;
            ++inside;
            if (at(img, x, y).g < 190) ++holes;
        }
    EXPECT_GT(inside, 50000);
    EXPECT_EQ(holes, 0);

    // Many random turned, stretched quads of big pictures, reaching far out: nothing crashes.
    uint32_t seed = 12345;
    auto rnd = [&](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    r->beginFrame({0, 0, 0, 255});
    r->pushClip(Rect(100, 50, 900, 600));
    for (int i = 0; i < 60; ++i) {
        float cx = rnd(-2000, 3000), cy = rnd(-2000, 3000), w = rnd(1, 4000), h = rnd(1, 4000), a = rnd(0, 6.3f);
        float sx = rnd(0.2f, 3), ca = std::cos(a), sa = std::sin(a);
        Quad k;
        Vec2 corner[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {-w / 2, h / 2}, {w / 2, h / 2}};
        for (int j = 0; j < 4; ++j) {
            Vec2 c = corner[j];
            k.v[j] = {{cx + (c.x * ca - c.y * sa) * sx, cy + c.x * sa + c.y * ca}, uv[j], {255, 255, 255, 200}};
        }
        draw(*r, tex.get(), k);
    }
    r->popClip();
    r->endFrame();
    SUCCEED();
}

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("lumirrow-img-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

using Png = TempDir;

TEST_F(Png, SavesRgbWithoutAlphaOrRgbaAndReadsBack) {
    Image img = eng::Image::filled(3, 2, {10, 20, 30, 100});
    img.pixel(2, 1)[0] = 250;
    for (bool alpha : {false, true}) {
        auto path = (dir / (alpha ? "rgba.png" : "rgb.png")).string();
        ASSERT_TRUE(eng::savePng(img, path, alpha));
        std::ifstream in(path, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(int(uint8_t(bytes[25])), alpha ? 6 : 2) << "PNG colour type";
        Image back;
        ASSERT_TRUE(eng::loadImage(path, back));
        ASSERT_EQ(back.width, 3);
        ASSERT_EQ(back.height, 2);
        EXPECT_EQ(at(back, 2, 1).r, 250);
        EXPECT_EQ(at(back, 0, 0).g, 20);
        EXPECT_EQ(at(back, 0, 0).a, alpha ? 100 : 255);
    }
}

TEST_F(Png, BadPicturesAndPathsFailCleanly) {
    Image empty;
    EXPECT_FALSE(eng::savePng(empty, (dir / "e.png").string(), false));
    EXPECT_FALSE(eng::savePng(eng::Image::filled(2, 2, {}), (dir / "no" / "such" / "dir.png").string(), false));
    auto broken = dir / "broken.png";
    std::ofstream(broken) << "\x89PNG\r\n\x1a\n not really";
    Image out = eng::Image::filled(1, 1, {1, 2, 3, 4});
    EXPECT_FALSE(eng::loadImage(broken.string(), out));
    EXPECT_EQ(out.width, 1) << "left untouched";
    EXPECT_FALSE(eng::loadImage((dir / "missing.png").string(), out));
    EXPECT_FALSE(eng::loadImageFromMemory("abc", 3, out));
    auto r = eng::makeSoftwareRenderer(8, 8);
    EXPECT_FALSE(r->loadTexture(broken.string()));
    ASSERT_TRUE(eng::savePng(eng::Image::filled(5, 7, {1, 2, 3, 255}), (dir / "ok.png").string(), true));
    auto t = r->loadTexture((dir / "ok.png").string());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 5);
    EXPECT_EQ(t->height, 7);
}

TEST(SdlRendererLifetime, TexturesMayOutliveTheirRenderer) {
    std::shared_ptr<eng::Texture> keep;
    {
        auto r = eng::makeSoftwareRenderer(8, 8);
        keep = r->createTexture(eng::Image::filled(2, 2, {1, 2, 3, 255}));
        ASSERT_TRUE(keep);
        EXPECT_EQ(eng::sdlRendererName(*r), "software");
    }
    keep.reset();  // must not touch the destroyed renderer
    SUCCEED();
}

}  // namespace
