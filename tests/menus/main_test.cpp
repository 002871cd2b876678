// The main screen: its start (store, music, panel), its timeline, the titles of the languages,
// the three buttons, the language popup over it, the back key, the characters and the tall phone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/Main_Screen.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/Globals.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/menus/main_support.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"

using eng::Vec2;
using main_test::MainScreenFixture;
using harness::platformMethods;

namespace {

// Boots the game on the harness's clock, lets it run to the main screen and checks what the nodes
// and the event log show at chosen moments. The fixture keeps the entry time in t0, and
// f.at(seconds) moves the clock forward to that offset; it does nothing once the moment has
// passed, so the checks in a test must run in rising time order. Log queries take a start time,
// which separates what a tap caused from what came before. Globals such as MainPopup, lang2 and
// LanguageID are read right after the step that should change them.
constexpr double kFrame = 1.0 / 60.0;

// Times (after the main screen entered) at which an effect was played.
std::vector<double> playTimes(const harness::Harness& h, const std::string& file, double t0) {
    // Other operations on effects, such as "stopAll", are skipped. The 1e-9 keeps an event logged
    // exactly at t0 despite rounding. A caller may pass a later start to cut off earlier plays:
    // with f.t0 + 3 the title spoken at 2 s drops out, and the returned times then count from that
    // later start.
    std::vector<double> out;
    for (auto& e : h.eventsOf("effect"))
        if (e.op == "play" && e.file == file && e.t >= t0 - 1e-9) out.push_back(e.t - t0);
    return out;
}

using harness::currentAnimation;

class MainScreenTest : public ::testing::Test {
protected:
    main_test::StandInScreens standIns;
    MainScreenFixture f;
    harness::Harness& h = f.h;
    // A moment after the last frame, so that what that frame did is not counted as what follows.
    double now() const { return h.time() + 0.001; }
};

// --- start ------------------------------------------------------------------------------------------

TEST_F(MainScreenTest, AFreshInstallIsInitialisedOnceAndALaterStartLoadsThePlayers) {
    // The fixture's constructor has already run the fresh start by now, so these two lines only
    // read what that start left in the store.
    EXPECT_TRUE(h.store().getBoolForKey("isFirstTime2"));
    EXPECT_EQ(h.store().getIntegerForKey("tap_count0"), 1);

    // Saved values that differ from those of a fresh install, so that the globals checked below
    // can only match if the second start reads them from the store.
    h.store().setIntegerForKey("lblvalue", 1);
    h.store().setStringForKey("Player1", "Anna");
    h.store().setStringForKey("Player2", "Ben");
    h.store().setIntegerForKey("var_touch_case", 30);
    h.store().flush();
    h.restart();
    // The restart leads through the splash again. This call waits for the new main screen and
    // moves t0 to its entry; without it t0 would still belong to the first run.
    f.reachMain();
    EXPECT_TRUE(h.eventsOf("store").empty()) << "a later start writes nothing";
    EXPECT_EQ(lblvalue, 1);
    EXPECT_EQ(Player1, "Anna");
    EXPECT_EQ(Player2, "Ben");
    EXPECT_EQ(var_touch_case, 30);
}

TEST_F(MainScreenTest, TheSplashGivesWayToTheMainScreenAfterHalfASecondWithoutAFade) {
    auto scenes = h.eventsOf("scene");
    // Stops the test here if the log is too short, since the next lines index the first two
    // entries.
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0].name, "SplashScreen");
    EXPECT_EQ(scenes[1].name, "Main_Screen");
    // One and a half frames are 0.025 s, enough for a change that lands on the frame after the
    // nominal half second.
    EXPECT_NEAR(scenes[1].t - scenes[0].t, 0.5, 1.5 * kFrame);
    EXPECT_FALSE(eng::director().isInTransition());
    EXPECT_TRUE(f.screen()->isScheduled("ScaleMyView"));
}

