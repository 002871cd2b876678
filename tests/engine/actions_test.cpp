// Action semantics against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions.hpp"
#include "engine/node.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// Checks easing curves and timed actions by stepping them for chosen times and comparing node
// state with values worked out by hand. Free nodes are driven directly: startWithTarget records
// the starting state, then step advances the action, often through the run helper. Tests that go
// through runAction need a harness and a running scene, because there the engine's clock steps the
// actions. Several tests rely on step returning the time it did not use, which lets sequences,
// repeats and speed changes stay exact across long frames.
struct EaseCase {
    const char* name;
    float (*f)(float);
    float t;
    float expected;
};

// These wrappers fix the second argument at 0.3, since the table holds plain one-argument function
// pointers.
float elasticIn03(float t) { return easing::elasticIn(t, 0.3f); }
float elasticOut03(float t) { return easing::elasticOut(t, 0.3f); }
float elasticInOut03(float t) { return easing::elasticInOut(t, 0.3f); }

TEST(Easing, CurvesAtChosenPoints) {
    // Results outside 0..1 are intended, so an ease must not be clamped. For example, elasticOut
    // at 0.5 gives 1 + 2^-5 * 0.5 = 1.015625, and elasticIn mirrors it as 1 - 1.015625 =
    // -0.015625.
    const EaseCase cases[] = {
        {"backOut 0", easing::backOut, 0.0f, 0.0f},
        {"backOut 0.5", easing::backOut, 0.5f, 1.0876975f},
        {"backOut 1", easing::backOut, 1.0f, 1.0f},
        {"backInOut 0.25 dips below 0", easing::backInOut, 0.25f, -0.0996818f},
        {"backInOut 0.5", easing::backInOut, 0.5f, 0.5f},
        {"backInOut 0.75 overshoots", easing::backInOut, 0.75f, 1.0996818f},
        {"elasticOut 0.5", elasticOut03, 0.5f, 1.015625f},
        {"elasticIn 0.5", elasticIn03, 0.5f, -0.015625f},
        {"elasticIn ends", elasticIn03, 1.0f, 1.0f},
        {"elasticInOut 0.5", elasticInOut03, 0.5f, 0.5f},
    };
    for (auto& c : cases) EXPECT_NEAR(c.f(c.t), c.expected, 1e-4) << c.name;
}

// Steps an action on a free node, the way the engine would, in frames of dt.
void run(Node& n, const ActionPtr& a, float seconds, float dt = 1.0f / 60.0f) {
    // Relative actions measure from the state the node has at this moment, so a test must set
    // position, scale or opacity before calling run.
    a->startWithTarget(&n);
    // Rounding matters: 0.25 s at 60 frames a second is 15 frames, but a float quotient slightly
    // under 15 would lose a frame if truncated.
    int frames = static_cast<int>(std::lround(seconds / dt));
    // The time is an upper limit, because the loop ends as soon as the action reports that it is
    // done.
    for (int i = 0; i < frames && !a->isDone(); ++i) a->step(dt);
}

TEST(Actions, MotionScaleFadeAndJumpHeights) {
    auto n = Node::create();
    n->setPosition(10, 20);
    // Two jumps of height 50 share one second, so each lasts 0.5 s. At 0.25 s x is 10 + 25 = 35
    // and y is 20 + 50 = 70.
    auto jump = JumpBy::create(1.0f, Vec2(100, 0), 50, 2);
    jump->startWithTarget(n.get());
    jump->step(0.25f);  // middle of the first jump
    EXPECT_NEAR(n->getPositionX(), 35, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 70, 1e-3);
    jump->step(0.25f);  // between the jumps: on the ground
    EXPECT_NEAR(n->getPositionY(), 20, 1e-3);
    jump->step(0.5f);
    EXPECT_TRUE(jump->isDone());
    EXPECT_NEAR(n->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 20, 1e-3);

    // A jump "by (0, 0)" returns to its start after every hop (the title and icon hops).
    auto hop = JumpBy::create(1.0f, Vec2(0, 0), 10, 3);
    // The hop starts where the first jump landed, at (110, 20). The comparison is exact, so three
    // hops may leave no rounding residue in the position.
    run(*n, hop, 1.0f);
    EXPECT_EQ(n->getPosition(), Vec2(110, 20));

    // Half of the 0.5 s is run, and each axis moves on its own: x from 1 to 2 reaches 1.5, y from
    // 1 to 0.5 reaches 0.75.
    auto scale = ScaleTo::create(0.5f, 2.0f, 0.5f);
    run(*n, scale, 0.25f);
    EXPECT_NEAR(n->getScaleX(), 1.5f, 1e-3);
    EXPECT_NEAR(n->getScaleY(), 0.75f, 1e-3);

    n->setOpacity(255);
    auto fade = FadeOut::create(1.0f);
    run(*n, fade, 0.5f);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding either way.
    EXPECT_NEAR(n->getOpacity(), 128, 1);
}

