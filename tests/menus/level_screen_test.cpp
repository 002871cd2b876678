// The game selection screen driven the way a child and a parent use it: the start timeline, the
// word-group switches and their stored values, the letter-case slider, the game icons, the two
// buttons and the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bridge/NativeCallbacks.hpp"
#include "shell/MultiLanguage.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/particles/particle_system.hpp"
#include "effects/ParticleSetup.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/Level_Screen.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "tests/menus/level_fixture.hpp"

using harness::Harness;
using menus_test::count;
using menus_test::RegisteredStub;
using menus_test::ScreenClock;

namespace {

// Drives a headless Level_Screen by simulated taps, drags and frames, then checks it through its
// nodes, the shared globals and the harness's log of sounds, scenes, platform calls and store
// writes. A test first prepares the store and globals, then opens the screen, because the screen
// reads the switches 1.5 s after entering and places its lower panel at 1.8 s. Times are counted
// from that entry through the clock. Switch state exists twice, as store keys and as the arrays
// yes_button_show and tap_count, so the two must be checked to agree.
std::string key(const char* fmt, int a, int b = -1) {
    char buf[40];
    // A negative b means the format has a single number: key("tap_count%d", 1) gives "tap_count1".
    // With both numbers the group comes before the player slot, so group 3 of slot 1 is
    // "yes_button_show31".
    if (b < 0) std::snprintf(buf, sizeof buf, fmt, a);
    else std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// The harness must be declared before the clock, since members are built in declaration order and
// the clock keeps a reference to the harness. The screen pointer is borrowed from the running
// scene and goes stale once another scene replaces it, so a test that opens a new screen has to
// fetch it again.
class LevelScreenTest : public ::testing::Test {
protected:
    // The options reach the harness before anything else happens, so a derived fixture can choose
    // language or window size for the boot. The store is set up in the body, after the harness
    // exists.
    explicit LevelScreenTest(harness::Options options = {}) : h(options), clock{h} {
        initialiseStoreOrLoadPlayerState();  // as the main screen leaves the store
    }

    Level_Screen* open() {
        screen = menus_test::openScreen<Level_Screen>(h, clock);
        return screen;
    }
    // Opened and past its loading: panel built, icons up, buttons in place, touches on.
    Level_Screen* openReady() {
        open();
        // The last icon comes to rest at 7.9 s and the buttons at 7.0 s, so positions read at 9.0
        // s are final and can be tapped.
        clock.advanceTo(9.0);
        return screen;
    }
    // The switches of slot p as the store holds them, 1..7.
    std::vector<int> storedSwitches(int p) {
        std::vector<int> v;
        for (int t = 1; t <= 7; ++t) v.push_back(h.store().getIntegerForKey(key("yes_button_show%d%d", t, p)));
        return v;
    }
    // Reads what the player sees, not the stored values, so comparing it with storedSwitches()
    // shows whether picture and store agree. The tick marks exist from 1.8 s on; calling this
    // earlier would use a null node.
    std::vector<int> shownTicks() {
        std::vector<int> v;
        for (int t = 1; t <= 7; ++t) v.push_back(screen->tickMark(t)->isVisible() ? 1 : 0);
        return v;
    }
    // Writes a state as if an earlier session had left it. The count must match the switches: {1,
    // 0, 1, 0, 0, 1, 0} stores a tap_count of 3. Call it before the screen reaches 1.5 s, when the
    // values are loaded. The vector needs seven entries, because it is indexed without a check.
    void storeSwitches(int p, const std::vector<int>& on) {
        int n = 0;
        for (int t = 1; t <= 7; ++t) {
            h.store().setIntegerForKey(key("yes_button_show%d%d", t, p), on[t - 1]);
            n += on[t - 1];
        }
        h.store().setIntegerForKey(key("tap_count%d", p), n);
        h.store().flush();
    }
    // Waits out the touch lock that follows a switch tap. Without the wait, the next tap in a
    // sequence such as {2, 6, 2} would be dropped and the final state would differ.
    void tapSwitch(int t) {
        h.tap(screen->groupCircle(t));
        h.advance(0.3);  // touches come back 0.3 s after a switch tap
    }

    Harness h;
    ScreenClock clock;
    Level_Screen* screen = nullptr;
};

}  // namespace

// --- start ------------------------------------------------------------------------------------------

TEST_F(LevelScreenTest, StartTimelineLoadsSwitchesBuildsPanelAndRaisesIcons) {
    // The arrays are indexed group * 2 + player slot, so this is group 1 of slot 0. Clearing it by
    // hand makes the load from the store visible as a change from 0 to 1 at 1.5 s.
    yes_button_show[1 * 2 + 0] = 0;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
    auto systems = h.findAll<eng::ParticleSystem>();
    ASSERT_EQ(systems.size(), 1u);
    EXPECT_EQ(systems[0]->getFileName(), "FlashcardMainScreenSnow.plist");
    EXPECT_EQ(systems[0]->getPosition(), eng::Vec2(256, 0));
    EXPECT_EQ(level_PartCall.lock().get(), h.find<ParticleSetup>());
    EXPECT_EQ(h.find<ParticleSetup>()->getLocalZOrder(), 100);
    EXPECT_FALSE(screen->isKeypadEnabled());
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_EQ(screen->backButton()->getPositionX(), -300.0f);

    // 1.5 s: the switches of both players come from the store; 1.8 s: the lower panel.
    clock.advanceTo(1.5 - 1.0 / 60);
    EXPECT_EQ(yes_button_show[1 * 2 + 0], 0);
    clock.advanceTo(1.5);
    EXPECT_EQ(yes_button_show[1 * 2 + 0], 1);
    EXPECT_EQ(yes_button_show[1 * 2 + 1], 1);
    EXPECT_EQ(tap_count[0], 1);
    EXPECT_EQ(tap_count[1], 1);
    EXPECT_EQ(screen->groupCircle(1), nullptr);
    clock.advanceTo(1.8);
    ASSERT_NE(screen->groupCircle(1), nullptr);
    // First start: only "Pre-K" carries a tick mark.
    EXPECT_EQ(shownTicks(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(screen->gameIcon(1), nullptr);

    // 5.0 s: music, icons below the screen; they rise one after another, the last is up at 7.9 s.
    const double loaded = clock.entered + 5.0;
    clock.advanceTo(5.0);
    auto music = h.eventsOf("music", loaded);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().op, "play");
    EXPECT_EQ(music.back().file, "LEVEL SCREEN.mp3");
    EXPECT_TRUE(music.back().loop);
    ASSERT_NE(screen->gameIcon(7), nullptr);
    // The icon starts 1100 below its resting height of 400, at -700. With its anchor on the bottom
    // edge, its height on screen has to be less than 700 for it to be hidden.
    EXPECT_FLOAT_EQ(screen->gameIcon(1)->getPositionY(), 400.0f - 1100.0f);
    EXPECT_EQ(screen->gameIcon(1)->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(screen->gameIcon(1)->getLocalZOrder(), 45);

    // 5.5 s: the promotion button, twice (showmorelvl and showMoreapp).
    clock.advanceTo(5.5 - 1.0 / 60);
    EXPECT_EQ(count(menus_test::platformMethods(h, loaded), "showMore"), 0);
    clock.advanceTo(5.5);
    EXPECT_EQ(count(menus_test::platformMethods(h, loaded), "showMore"), 2);

    // 5.7 s: the back key.
    clock.advanceTo(5.7 - 1.0 / 60);
    EXPECT_FALSE(screen->isKeypadEnabled());
    clock.advanceTo(5.7);
    EXPECT_TRUE(screen->isKeypadEnabled());

    // 6.0 s on: seven entry sounds.
    clock.advanceTo(6.0 - 1.0 / 60);
    EXPECT_EQ(count(h.effectsPlayed(loaded), "Button entry.mp3"), 0);
    clock.advanceTo(6.0);
    EXPECT_EQ(count(h.effectsPlayed(loaded), "Button entry.mp3"), 1);
    clock.advanceTo(7.7);
    EXPECT_EQ(count(h.effectsPlayed(loaded), "Button entry.mp3"), 7);

    clock.advanceTo(7.4);
    EXPECT_GT(std::abs(screen->gameIcon(7)->getPositionY() - 133.0f), 1.0f);
    clock.advanceTo(7.9);
    // Icons 1 to 3 form the upper row at height 400, and icons 4 to 7 the lower one at 133.
    for (int i = 1; i <= 7; ++i) EXPECT_NEAR(screen->gameIcon(i)->getPositionY(), i <= 3 ? 400.0f : 133.0f, 0.01f);

    // The buttons fly in from 6.5 s and rest at the top left at 7.0 s.
    EXPECT_NEAR(screen->backButton()->getPositionX(), 60.0f, 0.01f);
    EXPECT_NEAR(screen->backButton()->getPositionY(), 710.0f, 0.01f);
    EXPECT_NEAR(screen->languageButton()->getPositionX(), 170.0f, 0.01f);
}

TEST_F(LevelScreenTest, ActivePlayersOwnTicksAreShown) {
    storeSwitches(1, {1, 0, 1, 0, 0, 1, 0});
    // Selects slot 1 as the active player. It is set before opening so that the panel is built
    // with that player's ticks; slot 0 still has just its first group on, so showing the wrong
    // slot would fail the comparison.
    lblvalue = 1;
    open();
    clock.advanceTo(1.8);
    EXPECT_EQ(shownTicks(), (std::vector<int>{1, 0, 1, 0, 0, 1, 0}));
    // Each tick mark sits on its circle.
    for (int t = 1; t <= 7; ++t) EXPECT_EQ(screen->tickMark(t)->getPosition(), screen->groupCircle(t)->getPosition());
}

TEST_F(LevelScreenTest, EnglishLayoutPlacesGroupsAndCaseSelector) {
    open();
    clock.advanceTo(1.8);
    EXPECT_EQ(screen->groupCircle(1)->getPosition(), eng::Vec2(173, 77));
    EXPECT_EQ(screen->groupLabel(2)->getPosition(), eng::Vec2(403, 77));
    EXPECT_EQ(screen->groupCircle(7)->getPosition(), eng::Vec2(572, 32));
    EXPECT_EQ(screen->caseTrack()->getPosition(), eng::Vec2(856, 39));
    EXPECT_EQ(screen->caseKnob()->getPosition(), eng::Vec2(785, 39));  // stored case 40 after the first run
    ASSERT_NE(h.findLabel("ABC"), nullptr);
    EXPECT_EQ(h.findLabel("ABC")->getPosition(), eng::Vec2(782, 79));
    EXPECT_EQ(h.findLabel("st")->getPosition(), eng::Vec2(573, 75));
    // English keeps the digit, its suffix and "Grade".
    EXPECT_EQ(h.findLabel("1")->getPosition(), eng::Vec2(558, 79));
    EXPECT_EQ(screen->groupLabel(3)->getString(), "Grade");
    EXPECT_EQ(screen->groupLabel(1)->getFontName(), "Impact");
    EXPECT_EQ(screen->groupLabel(1)->getColor(), eng::Color3B::BLACK);
}

class LevelScreenGermanTest : public LevelScreenTest {
protected:
    // The language is fixed at boot through the harness options, so the store setup and the screen
    // both run under German.
    LevelScreenGermanTest() : LevelScreenTest({.language = "de"}) {}
};

TEST_F(LevelScreenGermanTest, OtherLanguagesUseSecondColumnsAndHideTheCaseSelector) {
    openReady();
    EXPECT_EQ(screen->groupCircle(1)->getPosition(), eng::Vec2(129, 86));
    EXPECT_EQ(screen->groupLabel(7)->getPosition(), eng::Vec2(900, 32));
    // Each grade is the language's own label from the string table where the digit stood, the
    // English digit and suffix are out of sight.
    for (int g = 1; g <= 3; ++g) {
        // Groups 3 to 5 are the three grades, so grade g has label 2 + g.
        eng::Label* label = screen->groupLabel(2 + g);
        EXPECT_EQ(label->getString(), TeskMultiLanguageString("Grade " + std::to_string(g)));
        // Translated names differ in length, so the width is checked after the label's own scale
        // is applied. The limit leaves half a unit of tolerance above 180.
        EXPECT_LE(label->getRenderedWidth() * label->getScaleX(), 180.5f);
        EXPECT_EQ(label->getAnchorPoint(), eng::Vec2(0, 0.5f));
    }
    EXPECT_EQ(screen->groupLabel(3)->getPosition(), eng::Vec2(755, 87));
    EXPECT_EQ(screen->groupLabel(4)->getPosition(), eng::Vec2(98, 32));
    EXPECT_EQ(screen->groupLabel(5)->getPosition(), eng::Vec2(389, 32));
    for (const char* text : {"1", "2", "3", "st", "nd", "rd"}) EXPECT_FALSE(h.isOnScreen(h.findLabel(text))) << text;
    // The selector still exists in other languages but is parked far outside the view, so code
    // that reaches for the knob or track finds a valid node.
    EXPECT_EQ(screen->caseKnob()->getPosition(), eng::Vec2(10000, 10000));
    EXPECT_EQ(screen->caseTrack()->getPosition(), eng::Vec2(10000, 10000));
    EXPECT_FALSE(h.isOnScreen(h.findLabel("Abc")));
    EXPECT_FALSE(h.isOnScreen(screen->caseKnob()));
    EXPECT_TRUE(h.isOnScreen(screen->groupCircle(7)));
}

// --- the switch rule ----------------------------------------------------------------------------------

struct SwitchCase {
    // Becomes the last part of the generated test name, so it must be unique within the suite and
    // use characters that GoogleTest accepts in names.
    const char* name;
    std::vector<int> before;  // switches 1..7
    std::vector<int> taps;
    std::vector<int> after;
};

class LevelScreenSwitchTest : public LevelScreenTest, public ::testing::WithParamInterface<SwitchCase> {};

// Runs the same taps for both player slots within one boot. In the second round the first slot is
// reset to its default, which removes what the first round left there and gives the final check a
// known state. For example, tapping group 5 with groups 1, 2, 3, 4 and 6 on completes the six
// types, so switch 7 comes on too and the expected count is 7, not 6.
TEST_P(LevelScreenSwitchTest, SwitchRuleKeepsCountAndAllWordsConsistent) {
    const SwitchCase& c = GetParam();
    for (int p : {0, 1}) {
        SCOPED_TRACE(p);
        storeSwitches(p, c.before);
        storeSwitches(1 - p, {1, 0, 0, 0, 0, 0, 0});
        // Must be set before openReady(), because the taps change the switches of the active
        // player.
        lblvalue = p;
        openReady();
        for (int t : c.taps) tapSwitch(t);
        int n = 0;
        for (int v : c.after) n += v;
        EXPECT_EQ(shownTicks(), c.after);
        EXPECT_EQ(storedSwitches(p), c.after);
        EXPECT_EQ(h.store().getIntegerForKey(key("tap_count%d", p)), n);
        EXPECT_EQ(tap_count[p], n);
        for (int t = 1; t <= 7; ++t) EXPECT_EQ(yes_button_show[t * 2 + p], c.after[t - 1]);
        // The other player's switches are untouched.
        EXPECT_EQ(storedSwitches(1 - p), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    }
}

// Switch 7 stands for all words and counts as a switch itself. Turning off one type from the full
// state therefore clears two switches and leaves a count of 5. Turning off switch 7 goes back to
// type 1 alone, whatever was on before, and a tap on the last remaining switch changes nothing, so
// the count never reaches 0 in these cases.
INSTANTIATE_TEST_SUITE_P(
    Rule, LevelScreenSwitchTest,
    ::testing::Values(
        SwitchCase{"AllWordsOn", {1, 0, 0, 0, 0, 0, 0}, {7}, {1, 1, 1, 1, 1, 1, 1}},
        SwitchCase{"AllWordsOnThenOff", {1, 0, 0, 0, 0, 0, 0}, {7, 7}, {1, 0, 0, 0, 0, 0, 0}},
        SwitchCase{"AllWordsOffKeepsTypeOneEvenWhenItWasOff", {0, 1, 1, 0, 0, 0, 0}, {7, 7}, {1, 0, 0, 0, 0, 0, 0}},
        SwitchCase{"SixthTypeTurnsOnAllWords", {1, 1, 1, 1, 0, 1, 0}, {5}, {1, 1, 1, 1, 1, 1, 1}},
        SwitchCase{"OneTypeOffFromAllTurnsOffAllWords", {1, 1, 1, 1, 1, 1, 1}, {3}, {1, 1, 0, 1, 1, 1, 0}},
        SwitchCase{"LastSwitchStaysOn", {0, 0, 0, 1, 0, 0, 0}, {4}, {0, 0, 0, 1, 0, 0, 0}},
        SwitchCase{"OnAndOffAgain", {1, 0, 0, 0, 0, 0, 0}, {2, 6, 2}, {1, 0, 0, 0, 0, 1, 0}},
        SwitchCase{"FirstTypeOffWhenAnotherIsOn", {1, 1, 0, 0, 0, 0, 0}, {1}, {0, 1, 0, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelScreenTest, SwitchTapSoundsAndBlocksTouchesForAShortWhileEvenWhenNothingChanges) {
    openReady();
    const double t0 = h.time();
    h.tap(screen->groupCircle(1));  // the only switch that is on
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"tap button.mp3"}));
    EXPECT_FALSE(screen->isTouchEnabled());
    // The refused tap still sounds and locks touches, but neither writes nor flushes, because the
    // stored state hasn't changed.
    EXPECT_TRUE(h.eventsOf("store", t0).empty());
    EXPECT_TRUE(h.eventsOf("flush", t0).empty());
    // A second tap while touches are off does nothing.
    h.tap(screen->groupCircle(2));
    EXPECT_EQ(yes_button_show[2 * 2 + 0], 0);
    h.advance(0.3 - 2.0 / 60);
    EXPECT_FALSE(screen->isTouchEnabled());
    h.frames(1);
    EXPECT_TRUE(screen->isTouchEnabled());
    h.tap(screen->groupCircle(2));
    EXPECT_EQ(yes_button_show[2 * 2 + 0], 1);
    // Three taps were made since t0, but the first was refused and the second fell into the lock,
    // so a single flush belongs to the third.
    EXPECT_EQ(h.eventsOf("flush", t0).size(), 1u);
}

// Group 3 joins the default group 1, so the reloaded count is 2. After the restart the test uses
// its own clock and screen pointer, since the fixture's pointer belongs to the scene from before
// it.
TEST_F(LevelScreenTest, StoredSwitchesSurviveARestart) {
    openReady();
    tapSwitch(3);
    h.restart();
    initialiseStoreOrLoadPlayerState();
    ScreenClock again{h};
    auto* s = menus_test::openScreen<Level_Screen>(h, again);
    again.advanceTo(1.8);
    EXPECT_TRUE(s->tickMark(3)->isVisible());
    EXPECT_EQ(tap_count[0], 2);
}

// --- the case slider ------------------------------------------------------------------------------------

struct CaseRelease {
    // Where the finger lets go, the case stored for that place, and the spot where the knob comes
    // to rest.
    float x;
    int letterCase;
    eng::Vec2 knob;
};

class LevelScreenCaseTest : public LevelScreenTest, public ::testing::WithParamInterface<CaseRelease> {};

TEST_P(LevelScreenCaseTest, KnobReleasedSnapsAndStoresTheCase) {
    const CaseRelease& c = GetParam();
    openReady();
    const eng::Vec2 start = screen->caseKnob()->getPosition();
    const double t0 = h.time();
    h.touchDown(start);
    h.frames(1);
    // While the knob is held, var_touch_case carries 10 in place of a letter case; the release
    // replaces it with 20, 30 or 40.
    EXPECT_EQ(var_touch_case, 10);
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"tap button.mp3"}));
    // The finger is moved far above the track on purpose. The knob takes just the horizontal part,
    // so its height stays 37.
    h.touchMove({c.x, 200});
    h.frames(1);
    // The knob follows the finger along the track only.
    if (c.x > 782 && c.x < 930) EXPECT_EQ(screen->caseKnob()->getPosition(), eng::Vec2(c.x, 37));
    else EXPECT_EQ(screen->caseKnob()->getPosition(), start);
    h.touchUp({c.x, 200});
    h.frames(1);
    EXPECT_EQ(var_touch_case, c.letterCase);
    EXPECT_EQ(h.store().getIntegerForKey("var_touch_case"), c.letterCase);
    ASSERT_FALSE(h.eventsOf("flush", t0).empty());
    // The case is stored at the release, while the knob needs up to 0.1 s more to slide to its
    // resting place.
    h.advance(0.1);
    EXPECT_NEAR(screen->caseKnob()->getPositionX(), c.knob.x, 0.01f);
    EXPECT_NEAR(screen->caseKnob()->getPositionY(), c.knob.y, 0.01f);
}

// The releases at 824 and 825 pin the border between case 40 and case 30. At 960 the finger is
// beyond the range the knob follows, so the knob stays at its start during the drag, yet the
// release still counts as case 20 and sends it to 928.
INSTANTIATE_TEST_SUITE_P(Release, LevelScreenCaseTest,
                         ::testing::Values(CaseRelease{850, 30, {856, 37}}, CaseRelease{900, 20, {928, 37}},
                                           CaseRelease{960, 20, {928, 37}}, CaseRelease{824, 40, {785, 37}},
                                           CaseRelease{790, 40, {785, 37}}, CaseRelease{825, 30, {856, 37}}));

// The values 0 and 77 match none of the three cases: the knob falls back to 786, near the place of
// case 40, and the loaded value is kept as it is. Each round opens a new screen and restarts the
// clock, since the knob is placed while the panel is built.
TEST_F(LevelScreenTest, KnobStartsAtTheStoredCase) {
    for (auto [stored, place] : std::vector<std::pair<int, eng::Vec2>>{
             {40, {785, 39}}, {30, {856, 37}}, {20, {928, 37}}, {0, {786, 37}}, {77, {786, 37}}}) {
        SCOPED_TRACE(stored);
        h.store().setIntegerForKey("var_touch_case", stored);
        h.store().flush();
        eng::director().replaceScene(Level_Screen::createScene());
        h.frames(1);
        clock.entered = h.time();
        screen = h.find<Level_Screen>();
        clock.advanceTo(1.8);
        EXPECT_EQ(var_touch_case, stored);
        EXPECT_EQ(screen->caseKnob()->getPosition(), place);
    }
}

// --- game icons --------------------------------------------------------------------------------------------

TEST_F(LevelScreenTest, IconTapStartsItsGameThroughAFade) {
    // Registered after the boot, so that it replaces the game's real screen, and before the tap
    // that looks the game up.
    RegisteredStub game(2, "ListenAndTapStandIn");
    openReady();
    Selected_Level = 1;
    const double t0 = h.time();
    eng::Sprite* icon = screen->gameIcon(2);
    // The icon's anchor is its bottom centre, so its position lies on the lower edge. Tapping 20
    // above it lands inside the picture.
    h.tap(eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20));
    EXPECT_EQ(Selected_Level, 2);
    EXPECT_FALSE(screen->isTouchEnabled());
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"tap button.mp3"}));
    auto scenes = menus_test::scenesEntered(h, t0);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "ListenAndTapStandIn");
    // The new scene enters as soon as the fade starts, so its entry is logged at the tap while the
    // old screen is still being drawn.
    EXPECT_TRUE(eng::director().isInTransition());
    // The burst above the icon, seen while the fade runs.
    h.frames(1);
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"tap button.mp3", "particle 1.mp3"}));
    auto particles = level_PartCall.lock();
    ASSERT_NE(particles, nullptr);
    ASSERT_FALSE(particles->getChildren().empty());
    auto* burst = dynamic_cast<eng::ParticleSystem*>(particles->getChildren().back().get());
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->getFileName(), "ToolCompleteParticle.plist");
    // The burst sits 80 above the icon's resting height of 400.
    EXPECT_EQ(burst->getPosition(), eng::Vec2(516, 480));
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "ListenAndTapStandIn");
}