TEST_F(MainScreenTest, StartsTheMusicShowsTheGearAndKeepsTheBackKeyOffForThreeSeconds) {
    // Starting at t0 leaves out music events from before the entry. The order of the two checked
    // below counts: a stop after the play would silence the new track.
    auto music = h.eventsOf("music", f.t0);
    ASSERT_GE(music.size(), 2u);
    EXPECT_EQ(music[0].op, "stop");
    EXPECT_EQ(music[1].op, "play");
    EXPECT_EQ(music[1].file, "MAIN SCREEN.mp3");
    EXPECT_TRUE(music[1].loop);
    EXPECT_TRUE(MainPopup);

    // The global holds the panel weakly, so it has to be locked first and gives null once the
    // panel is gone. The assertion after it keeps the following lines from going through a null
    // pointer.
    auto panel = MainScreen_SettingPanel.lock();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), f.screen());
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    EXPECT_EQ(panel->layoutMode(), 0);
    ASSERT_NE(panel->button(1), nullptr);
    EXPECT_EQ(panel->loadingLayer()->getScale(), 0) << "no loading screen on the main screen";
    EXPECT_EQ(panel->previousButton(), nullptr);
    EXPECT_EQ(panel->nextButton(), nullptr);

    // The limit of 3 s is bracketed by a key press 0.1 s before and one 0.1 s after it. Each press
    // gets its own start time, so the second list holds the calls of the second press alone.
    f.at(2.9);
    double t = now();
    h.back();
    EXPECT_TRUE(h.platformCalls(t).empty());
    f.at(3.1);
    t = now();
    h.back();
    EXPECT_EQ(platformMethods(h, t), std::vector<std::string>{"getInstance"});
    EXPECT_EQ(h.sceneName(), "Main_Screen");
}

TEST_F(MainScreenTest, ThePromotionButtonAndPopupComeAfterOneSecond) {
    f.at(0.95);
    // The window opens 0.1 s after the entry, so a platform call made by the entry itself does not
    // count here or in the check after the second.
    EXPECT_TRUE(h.platformCalls(f.t0 + 0.1).empty());
    f.at(1.05);
    EXPECT_EQ(platformMethods(h, f.t0 + 0.1), (std::vector<std::string>{"showMore", "mainScreenTrue"}));
}

// --- timeline ---------------------------------------------------------------------------------------

TEST_F(MainScreenTest, ButtonsCharactersCloudsAndRaysMoveOnTheirTimeline) {
    Main_Screen* s = f.screen();
    EXPECT_EQ(s->languageButton->getFileName(), "Main_multi.png");
    EXPECT_EQ(s->playButton->getFileName(), "Main_play.png");
    EXPECT_EQ(s->settingsButton->getFileName(), "main_setting_button.png");
    EXPECT_EQ(s->playButton->getLocalZOrder(), 1);
    EXPECT_EQ(s->background->getFileName(), "Main_bg.png");
    EXPECT_EQ(s->snow->getFileName(), "FlashcardMainScreenSnow.plist");
    EXPECT_EQ(s->snow->getPosition(), Vec2(256, 0));
    // The negative x scale mirrors the boy, while the girl has the same size unmirrored.
    EXPECT_EQ(s->boy->getScaleX(), -0.6f);
    EXPECT_EQ(s->girl->getScaleX(), 0.6f);
    EXPECT_EQ(currentAnimation(s->boy), "Idle_Eb");
    EXPECT_EQ(currentAnimation(s->girl), "idle_EB");

    // Each node is sampled shortly before it starts to move and again once it has arrived. The
    // start places lie outside the picture: y 1500 above it, x -62 and 1300 to the sides, y -100
    // below. An early start or a late arrival therefore shows as a wrong position.
    f.at(0.45);
    EXPECT_EQ(s->boy->getPosition(), Vec2(433, 1500));
    f.at(0.55);
    EXPECT_EQ(s->languageButton->getPosition(), Vec2(-62, 714));
    EXPECT_EQ(s->settingsButton->getPosition(), Vec2(1300, 712));
    f.at(0.65);
    EXPECT_EQ(s->girl->getPosition(), Vec2(688, 1500));
    f.at(1.15);
    EXPECT_EQ(s->playButton->getPosition(), Vec2(521, -100));
    f.at(1.3);
    EXPECT_EQ(s->boy->getPosition(), Vec2(433, 433));
    f.at(1.5);
    EXPECT_EQ(s->languageButton->getPosition(), Vec2(162, 714));  // 62 + 100: right of the gear
    EXPECT_EQ(s->settingsButton->getPosition(), Vec2(865, 714));
    EXPECT_EQ(s->girl->getPosition(), Vec2(688, 468));
    f.at(2.1);
    EXPECT_EQ(s->playButton->getPosition(), Vec2(521, 148));

    // The buttons rock every 4 s: 2 s out to 15 degrees, 2 s back.
    f.at(6.0);
    // At 6.0 s the buttons are at their turning point, so this swing began at 4 s, and at 8.0 s it
    // is over. The settings button leans the opposite way to the other two.
    EXPECT_NEAR(s->languageButton->getRotation(), -15, 0.5);
    EXPECT_NEAR(s->playButton->getRotation(), -15, 0.5);
    EXPECT_NEAR(s->settingsButton->getRotation(), 15, 0.5);
    f.at(8.0);
    EXPECT_NEAR(s->settingsButton->getRotation(), 0, 0.5);

    // Rays: a turn every 15 s. The first cloud waits 0.5 s, then crosses in 20 s and starts over.
    EXPECT_NEAR(std::fmod(s->rays->getRotation(), 360.0f), 8.0f * 24, 1.0f);
    EXPECT_EQ(s->clouds[0]->getFileName(), "Main_cloud1.png");
    EXPECT_EQ(s->clouds[1]->getFileName(), "Main_cloud2.png");
    EXPECT_EQ(s->clouds[2]->getFileName(), "Main_cloud1.png");
    // The path is 2000 + 755 = 2755 units long. At 8 s the cloud has moved for 7.5 of its 20 s, so
    // it stands at -755 + 2755 * 0.375, about 278.
    EXPECT_NEAR(s->clouds[0]->getPositionX(), -755 + (2000 + 755) * 7.5 / 20, 1.0);
    EXPECT_EQ(s->clouds[1]->getPositionY(), 672);
    // The first crossing ends at 20.5 s and the next one starts at 21 s, so 20.75 s falls in the
    // middle of the wait.
    f.at(20.5 + 0.25);
    EXPECT_NEAR(s->clouds[0]->getPositionX(), -755, 0.01) << "back at the start, waiting";
}

