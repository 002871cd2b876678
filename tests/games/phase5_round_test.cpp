// Build the word, rounds: a completed word (star, "+5", score digits, the machine run with its
// sounds and the next word 5.1 s later) and a whole game of ten words with the completion popup,
// what still answers on it, and the next button's new game.
#include <gtest/gtest.h>

#include <set>

#include "tests/games/phase5_support.hpp"
#include "tests/menus/panel_support.hpp"

using namespace phase5_test;

namespace {

// Ten short words of type 1 (indexes 2..11), so a whole game can be played.
constexpr std::initializer_list<std::pair<int, int>> kTenWords = {{1, 2}, {1, 3}, {1, 4}, {1, 5},  {1, 6},
                                                                  {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}};

// Only a "stop" event carrying this very sound id counts, so a stop of another recording does not
// satisfy the check.
bool stoppedId(harness::Harness& h, uint32_t id, double since) {
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "stop" && e.id == id) return true;
    return false;
}

}  // namespace

// Plays one word and then samples the clock just before and just after each due moment, so that an
// event fails the test both when it comes early and when it comes late. All times count from the
// last placement.
TEST(Phase5Round, ACompletedWordLightsAStarScoresAndRunsTheMachine) {
    harness::Harness h;
    phase5* game = openPhase5(h, {.types = {1}, .only = kTenWords});
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), kFirstWord + 0.1);
    ASSERT_TRUE(waitForPieces(h, *game));
    // Index and recording are read before the word is built, because the game replaces them when
    // the next word begins and the checks below compare against these.
    const int firstIndex = game->wordIndex;
    const std::string word = game->currentWordSound();

    buildWord(h, *game);
    const double built = lastPlacement(h);
    advanceTo(h, built, 0.45);
    // The count starts at -1, so the first finished word makes it 0, which is also the index of
    // the star it lights.
    EXPECT_EQ(game->wordsDone, -1) << "checked 0.5 s after the placement";
    EXPECT_TRUE(game->isTouchEnabled());
    advanceTo(h, built, 0.55);
    EXPECT_EQ(game->wordsDone, 0);
    EXPECT_EQ(game->stars[0]->getFileName(), "p5_Star.png");
    EXPECT_EQ(game->stars[1]->getFileName(), "p5_Star_Back.png") << "stars fill from the right";
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_EQ(game->voiceButton->getOpacity(), 0);
    // Opacity doubles as the state of a piece: 245 while arriving, 255 when it can be dragged, 254
    // once placed and 250 here, after the word has been accepted.
    for (int i = 0; i < game->wordLength; ++i) EXPECT_EQ(game->pieces[size_t(i)]->getOpacity(), 250);

    // The machine run at 1.5 s: the word again, the looping machine, the word in the window.
    advanceTo(h, built, 1.45);
    // Half a frame past the present time puts the limit between two frames: sounds of the frame
    // just run are left out, those of the next one count.
    const double beforeRun = h.time() + kFrame / 2;
    advanceTo(h, built, 1.55);
    auto again = firstPlay(h, word, beforeRun);
    EXPECT_TRUE(again) << "the word is spoken again";
    bool machine = false;
    for (auto& e : h.eventsOf("effect", beforeRun)) machine = machine || (e.file == "Machine sound.mp3" && e.loop);
    EXPECT_TRUE(machine) << "the machine hums, looping";
    // Kept in a local while the machine runs, so the later checks ask about the sound of this run
    // and not about whatever the field holds by then.
    const uint32_t machineId = game->machineSoundId;
    for (int i = 0; i < game->wordLength; ++i) EXPECT_FALSE(h.isOnScreen(game->pieces[size_t(i)]));
    advanceTo(h, built, 1.5 + 0.3);
    EXPECT_EQ(game->wordWindow->getOpacity(), 255);
    EXPECT_EQ(game->wordLabel->getOpacity(), 255) << "the whole word shows in the window";

    // Score: the "+5" flies in, 5 points at 2.0 s, the digits change 0.9 s later with a burst.
    advanceTo(h, built, 1.95);
    // The score and its digits change separately: the number goes from 0 to 5 at 2.0 s, while the
    // label still reads "0" until 2.9 s. Comparing only the labels would miss the first step.
    EXPECT_EQ(game->score, 0);
    advanceTo(h, built, 2.05);
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->onesLabel->getString(), "0");
    const double beforeDigits = h.time() + kFrame / 2;
    advanceTo(h, built, 3.0);
    EXPECT_EQ(game->onesLabel->getString(), "5");
    auto burst = firstPlay(h, "particle 1.mp3", beforeDigits);
    ASSERT_TRUE(burst) << "a burst at the score";
    // The digits change at 2.0 + 0.9 = 2.9 s and the burst follows 0.05 s later, with two and a
    // half frames of tolerance for rounding to whole frames.
    EXPECT_NEAR(*burst - built, 2.9 + 0.05, 2.5 * kFrame);
    EXPECT_EQ(game->tensLabel->getString(), "0");
    EXPECT_EQ(game->hundredsLabel->getString(), "0");

    // The dog food drops out between 4.0 and 6.2 s.
    advanceTo(h, built, 4.3);
    EXPECT_EQ(game->dogFood->getOpacity(), 255);
    EXPECT_TRUE(h.isOnScreen(game->dogFood));
    EXPECT_FALSE(game->isTouchEnabled()) << "no touch during the machine run";

    // The next word 5.1 s after the run began; it stops the machine.
    advanceTo(h, built, 1.5 + 5.05);
    // The next word is due at 1.5 + 5.1 = 6.6 s, so the checks stand at 6.55 and 6.65 s. The
    // placement count is already back at -1, meaning no piece placed, while the old word index is
    // still in force.
    EXPECT_EQ(game->placedCount, -1);
    EXPECT_EQ(game->wordIndex, firstIndex) << "not yet";
    EXPECT_FALSE(stoppedId(h, machineId, built));
    advanceTo(h, built, 1.5 + 5.15);
    EXPECT_NE(game->wordIndex, firstIndex) << "the next word";
    EXPECT_TRUE(stoppedId(h, machineId, built));
    EXPECT_EQ(game->voiceButton->getOpacity(), 255);
    EXPECT_EQ(game->dogFood->getOpacity(), 0);
}

