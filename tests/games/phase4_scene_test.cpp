// The speakers-and-train scene: the layout and the house, the panel out of sight, the opening
// timeline (house, instruction, the windows' preview), the help button, the sky, and the ways out
// (back button, back key) on the usual and the tall phone.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/ParticleSetup.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/Fonts.hpp"
#include "tests/games/phase4_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase4_test;

namespace {

using harness::at;

// Siblings: `a` is drawn after (over) `b`.
bool drawnOver(const eng::Node* a, const eng::Node* b) {
    // The z-order decides first. On a tie the order of arrival counts, so of two siblings both at
    // z 1 the one added later is on top. A node compared with itself gives false.
    if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() > b->getLocalZOrder();
    return a->getOrderOfArrival() > b->getOrderOfArrival();
}

class Phase4Scene : public ::testing::Test {
protected:
    // A fatal failure in here makes the test framework skip the test body, which is why the tests
    // use the game pointer without checking it again.
    void SetUp() override {
        game = openPhase4(h);
        ASSERT_TRUE(game);
        // Read only after openPhase4 has gone past the splash and run the entering frame, so every
        // time in the tests counts from the scene's own start, not from the start of the harness.
        entered = h.time();
    }
    harness::Harness h;
    panel_test::StandInScreens screens;
    // A plain pointer that the fixture does not delete. The tests that leave the game look at it
    // right after the tap or the key, before they move the clock on towards the next screen.
    Phase_4* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(Phase4Scene, BuildsTheFixedElementsWithThePanelOutOfSight) {
    // One row of the table: what names the row in a failure message, z is the local z-order, and
    // the position is in the space of the game layer.
    struct Expect {
        const char* what;
        const eng::Node* node;
        eng::Vec2 pos;
        int z;
        float scaleX, scaleY;
    };
    // A position of (10000, 10000) parks an element far off the screen although it already exists.
    // The next button stands in its place but has scale 0, so it takes up no room. The score boxes
    // are 44 apart (27, 71, 115), and their digits share those positions at z 7, over the boxes at
    // z 5.
    const Expect fixed[] = {
        {"sky", game->sky, {512, 629}, 2, 1, 1},
        {"ground", game->ground, {512, 384}, 0, 1, 1},
        {"house front", game->houseFront, {512, 384}, 2, 1, 1},
        {"back button", game->homeButton(), {51, 665}, 1000, 0.8f, 1},
        {"help button", game->helpButton(), {51, 564}, 99, 1, 1},
        {"completion backdrop", game->completionBackdrop, {512, 384}, 1, 1, 1},
        {"next button", game->nextButton, {512, 150}, 2, 0, 0},
        {"sky particles", game->skyParticles, {512, 950}, 3, 1, 1},
        {"sun", game->sun, {668, 650}, 1, 0.8f, 0.8f},
        {"score box 1", game->scoreBoxes[0], {27, 739}, 5, 1, 1},
        {"score box 2", game->scoreBoxes[1], {71, 739}, 5, 1, 1},
        {"score box 3", game->scoreBoxes[2], {115, 739}, 5, 1, 1},
        {"spare score box", game->scoreBoxes[3], {10000, 10000}, 5, 1, 1},
        {"hundreds", game->scoreLabels[0], {27, 739}, 7, 1, 1},
        {"tens", game->scoreLabels[1], {71, 739}, 7, 1, 1},
        {"ones", game->scoreLabels[2], {115, 739}, 7, 1, 1},
        {"+5", game->plusFive, {10000, 10000}, 7, 1, 1},
        {"score caption", game->scoreCaption, {212, 739}, 7, 1, 1},
        {"wrong mark 1", game->wrongMarks[0], {10000, 10000}, 2, 1, 1},
        {"wrong mark 2", game->wrongMarks[1], {10000, 10000}, 2, 1, 1},
        {"red window", game->redWindow, {10000, 10000}, 1, 1, 1},
    };
    for (const Expect& e : fixed) {
        SCOPED_TRACE(e.what);
        // Has to be fatal, since the lines below read through the pointer.
        ASSERT_TRUE(e.node);
        EXPECT_TRUE(at(e.node, e.pos)) << e.node->getPositionX() << ", " << e.node->getPositionY();
        EXPECT_EQ(e.node->getLocalZOrder(), e.z);
        EXPECT_FLOAT_EQ(e.node->getScaleX(), e.scaleX);
        EXPECT_FLOAT_EQ(e.node->getScaleY(), e.scaleY);
        // The positions can only be compared with one another because each element is a direct
        // child of the game layer.
        EXPECT_EQ(e.node->getParent(), game);
    }
    EXPECT_EQ(game->sky->getFileName(), "phase4_sky.png");
    EXPECT_EQ(game->ground->getFileName(), "phase4_Ipad_Bottom.png");
    EXPECT_EQ(game->houseFront->getFileName(), "phase4_BG_Front_Part.png");
    EXPECT_FALSE(game->completionBackdrop->isVisible());
    for (auto* digit : game->scoreLabels) EXPECT_EQ(digit->getString(), "0");
    EXPECT_EQ(game->plusFive->getString(), "+5");
    EXPECT_EQ(game->plusFive->getFontSize(), 120);
    EXPECT_EQ(game->plusFive->getColor(), eng::Color3B::RED);
    EXPECT_EQ(game->scoreCaption->getString(), "Score");
    EXPECT_EQ(game->scoreCaption->getFontName(), "GROBOLD");
    // Only the upper limit is checked; the extra half unit leaves room for rounding.
    EXPECT_LE(game->scoreCaption->getRenderedWidth(), 120.5f) << "fitted to a width of 120";
    EXPECT_EQ(game->nextLabel->getParent(), game->nextButton);
    EXPECT_EQ(game->nextLabel->getString(), "NEXT");
    EXPECT_EQ(game->nextLabel->getLocalZOrder(), 10);
    // The label is a child of the button, so its height is measured from the button's lower edge:
    // in a button 100 high it would sit at 35.
    EXPECT_FLOAT_EQ(game->nextLabel->getPositionY(), game->nextButton->getContentSize().height / 2 - 15);
    EXPECT_EQ(game->nextLabel->getDimensions(), eng::Size(550, 70));
    EXPECT_EQ(dynamic_cast<eng::ParticleSystem*>(game->skyParticles)->getFileName(), "SkyParticle.plist");
    auto* sun = game->sun;
    ASSERT_TRUE(sun);
    // Without a current entry there would be no animation to read the name from.
    ASSERT_NE(sun->getCurrent(1), nullptr);
    EXPECT_EQ(sun->getCurrent(1)->animation->name, "idle");

    // The two particle layers and the panel, at 100.
    for (int n = 0; n < 2; ++n) {
        // The global handle does not keep the layer alive. lock() gives an empty pointer once the
        // layer is gone, so it is checked before use.
        auto particles = Phase4_Particle[size_t(n)].lock();
        ASSERT_TRUE(particles) << n;
        EXPECT_EQ(particles->getParent(), game);
        EXPECT_EQ(particles->getLocalZOrder(), 100);
    }
    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(phase_4Setting.lock().get(), panel);
    EXPECT_EQ(panel->layoutMode(), 2);
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    // The two arrow buttons are measured from the gear, so the check holds wherever the panel
    // itself stands.
    const eng::Vec2 gear = panel->button(1)->getPosition();
    ASSERT_TRUE(panel->nextButton() && panel->previousButton());
    EXPECT_TRUE(at(panel->nextButton(), {gear.x, gear.y - 100}));
    EXPECT_TRUE(at(panel->previousButton(), {gear.x, gear.y - 150}));
    // The moments 4.9 and 6.0 lie on either side of 5 s, when the wide display moves its panel,
    // and 12.0 lies after the whole opening.
    for (double t : {0.5, 4.9, 6.0, 12.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
}

TEST_F(Phase4Scene, BuildsTheHouseAfterOneAndAHalfSecondsWithTheWindowsClosed) {
    // One frame early, at about 1.483 s, there must be nothing yet, and at 1.5 s everything. This
    // pins the building of the house down to a single frame.
    advanceTo(h, entered, 1.5 - kFrame);
    EXPECT_EQ(game->speakers[0], nullptr) << "no house yet";
    advanceTo(h, entered, 1.5);
    // The expected places of one column. The frame and the window's tick share the place of the
    // back, and the speaker's tick that of the speaker.
    struct Column {
        eng::Vec2 back, word, left, right, speaker;
    };
    const Column columns[5] = {
        {{107, 118}, {106, 112}, {44, 174}, {179, 69}, {113, 340}},
        {{309, 118}, {309, 115}, {244, 174}, {380, 67}, {315, 334}},
        {{510, 118}, {509, 113}, {446, 174}, {581, 67}, {520, 336}},
        {{712, 118}, {713, 114}, {648, 173}, {784, 69}, {722, 336}},
        {{914, 118}, {915, 116}, {851, 176}, {987, 69}, {924, 333}},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("column " + std::to_string(i));
        const Column& c = columns[i];
        ASSERT_TRUE(game->windowBacks[i] && game->windowLabels[i] && game->leftShutters[i] && game->rightShutters[i] &&
                    game->windowFrames[i] && game->speakers[i] && game->speakerTicks[i] && game->windowTicks[i]);
        EXPECT_TRUE(at(game->windowBacks[i], c.back));
        EXPECT_TRUE(at(game->windowLabels[i], c.word));
        EXPECT_TRUE(at(game->leftShutters[i], c.left));
        EXPECT_TRUE(at(game->rightShutters[i], c.right));
        EXPECT_TRUE(at(game->windowFrames[i], c.back));
        EXPECT_TRUE(at(game->speakers[i], c.speaker));
        EXPECT_TRUE(at(game->speakerTicks[i], c.speaker));
        EXPECT_TRUE(at(game->windowTicks[i], c.back));
        // The anchor is the point that stays put while the shutter's scaleX goes to 0. At 0.16 the
        // left shutter folds towards its left edge, at 0.88 the right one towards its right edge.
        // The expected shutter positions are those of the anchors, not of the middles.
        EXPECT_EQ(game->leftShutters[i]->getAnchorPoint(), eng::Vec2(0.16f, 0.88f));
        EXPECT_EQ(game->rightShutters[i]->getAnchorPoint(), eng::Vec2(0.88f, 0.16f));
        EXPECT_EQ(game->windowFrames[i]->getLocalZOrder(), 1);
        EXPECT_EQ(game->speakers[i]->getFileName(), "phse4_ipad_Speaker_For_Normle.png");
        EXPECT_FALSE(game->speakerTicks[i]->isVisible());
        EXPECT_FALSE(game->windowTicks[i]->isVisible());
        for (auto* shutter : {game->leftShutters[i], game->rightShutters[i]}) {
            EXPECT_FLOAT_EQ(shutter->getScaleX(), 1.0f) << "closed";
            EXPECT_TRUE(drawnOver(shutter, game->windowLabels[i])) << "the word hides behind the shutters";
        }
        EXPECT_EQ(game->windowLabels[i]->getFontName(), kWordFont);
        EXPECT_EQ(game->windowLabels[i]->getColor(), eng::Color3B::BLACK);
        EXPECT_LE(game->windowLabels[i]->getRenderedWidth(), 100.5f) << "fitted to a width of 100";
        // The mismatch marks show over the window and the speaker they are put on.
        EXPECT_TRUE(drawnOver(game->redWindow, game->windowBacks[i]));
        // The red window and the marks exist from the start, before the house is built, so with an
        // equal z they would arrive earlier and lie underneath. They need the higher z to be seen.
        EXPECT_TRUE(drawnOver(game->redWindow, game->rightShutters[i]));
        EXPECT_TRUE(drawnOver(game->wrongMarks[1], game->redWindow));
        EXPECT_TRUE(drawnOver(game->wrongMarks[0], game->speakers[i]));
    }
}

// Instruction at 5.5 s, cut off at 9.5 s; the windows open at 6 s and close at 9 s, when the speakers
// start to listen.
TEST_F(Phase4Scene, OpensTheWindowsForThreeSecondsAfterTheInstruction) {
    // At 8.5 s the windows are still open, so this tap falls into the preview and must have no
    // effect.
    advanceTo(h, entered, 8.5);
    h.tap(game->speakers[2]);
    EXPECT_FALSE(game->speakerChosen) << "the speakers wait for the windows to close";

    advanceTo(h, entered, 12.0);
    struct Expect {
        double at;
        const char* file;
    };
    const Expect expected[] = {
        {5.5, Phase_4::kInstructions},
        {6.0, "Text window open.mp3"},
        {9.0, "Text window close.mp3"},
    };
    for (const Expect& e : expected) {
        auto t = firstPlay(h, e.file, entered);
        ASSERT_TRUE(t) << e.file;
        // Timers fire on whole frames, so one and a half frames, 0.025 s, are allowed: the opening
        // sound due at 6.0 passes from 5.975 to 6.025.
        EXPECT_NEAR(*t - entered, e.at, 1.5 * kFrame) << e.file;
    }
    // The early tap at 8.5 s must not have made a sound either.
    EXPECT_EQ(count(h.effectsPlayed(entered), "tap button.mp3"), 0);

    // The stop event is matched by the id of the play, so the end of some other sound is not taken
    // for the end of the instruction.
    uint32_t instruction = 0;
    for (auto& e : h.eventsOf("effect", entered))
        if (e.op == "play" && e.file == Phase_4::kInstructions) instruction = e.id;
    // Without this flag a missing stop event would pass unnoticed, because the loop would then
    // check nothing.
    bool cut = false;
    for (auto& e : h.eventsOf("effect", entered))
        if (e.op == "stop" && e.id == instruction) {
            EXPECT_NEAR(e.t - entered, 9.5, 1.5 * kFrame);
            cut = true;
        }
    EXPECT_TRUE(cut) << "the instruction stops after 4 s";
}

TEST_F(Phase4Scene, WindowsShowTheirWordsOnlyWhileOpen) {
    struct Moment {
        double at;
        bool open;
    };
    // The shutters start to move at 6 s and 9 s. Looking at 7.05 and 10.05 gives each move 1.05 s
    // to finish, while 5.9 and 8.95 lie just before the moves.
    const Moment moments[] = {{5.9, false}, {7.05, true}, {8.95, true}, {10.05, false}};
    for (const Moment& m : moments) {
        advanceTo(h, entered, m.at);
        for (int i = 0; i < 5; ++i)
            for (auto* shutter : {game->leftShutters[i], game->rightShutters[i]})
                EXPECT_NEAR(shutter->getScaleX(), m.open ? 0.0f : 1.0f, 1e-3f) << "window " << i << " at " << m.at;
        EXPECT_EQ(game->speakersReady, m.at > 9.0) << m.at;
    }
}

TEST_F(Phase4Scene, HelpButtonWorksFromFourSecondsOnAndRestsFourSecondsAfterATap) {
    advanceTo(h, entered, 3.9);
    // Half a frame is added so that a sound stamped with the present time is left out and one from
    // the next frame counts: from 3.9 s the list starts at about 3.908, and the next frame is at
    // about 3.917.
    double since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_TRUE(h.effectsPlayed(since).empty()) << "blocked during the first 4 s";

    advanceTo(h, entered, 4.1);
    since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    // The whole list is compared, order included. At 4.1 s the opening's own instruction, due at
    // 5.5 s, cannot mix in yet.
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"tap button.mp3", Phase_4::kInstructions}));
    EXPECT_TRUE(game->helpBusy);
    EXPECT_GT(game->helpButton()->getNumberOfRunningActions(), 0u);
    h.advance(0.3);
    EXPECT_NEAR(game->helpButton()->getScaleX(), 1.1f, 0.02f);