TEST_F(MainScreenTest, TheEnglishTitleBuildsUpLetterByLetterWithItsSounds) {
    Main_Screen* s = f.screen();
    // The layer with single letters exists for English alone; the other languages have a null here
    // and use the picture or the label instead.
    ASSERT_NE(s->titleLayer, nullptr);
    EXPECT_EQ(s->titlePicture, nullptr);
    EXPECT_EQ(s->titleLabel, nullptr);
    EXPECT_EQ(s->titlePanel->getFileName(), "popup.png");
    EXPECT_EQ(s->titleLetters[0]->getFileName(), "title_letter_1.png");
    EXPECT_EQ(s->titleLetters[8]->getFileName(), "title_letter_9.png");
    EXPECT_EQ(s->titleWord->getFileName(), "title_word.png");
    // The letters enter from different sides: the first from the left of the picture, the third
    // from straight above its final x of 365.
    EXPECT_EQ(s->titleLetters[0]->getPosition(), Vec2(-100, 850));
    EXPECT_EQ(s->titleLetters[2]->getPosition(), Vec2(365, 1500));
    EXPECT_EQ(s->titlePanel->getScale(), 0);

    f.at(0.45);
    EXPECT_EQ(s->titlePanel->getScale(), 0);
    f.at(1.05);
    EXPECT_EQ(s->titlePanel->getScale(), 1);
    f.at(2.9);
    const Vec2 finals[9] = {{214, 403}, {319, 406}, {365, 459}, {437, 439}, {508, 425},
                            {607, 420}, {690, 442}, {766, 407}, {847, 393}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s->titleLetters[i]->getPosition(), finals[i]) << "letter " << i + 1;
        // A letter that has made whole turns may report 360 or 720 degrees; the remainder turns
        // these into 0.
        EXPECT_NEAR(std::fmod(s->titleLetters[i]->getRotation(), 360.0f), 0, 1e-3);
        EXPECT_EQ(s->titleLetters[i]->getLocalZOrder(), 1);
    }
    EXPECT_EQ(s->titleWord->getScale(), 0);
    f.at(3.6);
    EXPECT_EQ(s->titleWord->getScale(), 1);
    EXPECT_EQ(s->titleWord->getPosition(), Vec2(530, 329));

    // One entry sound per letter, one for the panel and one for the word picture; the spoken title
    // at 2 s.
    const std::vector<double> expected = {0.2, 0.4, 0.6, 0.8, 1.0, 1.0, 1.2, 1.4, 1.6, 1.8, 3.5};
    auto times = playTimes(h, "alphabet entry.mp3", f.t0);
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1.5 * kFrame) << i;
    auto spoken = playTimes(h, "Lumirrow.mp3", f.t0);
    ASSERT_EQ(spoken.size(), 1u);
    EXPECT_NEAR(spoken[0], 2.0, 1.5 * kFrame);
}

