// The player selection screen driven the way a child uses it: the start and its timeline, the
// turning gears, the character taps, the home and language buttons and the back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridge/NativeCallbacks.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/particles/particle_system.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/Player_Selection_View.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "tests/menus/level_fixture.hpp"

using harness::Harness;
using menus_test::count;
using menus_test::RegisteredStub;
using menus_test::ScreenClock;

namespace {

// Fixture for the whole screen. Times in these tests are seconds since the screen opened, kept by
// `clock`, while `t0` values are harness times used to select the events recorded from that moment
// on. Tests of the opening timeline call open() and move the clock themselves; tests of taps call
// openReady().
class PlayerSelectionTest : public ::testing::Test {
protected:
    explicit PlayerSelectionTest(harness::Options options = {}) : h(options), clock{h} {
        // Sets the globals from this test's store before a screen reads them; tests that expect
        // lblvalue to be 0 before a tap depend on it.
        initialiseStoreOrLoadPlayerState();
    }

    Player_Selection_View* open() {
        screen = menus_test::openScreen<Player_Selection_View>(h, clock);
        return screen;
    }
    // Goes past the loading panel (until 5.0 s), the enabling of the back key (5.0 s) and the
    // prompt with the promotion button (5.5 s), so that later events come from the test's own
    // input.
    Player_Selection_View* openReady() {
        open();
        clock.advanceTo(5.6);
        return screen;
    }

    // Declared before `clock`, which is built on it; the order of the members is the order of
    // their construction.
    Harness h;
    ScreenClock clock;
    Player_Selection_View* screen = nullptr;
};

}  // namespace

// --- start --------------------------------------------------------------------------------------------

TEST_F(PlayerSelectionTest, StartTellsThePlatformAndAnalytics) {
    // Raised first, so that finding it false afterwards shows that opening the screen lowered it.
    Allowmul = true;
    h.frames(1);
    const double t0 = h.time();
    ASSERT_NE(open(), nullptr);
    EXPECT_FALSE(Allowmul);
    // Then the in-game panel hides the promotion button once more as it is created.
    EXPECT_EQ(menus_test::platformMethods(h, t0),
              (std::vector<std::string>{"mainScreenFalse", "sendScreen", "hideMore", "hideMore"}));
    // Index 1 is the "sendScreen" call of the sequence just checked; its argument is the name
    // reported for this screen.
    EXPECT_EQ(h.platformCalls(t0)[1].arg, "Lumirrow_Player_Selection_View");
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_FALSE(screen->isKeypadEnabled());
    auto stops = h.eventsOf("effect", t0);
    ASSERT_FALSE(stops.empty());
    // Being the first effect event, the stop silences what an earlier screen left playing without
    // cutting off a sound of this one.
    EXPECT_EQ(stops.front().op, "stopAll");
}

TEST_F(PlayerSelectionTest, TimelineBackKeyPromptAndWiggle) {
    open();
    // The back key does nothing during the first 5.0 s.
    clock.advanceTo(4.9);
    h.back();
    EXPECT_EQ(h.sceneName(), "Player_Selection_View");
    // The search starts 0.1 s after the entry to leave out the event of this screen's own arrival.
    EXPECT_TRUE(menus_test::scenesEntered(h, clock.entered + 0.1).empty());

    // Each moment of the timeline is checked twice, one frame before and on the frame itself, so a
    // step that comes early fails as surely as one that comes late.
    clock.advanceTo(5.0 - 1.0 / 60);
    EXPECT_FALSE(screen->isKeypadEnabled());
    clock.advanceTo(5.0);
    EXPECT_TRUE(screen->isKeypadEnabled());

    // 5.5 s: the promotion button and the spoken prompt.
    const double loaded = h.time();
    // `loaded` was taken at 5.0 s, so the effects and platform calls counted here belong to the
    // 5.5 s step and not to the opening.
    clock.advanceTo(5.5 - 1.0 / 60);
    EXPECT_TRUE(h.effectsPlayed(loaded).empty());
    clock.advanceTo(5.5);
    EXPECT_EQ(h.effectsPlayed(loaded), (std::vector<std::string>{"CHOOSE YOUR FAVORITE CHARACTER.mp3"}));
    EXPECT_EQ(count(menus_test::platformMethods(h, loaded), "showMore"), 1);

    // 9.0 s: the buttons wiggle, home to 15 degrees, language to -15, in 2 s each way.
    clock.advanceTo(9.0);
    EXPECT_EQ(screen->homeButton()->getRotation(), 0.0f);
    clock.advanceTo(10.0);
    // One second into a swing of two seconds, half of the 15 degrees is reached: 7.5. The swing
    // out ends at 11.0 s and the way back at 13.0 s.
    EXPECT_NEAR(screen->homeButton()->getRotation(), 7.5f, 0.1f);
    EXPECT_NEAR(screen->languageButton()->getRotation(), -7.5f, 0.1f);
    clock.advanceTo(11.0);
    EXPECT_NEAR(screen->homeButton()->getRotation(), 15.0f, 0.01f);
    clock.advanceTo(13.0);
    EXPECT_NEAR(screen->homeButton()->getRotation(), 0.0f, 0.01f);
}

