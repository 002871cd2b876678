// Frames that show nothing new are neither drawn nor presented, while the clock, timers and input
// go on; runs of sprites of one picture reach the backend as one geometry call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/sprite.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// Counts presented frames and the geometry calls that reach the backend.
class CountingRenderer : public Renderer {
public:
    static inline int presents = 0;
    static inline int drawCalls = 0;
    CountingRenderer() : inner_(makeNullRenderer()) {}
    void setViewport(const Viewport& v) override { inner_->setViewport(v); }
    std::shared_ptr<Texture> loadTexture(const std::string& p) override { return inner_->loadTexture(p); }
    std::shared_ptr<Texture> createTexture(const Image& i) override { return inner_->createTexture(i); }
    void beginFrame(Color4B) override {}
    void endFrame() override { ++presents; }
    void drawTriangles(const Texture*, const Vertex*, int, const uint16_t*, int, BlendFunc) override { ++drawCalls; }
    void pushClip(const Rect&) override {}
    void popClip() override {}
    std::unique_ptr<RenderTarget> createTarget(int w, int h) override { return inner_->createTarget(w, h); }
    void pushTarget(RenderTarget*, Color4B, Vec2) override {}
    void popTarget() override {}
    bool readPixels(RenderTarget* t, Image& out) override { return inner_->readPixels(t, out); }
    bool drawsPixels() const override { return true; }

private:
    std::unique_ptr<Renderer> inner_;
};

class TouchLayer : public Layer {
public:
    int touches = 0;
    void onTouchesBegan(const std::vector<Touch*>&) override { ++touches; }
};

class FrameSkip : public ::testing::Test {
public:
    void SetUp() override {
        harness::Options o;
        o.bootGame = false;
        o.renderer = [] { return std::make_unique<CountingRenderer>(); };
        h = std::make_unique<harness::Harness>(o);
        director().setDesignResolutionSize(Size(1024, 768));
        director().setRenderEveryFrame(true);  // as a window does
        auto scene = Scene::create();
        layer = std::make_shared<TouchLayer>();
        layer->setTouchEnabled(true);
        scene->addChild(layer);
        auto picture = renderer().createTexture(Image::filled(40, 40, {200, 30, 30, 255}));
        sprite = Sprite::create();
        sprite->setTexture(picture);
        sprite->setPosition(100, 100);
        layer->addChild(sprite);
        label = Label::create("cat", "Arial", 40);
        label->setPosition(500, 400);
        layer->addChild(label);
        h->run(scene);
        h->frames(2);
    }
    Renderer& renderer() { return Engine::get().renderer(); }
    // Presents over the next `n` frames.
    int presentsOver(int n) {
        int before = CountingRenderer::presents;
        h->frames(n);
        return CountingRenderer::presents - before;
    }
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<TouchLayer> layer;
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Label> label;
};

TEST_F(FrameSkip, AStaticScreenPresentsNothingNewWhileTimeTimersAndInputGoOn) {
    EXPECT_EQ(presentsOver(30), 0);
    EXPECT_FALSE(director().lastFrameDrawn());
    bool fired = false;
    layer->scheduleOnce("later", [&](float) { fired = true; }, 0.25f);
    double start = h->time();
    h->advance(0.5);
    EXPECT_TRUE(fired);
    EXPECT_NEAR(h->time() - start, 0.5, 1e-6);
    h->tap(Vec2(300, 300));
    EXPECT_EQ(presentsOver(5), 0);
    EXPECT_EQ(layer->touches, 1);
    // An action that changes nothing visible (a wait) draws nothing either.
    sprite->runAction(DelayTime::create(0.2f));
    EXPECT_EQ(presentsOver(20), 0);
}

