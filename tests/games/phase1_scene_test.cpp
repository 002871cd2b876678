// Listen and tap: the layout, the panel out of sight, the wide display, the start-up timeline and
// the first turn, and the ways out (home button, back key).
#include <gtest/gtest.h>

#include <cmath>

#include "effects/ParticleSetup.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/SettingPanel.hpp"
#include "tests/games/phase1_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase1_test;

namespace {

using harness::at;

using harness::currentAnimation;

// Each test starts with the game already open in a fresh harness. The moments in the tests are
// seconds counted from `entered`, not steps from the previous check, so inserting another check
// between two moments does not shift the later ones; moments must be given in rising order.
class ListenAndTapScene : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use `game`
    // without checking it again. `entered` is read only after the game has opened, which makes it
    // the zero of the timeline.
    void SetUp() override {
        game = openListenAndTap(h);
        ASSERT_TRUE(game);
        entered = h.time();
    }
    harness::Harness h;
    // Declared after the harness, so it is created after it and destroyed before it; both exist by
    // the time SetUp opens the game.
    panel_test::StandInScreens screens;
    phase1* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(ListenAndTapScene, BuildsTheLayoutWithThePanelOutOfSight) {
    advanceTo(h, entered, 1.0);  // the fade into the game is over
    // `what` goes into the failure trace, so a wrong row is reported by its name rather than as an
    // unnamed loop pass.
    struct Placed {
        const char* what;
        const eng::Node* node;
        eng::Vec2 at;
        int z;
    };
    // Positions are the nodes' own, relative to their parents, which is why the parts of a door
    // have small values such as 75, 75. Score boxes are indexed from left to right (27 for the
    // first, 115 for the third), but score labels from right to left: index 0 is the units at 116,
    // index 2 the hundreds at 27.
    const Placed placed[] = {
        {"home", game->homeButton(), {50, 650}, 1000},
        {"sky", game->sky, {512, 384}, 0},
        {"sky particles", game->skyParticles, {512, 950}, 0},
        {"rays", game->rays, {444, 447}, 0},
        {"machine", game->machine, {395, 195}, 0},
        {"puff", game->puff, {386, 454}, 0},
        {"score caption", game->scoreCaption, {212, 739}, 7},
        {"score box 1", game->scoreBoxes[0], {27, 739}, 5},
        {"score box 3", game->scoreBoxes[2], {115, 739}, 5},
        {"units", game->scoreLabels[0], {116, 738}, 7},
        {"tens", game->scoreLabels[1], {70, 738}, 7},
        {"hundreds", game->scoreLabels[2], {27, 738}, 7},
        {"+5", game->plusFive, {512, 1100}, 7},
        {"level popup", game->levelPopup, {386, 397}, 4},
        {"door layer", game->doorLayer, {0, 0}, 2},
        {"bottom panel", game->bottomPanel, {512, 64}, 1},
        {"voice button", game->voiceButton, {974, 83}, 1},
        {"dark cover", game->darkCover, {512, 384}, 2},
        {"door 1", game->doors[0], {90, 65}, 2},
        {"door 5", game->doors[4], {772, 65}, 2},
        {"door panel 1", game->doorPanels[0], {85, 98}, 3},
        {"door panel 3", game->doorPanels[2], {417, 98}, 3},
        {"door word 2", game->doorWords[1], {75, 75}, 0},
        {"door mark 2", game->doorMarks[1], {79, 40}, 4},
        {"door praise 2", game->doorPraise[1], {75, 80}, 5},
        {"side layer", game->sideLayer, {0, -30}, 0},
        {"side box 1", game->sideBoxes[0], {932, 657}, 3},
        {"side box 6", game->sideBoxes[5], {932, 232}, 3},
        {"side text 1", game->sideTexts[0], {80, 45}, 0},
        {"help", game->helpButton(), {881, 715}, 1},
        {"NEXT", game->nextButton, {443, 448}, 3},
        {"particle layer", game->particles, {0, 0}, 100},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.what);
        // Fatal on purpose: the next lines dereference the node. The checks on position and order
        // are not fatal, so one run reports every misplaced row.
        ASSERT_TRUE(p.node);
        EXPECT_TRUE(at(p.node, p.at)) << p.node->getPositionX() << ", " << p.node->getPositionY();
        EXPECT_EQ(p.node->getLocalZOrder(), p.z);
    }
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(game->voiceButton->getScaleX(), 1.2f);
    EXPECT_TRUE(h.findSprite("p1_ipad.png"));
    EXPECT_TRUE(h.findSprite("p1_panel.png"));
    EXPECT_EQ(h.findSprites("p1_great3.png").size(), 1u);
    EXPECT_EQ(game->nextCaption->getParent(), game->nextButton);
    // In the button's own coordinates: centred across it and 15 below the middle of its height.
    EXPECT_TRUE(at(game->nextCaption, {game->nextButton->getContentSize().width / 2,
                                       game->nextButton->getContentSize().height / 2 - 15}));
    // The global must refer to this game's particle layer; lock() would give null if the layer had
    // already been destroyed.
    EXPECT_EQ(part_call.lock().get(), game->particles);

