// Build the word, the scene: its layout, the panel out of sight, the start-up timeline up to the
// first word, and the ways out (back button, back key) with the times they are answered.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/SettingPanel.hpp"
#include "tests/games/phase5_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase5_test;

namespace {

using harness::at;

class Phase5Scene : public ::testing::Test {
protected:
    void SetUp() override {
        game = openPhase5(h, {.types = {1}, .only = {{1, 4}, {1, 7}, {1, 20}}});
        ASSERT_TRUE(game);
        entered = h.time();
    }
    harness::Harness h;
    panel_test::StandInScreens screens;
    phase5* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(Phase5Scene, BuildsTheMachineWithThePanelOutOfSight) {
    advanceTo(h, entered, 1.1);  // the fade into the game is over
    EXPECT_EQ(game->background->getFileName(), "p5_BG_Back_Part_ipad.png");
    EXPECT_EQ(game->background->getLocalZOrder(), 1);
    EXPECT_EQ(game->machinePanel->getFileName(), "p5_Panle_ipad.png");
    EXPECT_EQ(game->machinePanel->getLocalZOrder(), 2);
    EXPECT_EQ(h.findSprites("p5_Animation_Wheel_2.png").size(), 10u);
    EXPECT_EQ(h.findSprites("p5_ANimation_Wheel_1.png").size(), 5u);
    EXPECT_TRUE(at(game->smallGears[5], {606, 665}));
    EXPECT_FLOAT_EQ(game->smallGears[5]->getScaleX(), 1.1f);
    EXPECT_TRUE(at(game->largeGears[4], {938, 510}));

    struct PipeCase {
        int n;
        eng::Vec2 at;
        int z;
    };
    // Pipes are numbered from 1 but stored from 0, so pipe 1 is pipes[0]. Pipes 3 and 4 lie almost
    // on the same spot, 7 units apart, and the higher z of 14 puts pipe 4 in front.
    for (const PipeCase& c : {PipeCase{1, {1050, 601}, 12}, PipeCase{2, {555, 602}, 12}, PipeCase{3, {110, 577}, 12},
                              PipeCase{4, {110, 584}, 14}, PipeCase{5, {87, 310}, 11}}) {
        eng::Sprite* pipe = game->pipes[size_t(c.n - 1)];
        EXPECT_EQ(pipe->getFileName(), "p5_pipe" + std::to_string(c.n) + ".png");
        EXPECT_TRUE(at(pipe, c.at)) << "pipe " << c.n;
        EXPECT_EQ(pipe->getLocalZOrder(), c.z) << "pipe " << c.n;
    }

    EXPECT_TRUE(at(game->wordLabel, {558, 604}));
    EXPECT_EQ(game->wordLabel->getFontSize(), 60);
    // The word, its window, the liquid and the dog food exist from the start with opacity 0; the
    // later steps only fade them in and out.
    EXPECT_EQ(game->wordLabel->getOpacity(), 0);
    EXPECT_EQ(game->wordWindow->getOpacity(), 0);
    EXPECT_EQ(game->windowLiquid->getOpacity(), 0);
    EXPECT_EQ(game->dogFood->getOpacity(), 0);
    EXPECT_FLOAT_EQ(game->dogFood->getScaleX(), 0.5f);
    EXPECT_TRUE(at(game->puppy, {1022, 181}));
    // A negative horizontal scale flips the picture. The shadow has to be flipped the same way,
    // and is slightly larger, or it would not match the puppy.
    EXPECT_FLOAT_EQ(game->puppy->getScaleX(), -0.25f) << "mirrored";
    EXPECT_FLOAT_EQ(game->puppyShadow->getScaleX(), -0.252f);
    EXPECT_FALSE(game->puppy->isEmpty()) << "the puppy files load";

    // Every piece slot is built whatever the word's length, and waits far outside the screen. The
    // letter is a child of its piece, so it moves along when the piece is dragged.
    for (int i = 0; i < phase5::kPieces; ++i) {
        EXPECT_TRUE(at(game->pieces[size_t(i)], {10000, 10000}));
        EXPECT_EQ(game->targets[size_t(i)]->getOpacity(), 0);
        EXPECT_EQ(game->pieceLetters[size_t(i)]->getParent(), game->pieces[size_t(i)]);
    }

    // Score, stars and buttons.
    EXPECT_TRUE(at(game->onesLabel, {116, 738}));
    EXPECT_TRUE(at(game->tensLabel, {70, 738}));
    EXPECT_TRUE(at(game->hundredsLabel, {27, 738}));
    EXPECT_EQ(game->scoreCaption->getString(), "Score");
    EXPECT_TRUE(game->scoreCaption->hasShadow());
    EXPECT_TRUE(at(game->plusFive, {512, 1100})) << "waits above the screen";
    // The indexes run from right to left, from x 880 for star 0 to 525 for star 9, which is why
    // filling them in index order starts at the right.
    EXPECT_TRUE(at(game->stars[0], {880, 739}));
    EXPECT_TRUE(at(game->stars[9], {525, 741}));
    EXPECT_EQ(game->stars[3]->getFileName(), "p5_Star_Back.png");
    EXPECT_TRUE(at(game->voiceButton, {974, 83}));
    EXPECT_TRUE(at(game->homeButton(), {40, 665}));
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleX(), 0.8f);
    // At 1000 the back button lies above the panel (100) and the completion popup (25), so it
    // stays reachable there. The help button, at 20, lies below the popup.
    EXPECT_EQ(game->homeButton()->getLocalZOrder(), 1000);
    EXPECT_TRUE(at(game->helpButton(), {141, 665}));
    EXPECT_EQ(game->helpButton()->getLocalZOrder(), 20);
    EXPECT_EQ(game->completionPopup->getScale(), 0);
    EXPECT_EQ(game->completionPopup->getLocalZOrder(), 25);
    EXPECT_EQ(game->nextButton->getOpacity(), 0);
    EXPECT_EQ(game->nextLabel->getString(), "NEXT");