TEST_F(FrameSkip, AnyVisibleChangeDrawsTheNextFrame) {
    struct Case {
        const char* what;
        std::function<void(FrameSkip&)> change;
    } cases[] = {
        {"a node moved by hand", [](FrameSkip& t) { t.sprite->setPosition(101, 100); }},
        {"an action", [](FrameSkip& t) { t.sprite->runAction(MoveBy::create(0.1f, Vec2(50, 0))); }},
        {"a label's text", [](FrameSkip& t) { t.label->setString("dog"); }},
        {"a colour", [](FrameSkip& t) { t.sprite->setColor(Color3B{10, 20, 30}); }},
        {"an opacity", [](FrameSkip& t) { t.label->setOpacity(100); }},
        {"another picture", [](FrameSkip& t) {
             t.sprite->setTexture(t.renderer().createTexture(Image::filled(40, 40, {0, 0, 255, 255})));
         }},
        {"a node hidden", [](FrameSkip& t) { t.sprite->setVisible(false); }},
        {"the window uncovered", [](FrameSkip& t) {
             InputEvent e;
             e.type = InputEvent::Type::Expose;
             t.h->input().push(e);
         }},
    };
    for (auto& c : cases) {
        ASSERT_EQ(presentsOver(3), 0) << c.what << ": still at rest before";
        c.change(*this);
        EXPECT_EQ(presentsOver(1), 1) << c.what;
        h->frames(10);  // whatever it started settles
    }
}

TEST_F(FrameSkip, ARunningActionDrawsEveryFrameUntilItEnds) {
    sprite->runAction(MoveBy::create(0.5f, Vec2(100, 0)));
    EXPECT_EQ(presentsOver(30), 30);
    h->frames(2);
    EXPECT_EQ(presentsOver(10), 0);
}

TEST_F(FrameSkip, LiveParticlesDrawEveryFrameAndAnEmptySystemNothing) {
    ParticleConfig c;
    c.maxParticles = 20;
    c.duration = 0.2f;
    c.life = 0.5f;
    c.startSize = 8;
    c.speed = 100;
    c.startColor = {1, 1, 1, 1};
    c.endColor = {1, 1, 1, 1};
    auto ps = ParticleSystem::createWithConfig(c, "test");
    ps->setPosition(500, 300);
    layer->addChild(ps);
    EXPECT_EQ(presentsOver(30), 30) << "particles alive";
    h->frames(20);  // all have died
    EXPECT_EQ(presentsOver(10), 0) << "an emitter with no particle left";
}

TEST_F(FrameSkip, SpritesOfOnePictureAreOneGeometryCall) {
    auto a = renderer().createTexture(Image::filled(8, 8, {255, 0, 0, 255}));
    auto b = renderer().createTexture(Image::filled(8, 8, {0, 255, 0, 255}));
    label->setVisible(false);
    sprite->setVisible(false);
    auto row = [&](bool alternate) {
        auto holder = Node::create();
        for (int i = 0; i < 10; ++i) {
            auto s = Sprite::create();
            s->setTexture(alternate && i % 2 ? b : a);
            s->setPosition(float(20 + 30 * i), 50);
            s->setRotation(float(10 * i));
            holder->addChild(s);
        }
        layer->addChild(holder);
        return holder;
    };
    auto same = row(false);
    int before = CountingRenderer::drawCalls;
    director().render();
    EXPECT_EQ(CountingRenderer::drawCalls - before, 1);
    EXPECT_EQ(director().shownDrawList().recordedDraws(), 10u);
    same->removeFromParent();
    row(true);
    before = CountingRenderer::drawCalls;
    director().render();
    EXPECT_EQ(CountingRenderer::drawCalls - before, 10) << "pictures alternate: no two neighbours merge";
}

