// The skeleton-and-shadow pair and the puppy built on it: the shadow under its body, both playing
// every call, and the tap's timers on the game.
#include <gtest/gtest.h>

#include "effects/Puppy.hpp"
#include "effects/SkeletonPair.hpp"
#include "engine/actions.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/effects/effects_fixture.hpp"
#include "tests/support/game_helpers.hpp"

namespace {

using harness::currentAnimation;
using SkeletonPairTest = EffectsTest;

// Body and shadow are separate nodes on the layer. The pair only forwards calls to both, so each
// check looks at the two nodes and not at the pair.
TEST_F(SkeletonPairTest, TheShadowLiesUnderItsBodyAndBothPlayEveryCall) {
    const SkeletonPair pair = addSkeletonPair(*layer, {.body = "mounster_3.json",
                                                       .bodyAtlas = "mounster_3.atlas",
                                                       .shadow = "mounster_Shadow_3.json",
                                                       .shadowAtlas = "mounster_Shadow_3.atlas",
                                                       .first = "Idle",
                                                       .at = {300, 200},
                                                       .bodyScale = {0.3f, 0.3f},
                                                       .shadowScale = {0.302f, 0.302f},
                                                       .bodyZ = 1,
                                                       .shadowZ = 1});
    // Both pointers are used directly below, so a skeleton that was not created must end the test
    // here.
    ASSERT_TRUE(pair.body && pair.shadow);
    const auto& kids = layer->getChildren();
    ASSERT_EQ(kids.size(), 2u);
    // Both have z 1, so the order in which they were added decides what is drawn first. Adding the
    // body first would put the shadow on top of it.
    EXPECT_EQ(kids[0].get(), pair.shadow) << "drawn first, under the body";
    EXPECT_EQ(kids[1].get(), pair.body);
    EXPECT_EQ(pair.body->getPosition(), eng::Vec2(300, 200));
    EXPECT_FLOAT_EQ(pair.shadow->getScaleX(), 0.302f);
    EXPECT_EQ(currentAnimation(pair.body), "Idle");
    EXPECT_EQ(currentAnimation(pair.shadow), "Idle");

    pair.setAnimation(1, "Idle_EB", false);
    for (auto* s : {pair.body, pair.shadow}) EXPECT_EQ(currentAnimation(s), "Idle_EB");
    // Each node gets a five-second action, so the count of 0 after stopping proves that both were
    // reached.
    pair.body->runAction(eng::DelayTime::create(5));
    pair.shadow->runAction(eng::DelayTime::create(5));
    pair.stopAllActions();
    EXPECT_EQ(pair.body->getNumberOfRunningActions() + pair.shadow->getNumberOfRunningActions(), 0u);
    SkeletonPair{nullptr, pair.shadow}.addAnimation(1, "Idle");  // a missing body is passed over
}

// A game with a puppy, as the flash cards, the bingo and build the word have.
class PuppyGame : public eng::Layer {
public:
    // Counters in place of real work: `moves` counts the puppy's scheduled moves and `rearms` the
    // calls that let the game accept a tap again.
    int moves = 0, rearms = 0;
    void DogRndAnimation() { ++moves; }
    void manageSND() { ++rearms; }
};

// The tap plays on both skeletons, sounds once and sets two timers on the game: the re-arm about
// 1.5 s later and the moves after 2 s. The checks at 1.45, 1.55 and 2.05 s after the tap separate
// the two.
TEST_F(SkeletonPairTest, ATapPlaysOnBothAndLetsTheGameReArmAndMoveAgain) {
    auto game = std::make_shared<PuppyGame>();
    layer->addChild(game);
    const SkeletonPair puppy = addPuppy(*game, {.at = {900, 100}});
    EXPECT_LT(puppy.body->getScaleX(), 0) << "mirrored";
    // This timer would first fire at 1.0 s, half a second after the tap. `moves` still being 0
    // later shows that the tap cancelled it.
    game->schedule<&PuppyGame::DogRndAnimation>(1.0f);
    h.advance(0.5);
    const double t0 = h.time();
    // The two methods are template arguments, so the timers call the game's own members. Variant 1
    // plays "Tap_2", as the variants count from 0 and the animation names do not.
    tapPuppy<&PuppyGame::DogRndAnimation, &PuppyGame::manageSND>(*game, puppy, 1, 2.0f);
    EXPECT_EQ(currentAnimation(puppy.body), "Tap_2");
    EXPECT_EQ(currentAnimation(puppy.shadow), "Tap_2");
    ASSERT_EQ(effects("play", t0).size(), 1u);
    EXPECT_EQ(effects("play", t0)[0].file, "Dog.mp3");
    // Timers are looked up by the method's name, so renaming `manageSND` means changing this
    // string as well.
    EXPECT_TRUE(game->isScheduled("manageSND"));
    h.advance(1.45);
    EXPECT_EQ(game->rearms, 0);
    EXPECT_EQ(game->moves, 0) << "the moves start again two seconds after the tap";
    h.advance(0.1);
    EXPECT_EQ(game->rearms, 1);
    h.advance(0.5);
    // Exactly one move by 2.05 s: the restarted timer has fired for the first time and the old one
    // has added nothing.
    EXPECT_EQ(game->moves, 1);
}

}  // namespace