TEST_F(MainScreenTest, TitleTapsWaitFourSecondsThenPulseTheLettersAndRestForThree) {
    Main_Screen* s = f.screen();
    f.at(3.5);
    h.tap(s->titlePanel);
    EXPECT_TRUE(playTimes(h, "Lumirrow.mp3", f.t0 + 3).empty()) << "too early";

    f.at(4.5);
    // Kept so that the end of the rest can be reached from the tap itself, however much time the
    // steps in between take.
    const double tapped = h.time();
    h.tap(s->titlePanel);
    EXPECT_EQ(playTimes(h, "Lumirrow.mp3", f.t0 + 3).size(), 1u);
    EXPECT_TRUE(s->isTitleBusy());
    h.advance(0.4);  // letter 1 waits 0.2 s, then grows for 0.2 s
    EXPECT_NEAR(s->titleLetters[0]->getScaleX(), 1.3, 0.02);
    EXPECT_NEAR(s->titleLetters[8]->getScaleX(), 1.0, 1e-3) << "letter 9 waits a second";
    h.advance(0.5);
    h.tap(s->titlePanel);
    EXPECT_EQ(playTimes(h, "Lumirrow.mp3", f.t0 + 3).size(), 1u) << "busy for 3 s";
    // Goes to 3.05 s after the first tap, just past the rest of 3 s. The tap ignored in between
    // has not prolonged it, or the title would still be busy.
    h.advance(tapped + 3.05 - h.time());
    EXPECT_FALSE(s->isTitleBusy());
    EXPECT_NEAR(s->titleWord->getScaleX(), 1.0, 1e-3);
    h.tap(s->titlePanel);
    EXPECT_EQ(playTimes(h, "Lumirrow.mp3", f.t0 + 3).size(), 2u);
}

// Every 2 s the title layer squeezes twice and hops; a title tap restarts that rhythm. A tap in
// the middle of a hop must not leave the title lifted.
TEST_F(MainScreenTest, ATitleTapDuringAHopLeavesTheTitleAtRest) {
    Main_Screen* s = f.screen();
    f.at(5.5);  // the hop that started at 5 s is in the air
    // The precondition of the test: if the layer were on the ground at the tap, the checks below
    // would hold without any reset.
    ASSERT_GT(s->titleLayer->getPositionY(), 1);
    h.tap(s->titlePanel);
    // Read without advancing the clock, so the tap itself has to put the layer back; an animation
    // leading it home would fail here.
    EXPECT_EQ(s->titleLayer->getPosition(), Vec2(0, 0));
    EXPECT_EQ(s->titleLayer->getScale(), 1);
    // New rhythm: sequences start 2 s after the tap and hop from 3 to 4 s into each.
    h.advance(2 + 2 + 0.8 + 0.1);
    EXPECT_EQ(s->titleLayer->getPositionY(), 0) << "between two hops";
    EXPECT_NEAR(s->titleLayer->getScale(), 1, 1e-4);
}

// --- titles of the other languages -------------------------------------------------------------------

struct TitleCase {
    const char* name;
    const char* device;
    const char* picture;  // null: the translated text
};

class MainTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(MainTitleTest, OtherLanguagesGetTheirPictureOrText) {
    const TitleCase& c = GetParam();
    main_test::StandInScreens standIns;
    MainScreenFixture f({.language = c.device});
    Main_Screen* s = f.screen();
    EXPECT_EQ(s->titleLayer, nullptr);
    eng::Node* title = nullptr;
    // Picture and label exclude each other, so each branch also checks that the other one is null.
    // From here on `title` is whichever exists, and the steps below hold for both kinds.
    if (c.picture) {
        ASSERT_NE(s->titlePicture, nullptr);
        EXPECT_EQ(s->titleLabel, nullptr);
        EXPECT_EQ(s->titlePicture->getFileName(), c.picture);
        EXPECT_EQ(s->titlePicture->getPosition(), Vec2(509, 401));
        title = s->titlePicture;
    } else {
        ASSERT_NE(s->titleLabel, nullptr);
        EXPECT_EQ(s->titlePicture, nullptr);
        EXPECT_EQ(s->titleLabel->getString(), TeskMultiLanguageString("Lumirrow"));
        EXPECT_EQ(s->titleLabel->getFontName(), "Arial");
        // Both limits are upper bounds: a translation may get a smaller font to stay within 650
        // units. The extra unit allows for rounding in the measured width.
        EXPECT_LE(s->titleLabel->getFontSize(), 50);
        EXPECT_LE(s->titleLabel->getRenderedWidth(), 650 + 1);
        EXPECT_EQ(s->titleLabel->getColor(), eng::Color3B::BLACK);
        EXPECT_EQ(s->titleLabel->getPosition(), Vec2(538, 425));
        title = s->titleLabel;
    }
    EXPECT_EQ(title->getLocalZOrder(), 20);
    EXPECT_EQ(title->getScale(), 0);
    f.at(0.25);
    // Half the size after 0.25 s: the title grows from 0 to 1 in half a second, and a picture has
    // then made half a turn.
    EXPECT_NEAR(title->getScale(), 0.5, 0.05);
    if (c.picture) {
        EXPECT_NEAR(title->getRotation(), 180, 10) << "the picture spins in";
    }
    f.at(0.6);
    EXPECT_EQ(title->getScale(), 1);

    // A tap after 4 s: the spoken title and a squash and hop; another tap is ignored for 3 s.
    f.at(4.2);
    const double t = f.h.time() + 0.001;
    f.h.tap(title);
    f.h.advance(0.3);  // 0.1 s wait, then 0.2 s to the squash
    EXPECT_NEAR(title->getScaleX(), 1.2, 0.05);
    EXPECT_NEAR(title->getScaleY(), 0.9, 0.05);
    f.h.advance(1.0);
    EXPECT_EQ(title->getScale(), 1);
    // The hop has to end at the height where it began, which is 401 for a picture and 425 for a
    // label.
    EXPECT_EQ(title->getPositionY(), c.picture ? 401 : 425);
    // Only about 1.3 s have passed since the first tap, so this one falls into the 3 s of rest and
    // the count stays at one.
    f.h.tap(title);
    EXPECT_EQ(playTimes(f.h, "Lumirrow.mp3", t).size(), 1u);
}