    // This is 3.9 s after the accepted tap at 4.1 s, just inside the rest.
    advanceTo(h, entered, 8.0);
    since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 0) << "4 s have not passed";

    // The help button's instruction plays out: nothing stops it.
    advanceTo(h, entered, 12.0);
    // By 12 s the rest is over and the opening's instruction was cut at 9.5 s, so the id found
    // below belongs to this tap.
    since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    uint32_t id = 0;
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "play" && e.file == Phase_4::kInstructions) id = e.id;
    ASSERT_NE(id, 0u);
    // Twice the 4 s after which the opening's instruction is cut, so a stop on the same delay
    // would show up.
    h.advance(8.0);
    for (auto& e : h.eventsOf("effect", since)) EXPECT_FALSE(e.op == "stop" && e.id == id);
}

TEST_F(Phase4Scene, TheSkyMoves) {
    const eng::Vec2 cloudStart = game->cloud->getPosition();
    // The wide tolerance allows for the drift of the cloud in the frame that has already run.
    EXPECT_TRUE(at(game->cloud, {1100, 734}, 3.0f));
    advanceTo(h, entered, 10.0);
    EXPECT_LT(game->cloud->getPositionX(), cloudStart.x - 500) << "the cloud drifts left";
    EXPECT_GE(game->cloud->getScaleX(), 0.9f);
    EXPECT_GT(game->birds[0]->getPositionX(), 500) << "bird 1 flies right";
    EXPECT_FALSE(game->birds[0]->isFlippedX());
    EXPECT_TRUE(at(game->birds[1], {1500, 650})) << "bird 2 waits 22 s";
    EXPECT_TRUE(at(game->birds[2], {1500, 560})) << "bird 3 waits 15 s";
    EXPECT_GT(game->birds[3]->getPositionX(), -200) << "the flock left after 5 s";
    for (auto* bird : game->birds) EXPECT_EQ(bird->getLocalZOrder(), 3);
    // rfind with position 0 tests for the beginning of the name only, since the frame number at
    // its end changes while the bird flaps.
    EXPECT_EQ(game->birds[2]->getFileName().rfind("phase4Bird_3_Animation_", 0), 0u) << "bird 3 flaps its own frames";
    advanceTo(h, entered, 20.5);
    EXPECT_GT(game->cloud->getPositionX(), 1200) << "the cloud starts over from the right";
    EXPECT_NEAR(game->cloud->getPositionY(), 723, 0.5f);
    EXPECT_TRUE(at(game->birds[0], {1500, 600})) << "bird 1 rests at the right";
    // Bird 1 is at rest by 20.5 s at the latest, so a wait of 22 s is over by 42.5 s.
    advanceTo(h, entered, 43.0);
    EXPECT_TRUE(game->birds[0]->isFlippedX()) << "bird 1 turns round after 22 s";
    EXPECT_LT(game->birds[0]->getPositionX(), 1500);
}