TEST(DrawListTest, ClipsSplitBatchesAndTheListComparesTexturesByIdentity) {
    Texture t1, t2;
    Vertex quad[4] = {{{0, 0}, {0, 0}, {255, 255, 255, 255}},
                      {{10, 0}, {1, 0}, {255, 255, 255, 255}},
                      {{0, 10}, {0, 1}, {255, 255, 255, 255}},
                      {{10, 10}, {1, 1}, {255, 255, 255, 255}}};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    DrawList a, b;
    for (DrawList* l : {&a, &b}) {
        l->addTriangles(&t1, quad, 4, idx, 6, BlendFunc::alpha());
        l->pushClip(Rect(0, 0, 5, 5));
        l->addTriangles(&t1, quad, 4, idx, 6, BlendFunc::alpha());
        l->popClip();
        l->addTriangles(&t1, quad, 4, idx, 6, BlendFunc::alpha());
        l->addTriangles(&t1, quad, 4, idx, 6, BlendFunc::additive());
    }
    EXPECT_EQ(a.drawCalls(), 4u) << "a clip and a blend change end a batch";
    EXPECT_TRUE(a.sameAs(b));
    b.clear();
    b.addTriangles(&t2, quad, 4, idx, 6, BlendFunc::alpha());
    DrawList c;
    c.addTriangles(&t1, quad, 4, idx, 6, BlendFunc::alpha());
    EXPECT_FALSE(b.sameAs(c)) << "another picture";
    // A broken batch is left out rather than drawn.
    const uint16_t bad[3] = {0, 1, 9};
    c.addTriangles(&t1, quad, 4, bad, 3, BlendFunc::alpha());
    EXPECT_EQ(c.recordedDraws(), 1u);
}

}  // namespace

// A window draws slow motion at half the rate: a frame where things only moved a little (and
// colours changed a little) stays on screen one frame longer; fast motion and anything new are
// drawn at once. The clock and the actions run exactly as before.
TEST_F(FrameSkip, SlowMotionIsDrawnEveryOtherFrameFastMotionAndNewThingsAtOnce) {
    director().setHoldSlowMotion(true);
    struct Case {
        const char* what;
        std::function<void(FrameSkip&)> start;
        int presentsOf20;
    } cases[] = {
        {"a slow move (1 px a frame)", [](FrameSkip& t) { t.sprite->runAction(MoveBy::create(1.0f, Vec2(60, 0))); }, 10},
        {"a slow fade", [](FrameSkip& t) { t.label->runAction(FadeTo::create(1.0f, 0)); }, 10},
        {"a fast move (10 px a frame)", [](FrameSkip& t) { t.sprite->runAction(MoveBy::create(1.0f, Vec2(600, 0))); }, 20},
        {"a fast fade", [](FrameSkip& t) { t.label->runAction(FadeTo::create(0.25f, 255)); }, 15},
    };
    for (auto& c : cases) {
        h->frames(70);  // at rest
        ASSERT_EQ(presentsOver(3), 0) << c.what;
        c.start(*this);
        EXPECT_EQ(presentsOver(20), c.presentsOf20) << c.what;
    }
    // Something new in the middle of slow motion shows in its own frame.
    h->frames(70);
    sprite->runAction(MoveBy::create(2.0f, Vec2(120, 0)));
    h->frames(5);
    for (int i = 0; i < 2; ++i) {
        label->setString(i ? "cat" : "sun");
        EXPECT_EQ(presentsOver(1), 1) << "new text, turn " << i;
    }
    // The motion itself keeps its time: it ends where and when it would without the rule.
    h->frames(200);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 100 + 60 + 600 + 120);
}