    // What is seen at the start: closed doors, "?" in every side box, a score of 000, nothing of the end.
    for (int i = 0; i < phase1::kDoors; ++i) {
        EXPECT_EQ(game->doors[i]->getFileName(), "p1_close-button.png");
        EXPECT_FALSE(h.isOnScreen(game->doorPanels[i]));
    }
    for (auto* text : game->sideTexts) EXPECT_EQ(text->getString(), "?");
    for (auto* digit : game->scoreLabels) EXPECT_EQ(digit->getString(), "0");
    // NEXT already stands at 443, 448, well inside the screen, so the position table would pass
    // even if it showed too early. Visibility has to be checked separately.
    const std::vector<const eng::Node*> unseen = {game->darkCover, game->nextButton, game->levelPopup,
                                                  game->rays,      game->puff,       game->plusFive};
    for (const eng::Node* hidden : unseen)
        EXPECT_FALSE(h.isOnScreen(hidden));
    // rfind with start 0 matches only at the beginning, so this accepts any animation whose name
    // starts with "Idle", not one exact name.
    EXPECT_EQ(currentAnimation(game->machine, 1).rfind("Idle", 0), 0u) << "the idle loop runs from the start";

    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(p1_setting.lock().get(), panel);
    EXPECT_EQ(panel->layoutMode(), 0);
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    EXPECT_TRUE(panel->previousButton() && panel->nextButton());
    // Two moments in the loading phase, one after the 5.0 s switch and one after the doors take
    // taps at 10.9 s.
    for (double t : {0.5, 4.9, 6.0, 12.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
}

// The tall phone in landscape: its own scenery and bottom panel, the layer moved right by 44, the
// score moved back by 44 and the right-hand elements further right.
TEST(ListenAndTapWideDisplay, ShiftsTheLayerAndItsEdges) {
    // Builds its own harness instead of using the fixture, because the display size has to be set
    // before the game opens.
    harness::Harness h({.width = 1136, .height = 640});
    // If the display were not recognised as the wide one, every check below would be comparing
    // against the wrong layout, so the test stops here.
    ASSERT_TRUE(isIphone5);
    phase1* game = openListenAndTap(h);
    ASSERT_TRUE(game);
    h.advance(1.0);  // the fade into the game is over
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_TRUE(h.findSprite("p1_iphone.png"));
    EXPECT_TRUE(h.findSprite("p1_panel i phone.png"));
    EXPECT_FALSE(h.findSprite("p1_ipad.png"));
    EXPECT_FLOAT_EQ(game->sky->getScaleX(), 1.0f);
    // Turns coordinates of the 1024 x 768 layout into the size in use.
    const float px = My_ScreenSize.width / 1024, py = My_ScreenSize.height / 768;
    // With px at 1 the box sits at 27 - 44 = -17 in the layer, and the layer's own shift of 44
    // brings it back to 27 on the screen.
    EXPECT_TRUE(at(game->scoreBoxes[0], {(27 - 44) * px, 739 * py}));
    // The voice button and the side column (as one) are pulled back inside the right edge.
    EXPECT_TRUE(harness::pulledBackInside(game->voiceButton, {(974 + 44) * px, 83 * py}));
    // The box keeps its unshortened place within the column, because the column moves as a whole;
    // only the world box on the next line shows the pull back from the edge.
    EXPECT_TRUE(at(game->sideBoxes[0], {(932 + 44) * px, 657 * py}));
    EXPECT_NEAR(harness::Harness::worldBox(game->sideBoxes[0]).getMaxX(), 1024 - kEdgeMargin, 0.5)
        << "the column is moved back inside the screen";
    EXPECT_TRUE(at(game->helpButton(), {(881 + 44) * px, 715 * py}));
    // advance() is relative, so with the 1.0 s above this is about 6 s after opening, past the
    // moment when the back key is switched on.
    h.advance(5.0);
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->button(1)));
}