// Plays all ten words in SetUp, so each test starts just after the last placement, with the popup
// still to come. The selection holds exactly ten words, so a game without repeats uses every one.
// A failed ASSERT in SetUp keeps the test body from running.
class Phase5WholeGame : public ::testing::Test {
protected:
    void SetUp() override {
        game = openPhase5(h, {.types = {1}, .only = kTenWords});
        ASSERT_TRUE(game);
        advanceTo(h, h.time(), kFirstWord + 0.1);
        for (int w = 0; w < 10; ++w) {
            ASSERT_TRUE(waitForPieces(h, *game)) << "word " << w + 1;
            // Read before the word is built, while the index still belongs to it. The set drops
            // duplicates, so a repeated word would leave fewer than ten entries.
            indexes.insert(game->wordIndex);
            buildWord(h, *game);
        }
        built = lastPlacement(h);
    }
    harness::Harness h;
    panel_test::StandInScreens screens;
    phase5* game = nullptr;
    std::set<int> indexes;
    double built = 0;
};

TEST_F(Phase5WholeGame, TenDifferentWordsThenTheCompletionPopup) {
    EXPECT_EQ(indexes.size(), 10u) << "no word twice";
    // Popup 4.6 s after the machine run began (which is 1.5 s after the last placement).
    const double popupAt = built + 1.5 + 4.6;
    // The negative offset stops 0.05 s short of the popup, 6.05 s after the last placement.
    advanceTo(h, popupAt, -0.05);
    EXPECT_EQ(game->completionPopup->getScale(), 0);
    // One word takes the count from -1 to 0, so ten such steps alone would end at 9; by now it is
    // expected to stand one higher.
    EXPECT_EQ(game->wordsDone, 10);
    EXPECT_FALSE(game->voiceButton->isVisible());
    const double before = h.time() + kFrame / 2;
    advanceTo(h, popupAt, 1.3);
    EXPECT_EQ(game->completionPopup->getScale(), 1.0f);
    EXPECT_TRUE(h.isOnScreen(game->completionPopup->getChildren().front().get()));
    auto genius = firstPlay(h, "YOU ARE GENIUS.mp3", before);
    ASSERT_TRUE(genius);
    auto burst = firstPlay(h, "particle 2.mp3", before);
    ASSERT_TRUE(burst);
    EXPECT_NEAR(*burst - *genius, 1.2, 2.5 * kFrame) << "the big burst 1.2 s after the popup";
    // After the last word no further word comes to end the machine sound, so its stop has to
    // appear in the stretch that begins just before the popup.
    EXPECT_TRUE(stoppedId(h, game->machineSoundId, before)) << "the machine stops";
    EXPECT_EQ(game->nextButton->getOpacity(), 255);
    EXPECT_EQ(game->nextLabel->getOpacity(), 255);
    EXPECT_GT(game->nextButton->getNumberOfRunningActions(), 0u) << "the next button pulses";
    ASSERT_TRUE(game->settingPanel()->nextButton());
    EXPECT_GT(game->settingPanel()->nextButton()->getNumberOfRunningActions(), 0u) << "and the panel's next game";
    EXPECT_TRUE(game->isTouchEnabled());
    // Ten words at 5 points each give 50, shown as the digits 0, 5 and 0.
    EXPECT_EQ(game->score, 50);
    EXPECT_EQ(game->hundredsLabel->getString(), "0");
    EXPECT_EQ(game->tensLabel->getString(), "5");
    EXPECT_EQ(game->onesLabel->getString(), "0");
    for (eng::Sprite* star : game->stars) EXPECT_EQ(star->getFileName(), "p5_Star.png");

    // Voice, help and puppy do nothing now.
    const double since = h.time() + kFrame / 2;
    // The voice button is hidden by now, so the tap goes to its position. The sounds are checked
    // once after all three taps, so a late one from any of them would also fail.
    h.tap(game->voiceButton->getPosition());
    h.advance(0.7);
    h.tap(game->helpButton());
    h.advance(0.7);
    const eng::Rect box = game->puppy->getBoundingBox();
    h.tap(box.origin + eng::Vec2(box.size.width / 2, box.size.height / 2));
    h.advance(0.7);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
}