TEST(Actions, TwoRotateByOnOneNodeTheLaterStartedDecides) {
    harness::Harness h({.bootGame = false});
    auto scene = Scene::create();
    auto gear = Node::create();
    scene->addChild(gear);
    h.run(scene);
    // The front-gear pattern: a 4 s and a 3 s turn, both endless, at speed 0.6.
    gear->runAction(Speed::create(RepeatForever::create(RotateBy::create(4.0f, -360)), 0.6f));
    // Both actions write the same rotation each frame, and the one started later writes last. Its
    // 3 s turn at speed 0.6 takes 5 s, giving -180 after 2.5 s; the 4 s turn would take 6.67 s and
    // give only -135.
    gear->runAction(Speed::create(RepeatForever::create(RotateBy::create(3.0f, -360)), 0.6f));
    h.advance(2.5);  // half of one 5 s turn of the later action
    EXPECT_NEAR(gear->getRotation(), -180, 0.5);
    h.advance(2.5);
    // The angle may be held at -360 or have begun again from 0; the remainder treats both as a
    // full turn.
    EXPECT_NEAR(std::fmod(gear->getRotation(), 360.0f), 0, 0.5);
}

TEST(Actions, RotateToTakesTheShortWayAndRotateByIsAbsolute) {
    auto n = Node::create();
    n->setRotation(350);
    run(*n, RotateTo::create(1.0f, 10), 0.5f);
    EXPECT_NEAR(n->getRotation(), 360, 1e-3);  // 350 → 370 (= 10) by the short way
    n->setRotation(30);
    auto by = RotateBy::create(1.0f, 90);
    by->startWithTarget(n.get());
    n->setRotation(0);  // someone else turns it: the next step still sets start + fraction
    by->step(0.5f);
    // The start angle 30 was stored at startWithTarget, so half of 90 gives 30 + 45 = 75. Adding
    // to the current angle would give 45 instead.
    EXPECT_NEAR(n->getRotation(), 75, 1e-3);
}

TEST(Actions, LongFrameFiresEveryInstantOnceAndRepeatRunsExactlyN) {
    auto n = Node::create();
    std::vector<std::string> calls;
    // The name is captured by value because the parameter is gone by the time the action fires,
    // while the list is shared by reference.
    auto call = [&](std::string s) { return CallFunc::create([&calls, s] { calls.push_back(s); }); };

    auto seq = Sequence::create({call("a"), DelayTime::create(0.1f), call("b"), DelayTime::create(0.1f), call("c")});
    seq->startWithTarget(n.get());
    float left = seq->step(1.0f);  // one frame longer than the whole sequence
    EXPECT_TRUE(seq->isDone());
    // The two delays use 0.2 s of the 1.0 s step, and the instants take no time, so 0.8 s is
    // handed back.
    EXPECT_NEAR(left, 0.8f, 1e-5);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));

    calls.clear();
    // Three rounds need 0.3 s, yet the single step brings 10 s. The count has to stop the loop,
    // not the time running out.
    auto rep = Repeat::create(Sequence::create({call("x"), DelayTime::create(0.1f)}), 3);
    rep->startWithTarget(n.get());
    rep->step(10.0f);
    EXPECT_EQ(calls.size(), 3u);

    // Many short repeats in ordinary frames: the count is exact, not off by one from float drift.
    int count = 0;
    auto many = Repeat::create(Sequence::create({DelayTime::create(1.0f / 60.0f), CallFunc::create([&] { ++count; })}), 600);
    // The 600 rounds fill 10 s. The extra second leaves room for drift to show up as a missing or
    // surplus round, and run stops early once the action is done.
    run(*n, many, 10.0f + 1.0f);
    EXPECT_TRUE(many->isDone());
    EXPECT_EQ(count, 600);

    // An instant at a child boundary fires in the frame the boundary is reached.
    calls.clear();
    auto boundary = Sequence::create({DelayTime::create(0.5f), call("edge"), DelayTime::create(0.5f)});
    boundary->startWithTarget(n.get());
    // After 29 frames about 0.483 s have passed, short of the 0.5 s boundary; the 30th frame
    // reaches it.
    for (int i = 0; i < 29; ++i) boundary->step(1.0f / 60.0f);
    EXPECT_TRUE(calls.empty());
    boundary->step(1.0f / 60.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"edge"}));
}