// 5.0 s: the back key and the effect volume; touches off until 9.6 s. 5.8 s: the instructions.
// 9.6 s: the first word is drawn; 9.9 s: doors 1, 3 and 5 open, each with its open sound 0.1 s later;
// 10.9 s: they take taps. The word is spoken 1.5 s after it is drawn and again every 6.5 s.
TEST_F(ListenAndTapScene, StartsWithTheInstructionsAndOpensTheFirstDoors) {
    advanceTo(h, entered, 4.9);
    EXPECT_FALSE(game->isKeypadEnabled());
    EXPECT_TRUE(game->isTouchEnabled()) << "touches work during the loading phase";
    advanceTo(h, entered, 5.0);
    EXPECT_TRUE(game->isKeypadEnabled());
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FLOAT_EQ(eng::audio().getEffectsVolume(), 1.0f);

    // One frame before the draw and then the draw itself: the pair pins the change to a single
    // frame.
    advanceTo(h, entered, 9.6 - kFrame);
    EXPECT_EQ(game->rightWord, 0) << "no word before the first turn";
    EXPECT_FALSE(game->isTouchEnabled());
    advanceTo(h, entered, 9.6);
    EXPECT_TRUE(game->isTouchEnabled());
    EXPECT_NE(game->rightWord, 0);
    EXPECT_TRUE(game->rightDoor == 1 || game->rightDoor == 3 || game->rightDoor == 5) << game->rightDoor;
    // Exactly one door may show the spoken word; a second door with the same text would make the
    // answer ambiguous.
    EXPECT_EQ(doorsShowing(*game, spokenText(*game)), std::vector<int>{game->rightDoor});

    advanceTo(h, entered, 9.9);
    for (int door = 1; door <= 5; ++door) {
        SCOPED_TRACE(door);
        eng::Sprite* panel = game->doorPanels[door - 1];
        if (door % 2 == 1) {
            // This opacity marks a door that is open but does not take taps yet. It holds from 9.9
            // s until the frame before 10.9 s.
            EXPECT_EQ(panel->getOpacity(), phase1::kDoorOpening);
            EXPECT_EQ(game->doors[door - 1]->getFileName(), "p1_open-button.png");
        } else {
            EXPECT_FALSE(panel->isVisible()) << "level 1 opens doors 1, 3 and 5 only";
        }
    }
    advanceTo(h, entered, 10.9 - kFrame);
    EXPECT_EQ(game->doorPanels[0]->getOpacity(), phase1::kDoorOpening);
    advanceTo(h, entered, 10.9);
    EXPECT_TRUE(doorsAnswerable(*game));
    EXPECT_TRUE(h.isOnScreen(game->doorWords[game->rightDoor - 1]));

    // Runs past the third time the word is spoken (23.1 s) but stops before a fourth, due at 29.6
    // s; the sounds are then checked from the log.
    advanceTo(h, entered, 24.0);
    const std::string word = wordSound(RandomWord_type, game->rightWord);
    struct Heard {
        double at;
        std::string file;
        int times;
    };
    // The open sound is due at 9.9 + 0.1 = 10.0 s, once for each of the three doors. The word
    // comes first at 9.6 + 1.5 = 11.1 s; the next gap is 5.5 s, and the one after it 6.5 s.
    const Heard heard[] = {
        {5.8, phase1::kInstructions, 1},
        {10.0, "Text Button open.mp3", 3},
        {11.1, word, 1},
        {16.6, word, 1},
        {23.1, word, 1},
    };
    for (const Heard& e : heard) {
        SCOPED_TRACE(e.file + " at " + std::to_string(e.at));
        // The search starts half a second before the expected time, so an earlier play of the same
        // word is not taken for this one: for 16.6 s it starts at 16.1 s, well after 11.1 s.
        auto t = firstPlay(h, e.file, entered + e.at - 0.5);
        ASSERT_TRUE(t.has_value());
        EXPECT_NEAR(*t - entered, e.at, 1.5 * kFrame);
        int n = 0;
        // Counts the plays within half a frame either side of the one found, that is, those of the
        // same frame.
        for (auto& ev : h.eventsOf("effect", *t - 0.5 * kFrame))
            if (ev.op == "play" && ev.file == e.file && ev.t < *t + 0.5 * kFrame) ++n;
        EXPECT_EQ(n, e.times);
    }
    // The rows above only prove that the expected plays happened; the total also rules out extra
    // ones between them.
    EXPECT_EQ(count(h.effectsPlayed(), word), 3) << "spoken at 11.1 s, then every 6.5 s";
}