TEST_F(LevelScreenTest, IconOfAGameNotInTheBuildOnlyAnswers) {
    openReady();
    // A null factory takes the game out of the directory. The tap then gives its sound and squash
    // but leaves Selected_Level, the touches and the scene alone.
    registerGameScreen(3, nullptr);  // a build without game 3 (the next boot registers it again)
    Selected_Level = 1;
    const double t0 = h.time();
    eng::Sprite* icon = screen->gameIcon(3);
    h.tap(eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20));
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"tap button.mp3"}));
    EXPECT_EQ(Selected_Level, 1);
    EXPECT_TRUE(screen->isTouchEnabled());
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    h.advance(0.05);
    EXPECT_LT(icon->getScaleX(), 0.56f);  // the squash
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(LevelScreenTest, IconTapsAreIgnoredWhileThePopupIsOpen) {
    RegisteredStub game(7, "MatchingStandIn");
    openReady();
    h.tap(screen->languageButton());
    h.advance(1.5);
    ASSERT_TRUE(isMultiLanguagePopupOpen);
    // Opening the popup sets this flag, and it blocks icon taps too. Clearing it leaves
    // isMultiLanguagePopupOpen as the condition under test.
    Allowmul = false;  // even so
    const double t0 = h.time();
    // Places outside the popup's list, so the taps reach this screen.
    const eng::Sprite* icon = screen->gameIcon(7);
    for (eng::Vec2 p : {eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20), screen->groupCircle(3)->getPosition(),
                        screen->backButton()->getPosition(), screen->languageButton()->getPosition()})
        h.tap(p);
    // The back button changes scene half a second after its tap, so a shorter wait could miss a
    // tap that got through.
    h.advance(1.0);
    EXPECT_TRUE(h.effectsPlayed(t0).empty());
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    EXPECT_EQ(yes_button_show[3 * 2 + 0], 0);
}

