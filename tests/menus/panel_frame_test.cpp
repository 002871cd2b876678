// The game scene frame, with a minimal game built in it: the start-up steps, the panel out of sight,
// the 5-second loading phase, the home button, the back key and replay.
#include <gtest/gtest.h>

#include "menus/GameSceneFrame.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

namespace {

// FrameGame runs the frame's start-up steps from its own init and notes each building step in a
// string, so the tests can check the sequence and then the state it leaves. GameFrame builds that
// scene, fades into it over one second and steps one frame, which makes frame counting start from
// a known point. The tests then move simulated time forward and compare the logged scene and
// effect events with a time taken just before the action. This weak pointer is the global handed
// to the frame: it lets a test look up the panel without keeping it alive.
std::weak_ptr<SettingPanel> testPanelGlobal;

class FrameGame : public GameSceneFrame {
public:
    // The values are picked so the tests can recognise them later: the screen name turns up in a
    // platform call, mode 2 and z-order 101 on the panel, and game number 3 in the scene that
    // replay leads to.
    FrameGame()
        : GameSceneFrame({.screenName = "Lumirrow_FrameGame",
                          .gameNumber = 3,
                          .panelGlobal = &testPanelGlobal,
                          .panelPrevious = true,
                          .panelNext = true,
                          .panelMode = 2,
                          .panelZOrder = 101,
                          .backKeyOffOnLeaving = true}) {}
    static std::shared_ptr<eng::Scene> createScene() {
        auto scene = eng::Scene::create();
        if (auto layer = eng::createNode<FrameGame>()) scene->addChild(layer);
        return scene;
    }
    // The frame's steps in the usual order, with the game's own parts between them.
    bool init() {
        beginGameScene();
        order += "build ";
        // No word is noted for the panel, so this check and the early return below stand in for
        // it: the panel must be absent here and present one line later. When init fails,
        // createScene adds no layer and SetUp stops at its check for children.
        EXPECT_FALSE(settingPanel()) << "the game's scene comes before the panel";
        if (!createSettingPanel()) return false;
        order += "home ";
        addHomeButton(0)->setPosition(atPos(971, 711));
        order += "help ";
        addHelpButton(0)->setPosition(atPos(871, 711));
        startViewShrink();
        order += "setup ";
        scheduleAfterLoading();
        return true;
    }
    // The override has to call the base version, because FrameGame itself neither enables the back
    // key nor sets the effect volume, and the tests expect both at the moment `started` reaches 1.
    void AfterLoading() override {
        GameSceneFrame::AfterLoading();
        ++started;
    }
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override {
        for (auto* t : touches)
            if (touchOnHomeButton(t)) homeButtonAction();
    }
    // Lets a test start the replay directly, without opening the panel and finding its button.
    void replay() { replayAfterTap(); }

    std::string order;
    int started = 0;
};

class GameFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // Past the splash (its own change to the main screen must not follow the game's) and the main
        // screen's opening (whose entry sounds stop when it leaves).
        h.advance(5);
        // The fixture keeps its own reference to the scene, so the raw `game` pointer taken from
        // its first child can still be read after the director has moved on to another screen.
        scene = FrameGame::createScene();
        ASSERT_FALSE(scene->getChildren().empty());
        game = dynamic_cast<FrameGame*>(scene->getChildren().front().get());
        ASSERT_TRUE(game);
        eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
        h.frames(1);
    }

    harness::Harness h;
    panel_test::StandInScreens screens;
    std::shared_ptr<eng::Scene> scene;
    FrameGame* game = nullptr;
};

