// The flash cards' scene: the layout, the spaceships' timeline with their beams and aliens, the dog,
// the panel out of sight, and the ways out (home button, back key, the panel's previous game).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/Layout.hpp"
#include "tests/games/flashcard_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using flashcard_test::advanceTo;
using flashcard_test::count;
using flashcard_test::openFlashCards;

namespace {

// Length of one frame in seconds, the unit for the timing margins below.
constexpr double kFrame = 1.0 / 60;

// When `file` was first played at or after `since` (game seconds), if it was.
std::optional<double> firstPlay(harness::Harness& h, const std::string& file, double since) {
    // Effect events can carry other operations than "play", so both the operation and the file
    // must match. The first match in the record is returned.
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "play" && e.file == file) return e.t;
    // An empty result lets the caller fail with a clear message instead of comparing a made-up
    // time.
    return std::nullopt;
}

using harness::at;

// Starts at the very opening, without skipping it, because most of these tests follow the timeline
// from the moment the game was entered.
class FlashCardScene : public ::testing::Test {
protected:
    void SetUp() override {
        game = openFlashCards(h);
        ASSERT_TRUE(game);
        entered = h.time();
    }
    harness::Harness h;
    panel_test::StandInScreens screens;
    // Borrowed, not owned: tests that leave the game check it right after the tap or key, and once
    // the fade has run they ask the harness for the scene's name instead.
    FleshCard* game = nullptr;
    // Zero point of the timeline, in harness seconds; the times given to advanceTo with it count
    // from here.
    double entered = 0;
};

}  // namespace

TEST_F(FlashCardScene, BuildsTheLayoutWithThePanelOutOfSight) {
    EXPECT_TRUE(at(game->card, {496, 360}));
    EXPECT_EQ(game->card->getLocalZOrder(), 4);
    // The label hangs on the card, so it slides along when the card is paged.
    EXPECT_EQ(game->wordLabel->getParent(), game->card);
    EXPECT_EQ(game->wordLabel->getDimensions(), eng::Size(590, 250));
    EXPECT_TRUE(at(game->previousButton, {85, 355}));
    EXPECT_TRUE(at(game->nextButton, {915, 355}));
    EXPECT_TRUE(at(game->voiceButton, {975, 610}));
    EXPECT_TRUE(at(game->homeButton(), {971, 711}));
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleX(), 0.8f);
    // Home lies above the panel, which has order 100, while help at 99 lies just below it.
    EXPECT_EQ(game->homeButton()->getLocalZOrder(), 1000);
    EXPECT_TRUE(at(game->helpButton(), {871, 711}));
    EXPECT_EQ(game->helpButton()->getLocalZOrder(), 99);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game->spaceships[i]->getPositionX(), 1500) << "ship " << i + 1 << " waits outside";
        EXPECT_EQ(game->aliens[i]->getScale(), 0) << "alien " << i;
        EXPECT_EQ(game->alienShadows[i]->getScale(), 0);
    }
    EXPECT_TRUE(at(game->dog, {1022, 26}));
    EXPECT_FLOAT_EQ(game->dog->getScaleX(), -0.25f) << "mirrored";

    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    // The global handle is locked to reach the panel, and must lead to the very panel this game
    // holds.
    EXPECT_EQ(FleshCard_Setting.lock().get(), panel);
    EXPECT_EQ(panel->layoutMode(), 1);
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    // Looks at several moments, through the first seconds and long after them, since a loading
    // screen or gear that showed only for a while would escape a single look.
    for (double t : {0.5, 3.0, 4.9, 6.0, 30.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->titleLayer()->getChildren().front().get()));
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
}

// The tall phone in landscape: its own background pictures, elements at the right edge shifted by 44
// and the whole layer moved right by 44.
TEST(FlashCardWideDisplay, ShiftsTheEdgesAndTheLayer) {
    harness::Harness h({.width = 1136, .height = 640});
    ASSERT_TRUE(isIphone5);
    FleshCard* game = openFlashCards(h);
    // The position is read after the fade, when the layer has settled at its shift of 44.
    h.advance(1.0);  // the fade into the game is over
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_TRUE(h.findSprite("2BG_Back_Part.png"));
    EXPECT_TRUE(h.findSprite("2BG_Front_Part.png"));
    EXPECT_FALSE(h.findSprite("1BG_Back_Part.png"));
    EXPECT_EQ(h.findSprites("2Star.png").size(), 2u);
    // Laid out at the right edge plus 44 and moved with the layer, they would reach past the edge.
    EXPECT_TRUE(harness::pulledBackInside(game->voiceButton, {975 + 44, 610}));
    EXPECT_TRUE(harness::pulledBackInside(game->homeButton(), {971 + 44, 711}));
    // Help is checked at its plain shifted place, 915, without being pulled back. The card is no
    // edge element, so it keeps 496 in the layer and shifts only along with it.
    EXPECT_TRUE(at(game->helpButton(), {871 + 44, 711}));
    EXPECT_TRUE(at(game->card, {496, 360}));
    h.advance(5.0);
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->button(1)));
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->loadingBackground()));
}