// Two languages with a picture and two with text, so both branches of the test run. The name
// becomes part of the test's name, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, MainTitleTest,
                         ::testing::Values(TitleCase{"German", "de", "title_German.png"},
                                           TitleCase{"Chinese", "zh", "title_Chinese(Simplified).png"},
                                           TitleCase{"Portuguese", "pt", nullptr},
                                           TitleCase{"Italian", "it", nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- play -------------------------------------------------------------------------------------------

TEST_F(MainScreenTest, PlayIsIgnoredInTheFirstSecond) {
    f.at(0.5);
    const double t = now();
    h.tap(f.screen()->playButton);  // still below the screen's edge, rising later
    h.advance(2);
    // A start of 0 takes in the whole log, so the sound must not have played at any moment so far.
    EXPECT_TRUE(playTimes(h, "particle.mp3", 0).empty());
    EXPECT_TRUE(MainPopup);
    // The two calls are the ones that come after one second anyway. An accepted tap would have
    // added "hideMore" to the list.
    EXPECT_EQ(platformMethods(h, t), (std::vector<std::string>{"showMore", "mainScreenTrue"}));
    EXPECT_EQ(h.sceneName(), "Main_Screen");
}

TEST_F(MainScreenTest, PlayLeadsToPlayerSelectionOnePointThreeSecondsLater) {
    Main_Screen* s = f.screen();
    f.at(2.5);
    const double t = now();
    h.tap(s->playButton);
    EXPECT_FALSE(MainPopup);
    EXPECT_EQ(platformMethods(h, t), std::vector<std::string>{"hideMore"});
    EXPECT_EQ(playTimes(h, "particle.mp3", 0).size(), 1u);
    ASSERT_FALSE(h.eventsOf("effect", t).empty());
    // The stop has to come first; after the tap's own sound it would cut that sound off.
    EXPECT_EQ(h.eventsOf("effect", t)[0].op, "stopAll");
    auto bursts = h.findAll<eng::ParticleSystem>();
    // The burst is looked up by its file, since the search returns whatever particle systems the
    // scene contains. Its expected place is the play button's resting point.
    auto burst = std::find_if(bursts.begin(), bursts.end(),
                              [](auto* p) { return p->getFileName() == "ToolCompleteParticle.plist"; });
    ASSERT_NE(burst, bursts.end());
    EXPECT_EQ((*burst)->getLocalZOrder(), 500);
    EXPECT_EQ((*burst)->getPosition(), Vec2(521, 148));
    EXPECT_FALSE(s->isTouchEnabled());
    EXPECT_FALSE(s->isScheduled("btn_effect"));
    EXPECT_FALSE(s->isScheduled("ShowCustomPopup"));
    h.advance(0.1);
    EXPECT_NEAR(s->playButton->getScaleX(), 1.2, 0.01) << "the squash";

    // Counted from the tap and not from the last step, since the squash check has used up 0.1 s.
    // The scene is checked at about 1.25 s and again at 1.35 s, on both sides of the 1.3 s.
    h.advance(t + 1.25 - h.time());
    EXPECT_EQ(h.sceneName(), "Main_Screen");
    h.advance(0.1);
    EXPECT_EQ(h.sceneName(), "Player_Selection_View");
}

// --- language ---------------------------------------------------------------------------------------

TEST_F(MainScreenTest, TheLanguageButtonOpensThePopupAndTheBackKeyClosesOnlyThePopup) {
    Main_Screen* s = f.screen();
    f.at(3.7);
    double t = now();
    h.tap(s->languageButton);
    // The locked pointer keeps the popup alive after it is closed, so that its missing parent can
    // still be checked below.
    auto popup = lang2.lock();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), s);
    EXPECT_EQ(popup->getLocalZOrder(), 100);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    EXPECT_EQ(h.effectsPlayed(t), std::vector<std::string>{"Other button.mp3"});
    EXPECT_EQ(platformMethods(h, t), (std::vector<std::string>{"hideMore", "mainScreenFalse"}));
    EXPECT_FALSE(s->isTouchEnabled());
    h.advance(1.55);
    EXPECT_TRUE(s->isTouchEnabled());

    // While it is open the screen under it takes no tap.
    t = now();
    h.tap(Vec2(162, 714));
    // The tap goes to the place of the language button. The same popup in lang2 and the silent log
    // show that no second one was opened.
    EXPECT_EQ(lang2.lock(), popup);
    EXPECT_TRUE(h.effectsPlayed(t).empty());

    t = now();
    h.back();
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(popup->getParent(), nullptr);
    // Closing makes the reverse of the two calls that opening made, which brings the promotion
    // back.
    EXPECT_EQ(platformMethods(h, t), (std::vector<std::string>{"showMore", "mainScreenTrue"}));
    EXPECT_EQ(h.sceneName(), "Main_Screen");
    EXPECT_TRUE(Allowmul) << "only the close button clears it";

    // The next back key is the screen's own again.
    t = now();
    h.back();
    EXPECT_EQ(platformMethods(h, t), std::vector<std::string>{"getInstance"});
}

TEST_F(MainScreenTest, ChoosingALanguageRestartsAtAMainScreenInThatLanguage) {
    f.at(3.5);
    h.tap(f.screen()->languageButton);
    auto popup = lang2.lock();
    ASSERT_NE(popup, nullptr);
    // Row 10 (German): drag the list up until it shows, a few units a frame.
    eng::Node* row = h.findByTag(LanguageSelection::kFirstRowTag + 10);
    // Each drag moves the finger from y 200 to 360 in steps of 4, and the pause lets the list
    // settle before the row is measured again. After 40 drags the loop gives up; a row still out
    // of reach then makes the checks below fail.
    for (int i = 0; i < 40 && harness::Harness::centerOf(row).y < 200; ++i) {
        std::vector<Vec2> path;
        for (int k = 0; k <= 40; ++k) path.push_back(Vec2(512, 200 + 4 * k));
        h.drag(path);
        h.advance(0.5);
    }
    // Only the address is kept, for comparison. The old screen may be gone after the tap, so this
    // pointer must not be followed.
    const eng::Node* old = h.root();
    h.tap(row);
    EXPECT_EQ(LanguageID, 10);
    EXPECT_EQ(h.sceneName(), "Main_Screen");
    EXPECT_NE(h.root(), old);
    h.frames(1);
    auto* fresh = dynamic_cast<Main_Screen*>(h.root());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh->titlePicture, nullptr);
    EXPECT_EQ(fresh->titlePicture->getFileName(), "title_German.png");
    EXPECT_FALSE(isMultiLanguagePopupOpen);
}