TEST_F(LevelScreenTest, AfterThePopupClosedByBackKeyTheFirstIconTapIsIgnored) {
    RegisteredStub game(2, "ListenAndTapStandIn");
    openReady();
    h.tap(screen->languageButton());
    EXPECT_TRUE(Allowmul);
    // Touches return 1.5 s after the popup opens. Waiting that long means the ignored tap below is
    // due to Allowmul and not to the touch lock.
    h.advance(1.5);
    h.back();  // closes the popup and leaves Allowmul set
    ASSERT_EQ(h.find<LanguageSelection>(), nullptr);
    EXPECT_TRUE(Allowmul);
    eng::Sprite* icon = screen->gameIcon(2);
    const eng::Vec2 p(icon->getPositionX(), icon->getPositionY() + 20);
    const double t0 = h.time();
    h.tap(p);
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    EXPECT_TRUE(Allowmul);
    h.advance(2.0);
    EXPECT_FALSE(Allowmul);
    h.tap(p);
    ASSERT_EQ(menus_test::scenesEntered(h, t0).size(), 1u);
}

// The close button clears both flags at once, unlike the back key, which leaves Allowmul set; so
// no tap is lost here.
TEST_F(LevelScreenTest, AfterThePopupClosedByItsButtonIconsWorkAtOnce) {
    RegisteredStub game(2, "ListenAndTapStandIn");
    openReady();
    h.tap(screen->languageButton());
    h.advance(1.5);
    auto* popup = h.find<LanguageSelection>();
    ASSERT_NE(popup, nullptr);
    h.tap(popup->closeButton);
    EXPECT_EQ(h.find<LanguageSelection>(), nullptr);
    EXPECT_FALSE(Allowmul);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    const double t0 = h.time();
    eng::Sprite* icon = screen->gameIcon(2);
    h.tap(eng::Vec2(icon->getPositionX(), icon->getPositionY() + 20));
    ASSERT_EQ(menus_test::scenesEntered(h, t0).size(), 1u);
}

