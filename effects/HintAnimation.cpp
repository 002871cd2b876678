/*
 * Shows a pulsing ring at a given point and hides it again, reusing the one sprite that init
 * creates. RoundHint stops the old actions before starting new ones, so repeated calls do not
 * stack pulses.
 */
#include "effects/HintAnimation.hpp"

#include "engine/actions.hpp"
#include "shell/Layout.hpp"

std::shared_ptr<HintAnimation> HintAnimation::create() { return eng::createNode<HintAnimation>(); }

bool HintAnimation::init() {
    setTouchEnabled(true);
    auto ring = eng::Sprite::create("Round_Indication.png");
    ring_ = ring.get();
    setUniformlyScaledBy(*ring_, 1);
    ring_->setPosition(1000000, 1000000);
    ring_->setOpacity(0);
    addChild(ring);
    return true;
}

void HintAnimation::RoundHint(eng::Vec2 point, float delay) {
    ring_->setScale(0);
    ring_->stopAllActions();
    ring_->setLocalZOrder(100000);
    ring_->runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::FadeTo::create(0.01f, 255),
                                            eng::ScaleTo::create(0, 0.8f * SCALEXY())}));
    ring_->setRotation(0);
    ring_->setVisible(true);
    ring_->setPosition(point);
    // Runs alongside the first sequence and does not wait for delay; after init or HideRoundHint,
    // zero opacity keeps the ring unseen until the fade. One cycle takes 0.5 + 0.01 + 0.5 + 0.01 =
    // 1.02 seconds.
    ring_->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.5f, 0.3f * SCALEXY()), eng::DelayTime::create(0.01f),
                               eng::ScaleTo::create(0.5f, 0.8f * SCALEXY()), eng::DelayTime::create(0.01f)})));
}

void HintAnimation::HideRoundHint() {
    ring_->stopAllActions();
    ring_->setPosition(10000, 100000);
    ring_->setOpacity(0);
}