// --- settings ---------------------------------------------------------------------------------------

TEST_F(MainScreenTest, TheSettingsButtonLeadsToTheSettingsScreen) {
    Main_Screen* s = f.screen();
    f.at(2.5);
    const double t = now();
    h.tap(s->settingsButton);
    EXPECT_EQ(h.effectsPlayed(t), std::vector<std::string>{"Other button.mp3"});
    // Unlike the language button, this one makes a single platform call; "mainScreenFalse" is
    // missing on purpose of the check.
    EXPECT_EQ(platformMethods(h, t), std::vector<std::string>{"hideMore"});
    EXPECT_FALSE(s->isTouchEnabled());
    h.advance(1.1);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
}

TEST(MainScreenWithoutSettings, TheSettingsButtonOnlyLogsAndTouchesComeBackAfterFourSeconds) {
    // Registers an empty factory for the settings screen, so the button has nowhere to lead. The
    // fixture class always registers a scene, which is why this test stands apart.
    main_test::StandInScreens standIns(/*withSettings=*/false);
    MainScreenFixture f;
    Main_Screen* s = f.screen();
    f.at(2.5);
    f.h.tap(s->settingsButton);
    f.h.advance(2);
    EXPECT_EQ(f.h.sceneName(), "Main_Screen");
    // The touches are looked at after 2 s and after 4.1 s, so a return that comes much too early
    // fails as well as one that does not come.
    EXPECT_FALSE(s->isTouchEnabled());
    f.h.advance(2.1);
    EXPECT_TRUE(s->isTouchEnabled());
}

// --- characters -------------------------------------------------------------------------------------

struct CharacterCase {
    uint32_t r;
    const char* boy;
    const char* girl;
};

// MainScreenTest is already a GoogleTest class, so only the parameter interface is added.
// TestWithParam would bring in a second ::testing::Test base.
class CharacterTest : public MainScreenTest, public ::testing::WithParamInterface<CharacterCase> {};

TEST_P(CharacterTest, ARandomAnimationPlaysOnceThenTheIdleLoopsAgain) {
    const CharacterCase& c = GetParam();
    Main_Screen* s = f.screen();
    // The fixed source returns 70 more than the wanted draw: for 4 it gives 74, and 74 modulo 10
    // is 4 again. The characters map a draw to different animations, as 4 means "Right_side" for
    // the boy and "clap_happy" for the girl.
    auto old = eng::setRandomSource([&] { return c.r + 10 * 7; });  // taken modulo 10
    s->Boy_animation();
    s->Girl_animation();
    // Put back before the first check, because a failing ASSERT leaves the function, and the
    // lambda refers to a local name.
    eng::setRandomSource(old);
    EXPECT_EQ(currentAnimation(s->boy), c.boy);
    EXPECT_EQ(currentAnimation(s->girl), c.girl);
    auto* boy = dynamic_cast<eng::SkeletonAnimation*>(s->boy);
    ASSERT_NE(boy, nullptr);
    EXPECT_FALSE(boy->getCurrent(1)->loop);
    // One entry waits behind the running animation on track 1: the idle that takes over when it
    // ends.
    EXPECT_EQ(boy->getState().queued(1), 1u);
}

INSTANTIATE_TEST_SUITE_P(Draws, CharacterTest,
                         ::testing::Values(CharacterCase{0, "Dance", "Dance"},
                                           CharacterCase{1, "Down_cross_left_talk", "Left_side"},
                                           CharacterCase{4, "Right_side", "clap_happy"},
                                           CharacterCase{6, "cute_smile", "idle"},
                                           CharacterCase{9, "up", "up"}),
                         [](const auto& info) { return "R" + std::to_string(info.param.r); });