TEST_F(LevelScreenTest, LoadingPanelCoversTheScreenForFiveSeconds) {
    open();
    ASSERT_NE(h.find<SettingPanel>(), nullptr);
    EXPECT_EQ(lvlsetting.lock().get(), h.find<SettingPanel>());
    // The loading picture takes the touches where it covers the screen: all of it with the pack's art.
    if (eng::resources().exists("Main_bg.png")) {
        // The switches have been in place since 1.8 s, so at 3.0 s the tap has a real target and
        // the loading picture alone keeps it from answering.
        clock.advanceTo(3.0);
        const double t0 = h.time();
        h.tap(screen->groupCircle(2));
        EXPECT_TRUE(h.effectsPlayed(t0).empty());
        EXPECT_EQ(yes_button_show[2 * 2 + 0], 0);
    }
    clock.advanceTo(5.0);
    EXPECT_EQ(h.find<SettingPanel>(), nullptr);
    h.tap(screen->groupCircle(2));
    EXPECT_EQ(yes_button_show[2 * 2 + 0], 1);
}

// --- buttons and back key --------------------------------------------------------------------------------

TEST_F(LevelScreenTest, BackButtonLeadsToPlayerSelectionHalfASecondLater) {
    openReady();
    const double t0 = h.time();
    h.tap(screen->backButton());
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"Other button.mp3"}));
    EXPECT_EQ(count(menus_test::platformMethods(h, t0), "hideMore"), 1);
    EXPECT_FALSE(screen->isTouchEnabled());
    // The tap itself starts the wait, and the scene change must fall on the last frame of the half
    // second, not before.
    h.advance(0.5 - 1.0 / 60);
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    h.advance(1.0 / 60);
    auto scenes = menus_test::scenesEntered(h, t0);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Player_Selection_View");
}

