// The view shrink every screen carries: a running screen animates to a new height, a screen
// opened later starts at it.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "bridge/NativeCallbacks.hpp"
#include "engine/engine.hpp"
#include "shell/Globals.hpp"
#include "shell/ScreenLayer.hpp"
#include "tests/support/harness.hpp"

namespace {

using harness::Harness;

// A screen as every screen class starts: ScaleMyView every frame, then ScaleMyView_Init once.
class ShrinkScreen : public ScreenLayer {
public:
    bool init() {
        scheduleScaleMyView();
        ScaleMyView_Init();
        return true;
    }
    static std::shared_ptr<eng::Scene> scene(ShrinkScreen** out) {
        auto scene = eng::Scene::create();
        auto layer = eng::createNode<ShrinkScreen>();
        *out = layer.get();
        scene->addChild(layer);
        return scene;
    }
};

float worldY(const eng::Node* n, float y) { return n->convertToWorldSpace(eng::Vec2(0, y)).y; }

class ViewShrink : public ::testing::Test {
protected:
    void SetUp() override { resetGlobalsForNewProcess(); }
    void TearDown() override { resetGlobalsForNewProcess(); }
    Harness h{{.bootGame = false}};
};

TEST_F(ViewShrink, AScreenStartsAtFullHeightAndPollsEveryFrame) {
    ShrinkScreen* screen = nullptr;
    h.run(ShrinkScreen::scene(&screen));
    h.frames(1);
    EXPECT_TRUE(screen->isScheduled("ScaleMyView"));
    EXPECT_EQ(screen->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    EXPECT_EQ(screen->getScaleY(), 1.0f);
    EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);
}

struct ShrinkCase {
    const char* text;
    eng::Vec2 anchor;
    float pinnedY;  // the design y of the edge that stays put
    float freeEdgeY;  // where the other edge ends
};

TEST_F(ViewShrink, TheRunningScreenAnimatesToTheRequestedHeightPinnedAtOneEdge) {
    const ShrinkCase cases[] = {
        {"89", {0.5f, 1.0f}, 768.0f, 768.0f * 0.1f},
        {"-91", {0.5f, 0.0f}, 0.0f, 768.0f * 0.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScalePixels = 100.0f;
        ShrinkScreen* screen = nullptr;
        h.run(ShrinkScreen::scene(&screen));
        h.frames(1);

        nativeScaleMyView(c.text);
        h.frames(1);  // the poll takes it and starts the 0.5 s scale
        EXPECT_FALSE(IsScaleWithAnimation.load());
        EXPECT_EQ(screen->getAnchorPoint(), c.anchor);
        EXPECT_EQ(screen->getNumberOfRunningActions(), 1u);
        h.advance(0.25);
        EXPECT_NEAR(screen->getScaleY(), 0.95f, 0.01f);
        h.advance(0.25);
        EXPECT_FLOAT_EQ(screen->getScaleY(), 0.9f);
        EXPECT_FLOAT_EQ(screen->getScaleX(), 1.0f);
        const bool top = c.anchor.y == 1.0f;
        EXPECT_NEAR(worldY(screen, top ? 768.0f : 0.0f), c.pinnedY, 0.01f);
        EXPECT_NEAR(worldY(screen, top ? 0.0f : 768.0f), c.freeEdgeY, 0.01f);

        // A screen opened afterwards starts at that height without animation.
        ShrinkScreen* later = nullptr;
        h.run(ShrinkScreen::scene(&later));
        EXPECT_FLOAT_EQ(later->getScaleY(), 0.9f);
        EXPECT_EQ(later->getAnchorPoint(), c.anchor);
        h.frames(2);
        EXPECT_EQ(later->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(later->getScaleY(), 0.9f);
    }
}

TEST_F(ViewShrink, ARequestBeforeAScreenStartsIsTakenByItsStartAlone) {
    nativeScaleMyView("49");  // arrives while no screen runs
    ShrinkScreen* screen = nullptr;
    h.run(ShrinkScreen::scene(&screen));
    EXPECT_FALSE(IsScaleWithAnimation.load());
    EXPECT_FLOAT_EQ(screen->getScaleY(), 0.5f);
    h.frames(3);
    EXPECT_EQ(screen->getNumberOfRunningActions(), 0u);

    nativeScaleMyView("99");  // back to full height, animated
    h.advance(0.5 + Harness::kFrame);
    EXPECT_FLOAT_EQ(screen->getScaleY(), 1.0f);
}

}  // namespace