TEST_F(GameFrame, CreatesTheSceneInTheFrameOrder) {
    EXPECT_EQ(game->order, "build home help setup ");
    auto calls = h.platformCalls();
    const std::vector<std::string> methods = harness::platformMethods(h);
    EXPECT_NE(std::find(methods.begin(), methods.end(), "mainScreenFalse"), methods.end());
    bool sent = false;
    // `arg` is optional, so it is tested before it is read; many calls may carry none.
    for (auto& c : calls) sent |= c.arg && *c.arg == "Lumirrow_FrameGame";
    EXPECT_TRUE(sent) << "the analytics screen view";
    EXPECT_TRUE(game->isTouchEnabled());
    EXPECT_FALSE(game->isKeypadEnabled());
    EXPECT_TRUE(game->isScheduled("ScaleMyView"));

    // The panel: in its global, at its z-order, configured, out of sight with its loading screen.
    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(testPanelGlobal.lock().get(), panel);
    EXPECT_EQ(panel->getLocalZOrder(), 101);
    EXPECT_EQ(panel->layoutMode(), 2);
    EXPECT_TRUE(panel->previousButton() && panel->nextButton());
    EXPECT_FALSE(h.isOnScreen(panel->loadingBackground()));
    EXPECT_FALSE(h.isOnScreen(panel->button(1)));
    EXPECT_EQ(game->homeButton()->getFileName(), "Setting_2_1.png");
    EXPECT_EQ(game->helpButton()->getFileName(), "Common_help.png");
}

TEST_F(GameFrame, StartsAfterFiveSecondsWithTheBackKeyAndTheEffectVolume) {
    isEffect_SoundOn = 0;
    h.advance(4.5);
    const double since = h.time();
    h.back();  // not yet enabled: nothing happens
    EXPECT_TRUE(h.eventsOf("scene", since).empty());
    // SetUp stepped 1 frame and 4.5 s are 270 more at 60 a second, which makes 271. The 28 frames
    // here reach 299, one short of the 300 that make 5 s, so the single frame further down must
    // start the game.
    h.frames(299 - 271);  // 299 frames since the scene entered
    EXPECT_EQ(game->started, 0);
    EXPECT_FALSE(game->isKeypadEnabled());
    h.frames(1);
    EXPECT_EQ(game->started, 1);
    EXPECT_TRUE(game->isKeypadEnabled());
    EXPECT_FLOAT_EQ(eng::audio().getEffectsVolume(), 0.0f);
}

TEST_F(GameFrame, HomeButtonStopsEverythingAndLeavesAfterOneSecond) {
    h.advance(1.0);  // the fade into the game is over
    const double since = h.time();
    h.tap(game->homeButton());
    EXPECT_FALSE(game->isTouchEnabled());
    // The tap comes during the loading phase, so AfterLoading is still pending and has to be
    // cancelled.
    EXPECT_FALSE(game->isScheduled("AfterLoading"));
    EXPECT_FALSE(game->isScheduled("ScaleMyView"));
    auto effects = h.eventsOf("effect", since);
    ASSERT_GE(effects.size(), 2u);
    // The order matters: stopping all effects after the tap sound had started would cut that sound
    // off.
    EXPECT_EQ(effects[0].op, "stopAll");
    EXPECT_EQ(effects[1].file, "tap button.mp3");

    // The two steps bracket the one-second delay: nothing may happen by 0.95 s, and exactly one
    // scene change must be logged by 1.05 s.
    h.advance(0.95);
    EXPECT_TRUE(h.eventsOf("scene", since).empty());
    h.advance(0.1);
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(GameFrame, BackKeyLeavesAtOnceOnceEnabled) {
    h.advance(5.0);
    ASSERT_EQ(game->started, 1);
    const double since = h.time();
    h.back();
    EXPECT_FALSE(game->isKeypadEnabled()) << "this game switches its back key off as it leaves";
    EXPECT_FALSE(game->isScheduled("ScaleMyView"));
    // No time is advanced between the back key and this check, so unlike the home button the key
    // has no delay before the scene change.
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
    EXPECT_EQ(h.eventsOf("effect", since).front().op, "stopAll");
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(GameFrame, ReplayMakesANewSceneOfTheSameGame) {
    h.advance(5.0);
    const double since = h.time();
    game->replay();
    EXPECT_FALSE(game->isTouchEnabled());
    // With touches and the panel's menu both off, no second tap can act while the replay waits.
    EXPECT_FALSE(game->settingPanel()->menu()->isEnabled());
    h.advance(0.25);
    EXPECT_TRUE(h.eventsOf("scene", since).empty());
    h.advance(0.1);
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Game 3");
}

}  // namespace