// Every second the sun queues a move chosen by the random source: funny_movment_1..3 or idle, each
// a second long, so the queue never grows.
TEST_F(Phase4Scene, TheSunQueuesARandomMoveEverySecond) {
    auto* sun = game->sun;
    ASSERT_TRUE(sun);
    struct Case {
        uint32_t random;
        const char* move;
    };
    // The values are 28, 29 and 30, which leave 0, 1 and 2 when divided by 4. Being larger than 3,
    // they also show that the remainder is taken.
    const Case cases[] = {{4 * 7 + 0, "funny_movment_1"}, {4 * 7 + 1, "funny_movment_2"}, {4 * 7 + 2, "funny_movment_3"}};
    double t = 2.0;
    for (const Case& c : cases) {
        advanceTo(h, entered, t);
        const auto previous = eng::setRandomSource([r = c.random] { return r; });
        // Moves queued before the source was changed still have to play. With a second for each
        // and at most two waiting, 4 s are enough for the forced move to come up.
        advanceTo(h, entered, t + 4.0);
        // Put back before the fatal check below, so that a failure cannot leave the fixed source
        // in place for later tests.
        eng::setRandomSource(previous);
        ASSERT_NE(sun->getCurrent(1), nullptr);
        EXPECT_EQ(sun->getCurrent(1)->animation->name, c.move) << c.random << " mod 4";
        EXPECT_FALSE(sun->getCurrent(1)->loop);
        EXPECT_LE(sun->getState().queued(1), 2u);
        t += 4.0;
    }
}