TEST_F(MainScreenTest, TheBoyAndTheGirlPickAnAnimationEverySevenAndEightSeconds) {
    Main_Screen* s = f.screen();
    f.at(6.9);
    EXPECT_EQ(currentAnimation(s->boy), "Idle_Eb");
    f.at(7.05);
    EXPECT_TRUE(s->isScheduled("Boy_animation"));
    auto* boy = dynamic_cast<eng::SkeletonAnimation*>(s->boy);
    ASSERT_NE(boy, nullptr);
    // The draw is random here, so the test looks at the loop flag and not at a name. A name would
    // not do for the girl, whose draws include "idle" itself.
    EXPECT_FALSE(boy->getCurrent(1)->loop) << "a one-off animation runs";
    EXPECT_EQ(currentAnimation(s->girl), "idle_EB");
    f.at(8.05);
    auto* girl = dynamic_cast<eng::SkeletonAnimation*>(s->girl);
    EXPECT_FALSE(girl->getCurrent(1)->loop);
}

// --- the tall phone ---------------------------------------------------------------------------------

struct TallCase {
    const char* name;
    int width, height;
    float screenX;
    float cloudTargetLift;
};

class MainTallPhoneTest : public ::testing::TestWithParam<TallCase> {};

TEST_P(MainTallPhoneTest, TheScreenShiftsAndTheButtonsCompensate) {
    const TallCase& c = GetParam();
    main_test::StandInScreens standIns;
    MainScreenFixture f({.width = c.width, .height = c.height});
    Main_Screen* s = f.screen();
    // The whole screen node is shifted, so the positions of its children below are relative to the
    // shifted origin.
    EXPECT_EQ(s->getPositionX(), c.screenX);
    EXPECT_EQ(s->background->getFileName(), "Main_bg_iphone5.png");
    EXPECT_EQ(s->background->getPosition(), Vec2(512, 384));
    EXPECT_EQ(s->background->getScale(), 1);
    EXPECT_FLOAT_EQ(s->languageButton->getScale(), 1.2f);
    EXPECT_FLOAT_EQ(s->settingsButton->getScale(), 1.2f);
    f.at(1.5);
    // At the larger rest scale the two buttons would reach past the top edge: they rest just inside.
    EXPECT_TRUE(harness::pulledBackInside(s->languageButton, Vec2(162 - c.screenX, 714)));
    EXPECT_TRUE(harness::pulledBackInside(s->settingsButton, Vec2(865 + c.screenX, 714)));
    // The first cloud heads for (2000, 134 + I5_Height).
    f.at(10.5);
    // The cloud left at 0.5 s, so half of its 20 s have passed. With a lift of 44 it is then at
    // 134 + 22 = 156, and without one it stays at 134.
    const float progress = 10.0f / 20;
    EXPECT_NEAR(s->clouds[0]->getPositionY(), 134 + c.cloudTargetLift * progress, 0.5);

    // The language button still opens the popup, and its squash returns to the larger rest scale.
    f.at(11);
    f.h.tap(s->languageButton);
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    f.h.advance(0.5);
    EXPECT_FLOAT_EQ(s->languageButton->getScale(), 1.2f);
}

INSTANTIATE_TEST_SUITE_P(Classes, MainTallPhoneTest,
                         ::testing::Values(TallCase{"Landscape", 1136, 640, 44, 0},
                                           TallCase{"Portrait", 640, 1136, 0, 44}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real player selection, not a stand-in: the first steps of the way to a game.
TEST(MainScreenFlow, PlayOpensTheRealPlayerSelection) {
    MainScreenFixture f;
    f.at(2.5);
    f.h.tap(f.screen()->playButton);
    f.h.advance(1.35);
    EXPECT_EQ(f.h.sceneName(), "Player_Selection_View");
}

TEST(MainScreenOrdinaryWindow, AnUnlistedWindowKeepsTheScreenInPlace) {
    main_test::StandInScreens standIns;
    // This window has nearly the shape of 1136 by 640 (1.778 against 1.775) and still gets the
    // ordinary picture and no shift, so the shape alone does not choose the tall layout.
    MainScreenFixture f({.width = 1280, .height = 720});
    EXPECT_EQ(f.screen()->getPositionX(), 0);
    EXPECT_EQ(f.screen()->background->getFileName(), "Main_bg.png");
    EXPECT_EQ(f.screen()->languageButton->getScale(), 1);
}

}  // namespace
