// Timers and per-frame updates: order, replacement, removal, pausing and scene clocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// Each test runs an empty scene in a harness without the game. The harness is declared first, so
// it is built before the scene and destroyed after the scene and the log.
class SchedulerTest : public ::testing::Test {
protected:
    harness::Harness h{{.bootGame = false}};
    std::shared_ptr<Scene> scene = Scene::create();
    std::vector<std::string> log;
    void SetUp() override { h.run(scene); }
    NodePtr child() {
        auto n = Node::create();
        scene->addChild(n);
        return n;
    }
    // Makes a callback that logs its name with the current frame number, taking 60 frames a
    // second: at 0.5 s, note("A") logs "A@30". Rounding absorbs the small errors of summed frame
    // times.
    Node::TimerCallback note(std::string s) {
        return [this, s](float) { log.push_back(s + "@" + std::to_string(std::lround(h.time() * 60))); };
    }
};

TEST_F(SchedulerTest, SameFrameTimersFireByDueTimeThenByScheduling) {
    auto a = child(), b = child();
    a->scheduleOnce("first", note("A"), 0.5f);
    b->scheduleOnce("second", note("B"), 0.5f);
    a->scheduleOnce("third", note("C"), 0.5f);
    // 0.49 s is 29.4 frames, so this timer has to wait for frame 30, where the 0.5 s timers are
    // due as well. Those three tie and fire in the order they were scheduled, across nodes, not
    // grouped by node.
    b->scheduleOnce("early", note("E"), 0.49f);  // same frame, but due a little earlier
    h.advance(1.0);
    EXPECT_EQ(log, (std::vector<std::string>{"E@30", "A@30", "B@30", "C@30"}));
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesItsDelay) {
    auto a = child();
    a->scheduleOnce("go", note("old"), 1.0f);
    // The replacement counts its full 2 s from this call. A surviving first timer would show up as
    // "old@60".
    a->scheduleOnce("go", note("new"), 2.0f);
    h.advance(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"new@120"}));
}

TEST_F(SchedulerTest, RepeatingTimersCountAndCanBeStoppedFromTheirOwnCallback) {
    auto a = child();
    int n = 0;
    // The last number counts repeats after the first firing, so 3 gives firings at 0.25, 0.5, 0.75
    // and 1.0 s. The remaining second shows that no fifth one follows.
    a->schedule("tick", [&](float) { ++n; }, 0.25f, 3);  // four firings in all
    h.advance(2.0);
    EXPECT_EQ(n, 4);
    int m = 0;
    // Without a count the timer repeats until it is unscheduled. Here it removes itself while its
    // own callback is running, which the scheduler has to survive.
    a->schedule("self", [&](float) {
        if (++m == 2) a->unschedule("self");
    }, 0.1f);
    h.advance(1.0);
    EXPECT_EQ(m, 2);
}

TEST_F(SchedulerTest, UnschedulingInsideACallbackStopsATimerDueInTheSameFrame) {
    auto a = child(), b = child();
    // Both timers are due in frame 30 and this one was scheduled first, so it runs first. The
    // scheduler must notice that the victim is gone even though it was already due.
    a->scheduleOnce("killer", [&](float) { b->unschedule("victim"); }, 0.5f);
    b->scheduleOnce("victim", note("victim"), 0.5f);
    h.advance(1.0);
    EXPECT_TRUE(log.empty());
}

TEST_F(SchedulerTest, ARemovedNodeNeverGetsACallback) {
    auto a = child(), b = child();
    b->scheduleOnce("later", note("timer"), 0.5f);
    b->runAction(Sequence::create({DelayTime::create(0.6f), CallFunc::create([&] { log.push_back("action"); })}));
    // Removed by another node's callback in the very frame b's timer is due, just before it.
    Node* raw = b.get();
    a->scheduleOnce("remove", [raw](float) { raw->removeFromParent(); }, 0.49f);
    std::weak_ptr<Node> weak = b;
    b.reset();
    h.advance(2.0);
    EXPECT_TRUE(log.empty());
    // Neither the dropped timer nor the dropped action may keep a reference to the node.
    EXPECT_TRUE(weak.expired());
}

TEST_F(SchedulerTest, ARemovedNodesTimersAndActionsAreDropped) {
    auto b = child();
    b->scheduleOnce("t", note("timer"), 1.0f);
    b->runAction(Sequence::create({DelayTime::create(1.0f), CallFunc::create([&] { log.push_back("action"); })}));
    h.advance(0.5);
    // The test still holds b, so the node itself survives its removal and can be added again. Only
    // its timers and actions are lost.
    b->removeFromParent();
    scene->addChild(b);  // back in the tree: nothing of the old timeline survives
    h.advance(2.0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(b->isScheduled("t"));
}

TEST_F(SchedulerTest, PausingANodeFreezesItsTimersAndActions) {
    auto a = child();
    a->scheduleOnce("t", note("timer"), 1.0f);
    a->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    h.advance(0.5);
    a->pause();
    h.advance(2.0);
    EXPECT_TRUE(log.empty());
    // Half of the one-second move is done when the pause comes, so x stays at 30. After the resume
    // at 2.5 s the timer has 0.5 s left and fires at 3.0 s, which is frame 180.
    EXPECT_NEAR(a->getPositionX(), 30, 1e-3);
    a->resume();
    h.advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"timer@180"}));
    EXPECT_NEAR(a->getPositionX(), 60, 1e-3);
}