TEST_F(PlayerSelectionTest, GearsTurnAtTheirPaces) {
    open();
    // After exactly one second the angle equals the speed in degrees per second, so the two can be
    // compared directly.
    clock.advanceTo(1.0);
    struct Expect {
        const char* name;
        eng::Sprite* gear;
        float degreesPerSecond;
    };
    // The factor 0.6 slows the nominal turns: 3.5 s becomes about 5.83 s (61.7 degrees a second),
    // 4.2 s becomes 7 s (51.4) and the front gears' 3.0 s becomes 5 s (72). The sign gives the
    // direction, which differs between gears of the same row.
    const Expect gears[] = {
        {"back 1", screen->backGear(1), -360 * 0.6f / 3.5f},
        {"back 3", screen->backGear(3), 360 * 0.6f / 3.5f},
        {"back 7", screen->backGear(7), -360 * 0.6f / 3.5f},
        {"middle 1", screen->middleGear(1), -360 * 0.6f / 4.2f},
        {"middle 4", screen->middleGear(4), 360 * 0.6f / 4.2f},
        // Front gears: the 3.0 s turn is applied last and decides the angle: a turn every 5 s.
        {"front 1", screen->frontGear(1), -72},
        {"front 2", screen->frontGear(2), -72},
        {"front 6", screen->frontGear(6), 72},
    };
    for (const Expect& e : gears) {
        SCOPED_TRACE(e.name);
        EXPECT_NEAR(e.gear->getRotation(), e.degreesPerSecond, 0.05f);
    }
    // Both turns stay active on a front gear, yet their angles do not add up: each sets the
    // rotation, and the one applied last stands.
    EXPECT_EQ(screen->frontGear(1)->getNumberOfRunningActions(), 2u);
}

