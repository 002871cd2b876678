// The settings panel: its loading screen, the gear's slide and busy rule in the four layout modes,
// the music and sound-effect switches, home, and the previous/next game order.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using panel_test::count;
using panel_test::hostWithPanel;
using panel_test::PanelHost;
using panel_test::show;

namespace {

// Puts a settings panel into a small host scene and drives it by taps or direct calls, then
// compares button places, global switches and the event log. A typical test shows the host, waits
// out the 5 s of the loading screen, taps the gear, waits 1 s for the slide and only then uses a
// button. The harness is created first in each test, since hosts and panels need its engine.
// Switches, Selected_Level and the audio volumes are shared by all panels, so they carry over from
// one screen to the next within a test.
constexpr float kEps = 0.01f;

using harness::advanceTo;
using harness::near;

// Only used in failure messages, to show where a button really was.
std::string where(eng::Vec2 p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Music volume settings to `value` among the events logged after the first `mark` ones.
int musicVolumeEvents(harness::Harness& h, size_t mark, double value) {
    int n = 0;
    const auto& all = h.events().all();
    // Counts by index and not by time: a panel is configured without the clock moving, so its
    // events can have the same time as earlier ones. The caller takes the mark before the step it
    // wants to observe.
    for (size_t i = mark; i < all.size(); ++i)
        if (all[i].kind == "volume" && all[i].target == "music" && std::fabs(all[i].value - value) < 1e-6) ++n;
    return n;
}

}  // namespace

TEST(PanelLoadingScreen, TakesEveryTouchForFiveSecondsThenHides) {
    harness::Harness h;
    auto host = PanelHost::create();
    auto panel = SettingPanel::create();
    // The host keeps a plain pointer for the tests, while the child list filled on the next line
    // keeps the panel in the scene.
    host->panel = panel.get();
    host->addChild(panel, 100);  // not configured, as on the player and game selection screens
    show(h, host);

    EXPECT_EQ(panel->loadingLabel()->getString(), TeskMultiLanguageString("LoadingText"));
    EXPECT_EQ(panel->loadingLabel()->getFontSize(), 70);
    EXPECT_TRUE(h.isOnScreen(panel->loadingBackground()));
    EXPECT_EQ(panel->loadingLayer()->getLocalZOrder(), 1000);
    // The title layer lies one step above the loading layer and would stay visible over the screen
    // if it were not hidden with it.
    EXPECT_EQ(panel->titleLayer()->getLocalZOrder(), 1001);

    h.advance(4.9);
    h.tap(eng::Vec2(512, 384));
    EXPECT_EQ(host->touchesSeen, 0) << "the loading screen swallows touches";
    EXPECT_EQ(panel->loadingLayer()->getScale(), 1.0f);

    h.advance(0.1);
    // Hidden means scaled to 0 here, not removed, so the layer can still be asked for its scale.
    // The tap below reaches the host only because the layer has also stopped taking touches.
    EXPECT_EQ(panel->loadingLayer()->getScale(), 0.0f);
    EXPECT_EQ(panel->titleLayer()->getScale(), 0.0f);
    EXPECT_FALSE(h.isOnScreen(panel->loadingBackground()));
    h.tap(eng::Vec2(512, 384));
    EXPECT_EQ(host->touchesSeen, 1);
}

// The gear in each layout mode: nothing during the first 5 s, the slide out with its timing, the
// busy rule, buttons 2..5 enabled only after the slide's delay, and the slide back.
TEST(PanelGear, SlidesTheButtonsOutAndBackInEveryMode) {
    struct Case {
        int mode;
        bool next;
        float enableAfter;  // seconds after the gear tap
        eng::Vec2 step;     // per button, in button widths / heights
    };
    // Modes 0 and 2 slide down and enable the buttons after 1 s; modes 1 and 3 slide sideways, to
    // the right and to the left, and take 2 s. Only the case of mode 2 has a next button.
    const Case cases[] = {
        {0, false, 1.0f, {0, -1}},
        {1, false, 2.0f, {1, 0}},
        {2, true, 1.0f, {0, -1}},
        {3, false, 2.0f, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        harness::Harness h;
        auto host = hostWithPanel(false, c.next, c.mode);
        SettingPanel* panel = host->panel;
        show(h, host);

        const eng::Vec2 G = panel->gearPlace();
        // Modes 0 and 1 have the gear on the left, 2 and 3 on the right, each 50 units from its
        // side of a width of 1024.
        const eng::Vec2 expectedG = c.mode < 2 ? eng::Vec2(50, 713) : eng::Vec2(974, 713);
        EXPECT_TRUE(near(G, expectedG)) << where(G);
        // Closed means that the five buttons lie on the same spot, so a tap at G is meant for the
        // gear on top.
        for (int n = 1; n <= 5; ++n) EXPECT_TRUE(near(panel->button(n)->getPosition(), G));

        // During the first 5 s the menu takes no touch.
        const double start = h.time();
        advanceTo(h, start, 4.9);
        h.tap(G);
        EXPECT_EQ(panel->isOpen(), 0);
        EXPECT_EQ(count(h.effectsPlayed(), "Other button.mp3"), 0);

        advanceTo(h, start, 5.1);
        h.tap(G);
        // Taken after the tap, and the base of the following times, which are offsets from it and
        // not from each other.
        const double tapped = h.time();
        EXPECT_EQ(panel->isOpen(), 1);
        EXPECT_EQ(count(h.effectsPlayed(), "Other button.mp3"), 1);
        for (int n = 2; n <= 5; ++n) EXPECT_FALSE(panel->button(n)->isEnabled());

        // A gear tap while the buttons slide is ignored.
        advanceTo(h, tapped, 0.5);
        h.tap(G);
        // A second tap that got through would close the panel again and add a sound, so both the
        // state and the count are compared.
        EXPECT_EQ(panel->isOpen(), 1);
        EXPECT_EQ(count(h.effectsPlayed(), "Other button.mp3"), 1);

        // Buttons 2..5 take taps from the slide's delay on.
        advanceTo(h, tapped, c.enableAfter - 1.0 / 60);
        EXPECT_FALSE(panel->button(2)->isEnabled());
        advanceTo(h, tapped, c.enableAfter);
        for (int n = 2; n <= 5; ++n) EXPECT_TRUE(panel->button(n)->isEnabled()) << "button " << n;

        // Slid out in 1.0 s.
        for (int j = 1; j <= 4; ++j) {
            // Button j + 1 rests j steps from the gear. In mode 0 button 5 is four heights below
            // it, in mode 1 button 3 is two widths to the right. The content size has to be
            // multiplied by SCALEXY(), because the buttons are drawn at that scale.
            auto* b = panel->button(j + 1);
            const eng::Vec2 size(b->getContentSize().width * SCALEXY(), b->getContentSize().height * SCALEXY());
            const eng::Vec2 to(G.x + j * c.step.x * size.x, G.y + j * c.step.y * size.y);
            EXPECT_TRUE(near(b->getPosition(), to)) << "button " << j + 1 << " at " << where(b->getPosition())
                                                     << ", expected " << where(to);
        }
        if (c.next) {
            auto* next = panel->nextButton();
            // The next button continues the column as its fifth place, measured with its own
            // height.
            const float hgt = next->getContentSize().height * SCALEXY();
            EXPECT_TRUE(near(next->getPosition(), {G.x, G.y - 5 * hgt})) << where(next->getPosition());
        }

        // Back behind the gear.
        h.tap(G);
        const double closed = h.time();
        EXPECT_EQ(panel->isOpen(), 0);
        // Closing turns the buttons off at once, before they have moved, whereas opening turns
        // them on late.
        for (int n = 2; n <= 5; ++n) EXPECT_FALSE(panel->button(n)->isEnabled());
        advanceTo(h, closed, 1.0);
        for (int n = 2; n <= 5; ++n) EXPECT_TRUE(near(panel->button(n)->getPosition(), G)) << "button " << n;
        if (c.next) {
            // The next button does not go behind the gear but returns to a place 100 units below
            // it, where it stays reachable while the panel is closed.
            EXPECT_TRUE(near(panel->nextButton()->getPosition(), {G.x, G.y - 100}));
        }
    }
}

TEST(PanelGear, ButtonsTakeTapsOnlyOneSecondAfterTheGear) {
    harness::Harness h;
    auto host = hostWithPanel(false, false, 0);
    SettingPanel* panel = host->panel;
    show(h, host);
    h.advance(5.0);

    h.tap(panel->gearPlace());
    const double tapped = h.time();
    advanceTo(h, tapped, 0.9);
    // The tap aims at the button's present place, so it is the disabled state and not a miss that
    // keeps the switch at 0.
    h.tap(panel->button(3));  // music, still sliding
    EXPECT_EQ(isBackground_SoundOn, 0);

    advanceTo(h, tapped, 1.0);
    h.tap(panel->button(3));
    EXPECT_EQ(isBackground_SoundOn, 1);
}

TEST(PanelGear, IgnoresEveryTapWhileTheLanguagePopupIsOpen) {
    harness::Harness h;
    auto host = hostWithPanel(false, false, 0);
    SettingPanel* panel = host->panel;
    show(h, host);
    h.advance(5.0);

    // Set by hand after the loading time, when the gear would otherwise answer. No popup is
    // needed, since the panel goes by this flag.
    isMultiLanguagePopupOpen = true;
    h.tap(panel->gearPlace());
    EXPECT_EQ(panel->isOpen(), 0);
    EXPECT_EQ(panel->button(1)->getNumberOfRunningActions(), 0u) << "not even the press squash";
    EXPECT_TRUE(h.effectsPlayed().empty());
}

// Music off: volume 0 and "Setting_3_2.png", and a panel configured later shows the same and
// keeps the volume at 0; music on: the other way round.
TEST(PanelSwitches, MusicSwitchCarriesToPanelsMadeLater) {
    harness::Harness h;
    ASSERT_EQ(isBackground_SoundOn, 0) << "music is off in every new process";

    // The mark comes before the panel is made, because configuring it already sets the music
    // volume once.
    size_t mark = h.events().all().size();
    auto first = hostWithPanel(false, false, 0);
    EXPECT_EQ(first->panel->button(3)->getNormalFile(), "Setting_3_2.png");
    EXPECT_EQ(musicVolumeEvents(h, mark, 0.0), 1);
    show(h, first);
    h.advance(5.0);

    struct Step {
        int expectedSwitch;
        const char* image;
        float volume;
    };
    // The switch starts at 0, so the first press turns the music on and the second turns it off
    // again. The order of the steps depends on that start.
    const Step steps[] = {{1, "Setting_3_1.png", 1.0f}, {0, "Setting_3_2.png", 0.0f}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.image);
        // Fetched anew in each round, because the end of the previous round has put another host
        // on the screen.
        auto* panel = dynamic_cast<PanelHost*>(h.root())->panel;
        h.tap(panel->gearPlace());
        h.advance(1.0);
        const double since = h.time();
        h.tap(panel->button(3));
        EXPECT_EQ(isBackground_SoundOn, s.expectedSwitch);
        EXPECT_EQ(panel->button(3)->getNormalFile(), s.image);
        EXPECT_FLOAT_EQ(eng::audio().getBackgroundMusicVolume(), s.volume);
        EXPECT_EQ(count(h.effectsPlayed(since), "Other button.mp3"), 1);

        // A new screen with a new panel.
        mark = h.events().all().size();
        // Made while the old panel is still showing. The picture and the volume come from the
        // global switch alone, as nothing has been pressed on the new one.
        auto later = hostWithPanel(false, false, 0);
        EXPECT_EQ(later->panel->button(3)->getNormalFile(), s.image);
        EXPECT_EQ(musicVolumeEvents(h, mark, s.volume), 1);
        EXPECT_FLOAT_EQ(eng::audio().getBackgroundMusicVolume(), s.volume);
        show(h, later);
        h.advance(5.0);
    }
}

// Effects off: volume 0 and no sound; effects on: the volume is back at 1.0 before
// "Other button.mp3" plays. A panel made later shows the switch as it stands.
TEST(PanelSwitches, EffectsSwitchSoundsOnlyWhenSwitchedOnAndAfterTheVolume) {
    harness::Harness h;
    auto host = hostWithPanel(false, false, 0);
    SettingPanel* panel = host->panel;
    show(h, host);
    h.advance(5.0);
    h.tap(panel->gearPlace());
    h.advance(1.0);

    double since = h.time();
    h.tap(panel->button(4));
    EXPECT_EQ(isEffect_SoundOn, 0);
    EXPECT_EQ(panel->button(4)->getNormalFile(), "Setting_4_2.png");
    EXPECT_FLOAT_EQ(eng::audio().getEffectsVolume(), 0.0f);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    // The temporary host lives until the end of this statement, long enough to read the picture
    // through its panel.
    EXPECT_EQ(hostWithPanel(false, false, 0)->panel->button(4)->getNormalFile(), "Setting_4_2.png");

    since = h.time();
    h.tap(panel->button(4));
    EXPECT_EQ(isEffect_SoundOn, 1);
    EXPECT_EQ(panel->button(4)->getNormalFile(), "Setting_4_1.png");
    // Both events can carry the same time, so their order is taken from their positions in the
    // log. The start value -1 marks an event that was not found.
    int volumeAt = -1, soundAt = -1, i = 0;
    for (auto& e : h.events().all()) {
        if (e.t >= since - 1e-9) {
            if (e.kind == "volume" && e.target == "effects" && e.value == 1.0) volumeAt = i;
            if (e.kind == "effect" && e.op == "play" && e.file == "Other button.mp3") soundAt = i;
        }
        ++i;
    }
    // Without these two checks a missing volume event would leave -1, which is less than a valid
    // position and would pass the comparison.
    ASSERT_GE(volumeAt, 0);
    ASSERT_GE(soundAt, 0);
    EXPECT_LT(volumeAt, soundAt);
}

TEST(PanelHome, StopsTheScreenAndLeadsToTheGameSelection) {
    harness::Harness h;
    panel_test::StandInScreens screens;
    auto host = hostWithPanel(false, false, 0);
    SettingPanel* panel = host->panel;
    show(h, host);
    h.advance(5.0);
    h.tap(panel->gearPlace());
    h.advance(1.0);

    host->mover->runAction(eng::MoveBy::create(10.0f, {100, 0}));
    h.frames(1);
    const double since = h.time();
    h.tap(panel->button(2));
    EXPECT_FALSE(host->isScheduled("tick"));
    EXPECT_EQ(host->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(panel->button(3)->isEnabled());
    auto played = h.eventsOf("effect", since);
    // Needs two entries before they are indexed. The stop must come before the button's sound, or
    // it would silence it.
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0].op, "stopAll");
    EXPECT_EQ(played[1].file, "Other button.mp3");