TEST_F(FrameSkip, MovementBelowHalfAPixelLeavesTheFrameOnScreenUntilItAddsUp) {
    director().setHoldSubpixelMotion(true);
    struct Case {
        const char* what;
        std::function<void(FrameSkip&)> start;
        int presentsOf30;
    } cases[] = {
        // 0.1 px a frame: the picture on screen is redrawn each time the sprite is 0.5 px on.
        {"a creeping move (0.1 px a frame)", [](FrameSkip& t) { t.sprite->runAction(MoveBy::create(1.0f, Vec2(6, 0))); }, 5},
        {"a slow move (1 px a frame)", [](FrameSkip& t) { t.sprite->runAction(MoveBy::create(1.0f, Vec2(60, 0))); }, 30},
        // One colour step a frame: drawn when it is three steps on.
        {"a very slow fade", [](FrameSkip& t) { t.label->runAction(FadeTo::create(1.0f, 255 - 60)); }, 10},
        {"a fade", [](FrameSkip& t) { t.label->runAction(FadeTo::create(1.0f, 0)); }, 30},
    };
    for (auto& c : cases) {
        h->frames(70);  // at rest
        ASSERT_EQ(presentsOver(3), 0) << c.what;
        c.start(*this);
        EXPECT_NEAR(presentsOver(30), c.presentsOf30, 1) << c.what;
    }
    // Anything else shows in its own frame, however little things moved.
    label->stopAllActions();
    label->setOpacity(255);
    h->frames(70);
    sprite->runAction(MoveBy::create(10.0f, Vec2(6, 0)));
    h->frames(3);
    label->setString("sun");
    EXPECT_EQ(presentsOver(1), 1) << "new text";
    auto dot = Sprite::create();
    dot->setTexture(renderer().createTexture(Image::filled(4, 4, {0, 0, 0, 255})));
    dot->setPosition(700, 100);
    layer->addChild(dot);
    EXPECT_EQ(presentsOver(1), 1) << "a new sprite";
    // The movement keeps its time: it ends where and when it would without the rule.
    h->frames(700);
    EXPECT_FLOAT_EQ(sprite->getPositionX(), 100 + 6 + 60 + 6);
}

TEST(FrameDamageTest, MarkedCellsBecomeFewRectanglesOnTheScreen) {
    FrameDamage d;
    d.reset(200, 100);  // 7 x 4 cells of 32 pixels (the last ones cut short)
    EXPECT_TRUE(d.none());
    d.add(40, 40, 50, 50);    // inside one cell, and a pixel around it reaches no other
    d.add(100, 0, 170, 20);   // three cells of the top row
    d.add(-50, 90, 10, 300);  // off the screen in part: the bottom-left cell
    auto rects = d.rects(8);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (PixelRect{96, 0, 192, 32}));
    EXPECT_EQ(rects[1], (PixelRect{32, 32, 64, 64}));
    EXPECT_EQ(rects[2], (PixelRect{0, 64, 32, 100})) << "cut to the screen";
    EXPECT_NEAR(d.fraction(), 6.0 / 28, 1e-9);  // (the last is two cells: rows 64..96 and 96..100)
    // Fewer allowed: the closest join first, until one rectangle covers them all.
    EXPECT_EQ(d.rects(2).size(), 2u);
    EXPECT_EQ(d.rects(1), (std::vector<PixelRect>{{0, 0, 192, 100}}));
    d.addAll();
    EXPECT_EQ(d.rects(8), (std::vector<PixelRect>{{0, 0, 200, 100}}));
    EXPECT_EQ(d.fraction(), 1);
}