TEST_F(PlayerSelectionTest, LayoutFollowsTheTablet) {
    open();
    EXPECT_EQ(screen->backGear(3)->getPosition(), eng::Vec2(787, 81));
    EXPECT_EQ(screen->middleGear(5)->getPosition(), eng::Vec2(845, 682));
    EXPECT_EQ(h.findSprites("Player_Selection_Gear_4.png").size(), 2u);
    EXPECT_EQ(screen->frontGear(6)->getPosition(), eng::Vec2(-8, 240));
    EXPECT_FLOAT_EQ(screen->frontGear(3)->getScaleX(), 0.6f);
    EXPECT_EQ(screen->character(2)->getPosition(), eng::Vec2(705, 400));
    EXPECT_EQ(screen->homeButton()->getPosition(), eng::Vec2(60, 700));
    EXPECT_FLOAT_EQ(screen->languageButton()->getScaleX(), 1.15f);

    // The title twice: the coloured copy under the white one, 5 units higher.
    ASSERT_NE(screen->titleA(), nullptr);
    EXPECT_EQ(screen->titleA()->getString(), screen->titleB()->getString());
    EXPECT_EQ(screen->titleA()->getFontName(), "Debussy");
    EXPECT_EQ(screen->titleA()->getColor(), (eng::Color3B{237, 5, 233}));
    EXPECT_EQ(screen->titleB()->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(screen->titleB()->getPositionY() - screen->titleA()->getPositionY(), 5.0f);
    // The later arrival is drawn on top where the z-orders are equal, which puts the white copy
    // over the coloured one.
    EXPECT_GT(screen->titleB()->getOrderOfArrival(), screen->titleA()->getOrderOfArrival());
    // The title is fitted to a width of 550 units; the extra unit allows for rounding when the
    // text is measured.
    EXPECT_LE(screen->titleA()->getRenderedWidth(), 550.0f + 1.0f);
}

TEST_F(PlayerSelectionTest, TitlePulses) {
    open();
    // One pulse lasts 1.5 s / 0.6; the eased squeeze comes early in it.
    float smallestA = 1, smallestB = 1;
    for (int f = 0; f < 60; ++f) {
        h.frames(1);
        smallestA = std::min(smallestA, screen->titleA()->getScaleX());
        smallestB = std::min(smallestB, screen->titleB()->getScaleX());
    }
    EXPECT_NEAR(smallestA, 0.95f, 0.01f);
    EXPECT_NEAR(smallestB, 0.95f, 0.01f);
    // 1.5 / 0.6 = 2.5 s, the end of the first pulse, where both axes must be back at full size.
    clock.advanceTo(1.5 / 0.6);
    EXPECT_NEAR(screen->titleA()->getScaleX(), 1.0f, 1e-3f);
    EXPECT_NEAR(screen->titleA()->getScaleY(), 1.0f, 1e-3f);
}

TEST_F(PlayerSelectionTest, LoadingPanelCoversTheScreenForFiveSeconds) {
    open();
    ASSERT_NE(h.find<SettingPanel>(), nullptr);
    EXPECT_EQ(selssetting.lock().get(), h.find<SettingPanel>());
    // The tap under the panel is tried only where this picture can be found. The panel has to keep
    // the touch from the character, so lblvalue stays at 0.
    if (eng::resources().exists("Main_bg.png")) {
        clock.advanceTo(2.0);
        h.tap(screen->character(2));
        EXPECT_EQ(lblvalue, 0);
    }
    clock.advanceTo(5.0);
    EXPECT_EQ(h.find<SettingPanel>(), nullptr);
    // The same tap as before, now with the panel gone; it shows that the panel was what held it
    // back.
    h.tap(screen->character(2));
    EXPECT_EQ(lblvalue, 1);
}

// --- characters -------------------------------------------------------------------------------------------

class PlayerSelectionCharacterTest : public PlayerSelectionTest, public ::testing::WithParamInterface<int> {};

TEST_P(PlayerSelectionCharacterTest, CharacterTapChoosesThePlayerAndOpensGameSelection) {
    const int k = GetParam();
    // Begins with the other slot, 1 for k = 1 and 0 for k = 2, so the check after the tap cannot
    // pass on a value that was already there.
    lblvalue = 1 - (k - 1);
    openReady();
    const double t0 = h.time();
    const size_t children = screen->getChildrenCount();
    h.tap(screen->character(k));
    EXPECT_EQ(lblvalue, k - 1);
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"particle.mp3"}));
    EXPECT_EQ(menus_test::platformMethods(h, t0), (std::vector<std::string>{"hideMore"}));
    // Touches go off with the tap itself, not when the scene changes 0.2 s later, so a second tap
    // in between cannot choose again.
    EXPECT_FALSE(screen->isTouchEnabled());
    // The burst sits on the character, above everything.
    ASSERT_EQ(screen->getChildrenCount(), children + 1);
    const auto& burst = screen->getChildren().back();
    EXPECT_EQ(burst->getLocalZOrder(), 500);
    // The cast gives null if the new child is some other kind of node, and the assertion then
    // stops the test before the pointer is used.
    auto* system = dynamic_cast<eng::ParticleSystem*>(burst.get());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getFileName(), "ToolCompleteParticle.plist");
    EXPECT_EQ(burst->getPosition(), screen->character(k)->getPosition());
    // The slot is not stored here.
    EXPECT_TRUE(h.eventsOf("store", t0).empty());

    // The change of scene waits 0.2 s after the tap: one frame earlier nothing has been entered,
    // on the next frame exactly one scene has.
    h.advance(0.2 - 1.0 / 60);
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    h.frames(1);
    auto scenes = menus_test::scenesEntered(h, t0);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Level_Screen");
    EXPECT_TRUE(eng::director().isInTransition());
}

// Runs the test once for each character; k counts from 1, while lblvalue holds k - 1.
INSTANTIATE_TEST_SUITE_P(Slot, PlayerSelectionCharacterTest, ::testing::Values(1, 2));