TEST_F(LevelScreenTest, BackKeyWaitsForTheLoadingThenLeadsToPlayerSelection) {
    open();
    clock.advanceTo(5.6);
    h.back();
    // Starts counting just after the entry, so that the Level_Screen's own scene event isn't taken
    // for a reaction to the key, which is enabled at 5.7 s.
    EXPECT_TRUE(menus_test::scenesEntered(h, clock.entered + 0.1).empty());
    clock.advanceTo(5.8);
    const double t0 = h.time();
    h.back();
    auto scenes = menus_test::scenesEntered(h, t0);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "Player_Selection_View");
    EXPECT_TRUE(eng::director().isInTransition());
    EXPECT_EQ(menus_test::platformMethods(h, t0).front(), "hideMore");
}

TEST_F(LevelScreenTest, BackKeyWithThePopupOpenClosesOnlyThePopup) {
    openReady();
    h.tap(screen->languageButton());
    h.frames(1);
    ASSERT_NE(h.find<LanguageSelection>(), nullptr);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    const double t0 = h.time();
    h.back();
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(h.find<LanguageSelection>(), nullptr);
    // Closing the popup makes one platform call, showMore. A hideMore here would mean that the key
    // had also run the way back to player selection.
    EXPECT_EQ(menus_test::platformMethods(h, t0), (std::vector<std::string>{"showMore"}));
    EXPECT_TRUE(menus_test::scenesEntered(h, t0).empty());
    h.advance(2.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(LevelScreenTest, LanguageButtonOpensThePopupAndBlocksTouches) {
    openReady();
    const double t0 = h.time();
    const size_t children = screen->getChildrenCount();
    h.tap(screen->languageButton());
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"Other button.mp3"}));
    EXPECT_EQ(screen->getChildrenCount(), children + 1);
    ASSERT_NE(h.find<LanguageSelection>(), nullptr);
    EXPECT_EQ(h.find<LanguageSelection>()->getParent(), screen);
    EXPECT_EQ(h.find<LanguageSelection>()->getLocalZOrder(), 100);
    EXPECT_EQ(lang.lock().get(), h.find<LanguageSelection>());
    EXPECT_TRUE(Allowmul);
    EXPECT_FALSE(screen->isTouchEnabled());
    h.advance(1.5 - 1.0 / 60);
    EXPECT_FALSE(screen->isTouchEnabled());
    h.frames(1);
    EXPECT_TRUE(screen->isTouchEnabled());
    // After the tap the button has returned to its resting scale.
    EXPECT_NEAR(screen->languageButton()->getScaleX(), 1.15f, 1e-4f);
}

