// SoundAction and ImageChange on running nodes: when the sound starts and stops, when the picture
// changes, and their copies.
#include <gtest/gtest.h>

#include "effects/ImageChange.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/sprite.hpp"
#include "tests/effects/effects_fixture.hpp"

namespace {

using SoundActionTest = EffectsTest;
// Tolerance in seconds when an event's time is compared with the expected moment.
constexpr double kTol = 1e-4;

TEST_F(SoundActionTest, InASequenceTheSoundPlaysFromItsStartToItsEnd) {
    auto node = eng::Sprite::create();
    layer->addChild(node);
    // Starting transparent makes the fade-in visible in the opacity: 0 means it has not begun, 255
    // that it has finished.
    node->setOpacity(0);
    const double t0 = h.time();
    node->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f),
                                           SoundAction::create("Text Button open.mp3", 0.3f),
                                           eng::FadeIn::create(0.2f)}));
    // At 0.35 s the sound has started but has 0.05 s left, so there is one play, no stop and no
    // fade yet.
    h.advance(0.35);
    auto plays = effects("play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].file, "Text Button open.mp3");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_NEAR(plays[0].t - t0, 0.1, kTol);
    EXPECT_TRUE(effects("stop").empty());
    EXPECT_EQ(node->getOpacity(), 0);

    h.advance(0.1);
    auto stops = effects("stop");
    ASSERT_EQ(stops.size(), 1u);
    // The stop must name the id that the play handed out, so it ends this sound and not another
    // one.
    EXPECT_EQ(stops[0].id, plays[0].id);
    EXPECT_NEAR(stops[0].t - t0, 0.4, kTol);

    h.advance(0.25);
    EXPECT_EQ(node->getOpacity(), 255);  // the fade-in came after the sound
    EXPECT_EQ(effects("stop").size(), 1u);
}

// Each row starts the same 7.19 s sound and ends it in a different way. All of them must give
// exactly one stop event, close to the moment of ending.
TEST_F(SoundActionTest, EndingTheActionAnyWayStopsTheSoundOnceAndAtOnce) {
    struct Row {
        const char* name;
        double endAfter;  // seconds after the start when the test ends the action (< 0: let it run)
        void (*end)(eng::Node& node, eng::Action* action);
        // Seconds after the start at which the stop is expected: the action's duration when it
        // runs out, otherwise the same value as `endAfter`.
        double stoppedAt;
    };
    const Row rows[] = {
        {"its time is up", -1, nullptr, 7.19},
        {"the node's actions are stopped", 2.0, [](eng::Node& n, eng::Action*) { n.stopAllActions(); }, 2.0},
        {"the action is stopped", 1.0, [](eng::Node& n, eng::Action* a) { n.stopAction(a); }, 1.0},
        {"the node leaves the scene", 0.5, [](eng::Node& n, eng::Action*) { n.removeFromParent(); }, 0.5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto node = eng::Node::create();
        layer->addChild(node);
        const double t0 = h.time();
        auto action = SoundAction::create("LISTEN.mp3", 7.19f);
        node->runAction(action);
        // The sound starts inside `runAction`, before any frame passes, so the id is already set
        // here. Filtering from `t0` leaves out the events of earlier rows.
        EXPECT_EQ(action->getID(), effects("play", t0).at(0).id);
        if (r.end) {
            h.advance(r.endAfter);
            r.end(*node, action.get());
        }
        // Eight seconds reach past 7.19 s in every row. The first row gets its natural end, and in
        // the others a second stop at the original end time would show up.
        h.advance(8.0);
        auto stops = effects("stop", t0);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].id, action->getID());
        // In the first frame at or after the moment.
        EXPECT_GE(stops[0].t - t0, r.stoppedAt - kTol);
        // The stop may come up to one frame late, since actions advance frame by frame, but not a
        // whole frame or more.
        EXPECT_LT(stops[0].t - t0, r.stoppedAt + harness::Harness::kFrame);
        // Ending an action that is already over must not send another stop. The local pointer
        // keeps the node alive even in the row that removed it.
        node->stopAllActions();
        node->removeFromParent();
        EXPECT_EQ(effects("stop", t0).size(), 1u);
    }
}