TEST_F(PlayerSelectionTest, TapsAreIgnoredWhileThePopupIsOpen) {
    RegisteredStub main(ScreenId::Main_Screen, "MainStandIn");
    openReady();
    isMultiLanguagePopupOpen = true;  // the flag alone: the characters lie under the popup's list
    const double t0 = h.time();
    h.tap(screen->character(2));
    h.tap(screen->homeButton());
    h.tap(screen->languageButton());
    // A chosen character opens its scene only after 0.2 s, so the test waits well beyond that
    // before it concludes that nothing was started.
    h.advance(1.0);
    EXPECT_EQ(lblvalue, 0);
    EXPECT_TRUE(h.effectsPlayed(t0).empty());
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
}

// --- buttons and back key ------------------------------------------------------------------------------------

TEST_F(PlayerSelectionTest, HomeButtonLeadsToTheMainScreen) {
    RegisteredStub main(ScreenId::Main_Screen, "MainStandIn");
    openReady();
    const double t0 = h.time();
    h.tap(screen->homeButton());
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"Other button.mp3"}));
    auto scenes = menus_test::scenesEntered(h, t0);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "MainStandIn");
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "MainStandIn");
}

TEST_F(PlayerSelectionTest, LanguageButtonOpensThePopupOnceIn1_5Seconds) {
    openReady();
    const double t0 = h.time();
    const size_t children = screen->getChildrenCount();
    h.tap(screen->languageButton());
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"Other button.mp3"}));
    EXPECT_EQ(screen->getChildrenCount(), children + 1);
    ASSERT_NE(h.find<LanguageSelection>(), nullptr);
    EXPECT_EQ(h.find<LanguageSelection>()->getLocalZOrder(), 100);
    isMultiLanguagePopupOpen = false;  // even with the flag down, touches stay off for 1.5 s
    // Touches are off although the flag is down, so this tap must not add a second popup; the
    // number of children stays at one more than before.
    h.tap(screen->languageButton());
    EXPECT_EQ(screen->getChildrenCount(), children + 1);
    h.advance(1.5 - 2.0 / 60);
    // Checked on two neighbouring frames to fix the moment at which touches return.
    EXPECT_FALSE(screen->isTouchEnabled());
    h.frames(1);
    EXPECT_TRUE(screen->isTouchEnabled());
    // The button is back at its resting scale of 1.15, so the reaction to the tap has left no
    // lasting change in size.
    EXPECT_NEAR(screen->languageButton()->getScaleX(), 1.15f, 1e-4f);
}

TEST_F(PlayerSelectionTest, ButtonsAreIgnoredWhileTheRealPopupIsOpen) {
    RegisteredStub main(ScreenId::Main_Screen, "MainStandIn");
    openReady();
    h.tap(screen->languageButton());
    // Waits out the 1.5 s during which touches are off after the language button. From here on the
    // flag, and not that pause, has to turn the taps away.
    h.advance(1.5);
    ASSERT_TRUE(isMultiLanguagePopupOpen);
    const double t0 = h.time();
    h.tap(screen->homeButton());
    h.tap(screen->languageButton());
    h.advance(1.0);
    EXPECT_TRUE(h.effectsPlayed(t0).empty());
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    EXPECT_EQ(h.findAll<LanguageSelection>().size(), 1u);
}

TEST_F(PlayerSelectionTest, PopupClosedByItsButtonLeavesTheLanguageButtonAtRest) {
    openReady();
    h.tap(screen->languageButton());
    h.advance(1.5);
    auto* popup = h.find<LanguageSelection>();
    ASSERT_NE(popup, nullptr);
    // lang1 does not own the popup: it has to be locked to be compared and does not keep the popup
    // alive after it is closed.
    EXPECT_EQ(lang1.lock().get(), popup);
    h.tap(popup->closeButton);
    EXPECT_EQ(h.find<LanguageSelection>(), nullptr);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    // Closing the popup must not leave the button between two sizes.
    EXPECT_NEAR(screen->languageButton()->getScaleX(), 1.15f, 1e-4f);
    // The screen answers again.
    h.tap(screen->character(2));
    EXPECT_EQ(lblvalue, 1);
}