// --- the tall phone ------------------------------------------------------------------------------------------

class LevelScreenTallPhoneTest : public LevelScreenTest {
protected:
    LevelScreenTallPhoneTest() : LevelScreenTest({.width = 1136, .height = 640}) {}
};

TEST_F(LevelScreenTallPhoneTest, LayerShiftsRightAndButtonsCompensate) {
    ASSERT_TRUE(isIphone5);
    openReady();
    EXPECT_EQ(screen->getPositionX(), 44.0f);
    ASSERT_NE(h.findSprite("Level_BG_Iphone_5.png"), nullptr);
    EXPECT_EQ(h.findSprite("Level_BG.png"), nullptr);
    EXPECT_EQ(h.findSprite("Level_BG_Iphone_5.png")->getScaleX(), 1.0f);
    // The layer is moved 44 to the right, so the button's own position is 60 - 44 = 16. Adding the
    // layer's shift again puts it at 60 in world coordinates.
    EXPECT_NEAR(screen->backButton()->getPositionX(), 60.0f - 44.0f, 0.01f);
    EXPECT_NEAR(screen->backButton()->getScaleX(), 1.2f, 1e-4f);
    EXPECT_NEAR(screen->languageButton()->getScaleX(), 1.35f, 1e-4f);
    // On the screen the button stands where a tablet shows it.
    EXPECT_NEAR(screen->convertToWorldSpace(screen->backButton()->getPosition()).x, 60.0f, 0.01f);
}

