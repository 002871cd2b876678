// Gears: the layout, the four slot-point layouts, the wide display, the panel out of sight, the
// start-up timeline, and the ways out (home button, back key).
#include <gtest/gtest.h>

#include <cmath>

#include "effects/HintAnimation.hpp"
#include "effects/ParticleSetup.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/games/gearview_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace gearview_test;

namespace {

using harness::at;

class GearsScene : public ::testing::Test {
protected:
    void SetUp() override {
        game = openGears(h);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use `game`
        // without checking it again.
        ASSERT_TRUE(game);
        entered = h.time();
    }
    harness::Harness h;
    panel_test::StandInScreens screens;
    GearView* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(GearsScene, BuildsTheLayoutWithThePanelOutOfSight) {
    advanceTo(h, entered, 1.0);  // the fade into the game is over
    // One row per node. The position is compared with the node's own, which is relative to its
    // parent: WELL and DONE are children of the popup, so their points count from the popup and
    // not from the screen.
    struct Placed {
        const char* what;
        const eng::Node* node;
        eng::Vec2 at;
        int z;
        float scaleX, scaleY;
    };
    // The slot and wheel points are those of layout 1 in the layouts test, so a change to that
    // table has to be made here too. Two ways of hiding show up in the rows: the arrow and the
    // "+5" are parked at (10000, 10000), while the completion layer and NEXT have scale 0. The
    // hint ring's row is the animation node, which stays at the origin; the ring it draws moves to
    // the slot.
    const Placed placed[] = {
        {"background", game->background, {512, 384}, 0, 1, 1},
        {"bottom panel", game->bottomPanel, {510, 96}, 0, 1, 1},
        {"home", game->homeButton(), {50, 550}, 1000, 0.8f, 1},
        {"help", game->helpButton(), {53, 650}, 5, 1, 1},
        {"sound arrow", game->soundArrow, {10000, 10000}, 5, 1, 1},
        {"wheel 0", game->wheels[0], {109, 634}, 0, 1, 1},
        {"wheel 3", game->wheels[3], {947, 249}, 0, 1, 1},
        {"word gear 0", game->wordGears[0], {80, 76}, 10, 1.2f, 1.2f},
        {"word gear 5", game->wordGears[5], {700, 140}, 10, 1.2f, 1.2f},
        {"word gear 8", game->wordGears[8], {958, 67}, 10, 1.2f, 1.2f},
        {"big gear 0", game->bigGears[0], {370, 641}, 0, 1, 1},
        {"big gear 8", game->bigGears[8], {316, 316}, 0, 1, 1},
        {"socket 0", game->sockets[0], {370, 641}, 0, 0.9f, 0.9f},
        {"socket 3", game->sockets[3], {758, 650}, 0, 0.8f, 0.8f},
        {"socket 5", game->sockets[5], {570, 631}, 0, 0.5f, 0.5f},
        {"socket 8", game->sockets[8], {316, 316}, 0, 0.65f, 0.65f},
        {"speaker 4", game->speakers[4], {528, 411}, 0, 1, 1},
        {"speaker 5", game->speakers[5], {570, 631}, 0, 0.7f, 0.7f},
        {"hint ring 0", game->hintRings[0], {0, 0}, 9, 1, 1},
        {"particle layer", game->particles, {0, 0}, 200, 1, 1},
        {"score caption", game->scoreCaption, {212, 739}, 7, 1, 1},
        {"score box 1", game->scoreBoxes[0], {27, 739}, 5, 1, 1},
        {"score box 3", game->scoreBoxes[2], {115, 739}, 5, 1, 1},
        {"hundreds", game->scoreLabels[0], {27, 739}, 7, 1, 1},
        {"tens", game->scoreLabels[1], {71, 739}, 7, 1, 1},
        {"units", game->scoreLabels[2], {115, 739}, 7, 1, 1},
        {"+5", game->plusFive, {10000, 10000}, 50, 1, 1},
        {"completion layer", game->completionLayer, {0, 0}, 100, 0, 0},
        {"backdrop", game->backdrop, {512, 384}, 0, 2, 1},
        {"popup", game->popup, {512, 384}, 0, 1, 1},
        {"WELL", game->wellTitle, {244, 269}, 0, 1, 1},
        {"DONE", game->doneTitle, {490, 173}, 0, 1, 1},
        {"NEXT", game->nextButton, {505, 654}, 0, 0, 0},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(p.node);
        EXPECT_TRUE(at(p.node, p.at)) << p.node->getPositionX() << ", " << p.node->getPositionY();
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
        // The skip comes after the checks of position and layer order, so only the popup's
        // changing scale goes unchecked.
        if (p.node == game->popup) continue;  // it pulses
        EXPECT_FLOAT_EQ(p.node->getScaleX(), p.scaleX);
        EXPECT_FLOAT_EQ(p.node->getScaleY(), p.scaleY);
    }

    // Pictures by slot: five coloured word gears and big gears, then one kind for the rest.
    for (int k = 0; k < GearView::kSlots; ++k) {
        SCOPED_TRACE(k);
        // Slots count from 0 but the picture names from 1: slot 4 gives "gear_gear5.png", and
        // slots 5 to 8 share one picture.
        const std::string small = k < 5 ? "gear_gear" + std::to_string(k + 1) + ".png" : "gear_gaer.png";
        const std::string big = k < 5 ? "gear_biggear" + std::to_string(k + 1) + ".png" : "gear_biggear.png";
        EXPECT_EQ(game->wordGears[k]->getFileName(), small);
        EXPECT_EQ(game->bigGears[k]->getFileName(), big);
        EXPECT_EQ(game->sockets[k]->getFileName(), "gear_Animation_Wheel_2.png");
        EXPECT_EQ(game->speakers[k]->getFileName(), "round_New_Chenges.png");
        // A big gear already stands at its slot but is invisible; the drop of its word gear shows
        // it, so visibility doubles as the sign that a slot is filled.
        EXPECT_FALSE(game->bigGears[k]->isVisible());
        EXPECT_TRUE(h.isOnScreen(game->wordGears[k]));
        EXPECT_TRUE(h.isOnScreen(game->speakers[k]));
        EXPECT_FALSE(h.isOnScreen(game->hintRings[k]->ring())) << "the rings wait for the start";
    }
    EXPECT_TRUE(h.findSprite("gear_i-pad.png"));
    EXPECT_TRUE(h.findSprite("gear_panel.png"));
    EXPECT_EQ(game->wellTitle->getParent(), game->popup);
    EXPECT_EQ(game->doneTitle->getParent(), game->popup);
    EXPECT_TRUE(h.findSprite("GearWELL.png")) << "English shows the title pictures";
    EXPECT_EQ(game->nextCaption->getParent(), game->nextButton);
    // The caption is a child of the button, so half the button's size is its middle; the extra 5
    // raises it. The wide display test expects the same point without the 5.
    EXPECT_TRUE(at(game->nextCaption, {game->nextButton->getContentSize().width / 2,
                                       game->nextButton->getContentSize().height / 2 + 5}));
    EXPECT_EQ(game->completionLayer->getContentSize().width, 1024);
    EXPECT_EQ(game->plusFive->getFontSize(), 120);
    EXPECT_EQ(game->plusFive->getColor(), eng::Color3B::RED);
    for (auto* digit : game->scoreLabels) EXPECT_EQ(digit->getString(), "0");
    EXPECT_FALSE(h.isOnScreen(game->popup));
    EXPECT_FALSE(h.isOnScreen(game->plusFive));

    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    // The global has to lead to the very panel the game returns, so the pointers are compared and
    // not just checked for null.
    EXPECT_EQ(Gear_Setting.lock().get(), panel);
    EXPECT_EQ(panel->layoutMode(), 2);
    EXPECT_EQ(panel->getLocalZOrder(), 101);
    // Both buttons must exist even when one cannot be used: the next line shows the previous
    // button squeezed to zero width, not left out.
    ASSERT_TRUE(panel->previousButton() && panel->nextButton());
    EXPECT_EQ(panel->previousButton()->getScaleX(), 0) << "gears are the first game: nothing before them";
    for (double t : {0.5, 4.9, 6.0, 13.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
}

// Each layout puts the nine slots (socket, speaker, big gear; the ring when it starts) and the four
// wheels where its table says, and the layout number goes to the log.
TEST(GearsLayouts, EachLayoutPlacesTheSlotsAndWheels) {
    // The index into `slot` is the slot number used by every per-slot array of the game, so the
    // order of the points matters: in layout 1, slot 3 is (758, 650) for the socket, the speaker,
    // the big gear and the ring alike.
    struct Case {
        int layout;
        eng::Vec2 slot[GearView::kSlots];
        eng::Vec2 wheel[GearView::kWheels];
    };
    const Case cases[] = {
        {1,
         {{370, 641}, {798, 355}, {131, 426}, {758, 650}, {528, 411}, {570, 631}, {639, 269}, {900, 518}, {316, 316}},
         {{109, 634}, {87, 232}, {937, 677}, {947, 249}}},
        {2,
         {{410, 645}, {820, 542}, {142, 417}, {650, 332}, {430, 394}, {895, 336}, {282, 269}, {179, 605}, {605, 550}},
         {{71, 688}, {634, 689}, {800, 245}, {77, 227}}},
        {3,
         {{334, 340}, {550, 652}, {160, 535}, {711, 310}, {799, 629}, {570, 440}, {115, 240}, {907, 336}, {338, 632}},
         {{522, 286}, {716, 476}, {94, 370}, {914, 478}}},
        {4,
         {{200, 590}, {765, 410}, {460, 630}, {437, 300}, {800, 634}, {565, 429}, {115, 287}, {908, 283}, {260, 385}},
         {{71, 415}, {634, 689}, {238, 239}, {595, 272}}},
    };
    // One harness serves all four rounds. Each round opens another game, so `game` and `entered`
    // are taken anew and nothing is carried over from the round before.
    harness::Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE("layout " + std::to_string(c.layout));
        // The capture has to start before the game is opened, because the layout number is looked
        // for as soon as openGears returns.
        LogCapture log;
        GearView* game = openGears(h, {.layout = c.layout});
        ASSERT_TRUE(game);
        const double entered = h.time();
        EXPECT_EQ(game->layout, c.layout);
        EXPECT_TRUE(log.has("GearView", "rnd===" + std::to_string(c.layout)));
        for (int k = 0; k < GearView::kSlots; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(at(game->sockets[k], c.slot[k]));
            EXPECT_TRUE(at(game->speakers[k], c.slot[k]));
            EXPECT_TRUE(at(game->bigGears[k], c.slot[k]));
        }
        for (int w = 0; w < GearView::kWheels; ++w) EXPECT_TRUE(at(game->wheels[w], c.wheel[w])) << "wheel " << w;
        // The rings start at 12.5 s, so their places can only be checked after that; the sockets,
        // speakers and big gears are in place from the start.
        advanceTo(h, entered, 12.6);
        for (int k = 0; k < GearView::kSlots; ++k) {
            EXPECT_TRUE(at(game->hintRings[k]->ring(), c.slot[k])) << "ring " << k;
            EXPECT_TRUE(h.isOnScreen(game->hintRings[k]->ring())) << "ring " << k;
        }
    }
}

// The tall phone in landscape: its own background and bottom panel, the wide bottom row, the layer
// moved right by 44 and the left- and right-hand elements moved back out by 44.
TEST(GearsWideDisplay, ShiftsTheLayerAndItsEdges) {
    harness::Harness h({.width = 1136, .height = 640});
    // The wide layout hangs on this flag, so the test stops here if the window size did not switch
    // it on.
    ASSERT_TRUE(isIphone5);
    GearView* game = openGears(h, {.layout = 1});
    ASSERT_TRUE(game);
    h.advance(1.0);
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_TRUE(h.findSprite("gear_i-phone.png"));
    EXPECT_TRUE(h.findSprite("gear_panel_iphone.png"));
    EXPECT_FALSE(h.findSprite("gear_i-pad.png"));
    EXPECT_FLOAT_EQ(game->background->getScaleX(), 1.0f);
    // Points are relative to the shifted layer. The help button at 53 - 44 = 9 comes back to 53
    // once the layer's 44 is added, so left-hand elements keep their place. Socket 1 at 798 + 44 =
    // 842 ends at 886, which is 88 further right. Word gear 0 has a point of its own, 20 instead
    // of 80.
    const std::pair<const eng::Node*, eng::Vec2> expected[] = {
        {game->helpButton(), {53 - 44, 650}},  {game->scoreBoxes[0], {27 - 44, 739}},
        {game->scoreCaption, {212 - 44, 739}}, {game->wordGears[0], {20, 76}},
        {game->sockets[1], {798 + 44, 355}},
        {game->sockets[2], {131 - 44, 426}},   {game->wheels[2], {937 + 44, 677}},
    };
    for (auto& [node, p] : expected) EXPECT_TRUE(at(node, p)) << node->getPositionX() << ", " << node->getPositionY();
    EXPECT_TRUE(harness::pulledBackInside(game->wordGears[8], {998, 67})) << "the last word gear stays inside the screen";
    EXPECT_TRUE(at(game->nextCaption, {game->nextButton->getContentSize().width / 2,
                                       game->nextButton->getContentSize().height / 2}))
        << "the NEXT caption is not raised on the wide display";
    // Read about 1 s after the opening and compared 4.5 s later, so the two readings lie on either
    // side of the 5.0 s step. Only the difference of 44 is checked, not the panel's starting
    // point.
    const float panelX = game->settingPanel()->getPositionX();
    advanceTo(h, h.time(), 4.5);
    EXPECT_FLOAT_EQ(game->settingPanel()->getPositionX(), panelX - 44) << "AfterLoading moves the panel left";
}

// 2.0 s: the words; 5.0 s: the back key and the effect volume; 5.5 s: the instruction voice for
// 7.19 s; 12.5 s: drags and speaker taps, the hint rings and the help button.
TEST_F(GearsScene, StartsWithTheInstructionsAndFreesTheGearsAt12AndAHalfSeconds) {
    // Enabled touches do not mean free gears: `dragState` holds the drags back until 12.5 s, and
    // `helpBusy` is still set until then.
    EXPECT_TRUE(game->isTouchEnabled()) << "touches work during the loading phase";
    ASSERT_FALSE(h.platformCalls(0).empty());
    bool popupOff = false, screenView = false;
    // The window opens 1 s before `entered` to take in calls made while the scene was being
    // opened. The flags gather over all calls, so their order does not matter.
    for (auto& call : h.platformCalls(entered - 1)) {
        popupOff |= call.method == "mainScreenFalse";
        screenView |= call.arg && *call.arg == "Lumirrow_GearView";
    }
    EXPECT_TRUE(popupOff);
    EXPECT_TRUE(screenView);

    advanceTo(h, entered, 1.9);
    // The boxes and texts are null until the words are drawn at 2.0 s; code that runs earlier must
    // not follow these pointers.
    for (auto* box : game->dragBoxes) EXPECT_EQ(box, nullptr) << "no drag boxes before the words";
    for (auto* text : game->wordTexts) EXPECT_EQ(text, nullptr);
    advanceTo(h, entered, 2.0 + kFrame);
    for (int k = 0; k < GearView::kSlots; ++k) ASSERT_TRUE(game->wordTexts[k] && game->dragBoxes[k]) << k;

    advanceTo(h, entered, 4.9);
    EXPECT_FALSE(game->isKeypadEnabled());
    // The mark at 4.9 s opens the window for the voice searches below, so sounds from before it
    // cannot be mistaken for the instructions.
    const double loading = h.time();
    advanceTo(h, entered, 5.0 + kFrame);
    EXPECT_TRUE(game->isKeypadEnabled());
    EXPECT_FLOAT_EQ(eng::audio().getEffectsVolume(), 1.0f);
    EXPECT_FALSE(firstPlay(h, GearView::kInstructions, loading));

    advanceTo(h, entered, 5.6);
    const auto voice = firstPlay(h, GearView::kInstructions, loading);
    ASSERT_TRUE(voice);
    EXPECT_NEAR(*voice - entered, 5.5, 2 * kFrame);
    // The id ties the later stop to this one play; a stop of some other sound does not count.
    uint32_t voiceId = 0;
    for (auto& e : h.eventsOf("effect", loading))
        if (e.op == "play" && e.file == GearView::kInstructions) voiceId = e.id;

    advanceTo(h, entered, 12.5 - kFrame);
    EXPECT_EQ(game->dragState, GearView::kDragBlocked);
    EXPECT_TRUE(game->helpBusy);
    advanceTo(h, entered, 12.5 + kFrame);
    EXPECT_EQ(game->dragState, GearView::kDragFree);
    EXPECT_FALSE(game->helpBusy);
    advanceTo(h, entered, 12.6);
    for (auto* ring : game->hintRings) EXPECT_TRUE(h.isOnScreen(ring->ring()));

    // The voice runs from 5.5 to 5.5 + 7.19 = 12.69 s, so it ends about 0.2 s after the gears come
    // free, and 12.8 s is late enough to see its stop.
    advanceTo(h, entered, 12.8);
    std::optional<double> stopped;
    for (auto& e : h.eventsOf("effect", loading))
        if (e.op == "stop" && e.id == voiceId) stopped = e.t;
    ASSERT_TRUE(stopped) << "the voice action stops its sound when its 7.19 s are over";
    EXPECT_NEAR(*stopped - *voice, 7.19, 2 * kFrame);
}

// A child who cannot wait: the help button, the speakers and the gears do nothing before 12.5 s.
TEST_F(GearsScene, NothingAnswersDuringTheLoadingAndTheInstructions) {
    // The three times fall after the words are drawn, in the middle of the voice, and just before
    // the release at 12.5 s. The drag boxes exist at all three, so a drag fails because it is
    // blocked and not because there is nothing to grab.
    for (double t : {3.0, 8.0, 12.3}) {
        advanceTo(h, entered, t);
        SCOPED_TRACE(t);
        // Half a frame ahead leaves out what sounded in the current frame and still catches the
        // first sound of the next.
        const double since = h.time() + kFrame / 2;
        h.tap(game->helpButton());
        h.tap(game->speakers[0]);
        dragGear(h, *game, 0, fingerOverSpeaker(*game, 0));
        EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 0);
        EXPECT_FALSE(game->bigGears[0]->isVisible());
        EXPECT_EQ(game->placed, 0);
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test: a file beginning with "word" gives 0 and fails, "tap button.mp3" gives
        // npos.
        for (auto& f : h.effectsPlayed(since)) EXPECT_EQ(f.rfind("word", 0), std::string::npos) << f;
    }
}

TEST_F(GearsScene, HomeButtonLeavesForTheGameSelection) {
    // At 13.0 s the voice has ended (12.69 s), so the tap sound can be expected as the only effect
    // played.
    advanceTo(h, entered, 13.0);
    const double since = h.time();
    h.tap(game->homeButton());
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    ASSERT_FALSE(h.eventsOf("effect", since).empty());
    // The order matters: everything is silenced first and the tap sound played after, or the tap
    // would be cut off with the rest.
    EXPECT_EQ(h.eventsOf("effect", since).front().op, "stopAll");
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_EQ(game->getNumberOfRunningActions(), 0u);
    advanceTo(h, since, 1.0);
    EXPECT_TRUE(h.eventsOf("scene", since).empty()) << "the game stays for 1.0 s";
    // The first 1.0 s is the wait before the change, the second leaves time for the change itself,
    // and the frame covers rounding to whole frames.
    advanceTo(h, since, 1.0 + 1.0 + kFrame);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

// The home button during the instructions silences the voice at once (the voice runs on the layer).
TEST_F(GearsScene, HomeButtonStopsTheInstructionVoice) {
    // 7.0 s lies inside the voice's run from 5.5 to 12.69 s, so there is a sound to silence.
    advanceTo(h, entered, 7.0);
    const double since = h.time();
    h.tap(game->homeButton());
    bool voiceStopped = false;
    // Either a stop of a single sound or a stop of all sounds will do; the test does not fix which
    // one ends the voice.
    for (auto& e : h.eventsOf("effect", since)) voiceStopped |= e.op == "stop" || e.op == "stopAll";
    EXPECT_TRUE(voiceStopped);
    advanceTo(h, since, 0.9);
    EXPECT_FALSE(firstPlay(h, GearView::kInstructions, since));
    EXPECT_FALSE(game->isScheduled("touchStart")) << "nothing of the game's timeline is left";
}

TEST_F(GearsScene, BackKeyWorksFromFiveSecondsOnAndLeavesAtOnce) {
    advanceTo(h, entered, 4.5);
    double since = h.time();
    h.back();
    EXPECT_TRUE(h.eventsOf("scene", since).empty());

    advanceTo(h, entered, 13.0);
    since = h.time();
    h.back();
    // With the keypad off, a second press during the change cannot ask for another scene; exactly
    // one scene event is expected below.
    EXPECT_FALSE(game->isKeypadEnabled());
    EXPECT_FALSE(game->isScheduled("ResetSound"));
    // No time is advanced between the key and this check, unlike the home button, which waits 1.0
    // s before it changes the scene.
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
}

// Reached from the game selection screen's first icon, through the real directory.
TEST(GearsDirectory, GameOneIsTheGears) {
    harness::Harness h;
    h.advance(1.0);
    Selected_Level = 1;
    // The scene is only built here, never run, and the local variable is declared after the
    // harness, so it is released before the harness goes.
    auto scene = makeGameScreen(1);
    ASSERT_TRUE(scene);
    ASSERT_FALSE(scene->getChildren().empty());
    // The cast gives null for any other type, so this also fixes that the game layer is the
    // scene's first child.
    EXPECT_TRUE(dynamic_cast<GearView*>(scene->getChildren().front().get()));
}