// The cloud breathes and drifts left in 15 s, then starts again from the right; the rays turn once
// every 5 s all the time but are seen only at the end.
TEST_F(ListenAndTapScene, TheCloudDriftsAndTheRaysTurn) {
    // The last frame of the first pass, with the cloud almost at -150; two frames later it must be
    // back at the right.
    advanceTo(h, entered, 15.0 - kFrame);
    EXPECT_GT(game->cloud->getPositionX(), -150);
    EXPECT_LT(game->cloud->getPositionX(), -140);
    advanceTo(h, entered, 15.0 + kFrame);
    EXPECT_NEAR(game->cloud->getPositionX(), 1275, 2);
    EXPECT_NEAR(game->cloud->getPositionY(), 723, 0.5);
    advanceTo(h, entered, 30.0 + 2 * kFrame);
    EXPECT_NEAR(game->cloud->getPositionX(), 1275, 5) << "every 15 s";

    advanceTo(h, entered, 32.5);
    // 32.5 s at 5 s a turn is 6.5 turns; fmod drops the six whole ones and leaves 180 degrees. The
    // rays therefore turn while unseen too.
    EXPECT_NEAR(std::fmod(game->rays->getRotation(), 360.0f), 180.0f, 1.0f);
    EXPECT_FLOAT_EQ(game->rays->getScaleX(), 1.0f);
    EXPECT_FALSE(h.isOnScreen(game->rays));
}

// The machine talks 0.5 s before each time the word is spoken, then goes back to its idle loop.
TEST_F(ListenAndTapScene, TheMachineTalksBeforeTheWordAndIdlesOtherwise) {
    // Between 10.6 s, when the talking starts, and 11.1 s, when the word is spoken. The later
    // check at 13.0 s falls well before the next talk at 16.1 s.
    advanceTo(h, entered, 10.7);
    EXPECT_EQ(currentAnimation(game->machine, 1), "Talk");
    advanceTo(h, entered, 13.0);
    EXPECT_EQ(currentAnimation(game->machine, 1).rfind("Idle", 0), 0u);
}

TEST_F(ListenAndTapScene, HomeButtonLeavesForTheGameSelection) {
    advanceTo(h, entered, 12.0);
    const double since = h.time();
    h.tap(game->homeButton());
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    ASSERT_FALSE(h.eventsOf("effect", since).empty());
    // The stop has to come before the tap sound, or it would cut that sound off as well.
    EXPECT_EQ(h.eventsOf("effect", since).front().op, "stopAll");
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(game->isScheduled("sound_play_continuous")) << "the word is not repeated any more";
    // Leaving by the button takes about two seconds, while the back key changes the scene at once.
    advanceTo(h, since, 1.0 + 1.0 + kFrame);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(ListenAndTapScene, BackKeyWorksFromFiveSecondsOnAndLeavesAtOnce) {
    // Half a second before the key is switched on: the press must be ignored, not kept for later.
    advanceTo(h, entered, 4.5);
    double since = h.time();
    h.back();
    EXPECT_TRUE(h.eventsOf("scene", since).empty());

    advanceTo(h, entered, 11.0);
    since = h.time();
    h.back();
    EXPECT_FALSE(game->isKeypadEnabled());
    EXPECT_FALSE(game->isScheduled("sound_play_continuous"));
    // Exactly one scene change, so a single press does not leave twice; being fatal, it also
    // guards the [0] below.
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
}