// Instructions at 5.5 s; the first ship at 7.0 s, then one every 16 s in the order 1, 2, 3, 1; each
// beam brings the next alien of the order A, B, C.
TEST_F(FlashCardScene, SpaceshipsComeInTurnAndBeamDownTheAliensInOrder) {
    struct Expect {
        double at;  // seconds after the flash cards entered
        const char* file;
    };
    // Rows must stay in playing order, because the search below only moves forward. Each beam
    // comes 4.6 s after its ship's entry sound (8.0 and 12.6, 24.0 and 28.6), and entries are 16 s
    // apart.
    const Expect expected[] = {
        {5.5, "TO LEARN NEW WORDS TAP ON THE CARDS AND HEAR PROPERLY .mp3"},
        {8.0, "Ufo Entry.mp3"},
        {12.6, "alien come out in Ufo.mp3"},
        {14.7, "monster_3.mp3"},
        {16.0, "Ufo Exit.mp3"},
        {24.0, "Ufo Entry.mp3"},
        {28.6, "alien come out in Ufo.mp3"},
        {30.7, "monster_14.mp3"},
        {31.0, "Ufo Exit.mp3"},
        {40.0, "Ufo Entry.mp3"},
        {44.6, "alien come out in Ufo.mp3"},
        {46.7, "monster_1.mp3"},
        {56.0, "Ufo Entry.mp3"},
        {60.6, "alien come out in Ufo.mp3"},
        {62.7, "monster_3.mp3"},
    };
    // The whole stretch is played first and the record searched afterwards. 66 s also leaves room
    // for alien A's second visit, which starts sounding at 62.7 s, to finish its four sounds.
    advanceTo(h, entered, 66.0);
    double from = entered;
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.file) + " at " + std::to_string(e.at));
        auto t = firstPlay(h, e.file, from);
        ASSERT_TRUE(t.has_value());
        // Two and a half frames, about 0.04 s, allow for delays that end on whole frames.
        EXPECT_NEAR(*t - entered, e.at, 2.5 * kFrame);
        // Half a frame past the sound just found: the same event cannot match again, while one in
        // the next frame still can.
        from = *t + kFrame / 2;
    }
    EXPECT_EQ(count(h.effectsPlayed(), "monster_3.mp3"), 8) << "four times for each of alien A's two visits";
}

TEST_F(FlashCardScene, AShipFliesInWaitsAndLeavesWhileItsBeamBringsAnAlien) {
    eng::Sprite* ship = game->spaceships[0];
    advanceTo(h, entered, 7.0);
    EXPECT_EQ(ship->getPositionX(), 1500);
    // The ship sets off at 7.0 s and flies for 5.0 s; the two extra frames let the move come to
    // its end.
    advanceTo(h, entered, 12.0 + 2 * kFrame);
    EXPECT_TRUE(at(ship, {492, 554})) << "in after 5.0 s";
    // The beam begins at 12.6 s, so a tenth of a second later both it and the alien must have
    // grown to full size, which for the alien is a scale of 0.5.
    advanceTo(h, entered, 12.7);
    EXPECT_NEAR(game->beams[0]->getScale(), 1.0f, 1e-3f);
    EXPECT_NEAR(game->aliens[0]->getScaleX(), 0.5f, 1e-3f);
    advanceTo(h, entered, 14.7);
    EXPECT_NEAR(game->aliens[0]->getPositionY(), 500 - 450, 1.0f) << "alien A dropped 450";
    // Just before the ship leaves at 16.0 s, which is 12.0 s plus the wait of 4.0 s. The beam has
    // to be gone by then.
    advanceTo(h, entered, 15.9);
    EXPECT_TRUE(at(ship, {492, 554})) << "waits 4.0 s";
    EXPECT_EQ(game->beams[0]->getScale(), 0.0f);
    // Leaving takes 5.0 s, from 16.0 s to 21.0 s. The ship must end exactly at its start, 200
    // above its hovering height and unturned, because it will be used again for a later round.
    advanceTo(h, entered, 21.0 + 2 * kFrame);
    EXPECT_TRUE(at(ship, {1500, 754})) << "out and back to its start";
    EXPECT_NEAR(ship->getRotation(), 0.0f, 1e-3f);
    // The alien is hidden and back at its starting height, from which its next visit drops it
    // again.
    advanceTo(h, entered, 23.0);
    EXPECT_EQ(game->aliens[0]->getScale(), 0.0f);
    EXPECT_TRUE(at(game->aliens[0], {485, 500}));
}