TEST_F(PlayerSelectionTest, BackKeyWithThePopupOpenClosesOnlyThePopup) {
    RegisteredStub main(ScreenId::Main_Screen, "MainStandIn");
    openReady();
    h.tap(screen->languageButton());
    h.frames(1);
    ASSERT_NE(h.find<LanguageSelection>(), nullptr);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    const double t0 = h.time();
    h.back();
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(h.find<LanguageSelection>(), nullptr);
    // Closing the popup brings the promotion button back, and no other platform call is made,
    // which also shows that the screen did not begin to leave.
    EXPECT_EQ(menus_test::platformMethods(h, t0), (std::vector<std::string>{"showMore"}));
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "Player_Selection_View");
    // A second back key leaves.
    h.back();
    // Counted from before the first back key: a single entry means that the first press changed no
    // scene and the second one did.
    ASSERT_EQ(menus_test::scenesEntered(h, t0).size(), 1u);
    EXPECT_EQ(menus_test::scenesEntered(h, t0)[0].name, "MainStandIn");
}

TEST_F(PlayerSelectionTest, BackKeyBeforeThePromptSilencesIt) {
    RegisteredStub main(ScreenId::Main_Screen, "MainStandIn");
    open();
    // Between the enabling of the back key at 5.0 s and the prompt at 5.5 s: the key already
    // works, and the prompt is still to come.
    clock.advanceTo(5.2);
    const double t0 = h.time();
    h.back();
    // The key is turned off by the press itself, so pressing again during the fade cannot start a
    // second change of scene.
    EXPECT_FALSE(screen->isKeypadEnabled());
    EXPECT_EQ(menus_test::platformMethods(h, t0).front(), "hideMore");
    ASSERT_EQ(menus_test::scenesEntered(h, t0).size(), 1u);
    // The outgoing screen still ticks during the fade, but its prompt was taken off.
    clock.advanceTo(6.0);
    EXPECT_EQ(count(h.effectsPlayed(t0), "CHOOSE YOUR FAVORITE CHARACTER.mp3"), 0);
}

// --- the tall phone ---------------------------------------------------------------------------------------------

class PlayerSelectionTallPhoneTest : public PlayerSelectionTest {
protected:
    // A window of 1136 by 640 is what sets isIphone5; the test asserts that before it checks the
    // layout.
    PlayerSelectionTallPhoneTest() : PlayerSelectionTest({.width = 1136, .height = 640}) {}
};

TEST_F(PlayerSelectionTallPhoneTest, LayerShiftsAndEdgeElementsMoveOut) {
    ASSERT_TRUE(isIphone5);
    open();
    // The layer moves 44 units to the right, and positions below are measured inside it. Elements
    // at the right edge get 44 more and those at the left 44 less, which cancels the shift: the
    // home button at 60 - 44 = 16 in the layer still stands 60 from the left of the screen.
    EXPECT_EQ(screen->getPositionX(), 44.0f);
    ASSERT_NE(h.findSprite("Player_Selection_BG_iphone.png"), nullptr);
    ASSERT_NE(h.findSprite("Player_Selection_Front_Part_iphone.png"), nullptr);
    EXPECT_EQ(h.findSprite("Player_Selection_Front_Part_iphone.png")->getScaleX(), 1.0f);
    EXPECT_EQ(screen->backGear(3)->getPosition(), eng::Vec2(787 + 44, 81));
    EXPECT_EQ(screen->backGear(6)->getPosition(), eng::Vec2(204 - 44, 692));
    EXPECT_EQ(screen->middleGear(2)->getPosition(), eng::Vec2(128 - 44, 46));
    EXPECT_EQ(screen->homeButton()->getPosition(), eng::Vec2(60 - 44, 700));
    EXPECT_FLOAT_EQ(screen->homeButton()->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(screen->languageButton()->getScaleX(), 1.35f);
    // Elements in the middle are not shifted.
    EXPECT_EQ(screen->character(1)->getPosition(), eng::Vec2(290, 400));
}

TEST_F(PlayerSelectionTest, ShrinksPinnedToTheBottomWhenThePlatformAsks) {
    openReady();
    nativeScaleMyView("-91");
    // The shrinking takes 0.5 s; the added frame makes sure that its last step has been applied
    // before the scale is read.
    h.advance(0.5 + 1.0 / 60);
    EXPECT_NEAR(screen->getScaleY(), 0.9f, 1e-4f);
    // With the anchor in the middle of the bottom edge, scaling leaves that edge in place and
    // frees the room at the top.
    EXPECT_EQ(screen->getAnchorPoint(), eng::Vec2(0.5f, 0.0f));
}