// --- view shrink and idle wiggle ---------------------------------------------------------------------------

TEST_F(LevelScreenTest, ShrinksWhenThePlatformAsksAndWigglesItsButtons) {
    openReady();
    nativeScaleMyView("89");
    h.advance(0.5 + 1.0 / 60);
    EXPECT_NEAR(screen->getScaleY(), 0.9f, 1e-4f);
    // The anchor is at the top centre, so the shrinking frees space at the bottom while the upper
    // edge keeps its place.
    EXPECT_EQ(screen->getAnchorPoint(), eng::Vec2(0.5f, 1.0f));
    // A game selection opened afterwards starts at that height.
    eng::director().replaceScene(Level_Screen::createScene());
    h.frames(1);
    EXPECT_NEAR(h.find<Level_Screen>()->getScaleY(), 0.9f, 1e-4f);

    // The buttons wiggle every 4 s from 9.0 s: back to 15 degrees, language to -15, 2 s each way.
    clock.entered = h.time();
    screen = h.find<Level_Screen>();
    clock.advanceTo(11.0);
    // Adding 720 before taking the remainder brings negative or wound-up angles into 0 to 360: -15
    // becomes 705 and then 345, which is why the language button is compared with 345.
    EXPECT_NEAR(std::fmod(screen->backButton()->getRotation() + 720.0f, 360.0f), 15.0f, 0.01f);
    EXPECT_NEAR(std::fmod(screen->languageButton()->getRotation() + 720.0f, 360.0f), 345.0f, 0.01f);
    clock.advanceTo(13.0);
    EXPECT_NEAR(std::fmod(screen->backButton()->getRotation() + 720.0f, 360.0f), 0.0f, 0.01f);
}