TEST_F(SoundActionTest, CopiesHaveTheFileAndDurationAndNoSoundYet) {
    auto action = SoundAction::create("page turn.mp3", 0.6f);
    // The id is 0 until the action runs, which is how a copy without a sound is told from one that
    // is playing.
    EXPECT_EQ(action->getID(), 0u);
    // The reverse of a sound is the same sound forwards, so both copies must meet the same
    // expectations.
    for (const eng::ActionPtr& copy : {action->clone(), action->reverse()}) {
        auto* sound = dynamic_cast<SoundAction*>(copy.get());
        ASSERT_NE(sound, nullptr);
        EXPECT_NE(sound, action.get());
        EXPECT_EQ(sound->getFileName(), "page turn.mp3");
        EXPECT_FLOAT_EQ(sound->getDuration(), 0.6f);
        EXPECT_EQ(sound->getID(), 0u);
    }
    // Run twice, as a screen does: each run plays the sound anew.
    auto node = eng::Node::create();
    layer->addChild(node);
    auto seq = eng::Sequence::create({eng::DelayTime::create(0.1f), SoundAction::create("page turn.mp3", 0.6f)});
    // One pass takes 0.1 + 0.6 = 0.7 s and two take 1.4 s, so advancing 1.5 s covers both plays
    // and both stops.
    node->runAction(eng::Repeat::create(seq, 2));
    h.advance(1.5);
    auto plays = effects("play");
    auto stops = effects("stop");
    ASSERT_EQ(plays.size(), 2u);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_NE(plays[0].id, plays[1].id);
    EXPECT_EQ(stops[1].id, plays[1].id);
}

using ImageChangeTest = EffectsTest;

// The picture is checked at 0.55 s and at 0.65 s, either side of the 0.6 s duration, and then two
// seconds later to show that nothing puts the old one back.
TEST_F(ImageChangeTest, ThePictureChangesOnceTheDurationHasPassedAndStays) {
    auto sprite = eng::Sprite::create("p1_close-button.png");
    layer->addChild(sprite);
    sprite->runAction(ImageChange::create("p1_open-button.png", 0.6f));
    h.advance(0.55);
    EXPECT_EQ(sprite->getFileName(), "p1_close-button.png");
    h.advance(0.1);
    EXPECT_EQ(sprite->getFileName(), "p1_open-button.png");
    h.advance(2.0);
    EXPECT_EQ(sprite->getFileName(), "p1_open-button.png");
}

TEST_F(ImageChangeTest, WithoutADurationItChangesAtOnceAndCopiesKeepFileAndDuration) {
    auto sprite = eng::Sprite::create("a.png");
    layer->addChild(sprite);
    auto change = ImageChange::create("b.png");
    EXPECT_FLOAT_EQ(change->getDuration(), 0.0f);
    sprite->runAction(change);
    // With a zero duration the change needs no waiting time, only frames in which the action can
    // run.
    h.frames(2);
    EXPECT_EQ(sprite->getFileName(), "b.png");

    // `clone` returns a base action, so the cast also proves that the copy kept its type.
    auto copy = std::dynamic_pointer_cast<ImageChange>(ImageChange::create("c.png", 1.5f)->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getFileName(), "c.png");
    EXPECT_FLOAT_EQ(copy->getDuration(), 1.5f);
}

TEST_F(ImageChangeTest, StoppingTheNodesActionsBeforeTheTimeKeepsThePicture) {
    auto sprite = eng::Sprite::create("a.png");
    layer->addChild(sprite);
    sprite->runAction(ImageChange::create("b.png", 0.6f));
    h.advance(0.3);
    // The action is dropped at half of its 0.6 s. The clock then runs to 1.3 s, so a change that
    // was still pending would have happened.
    sprite->stopAllActions();
    h.advance(1.0);
    EXPECT_EQ(sprite->getFileName(), "a.png");
}

}  // namespace