TEST(Actions, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
    auto n = Node::create();
    int rounds = 0;
    auto loop = RepeatForever::create(
        Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { ++rounds; })}));
    loop->startWithTarget(n.get());
    // The step covers two full rounds and 0.05 s of a third, so x is 10 + 10 + 1 = 21. Dropping
    // the remainder at each restart would lose that last unit.
    loop->step(1.05f);
    EXPECT_EQ(rounds, 2);
    EXPECT_NEAR(n->getPositionX(), 21, 1e-3);
}

TEST(Actions, SpeedScalesTime) {
    auto n = Node::create();
    auto s = Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 0.5f);
    s->startWithTarget(n.get());
    s->step(1.0f);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    EXPECT_FALSE(s->isDone());
    // Leftover time is reported in the caller's time, not the inner action's. The 1.5 s become
    // 0.75 s inside, of which 0.5 s finish the move; the spare 0.25 s divided by 0.5 is 0.5 s.
    EXPECT_NEAR(s->step(1.5f), 0.5f, 1e-4);  // 0.5 s of the 1.5 s were not needed
    EXPECT_TRUE(s->isDone());
}

TEST(Actions, EaseOverASequenceOvershootsAndSettles) {
    auto n = Node::create();
    n->setScale(1.0f);
    // The ease passes progress above 1 to the whole sequence before coming back, so the sequence
    // has to accept values beyond its end and still finish at scale 1.
    auto squash = EaseBackOut::create(Sequence::create({ScaleTo::create(0.5f, 0.95f), ScaleTo::create(0.5f, 1.0f),
                                                        ScaleTo::create(0.5f, 1.0f)}));
    run(*n, squash, 1.5f);
    EXPECT_TRUE(squash->isDone());
    EXPECT_NEAR(n->getScale(), 1.0f, 1e-4);
}

// Counts how often stop() is called.
class Probe : public ActionInterval {
public:
    // The counter is borrowed, so it must outlive every probe that may still be stopped.
    explicit Probe(float d, int* stops) : ActionInterval(d), stops_(stops) {}
    // Clones write to the same counter, so a container that copies its children is still counted.
    ActionPtr clone() const override { return std::make_shared<Probe>(duration_, stops_); }
    void stop() override {
        ++*stops_;
        ActionInterval::stop();
    }

private:
    int* stops_;
};

TEST(Actions, StopAllActionsStopsEveryRunningActionOnce) {
    harness::Harness h({.bootGame = false});
    auto scene = Scene::create();
    auto n = Node::create();
    scene->addChild(n);
    h.run(scene);
    int stops = 0;
    auto probe = [&](float d) { return std::make_shared<Probe>(d, &stops); };
    // At 0.2 s the delay is over and this probe is running, so stopping the sequence must reach
    // its current child.
    n->runAction(Sequence::create({DelayTime::create(0.1f), probe(5.0f)}));
    n->runAction(Spawn::create({probe(5.0f), probe(0.05f)}));
    n->runAction(RepeatForever::create(probe(1.0f)));
    h.advance(0.2);
    EXPECT_EQ(stops, 1);  // the short one inside the spawn ended by itself
    n->stopAllActions();
    // The three probes still running add one each: the sequence's, the spawn's long one and the
    // repeated one. The short probe must not be stopped a second time.
    EXPECT_EQ(stops, 4);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    h.advance(1.0);
    EXPECT_EQ(stops, 4);
}

TEST(Actions, AnimateShowsFramesAndKeepsTheLast) {
    harness::Harness h({.bootGame = false});
    auto scene = Scene::create();
    auto ship = Sprite::create("a.png");
    scene->addChild(ship);
    h.run(scene);
    // With 0.2 s a frame and two loops, a.png shows during 0-0.2 and 0.4-0.6 s and b.png during
    // 0.2-0.4 and 0.6-0.8 s. The checks fall at 0.1, 0.3 and 0.5 s, then at 1.5 s, well after the
    // end.
    ship->runAction(Animate::create(Animation{{"a.png", "b.png"}, 0.2f, 2}));
    h.advance(0.1);
    EXPECT_EQ(ship->getFileName(), "a.png");
    h.advance(0.2);
    EXPECT_EQ(ship->getFileName(), "b.png");
    h.advance(0.2);
    EXPECT_EQ(ship->getFileName(), "a.png");
    h.advance(1.0);
    EXPECT_EQ(ship->getFileName(), "b.png");
}

}  // namespace
