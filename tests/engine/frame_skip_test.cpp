// Frames that show nothing new are neither drawn nor presented, while the clock, timers and input
// go on; runs of sprites of one picture reach the backend as one geometry call.
#include <gtest/gtest.h>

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
