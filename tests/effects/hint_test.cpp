// HintAnimation: the idle ring, the delayed pulsing ring, moving it and taking it away.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/HintAnimation.hpp"
#include "tests/effects/effects_fixture.hpp"

namespace {

class HintTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        My_ScreenSize = eng::Size(2048, 1536);  // layout factors of 2, so the factor shows in every scale
        auto hint = HintAnimation::create();
        this->hint = hint.get();
        layer->addChild(hint, 9);
        ring = this->hint->ring();
    }
    // Smallest and largest scale seen over `seconds`.
    std::pair<float, float> scaleRange(double seconds) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            h.frames(1);
            lo = std::min(lo, ring->getScale());
            hi = std::max(hi, ring->getScale());
        }
        return {lo, hi};
    }

    HintAnimation* hint = nullptr;
    eng::Sprite* ring = nullptr;
};

TEST_F(HintTest, AnIdleRingIsTransparentAndFarAway) {
    EXPECT_EQ(ring->getFileName(), "Round_Indication.png");
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_EQ(ring->getPosition(), eng::Vec2(1000000, 1000000));
    EXPECT_TRUE(hint->isTouchEnabled());

    hint->HideRoundHint();  // on an idle layer nothing visible changes
    h.frames(2);
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_FALSE(h.isOnScreen(ring));
}

TEST_F(HintTest, TheRingShowsAfterTheDelayAndPulses) {
    ring->setRotation(30);
    hint->RoundHint({300, 200}, 0.5f);
    EXPECT_EQ(ring->getPosition(), eng::Vec2(300, 200));
    EXPECT_EQ(ring->getLocalZOrder(), 100000);
    EXPECT_EQ(ring->getRotation(), 0);
    EXPECT_TRUE(ring->isVisible());
    h.advance(0.45);
    EXPECT_EQ(ring->getOpacity(), 0);
    h.advance(0.1);
    EXPECT_EQ(ring->getOpacity(), 255);

    auto [lo, hi] = scaleRange(3.0);
    EXPECT_NEAR(lo, 0.3f * 2, 0.02f);
    EXPECT_NEAR(hi, 0.8f * 2, 0.02f);
    EXPECT_EQ(ring->getOpacity(), 255);
}

TEST_F(HintTest, ASecondCallMovesTheRingAndRestartsThePulse) {
    hint->RoundHint({300, 200}, 0.01f);
    h.advance(1.3);  // part way through a shrink
    hint->RoundHint({700, 500}, 0.01f);
    EXPECT_EQ(ring->getPosition(), eng::Vec2(700, 500));
    EXPECT_EQ(ring->getScale(), 0);
    h.advance(0.25);  // half way through the pulse's first 0.5 s step, which starts from nothing
    EXPECT_NEAR(ring->getScale(), 0.3f * 2 / 2, 0.03f);
    EXPECT_EQ(ring->getOpacity(), 255);
    EXPECT_EQ(ring->getNumberOfRunningActions(), 1u);  // the pulse; the first call's actions are gone
}

TEST_F(HintTest, HidingStopsThePulseAndTakesTheRingAway) {
    hint->RoundHint({300, 200}, 0.01f);
    h.advance(0.6);
    hint->HideRoundHint();
    float scale = ring->getScale();
    h.advance(1.0);
    EXPECT_EQ(ring->getOpacity(), 0);
    EXPECT_EQ(ring->getPosition(), eng::Vec2(10000, 100000));
    EXPECT_EQ(ring->getScale(), scale);
    EXPECT_EQ(ring->getNumberOfRunningActions(), 0u);
}

}  // namespace