TEST_F(Phase4Scene, BackButtonLeavesForTheGameSelection) {
    advanceTo(h, entered, 2.0);
    const double since = h.time() + kFrame / 2;
    h.tap(game->homeButton());
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"tap button.mp3"}));
    // Touch and the timers must be off at once, while the scene is still there, so that nothing
    // more starts during the way out.
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(game->isScheduled("AfterLoading"));
    EXPECT_FALSE(game->isScheduled("RandomSet"));
    advanceTo(h, since, 2.05);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(Phase4Scene, BackKeyWorksFromFiveSecondsOnAndLeavesAtOnce) {
    advanceTo(h, entered, 4.5);
    // No half frame is added here: the key acts at once, so the scene event may carry the present
    // time and would otherwise be missed.
    double since = h.time();
    h.back();
    EXPECT_TRUE(h.eventsOf("scene", since).empty());

    advanceTo(h, entered, 5.1);
    since = h.time();
    h.back();
    // Fatal, because the next line reads the first event. One key press must lead to exactly one
    // change of scene.
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
    // At 5.1 s the windows, due at 6 s, have not opened yet, so their timer must be dropped on
    // leaving.
    EXPECT_FALSE(game->isScheduled("openWindowAction"));
}

// The tall phone in landscape: its own pictures, the layer moved right by 44 with the left-hand
// elements moved back, and the panel moved left by 44 when the game starts.
TEST(Phase4WideDisplay, UsesItsPicturesAndShiftsTheLayer) {
    // The fixture opens the usual window size, so this test makes its own harness instead of using
    // it.
    harness::Harness h({.width = 1136, .height = 640});
    // Checked first, because every expectation below belongs to the wide layout.
    ASSERT_TRUE(isIphone5);
    Phase_4* game = openPhase4(h);
    ASSERT_TRUE(game);
    const double entered = h.time();
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_EQ(game->sky->getFileName(), "phase4_iphon_sky.png");
    EXPECT_TRUE(at(game->sky, {512, 622}));
    EXPECT_EQ(game->sky->getLocalZOrder(), 1);
    EXPECT_EQ(game->ground->getFileName(), "phase4_iphon_bpttom.png");
    EXPECT_EQ(game->houseFront->getFileName(), "phase4_iphon_BG_Front_Part.png");
    EXPECT_EQ(game->houseFront->getLocalZOrder(), 1);
    // The layer adds 44 and the element takes 44 off: 7 + 44 = 51 on the screen. The sky, at 512,
    // is not moved back and goes along with the layer.
    EXPECT_TRUE(at(game->homeButton(), {51 - 44, 665}));
    EXPECT_TRUE(at(game->helpButton(), {51 - 44, 564}));
    EXPECT_TRUE(at(game->scoreBoxes[0], {27 - 44, 739}));
    EXPECT_TRUE(at(game->scoreCaption, {212 - 44, 739}));
    EXPECT_NEAR(harness::Harness::centerOf(game->homeButton()).x, 51, 0.5f) << "where the usual screen has it";

    // Read before the game starts at 5 s, so the shift is measured against the panel's own earlier
    // place and not a fixed number.
    const float panelX = game->settingPanel()->getPositionX();
    advanceTo(h, entered, 5.0);
    EXPECT_FLOAT_EQ(game->settingPanel()->getPositionX(), panelX - 44);
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->button(1)));
}