TEST_F(SchedulerTest, PerFrameUpdatesRunBeforeTimersEveryFrame) {
    auto a = child();
    int frames = 0;
    // Without an interval the callback runs every frame. The one-shot below is due in the very
    // first frame, so the first two log entries show which kind goes first.
    a->schedule("every", [&](float) {
        ++frames;
        log.push_back("u");
    });
    a->scheduleOnce("once", [&](float) { log.push_back("t"); }, 1.0f / 60.0f);
    h.frames(3);
    EXPECT_EQ(frames, 3);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "u");
    EXPECT_EQ(log[1], "t");
}

TEST_F(SchedulerTest, ATimerScheduledInAFrameStartsCountingInTheNext) {
    auto a = child();
    // The outer timer fires in frame 60 and the inner one needs 60 more frames, giving 120. If the
    // frame that scheduled it already counted, it would fire at 119.
    a->scheduleOnce("outer", [&](float) { a->scheduleOnce("inner", note("inner"), 1.0f); }, 1.0f);
    h.advance(3.0);
    EXPECT_EQ(log, (std::vector<std::string>{"inner@120"}));
}

// A layer that records when its constructor's timer fires.
class Timed : public Layer {
public:
    // The timer is set before the layer belongs to any scene, so it has to wait until the layer
    // enters one. The log must outlive the layer, which keeps a plain pointer to it.
    explicit Timed(std::vector<std::string>* log) {
        scheduleOnce("AfterLoading", [log](float) {
            log->push_back("loaded@" + std::to_string(std::lround(director().getTotalTime() * 60)));
        }, 5.0f);
    }
};

TEST_F(SchedulerTest, ASceneClockStartsWhenItsFadeBegins) {
    h.advance(1.0);
    auto next = Scene::create();
    next->addChild(std::make_shared<Timed>(&log));
    director().replaceScene(next, FadeTransition{1.0f});
    h.frames(1);  // the fade begins in this frame (frame 61)
    EXPECT_TRUE(director().isInTransition());
    h.advance(10.0);
    // 5 s are 300 frames, counted from frame 61. Counting from the layer's construction would give
    // 360, and counting from the end of the one-second fade would give 421.
    EXPECT_EQ(log, (std::vector<std::string>{"loaded@361"}));
}

// The director's scheduler reaches a node only while the node is part of the running scene; what
// was set up outside waits and starts counting in the first frame after the node entered.
TEST_F(SchedulerTest, NodesGetTheDirectorsSchedulerWhileInTheRunningScene) {
    Scheduler* own = &director().getScheduler();
    EXPECT_EQ(scene->getScheduler(), own);
    auto outside = Node::create();
    auto inner = Node::create();
    outside->addChild(inner);
    EXPECT_EQ(outside->getScheduler(), nullptr);
    outside->scheduleOnce("waits", note("outer"), 0.5f);
    inner->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    h.advance(1.0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(inner->getPositionX(), 0);

    scene->addChild(outside);
    EXPECT_EQ(outside->getScheduler(), own);
    EXPECT_EQ(inner->getScheduler(), own);
    h.advance(1.0);
    // The node entered at frame 60 and its half second is counted from there, so it fires at 90.
    // The second spent outside the scene does not count towards it.
    EXPECT_EQ(log, (std::vector<std::string>{"outer@90"}));
    EXPECT_NEAR(inner->getPositionX(), 30, 1e-3);

    outside->removeFromParent();
    EXPECT_EQ(outside->getScheduler(), nullptr);
    // Leaving the scene has to reach the whole subtree, not just the node that was removed.
    EXPECT_EQ(inner->getScheduler(), nullptr);
}

// A node whose timers are named after its members.
class Talker : public Node {
public:
    std::vector<std::string> said;
    void SpeakSound() { said.push_back("speak@" + std::to_string(std::lround(director().getTotalTime() * 60))); }
    // Logs a different word when the time step is zero, so a callback run without elapsed time
    // would show in the test.
    void tick(float dt) { said.push_back(dt > 0 ? "tick" : "tick0"); }
    virtual void turn() { said.push_back("base"); }
};
class LoudTalker : public Talker {
public:
    void turn() override { said.push_back("derived"); }
};

// The name is worked out from the member pointer at compile time, so a wrong key stops the build
// instead of failing a test.
static_assert(memberName<&Talker::SpeakSound>() == "SpeakSound");
static_assert(memberName<&LoudTalker::turn>() == "turn");

TEST_F(SchedulerTest, AMembersTimerIsKeyedByTheMembersName) {
    auto t = std::make_shared<LoudTalker>();
    scene->addChild(t);
    t->scheduleOnce<&Talker::SpeakSound>(0.5f);
    t->schedule<&Talker::tick>(0.25f, 1);
    t->scheduleOnce<&Talker::turn>(2.0f);
    EXPECT_TRUE(t->isScheduled("SpeakSound"));
    EXPECT_TRUE(t->isScheduled<&Talker::tick>());
    EXPECT_TRUE(t->isScheduled("turn"));
    // The same key as the spelled-out form: scheduling again replaces, unscheduling by name stops it.
    t->scheduleOnce<&Talker::SpeakSound>(1.0f);
    t->unschedule("turn");
    h.advance(3.0);
    // The one repeat gives two ticks, at 0.25 and 0.5 s. Speaking comes at frame 60 and not 30,
    // because the second call replaced the first delay.
    EXPECT_EQ(t->said, (std::vector<std::string>{"tick", "tick", "speak@60"}));
    t->scheduleOnce<&LoudTalker::turn>(0.5f);  // a virtual member calls the node's own override
    t->unschedule<&Talker::SpeakSound>();
    h.advance(1.0);
    EXPECT_EQ(t->said.back(), "derived");
    // The key is the bare name, so Talker's and LoudTalker's turn share it. It is free again once
    // the one-shot has fired.
    EXPECT_FALSE(t->isScheduled<&Talker::turn>());
}

}  // namespace