TEST(DrawListTest, DamageIsWhereCommandsOrQuadsChangedBeforeAndAfter) {
    Texture t1, t2;
    auto quadAt = [](float x, float y, std::vector<Vertex>& out) {
        Color4B w{255, 255, 255, 255};
        out.insert(out.end(), {{{x, y}, {0, 1}, w}, {{x + 10, y}, {1, 1}, w}, {{x, y + 10}, {0, 0}, w}, {{x + 10, y + 10}, {1, 0}, w}});
    };
    const uint16_t idx[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    // A list: a batch of two quads of t1 at (px, 10) and (300, 10), a clip, a quad of t2 at (qx, 200).
    auto make = [&](DrawList& l, float px, float qx, bool clipMoved, bool extra) {
        std::vector<Vertex> v;
        quadAt(px, 10, v);
        quadAt(300, 10, v);
        l.addTriangles(&t1, v.data(), 8, idx, 12, BlendFunc::alpha());
        l.pushClip(Rect(0, 0, clipMoved ? 50 : 60, 60));
        std::vector<Vertex> q;
        quadAt(qx, 200, q);
        l.addTriangles(&t2, q.data(), 4, idx, 6, BlendFunc::alpha());
        l.popClip();
        if (extra) l.addTriangles(&t2, q.data(), 4, idx, 6, BlendFunc::additive());
    };
    const AffineTransform toScreen = AffineTransform::identity();
    auto damage = [&](float px, float qx, bool clipMoved, bool extra) {
        DrawList shown, now;
        make(shown, 10, 100, false, false);
        make(now, px, qx, clipMoved, extra);
        FrameDamage d;
        d.reset(512, 256);
        now.damageSince(shown, toScreen, d);
        return d;
    };
    EXPECT_TRUE(damage(10, 100, false, false).none()) << "nothing changed";
    // One quad of the batch moved: its old and new places, not its neighbour's.
    auto moved = damage(150, 100, false, false).rects(8);
    EXPECT_EQ(moved, (std::vector<PixelRect>{{0, 0, 32, 32}, {128, 0, 192, 32}}));
    EXPECT_EQ(damage(10, 400, false, false).rects(8), (std::vector<PixelRect>{{96, 192, 128, 224}, {384, 192, 416, 224}}));
    EXPECT_EQ(damage(10, 100, false, true).rects(8), (std::vector<PixelRect>{{96, 192, 128, 224}})) << "one came at the end";
    EXPECT_TRUE(damage(10, 100, true, false).all()) << "a clip changed";
}

// Trapezoids must hold every texel a drawn pixel can sample (each visible texel and the eight
// around it, whole texel squares) and must not overlap within a band (a pixel blended twice).
TEST(PictureShapeTest, TrapezoidsHoldEveryTexelNoDrawnPixelCanMissAndNeverOverlap) {
    auto picture = [](int w, int h, const std::function<uint8_t(int, int)>& alpha) {
        Image img = Image::filled(w, h, {200, 100, 50, 0});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.pixel(x, y)[3] = alpha(x, y);
        return img;
    };
    auto wedges = [](int count, float duty) {
        return [=](int x, int y) {
            const float dx = float(x) - 200, dy = float(y) - 150, r = std::sqrt(dx * dx + dy * dy);
            const float t = std::atan2(dy, dx) / float(2 * M_PI) * float(count);
            return uint8_t(t - std::floor(t) < duty && r < 140 ? 90 : 0);
        };
    };
    struct Case {
        const char* what;
        Image image;
    };
    const Case cases[] = {
        {"sixteen thin rays", picture(400, 300, wedges(16, 0.3f))},
        {"five wide wedges", picture(400, 300, wedges(5, 0.6f))},
        {"a tilted bar", picture(400, 300, [](int x, int y) { return uint8_t(std::abs(x - 100 - y) < 12 && y > 10 && y < 280 ? 60 : 0); })},
        {"scattered dots", picture(300, 300, [](int x, int y) { return uint8_t((x * 7 + y * 13) % 151 == 0 && x > 1 && y > 1 && x < 298 && y < 298 ? 255 : 0); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PictureShape shape = findShape(c.image);
        ASSERT_FALSE(shape.bands.empty());
        EXPECT_LT(shape.bandsFraction, std::min(shape.shownFraction, 0.9));
        const Image& img = c.image;
        auto shows = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < img.width && yy < img.height && img.pixel(xx, yy)[3]) return true;
                }
            return false;
        };
        int missed = 0;
        for (const ShapeBand& b : shape.bands) {
            const float rows = float(b.y1 - b.y0);
            for (size_t j = 0; j + 1 < b.spans.size(); ++j) {
                EXPECT_LE(b.spans[j].top1, b.spans[j + 1].top0);
                EXPECT_LE(b.spans[j].bottom1, b.spans[j + 1].bottom0);
            }
            for (int y = b.y0; y < b.y1; ++y)
                for (int x = 0; x < img.width; ++x) {
                    if (!shows(x, y)) continue;
                    // Inside one span over the texel's whole height.
                    bool inside = false;
                    for (const ShapeSpan& sp : b.spans) {
                        bool in = true;
                        for (int e = 0; e <= 1; ++e) {
                            const float k = float(y + e - b.y0) / rows;
                            const float l = sp.top0 + (sp.bottom0 - sp.top0) * k, r = sp.top1 + (sp.bottom1 - sp.top1) * k;
                            in = in && l <= float(x) + 1e-3f && r >= float(x + 1) - 1e-3f;
                        }
                        inside = inside || in;
                    }
                    missed += !inside;
                }
        }
        // Rows outside every band hold nothing that shows.
        for (int y = 0; y < img.height; ++y) {
            bool inBand = false;
            for (const ShapeBand& b : shape.bands) inBand = inBand || (y >= b.y0 && y < b.y1);
            for (int x = 0; x < img.width && !inBand; ++x) missed += shows(x, y);
        }
        EXPECT_EQ(missed, 0);
    }
    // A picture with opaque parts keeps its rows of tiles alone (their opaque runs go unblended).
    EXPECT_TRUE(findShape(picture(96, 96, [](int x, int y) {
                    return uint8_t(x >= 10 && x < 86 && y >= 10 && y < 86 ? 255 : 0);
                })).bands.empty());
}

TEST(PictureShapeTest, LeavesOutOnlyTilesNoDrawnPixelCanReach) {
    auto picture = [](int w, int h, const std::function<uint8_t(int, int)>& alpha) {
        Image img = Image::filled(w, h, {200, 100, 50, 0});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.pixel(x, y)[3] = alpha(x, y);
        return img;
    };
    // Opaque everywhere: no parts, drawn unblended whole.
    PictureShape opaque = findShape(picture(64, 64, [](int, int) { return uint8_t(255); }));
    EXPECT_TRUE(opaque.opaque);
    EXPECT_TRUE(opaque.rows.empty());
    // A dot at texel (47, 20) of a clear 96 x 64 picture: its tile (32..48) and, one texel away,
    // the next tile along the row (48..64) are kept; nothing else.
    PictureShape dot = findShape(picture(96, 64, [](int x, int y) { return uint8_t(x == 47 && y == 20 ? 255 : 0); }));
    ASSERT_EQ(dot.rows.size(), 1u);
    EXPECT_EQ(dot.rows[0].y0, 16);
    EXPECT_EQ(dot.rows[0].y1, 32);
    EXPECT_EQ(dot.rows[0].runs, (std::vector<ShapeRun>{{32, 64, false}}));
    EXPECT_NEAR(dot.shownFraction, 32.0 * 16 / (96 * 64), 1e-9);
    // An opaque block with a soft rim: the tiles all of whose texels and neighbours are opaque
    // are marked so; the rim's tiles are not.
    PictureShape block = findShape(picture(96, 96, [](int x, int y) {
        bool in = x >= 10 && x < 86 && y >= 10 && y < 86;
        bool rim = in && (x < 14 || x >= 82 || y < 14 || y >= 82);
        return uint8_t(!in ? 0 : rim ? 128 : 255);
    }));
    ASSERT_FALSE(block.rows.empty());
    EXPECT_EQ(block.rows[1].runs, (std::vector<ShapeRun>{{0, 16, false}, {16, 80, true}, {80, 96, false}}));
    // Nothing to leave out when a visible texel lies on the edge (the edge of the parts would not
    // meet the edge of the whole exactly), or when it would leave out less than a tenth.
    EXPECT_TRUE(findShape(picture(96, 64, [](int x, int y) { return uint8_t(x == 0 && y == 5 ? 9 : 0); })).rows.empty());
    EXPECT_TRUE(findShape(picture(96, 96, [](int x, int y) { return uint8_t(x > 0 && y > 0 && x < 95 && y < 95 ? 100 : 0); }))
                    .rows.empty());
}