    // Redirect after 0.3 s, then a fade of 1.5 s.
    advanceTo(h, since, 0.25);
    EXPECT_TRUE(h.eventsOf("scene", since).empty());
    advanceTo(h, since, 0.35);
    // The new scene is logged as entered when the fade begins, at about 0.3 s, but the harness
    // reports the old one as current until the fade ends at 1.8 s. Hence the two checks at 1.75
    // and 1.85 s.
    auto entered = h.eventsOf("scene", since);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0].name, "Level_Screen");
    advanceTo(h, since, 0.3 + 1.45);
    EXPECT_EQ(h.sceneName(), "PanelHost");
    advanceTo(h, since, 0.3 + 1.55);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

// Previous and next along the game order; nothing where the order has no neighbour.
TEST(PanelGameOrder, PreviousAndNextFollowTheGameOrder) {
    struct Case {
        int level;
        bool next;
        int target;  // 0: nothing happens
    };
    // Both ends of the order are covered: game 1 has nothing before it and game 7 nothing after
    // it. The others move by exactly one.
    const Case cases[] = {
        {1, false, 0}, {2, false, 1}, {6, false, 5}, {7, false, 6},
        {1, true, 2},  {5, true, 6},  {6, true, 7},  {7, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("game " + std::to_string(c.level) + (c.next ? " next" : " previous"));
        harness::Harness h;
        panel_test::StandInScreens screens;
        auto host = hostWithPanel(true, true, 1);
        SettingPanel* panel = host->panel;
        show(h, host);
        h.advance(5.0);
        // The two calls below start from this global, so it is set just before them. They are
        // called directly, without the button and its delay.
        Selected_Level = c.level;

        const double since = h.time();
        if (c.next)
            panel->NextView();
        else
            panel->PreView();
        h.advance(2.0);

        if (c.target == 0) {
            // At an end of the order the running game must go on untouched: same level, no new
            // scene, and its timer still scheduled.
            EXPECT_EQ(Selected_Level, c.level);
            EXPECT_TRUE(h.eventsOf("scene", since).empty());
            EXPECT_TRUE(host->isScheduled("tick"));
            continue;
        }
        EXPECT_EQ(Selected_Level, c.target);
        EXPECT_EQ(h.sceneName(), "Game " + std::to_string(c.target));
        EXPECT_FLOAT_EQ(eng::audio().getEffectsVolume(), 0.0f) << "the next game restores it";
    }
}

TEST(PanelGameOrder, AGameThisBuildLacksLeavesTheRunningOneAsItIs) {
    harness::Harness h;
    panel_test::StandInScreens screens;
    registerGameScreen(7, {});
    auto host = hostWithPanel(true, true, 1);
    show(h, host);
    h.advance(5.0);
    Selected_Level = 6;
    const double since = h.time();
    host->panel->NextView();
    h.advance(2.0);
    // The level must not stay at 7 after the refused step, and the full effects volume below shows
    // that the sound was not turned down for a change that did not happen.
    EXPECT_EQ(Selected_Level, 6);
    EXPECT_TRUE(host->isScheduled("tick"));
    EXPECT_FLOAT_EQ(eng::audio().getEffectsVolume(), 1.0f);
    EXPECT_TRUE(h.eventsOf("scene", since).empty());
}

TEST(PanelGameOrder, NextButtonLeavesAfterAShortDelayWithTheMenuOff) {
    harness::Harness h;
    panel_test::StandInScreens screens;
    auto host = hostWithPanel(true, true, 0);
    SettingPanel* panel = host->panel;
    show(h, host);
    h.advance(5.0);
    Selected_Level = 3;
    // Cleared first, so that the true found after the tap can only come from the button.
    VocalPlay = false;

    const double since = h.time();
    h.tap(panel->nextButton());
    // The menu goes off with the tap itself, so a second press during the delay cannot skip
    // another game.
    EXPECT_FALSE(panel->menu()->isEnabled());
    EXPECT_FALSE(panel->nextButton()->isEnabled());
    EXPECT_TRUE(VocalPlay);
    EXPECT_EQ(count(h.effectsPlayed(since), "Other button.mp3"), 1);

    advanceTo(h, since, 0.25);
    // The level changes with the redirect at 0.3 s and not with the tap: it is still 3 at 0.25 s
    // and has become 4 at 0.35 s.
    EXPECT_EQ(Selected_Level, 3);
    advanceTo(h, since, 0.35);
    EXPECT_EQ(Selected_Level, 4);
    advanceTo(h, since, 0.3 + 1.55);
    EXPECT_EQ(h.sceneName(), "Game 4");
}

// The end of a round: in the matching cards (mode 0, game 7) the column and the previous button
// slide out; elsewhere the next button pulses.
TEST(PanelLevelComplete, OpensTheColumnInGameSevenAndPulsesNextElsewhere) {
    {
        // Each half has its own block, so the first harness and its host are gone before the
        // second is created.
        harness::Harness h;
        auto host = hostWithPanel(true, true, 0);
        SettingPanel* panel = host->panel;
        show(h, host);
        Selected_Level = 7;
        // Called right after the screen is shown, so the column opens without a gear tap and
        // without waiting for the loading time.
        panel->OpenSettingPanel();
        const double since = h.time();
        EXPECT_EQ(panel->isOpen(), 1);
        advanceTo(h, since, 1.0);
        const eng::Vec2 G = panel->gearPlace();
        // In the order of the places below the gear. The previous button takes the fifth, one
        // height further down than button 5 when they are equally high.
        eng::MenuItemImage* column[] = {panel->button(2), panel->button(3), panel->button(4), panel->button(5),
                                        panel->previousButton()};
        for (int j = 1; j <= 5; ++j) {
            const float hgt = column[j - 1]->getContentSize().height * SCALEXY();
            EXPECT_TRUE(near(column[j - 1]->getPosition(), {G.x, G.y - j * hgt})) << "j = " << j;
        }
        EXPECT_TRUE(panel->button(2)->isEnabled());
        EXPECT_EQ(panel->nextButton()->getNumberOfRunningActions(), 0u);
    }
    {
        harness::Harness h;
        auto host = hostWithPanel(true, true, 2);
        SettingPanel* panel = host->panel;
        show(h, host);
        Selected_Level = 3;
        panel->OpenSettingPanel();
        EXPECT_EQ(panel->isOpen(), 0);
        h.advance(0.3);
        // The pulse takes 0.3 s down to 0.9 of the normal scale and 0.3 s back. The one action
        // still running 5 s later shows that it repeats.
        EXPECT_NEAR(panel->nextButton()->getScale(), 0.9f * SCALEXY(), kEps);
        h.advance(0.3);
        EXPECT_NEAR(panel->nextButton()->getScale(), SCALEXY(), kEps);
        h.advance(5.0);
        EXPECT_EQ(panel->nextButton()->getNumberOfRunningActions(), 1u) << "for ever";
    }
}

// The panel tells its screen it is being left (home, previous or next game) through its leaving
// callback, once the screen's timers and actions are stopped; a game the build lacks leaves nothing.
TEST(PanelLeaving, CallsTheScreensLeavingCallbackAfterStoppingIt) {
    struct Case {
        const char* what;
        int tag;
        int level;
        bool registered;
        int calls;
    };
    // The last case asks for game 7 from game 6 after its factory was emptied, so the callback
    // must not run.
    const Case cases[] = {
        {"home", SettingPanel::kHomeTag, 2, true, 1},
        {"next", SettingPanel::kNextTag, 3, true, 1},
        {"previous", SettingPanel::kPreviousTag, 3, true, 1},
        {"next game missing", SettingPanel::kNextTag, 6, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        harness::Harness h;
        panel_test::StandInScreens screens;
        if (!c.registered) registerGameScreen(c.level + 1, {});
        auto host = hostWithPanel(true, true, 0);
        int calls = 0;
        // Starts as true, so that only a callback that really ran and found the timer stopped can
        // make it false.
        bool tickingWhenCalled = true;
        host->panel->setLeavingCallback([&] {
            ++calls;
            // The timer is looked at inside the callback, because a check made afterwards could
            // not tell which of the two came first.
            tickingWhenCalled = host->isScheduled("tick");
        });
        show(h, host);
        h.advance(5.0);
        Selected_Level = c.level;
        eng::MenuItemImage* button = c.tag == SettingPanel::kHomeTag ? host->panel->button(2)
                                     : c.tag == SettingPanel::kNextTag ? host->panel->nextButton()
                                                                       : host->panel->previousButton();
        ASSERT_TRUE(button);
        // Hands the button straight to the handler, so neither the place of the button nor an
        // opened panel matters. The 0.5 s that follow cover the delay of 0.3 s before the screen
        // is left.
        host->panel->ActionOnSettingPanel(button);
        h.advance(0.5);
        EXPECT_EQ(calls, c.calls);
        if (c.calls) {
            EXPECT_FALSE(tickingWhenCalled) << "the screen's timers stop first";
        }
    }
}