    // The panel: mode 2, out of sight, its next-game button under the gear.
    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    // Both globals are weak references: lock() gives null once the object is gone. Comparing with
    // this game's own objects shows that they are alive and not left over from another game.
    EXPECT_EQ(p5_setting.lock().get(), panel);
    EXPECT_EQ(p5_part_call.lock().get(), game->particles);
    EXPECT_EQ(panel->layoutMode(), 2);
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    ASSERT_TRUE(panel->nextButton());
    EXPECT_FLOAT_EQ(panel->nextButton()->getPositionX(), panel->button(1)->getPositionX());
    EXPECT_FLOAT_EQ(panel->nextButton()->getPositionY(), panel->button(1)->getPositionY() - 100);
    // The samples reach from the loading phase to well past the first word, which begins at about
    // 9.8 s, so a panel that slides in late is noticed too.
    for (double t : {1.5, 3.0, 6.0, 20.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
}

TEST_F(Phase5Scene, ReportsItselfAndStartsWithTheInstructionThenTheFirstWord) {
    // The panel hides the promotion button, then the popup goes off and the screen view is sent.
    const std::vector<std::string> calls = harness::platformCallTexts(h, entered - 1);
    // The search list starts one second before the recorded entry time, because these calls can be
    // made while the scene is being built, before that time is read.
    auto hide = std::find(calls.begin(), calls.end(), "hideMore");
    auto popupOff = std::find(calls.begin(), calls.end(), "mainScreenFalse");
    auto screen = std::find(calls.begin(), calls.end(), "sendScreen:Lumirrow_phase5");
    ASSERT_NE(screen, calls.end()) << "analytics screen name";
    // Only the screen call is asserted to exist. If one of the other two were missing, its
    // iterator would be end(), which is not less than the one after it, so this comparison fails
    // as well.
    EXPECT_TRUE(hide < popupOff && popupOff < screen);
    EXPECT_FALSE(game->isTouchEnabled()) << "touches off from creation";
    EXPECT_FALSE(game->isKeypadEnabled());

    advanceTo(h, entered, kStart + 0.05);
    EXPECT_TRUE(game->isKeypadEnabled()) << "back key on with background_create";
    // Seven seconds into the word the last wave, which starts at 5.0 s, has arrived, so all the
    // entry sounds can be counted: three for a word such as "big".
    advanceTo(h, entered, kFirstWord + 7.0);

    auto instruction = firstPlay(h, "LET'S FEED THE DOG TO MAKE DOG FOOD BUILD THE WORDS BY DRAGGING THE LETTERS .mp3",
                                 entered);
    ASSERT_TRUE(instruction);
    EXPECT_NEAR(*instruction - entered, kInstruction, 2.5 * kFrame);
    const std::string word = game->currentWordSound();
    auto spoken = firstPlay(h, word, entered);
    ASSERT_TRUE(spoken) << word;
    // The word begins at 9.8 s and is spoken 0.5 s into its timeline, which gives 10.3 s.
    EXPECT_NEAR(*spoken - entered, kFirstWord + kWordShown, 2.5 * kFrame) << "the first word is spoken at 10.3 s";
    EXPECT_EQ(count(h.effectsPlayed(entered), "Button entry.mp3"), game->wordLength) << "one per arriving piece";
}

// The word's own timeline: shown and spoken at 0.5 s, gone at 3.6 s, target pipes from 3.8 s,
// pieces in three waves from 4.0 s, the hint hand at 4.7 s, touches at 5.0 s.
TEST_F(Phase5Scene, PresentsTheWordThenBringsInThePiecesInThreeWaves) {
    advanceTo(h, entered, kFirstWord + 0.02);
    // The offsets below count from the frame in which the word really began, so rounding during
    // the long start-up does not shift them.
    const double word = h.time() - kFrame;  // generate_lable ran in the last frame
    EXPECT_FALSE(game->isTouchEnabled());
    const int n = game->wordLength;
    // Pieces 0, 1 and 2 belong to three different waves, so a word needs at least three letters
    // for every wave to be tested.
    ASSERT_GE(n, 3) << game->wordText;

    advanceTo(h, word, 1.5);
    EXPECT_EQ(game->wordLabel->getOpacity(), 255) << "the word shows";
    EXPECT_EQ(game->wordLabel->getString(), game->wordText);
    advanceTo(h, word, 3.7);
    EXPECT_EQ(game->wordLabel->getOpacity(), 0);
    EXPECT_EQ(game->pipes[1]->getOpacity(), 0) << "pipe 2 hidden at 3.5 s";
    EXPECT_EQ(game->targets[0]->getOpacity(), 0);
    advanceTo(h, word, 4.35);
    for (int i = 0; i < n; ++i) EXPECT_EQ(game->targets[size_t(i)]->getOpacity(), 255) << "target " << i;
    EXPECT_FALSE(game->isTouchEnabled());

    // Waves: pieces 0, 3, 6 start at 4.0 s, 2, 5, 8 at 4.5 s, 1, 4, 7 at 5.0 s; each takes 0.5 s
    // and can be dragged 0.56 s after it arrives.
    const double waveOf[9] = {4.0, 5.0, 4.5, 4.0, 5.0, 4.5, 4.0, 5.0, 4.5};
    // A wave is ready 1.06 s after its start: 5.06, 5.56 and 6.06 s, plus one frame of grace. The
    // samples fall just after each, and 4.55 s comes before any of them. A piece that has not
    // started yet also has opacity 245.
    for (double t : {4.55, 5.1, 5.6, 6.1}) {
        advanceTo(h, word, t);
        for (int i = 0; i < n; ++i) {
            const bool ready = t >= waveOf[i] + 0.5 + 0.56 + kFrame;
            EXPECT_EQ(game->pieces[size_t(i)]->getOpacity(), ready ? 255 : 245) << "piece " << i << " at " << t;
        }
    }
    // Touches come on just as the last wave starts, so for about a second some pieces are still at
    // 245 while others can already be dragged.
    EXPECT_TRUE(game->isTouchEnabled()) << "touches on at 5.0 s";
    EXPECT_EQ(game->hintHand->getOpacity(), 255);
    EXPECT_TRUE(game->hintHand->isVisible());
}

TEST_F(Phase5Scene, BackButtonLeavesForTheGameSelectionAfterOneSecond) {
    advanceTo(h, entered, kFirstWord + 2.0);
    h.tap(game->homeButton());
    EXPECT_EQ(h.sceneName(), "phase5") << "no touch is taken during the presentation";

    // Had the earlier tap been taken, the scene would have changed long before this point, and the
    // checks below would not find the game running.
    advanceTo(h, entered, kFirstWord + kTouchesOn + 0.2);
    const double since = h.time() + kFrame / 2;
    h.tap(game->homeButton());
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    bool stopped = false;
    for (auto& e : h.eventsOf("effect", since)) stopped = stopped || e.op == "stopAll";
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(game->isTouchEnabled());
    // Stops at 0.9 s to show that the game is still there; the next advance passes the one-second
    // mark and leaves another second for the change of scene.
    h.advance(0.9);
    EXPECT_EQ(h.sceneName(), "phase5");
    h.advance(0.2 + 1.0);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

TEST_F(Phase5Scene, BackKeyWorksFromTheStartOnAndSwitchesItselfOff) {
    advanceTo(h, entered, 2.0);  // the fade into the game is over
    h.back();
    h.frames(2);
    EXPECT_EQ(h.sceneName(), "phase5") << "back key off during the loading phase";
    advanceTo(h, entered, kStart + 0.5);
    h.back();
    h.frames(1);
    // The first accepted press turns the key off at once, so a second press during the remaining
    // second cannot start leaving again.
    EXPECT_FALSE(game->isKeypadEnabled());
    h.advance(1.1);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

// The tall phone in landscape: its own pictures, the layer moved right by 44, the edges shifted back.
TEST(Phase5WideDisplay, ShiftsTheLayerAndCompensatesTheEdges) {
    harness::Harness h({.width = 1136, .height = 640});
    // The later expectations hold only for this display class, so the test stops here if the size
    // is not recognised.
    ASSERT_TRUE(isIphone5);
    phase5* game = openPhase5(h);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_EQ(game->background->getFileName(), "p5_BG_Back_Part_iphone5.png");
    EXPECT_EQ(game->machinePanel->getFileName(), "p5_Panel_iphone5.png");
    EXPECT_EQ(game->background->getLocalZOrder(), 0);
    // In design units the layer's shift of 44 is taken off again at the left edge, 40 - 44 = -4,
    // and added once more at the right edge, 974 + 44 = 1018, so both buttons keep to the edges of
    // the wider screen.
    EXPECT_TRUE(harness::pulledBackInside(game->homeButton(), {(40 - 44) * POSX(), game->homeButton()->getPositionY()}));
    EXPECT_TRUE(harness::pulledBackInside(game->voiceButton, {(974 + 44) * POSX(), game->voiceButton->getPositionY()}));
    h.advance(5.1);
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->button(1)));
}