TEST_F(Phase5WholeGame, TheNextButtonStartsANewGameOnceThePopupHasSettled) {
    const double popupAt = built + 1.5 + 4.6;
    advanceTo(h, popupAt, 0.5);
    h.tap(game->nextButton->getPosition());
    h.advance(0.5);
    // The same button is tapped twice: at 0.5 s the tap must schedule nothing, at 1.2 s it must be
    // accepted.
    EXPECT_FALSE(game->isScheduled("ReplayeViwe")) << "the popup is still growing";
    advanceTo(h, popupAt, 1.2);
    const double since = h.time() + kFrame / 2;
    h.tap(game->nextButton->getPosition());
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_TRUE(game->isScheduled("ReplayeViwe"));
    h.advance(0.3 + 1.6);
    ASSERT_EQ(h.sceneName(), "Game 5") << "a new game of this scene (stand-in)";
}

// The real replay: a fresh game with a clean score.
TEST(Phase5Replay, ReplayGivesAFreshGame) {
    harness::Harness h;
    phase5* game = openPhase5(h, {.types = {1}, .only = kTenWords});
    ASSERT_TRUE(game);
    h.advance(1.5);  // the fade into the game is over
    // A score is put in by hand so that a value carried over into the new game would show.
    game->score = 35;
    game->ReplayeViwe();
    h.advance(1.6);
    auto* fresh = h.find<phase5>();
    ASSERT_TRUE(fresh);
    // The old pointer is only compared, never followed, since its game may be gone after the scene
    // change.
    EXPECT_NE(fresh, game);
    EXPECT_EQ(fresh->score, 0);
    EXPECT_EQ(fresh->wordsDone, -1);
    EXPECT_EQ(h.sceneName(), "phase5");
}

// The popup leaves the back button in use: the wait covers its one second of delay and then the
// change of scene.
TEST_F(Phase5WholeGame, TheBackButtonStillLeavesFromThePopup) {
    advanceTo(h, built + 1.5 + 4.6, 1.2);
    h.tap(game->homeButton());
    h.advance(1.0 + 1.1);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}