TEST_F(FlashCardScene, TwoDogTapsWithinOneAndAHalfSecondsBarkOnce) {
    advanceTo(h, entered, 1.5);
    const eng::Rect box = game->dog->getBoundingBox();
    // An empty box would have its centre tapped without meaning anything, so the test stops here
    // instead.
    ASSERT_GT(box.size.width, 0) << "the dog's skeleton has something to tap";
    // The box is in the game layer's coordinates and the tap is given in world coordinates, so its
    // centre is converted through the layer.
    const eng::Vec2 dog = game->convertToWorldSpace({box.getMidX(), box.getMidY()});

    const double since = h.time();
    h.tap(dog);
    auto* skeleton = dynamic_cast<eng::SkeletonAnimation*>(game->dog);
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->getCurrent(0)->animation->name, "Tap_2");
    advanceTo(h, since, 1.0);
    h.tap(dog);
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 1);
    EXPECT_TRUE(game->dogBusy);
    // Counted from the first tap. Had the tap at 1.0 s started the wait anew, the dog would still
    // be busy until 2.5 s.
    advanceTo(h, since, 1.5 + kFrame);
    EXPECT_FALSE(game->dogBusy);
    h.tap(dog);
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 2);
    // Tapping the dog must not end the timer of its random moves.
    EXPECT_TRUE(game->isScheduled("DogRndAnimation"));
}

// Every second the dog and its shadow queue a move picked by the random source's lowest three bits.
TEST(FlashCardDog, QueuesARandomMoveEverySecond) {
    harness::Harness h;
    FleshCard* game = openFlashCards(h);
    const double entered = h.time();
    auto* dog = dynamic_cast<eng::SkeletonAnimation*>(game->dog);
    auto* shadow = dynamic_cast<eng::SkeletonAnimation*>(game->dogShadow);
    ASSERT_TRUE(dog && shadow);
    // One frame before the first pick, track 1 is still empty; the random moves go there, while
    // the idle movement runs on track 0.
    advanceTo(h, entered, 1.0 - kFrame);
    EXPECT_EQ(dog->getCurrent(1), nullptr);
    // Set before the first pick is due. The value is 13, binary 1101: the added 8 lies above the
    // lowest three bits, so it shows that they alone decide.
    eng::setRandomSource([] { return uint32_t(8 + 5); });
    advanceTo(h, entered, 1.0);
    for (auto* s : {dog, shadow}) {
        ASSERT_NE(s->getCurrent(1), nullptr);
        EXPECT_EQ(s->getCurrent(1)->animation->name, "Tap") << "13 & 7 = 5";
        EXPECT_FALSE(s->getCurrent(1)->loop);
    }
    EXPECT_EQ(dog->getCurrent(0)->animation->name, "Idle_EB");
}

TEST_F(FlashCardScene, HomeButtonLeavesForTheGameSelection) {
    advanceTo(h, entered, 2.0);
    const double since = h.time();
    h.tap(game->homeButton());
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 1);
    // Checked right after the tap, while the game is still on screen: no further touch may reach
    // it and the pending "AfterLoading" call must not run on the way out.
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(game->isScheduled("AfterLoading"));
    advanceTo(h, since, 2.05);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(FlashCardScene, BackKeyWorksFromFiveSecondsOnAndLeavesAtOnce) {
    advanceTo(h, entered, 4.5);
    double since = h.time();
    h.back();
    // Before five seconds the key does not even begin a change of scene.
    EXPECT_TRUE(h.eventsOf("scene", since).empty());

    advanceTo(h, entered, 5.1);
    // A new starting time, so that the events counted below come from the second press alone.
    since = h.time();
    h.back();
    // With the keypad off, pressing again during the fade cannot start a second change.
    EXPECT_FALSE(game->isKeypadEnabled());
    // The change is recorded at the press, with none of the home button's delay. The size is
    // asserted first because the next line reads element 0.
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(FlashCardScene, ThePanelsPreviousGameStopsTheShipsFirst) {
    // At 8.0 s the first ship is in the middle of its flight from 7.0 to 12.0 s. Without this
    // check the zeros below would also hold for ships that had never moved.
    advanceTo(h, entered, 8.0);
    ASSERT_GT(game->spaceships[0]->getNumberOfRunningActions(), 0u);
    // Called directly, since the panel is out of sight here and its buttons cannot be tapped.
    game->settingPanel()->PreView();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(game->spaceships[i]->getNumberOfRunningActions(), 0u) << "ship " << i + 1;
        EXPECT_EQ(game->alienShadows[i]->getNumberOfRunningActions(), 0u);
    }
    // The flash cards are level 6, so the previous game is 5.
    EXPECT_EQ(Selected_Level, 5);
    h.advance(1.6);
    EXPECT_EQ(h.sceneName(), "Game 5");
}
