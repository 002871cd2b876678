// Listen and tap played the way a child plays it: right and wrong taps, the score, the side column,
// the second level, the end with its NEXT button, and the voice, help and machine taps.
#include <gtest/gtest.h>

#include <set>

#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/SettingPanel.hpp"
#include "tests/games/phase1_support.hpp"

using namespace phase1_test;

namespace {

const std::set<std::string> kPraise = {"AMAZING_13.mp3", "CORRECT_13.mp3", "EXCELLENT_13.mp3"};
const std::set<std::string> kCorrection = {"a_aw_13.mp3", "incorrect_13.mp3", "no_13.mp3"};

// Voices of a set played at or after `since`.
int played(const harness::Harness& h, const std::set<std::string>& set, double since) {
    int n = 0;
    for (auto& f : h.effectsPlayed(since)) n += set.count(f) ? 1 : 0;
    return n;
}

// Did something stop the effect with this id at or after `since`?
bool stopped(const harness::Harness& h, uint32_t id, double since) {
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "stop" && e.id == id) return true;
    return false;
}

// The machine's animation on track 1 and the ones queued after it.
std::vector<std::string> machineAnimations(eng::Node* machine) {
    std::vector<std::string> out;
    auto* s = dynamic_cast<eng::SkeletonAnimation*>(machine);
    if (!s) return out;
    if (auto* e = s->getCurrent(1); e && e->animation) out.push_back(e->animation->name);
    return out;
}

eng::Vec2 machinePoint(const phase1& game) {
    const eng::Rect box = game.machine->getBoundingBox();
    return game.convertToWorldSpace({box.getMidX(), box.getMidY()});
}

class ListenAndTapPlay : public ::testing::Test {
protected:
    void SetUp() override {
        game = openListenAndTap(h);
        ASSERT_TRUE(game);
        entered = h.time();
        advanceTo(h, entered, 10.9);  // the first doors take taps
        ASSERT_TRUE(doorsAnswerable(*game));
    }
    // Plays `turns` right answers, each as soon as the doors take taps; returns the words spoken.
    std::vector<Word> playRightAnswers(int turns) {
        std::vector<Word> spoken;
        for (int turn = 1; turn <= turns; ++turn) {
            SCOPED_TRACE("turn " + std::to_string(turn));
            EXPECT_TRUE(waitForDoors(h, *game));
            spoken.push_back({RandomWord_type, game->rightWord});
            tapSpokenWord(h, *game);
            lastTap = h.time();
        }
        return spoken;
    }

    harness::Harness h;
    phase1* game = nullptr;
    double entered = 0;
    double lastTap = 0;
};

}  // namespace

// The tap: burst, tick, touches off for 3.5 s, the word in the side column, "+5" flying. 0.5 s: the
// doors close and the score counts; 0.51 s: the word once more; 1.1 s: praise; 1.4 s: the new
// digits; 1.9 s: the next word; 3.0 s: the doors reopen; 4.0 s: they take taps.
TEST_F(ListenAndTapPlay, ARightAnswerIsRewardedAndTheNextTurnFollows) {
    const Word answered{RandomWord_type, game->rightWord};
    const std::string text = spokenText(*game);
    const double before = h.time() + kFrame / 2;
    const int door = tapSpokenWord(h, *game);
    ASSERT_EQ(door, game->rightDoor);
    const double tapped = h.time();

    EXPECT_EQ(game->doorMarks[door - 1]->getFileName(), "p1_righ-tbutton.png");
    EXPECT_TRUE(h.isOnScreen(game->doorMarks[door - 1]));
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_TRUE(game->puff->isVisible());
    EXPECT_EQ(game->totalRight, 1);
    EXPECT_EQ(game->used[answered.index], 1);
    h.frames(1);
    EXPECT_EQ(game->sideTexts[0]->getString(), text);
    EXPECT_EQ(game->sideTexts[0]->getFontSize(), game->doorWords[door - 1]->getFontSize());
    EXPECT_EQ(game->sideTexts[1]->getString(), "?");
    ASSERT_TRUE(firstPlay(h, "particle 1.mp3", before));
    EXPECT_NEAR(*firstPlay(h, "particle 1.mp3", before) - tapped, kFrame, 1e-6);

    advanceTo(h, tapped, 0.3);
    EXPECT_NEAR(game->plusFive->getPositionY(), 550, 0.5);
    EXPECT_FLOAT_EQ(game->plusFive->getScale(), 1.5f);
    EXPECT_EQ(game->plusFive->getFontSize(), 120);
    EXPECT_TRUE(h.isOnScreen(game->plusFive));

    advanceTo(h, tapped, 0.5);
    EXPECT_EQ(game->score, 5);
    for (int d = 1; d <= 5; d += 2) EXPECT_EQ(game->doorPanels[d - 1]->getOpacity(), phase1::kDoorClosing) << d;
    EXPECT_EQ(game->scoreLabels[0]->getString(), "0") << "the digits change later";
    advanceTo(h, tapped, 0.9 + kFrame);
    EXPECT_NEAR(game->plusFive->getPositionY(), 1100, 0.5) << "back above the screen";

    advanceTo(h, tapped, 1.4);
    EXPECT_EQ(game->scoreLabels[0]->getString(), "5");
    EXPECT_EQ(game->scoreLabels[1]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[2]->getString(), "0");

    advanceTo(h, tapped, 1.9 - kFrame);
    EXPECT_EQ(game->rightWord, answered.index);
    advanceTo(h, tapped, 1.9);
    EXPECT_NE(game->rightWord, answered.index) << "an answered index is not spoken again";
    advanceTo(h, tapped, 3.0);
    EXPECT_EQ(game->doorPanels[0]->getOpacity(), phase1::kDoorOpening);
    EXPECT_FALSE(game->isTouchEnabled());
    advanceTo(h, tapped, 3.5);
    EXPECT_TRUE(game->isTouchEnabled());
    EXPECT_FALSE(doorsAnswerable(*game));
    advanceTo(h, tapped, 4.0);
    EXPECT_TRUE(doorsAnswerable(*game));

    struct Heard {
        double at;
        std::string file;
    };
    const Heard heard[] = {
        {kFrame, "particle 1.mp3"},
        {0.5, "Text Button close.mp3"},
        {0.5 + kFrame, "particle 1.mp3"},  // the score box burst
        {0.51, wordSound(answered.type, answered.index)},
        {3.1, "Text Button open.mp3"},
        {3.4, wordSound(RandomWord_type, game->rightWord)},
    };

    for (const Heard& e : heard) {
        SCOPED_TRACE(e.file + " at " + std::to_string(e.at));
        auto t = firstPlay(h, e.file, tapped + e.at - 1.5 * kFrame);
        ASSERT_TRUE(t.has_value());
        EXPECT_NEAR(*t - tapped, e.at, 1.5 * kFrame);
    }
    EXPECT_EQ(played(h, kPraise, before), 1);
    for (auto& e : h.eventsOf("effect", before))
        if (e.op == "play" && kPraise.count(e.file)) {
            EXPECT_NEAR(e.t - tapped, 1.1, 1.5 * kFrame);
        }
}

// A wrong tap closes only that door, with a cross and a correction voice; the right door stays
// open and still answers. A second wrong tap within 2.6 s gets no voice; the right tap that follows
// is praised all the same.
TEST_F(ListenAndTapPlay, WrongTapsCloseOnlyTheirDoorAndCostNothing) {
    std::vector<int> wrong;
    for (int d : {1, 3, 5})
        if (d != game->rightDoor) wrong.push_back(d);
    ASSERT_EQ(wrong.size(), 2u);
    const double before = h.time() + kFrame / 2;
    tapDoor(h, *game, wrong[0]);
    const double tapped = h.time();
    EXPECT_EQ(game->doorMarks[wrong[0] - 1]->getFileName(), "p1_rong-button.png");
    EXPECT_TRUE(h.isOnScreen(game->doorMarks[wrong[0] - 1]));
    EXPECT_EQ(game->doorPanels[wrong[0] - 1]->getOpacity(), phase1::kDoorTappedWrong);
    EXPECT_TRUE(game->isTouchEnabled());

    advanceTo(h, tapped, 0.1);
    EXPECT_EQ(game->doorPanels[wrong[0] - 1]->getOpacity(), phase1::kDoorClosing);
    EXPECT_EQ(game->doorPanels[wrong[1] - 1]->getOpacity(), phase1::kDoorOpen);
    EXPECT_EQ(game->doorPanels[game->rightDoor - 1]->getOpacity(), phase1::kDoorOpen);
    EXPECT_EQ(count(h.effectsPlayed(before), "Text Button close.mp3"), 1);
    EXPECT_EQ(played(h, kCorrection, before), 1);
    advanceTo(h, tapped, 0.7);
    EXPECT_EQ(game->doorPanels[wrong[0] - 1]->getOpacity(), phase1::kDoorClosed);
    EXPECT_EQ(game->doors[wrong[0] - 1]->getFileName(), "p1_close-button.png");
    h.tap(game->doorPanels[wrong[0] - 1]);
    EXPECT_EQ(game->doorMarks[wrong[0] - 1]->getOpacity(), 0) << "a closed door does not answer";

    advanceTo(h, tapped, 1.0);
    tapDoor(h, *game, wrong[1]);
    advanceTo(h, tapped, 1.3);
    EXPECT_EQ(played(h, kCorrection, before), 1) << "within 2.6 s of the first correction";
    EXPECT_EQ(game->score, 0);
    EXPECT_EQ(game->totalRight, 0);

    tapSpokenWord(h, *game);
    const double right = h.time();
    advanceTo(h, right, 1.2);
    EXPECT_EQ(played(h, kPraise, before), 1) << "the right tap lets the praise through";
    EXPECT_EQ(game->score, 5);
}

// The praise keeps the sound flag down for 2.6 s, but the next word (1.9 s after the tap) raises it
// again; the first wrong tap of the next turn is corrected.
TEST_F(ListenAndTapPlay, TheNextWordLetsACorrectionFollowThePraise) {
    tapSpokenWord(h, *game);
    const double tapped = h.time();
    advanceTo(h, tapped, 1.1);
    EXPECT_EQ(played(h, kPraise, tapped), 1);
    EXPECT_EQ(game->voice.soundFlag(), 0);
    advanceTo(h, tapped, 1.9);
    EXPECT_EQ(game->voice.soundFlag(), 1) << "set again by the new word";
    ASSERT_TRUE(waitForDoors(h, *game));
    const double before = h.time() + kFrame / 2;
    tapDoor(h, *game, wrongDoor(*game));
    h.advance(0.1);
    EXPECT_EQ(played(h, kCorrection, before), 1);
}

// Two fingers on the right door in the same frame give one right answer, not two: the first one
// switches the touches off before the second arrives.
TEST_F(ListenAndTapPlay, TwoFingersOnTheRightDoorAnswerOnce) {
    const eng::Vec2 p = harness::Harness::centerOf(game->doorPanels[game->rightDoor - 1]);
    h.touchDown(p, 0);
    h.touchDown(p + eng::Vec2(10, 10), 1);
    h.frames(1);
    h.touchUp(p, 0);
    h.touchUp(p + eng::Vec2(10, 10), 1);
    h.frames(1);
    EXPECT_EQ(game->totalRight, 1);
    EXPECT_EQ(game->foundInLevel, 1);
    h.advance(1.5);
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->sideTexts[1]->getString(), "?");
}

// In level 1 doors 2 and 4 never open: a tap where they are does nothing; neither does a tap on a
// door that is still opening.
TEST(ListenAndTapDoors, OnlyOpenDoorsOfTheLevelAnswer) {
    harness::Harness h;
    phase1* game = openListenAndTap(h);
    const double entered = h.time();
    advanceTo(h, entered, 10.0);
    double before = h.time() + kFrame / 2;
    tapDoor(h, *game, game->rightDoor);
    EXPECT_EQ(game->totalRight, 0) << "still opening";
    advanceTo(h, entered, 11.0);
    before = h.time() + kFrame / 2;
    for (int door : {2, 4}) {
        h.tap(harness::Harness::centerOf(game->doorPanels[door - 1]));
        EXPECT_FALSE(game->doorMarks[door - 1]->isVisible());
    }
    h.advance(0.5);
    EXPECT_EQ(played(h, kCorrection, before), 0);
    EXPECT_EQ(game->totalRight, 0);
    EXPECT_TRUE(doorsAnswerable(*game));
}

// Six right words: the side column fills box by box, then resets to "?" with the level popup from
// 0.5 s to 2 s and the cheer; from then on all five doors open and any of them can be the right one.
TEST_F(ListenAndTapPlay, SixRightWordsOpenTheSecondLevel) {
    std::vector<Word> spoken = playRightAnswers(5);
    h.frames(1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game->sideTexts[i]->getString(), wordText(spoken[size_t(i)].type, spoken[size_t(i)].index)) << i;
    EXPECT_EQ(game->sideTexts[5]->getString(), "?");

    ASSERT_TRUE(waitForDoors(h, *game));
    EXPECT_EQ(game->level, 1);
    const double before = h.time() + kFrame / 2;
    tapSpokenWord(h, *game);
    const double tapped = h.time();
    h.frames(1);
    EXPECT_EQ(game->level, 2);
    EXPECT_EQ(game->foundInLevel, 0);
    for (auto* text : game->sideTexts) {
        EXPECT_EQ(text->getString(), "?");
        EXPECT_EQ(text->getFontSize(), 50);
    }
    EXPECT_EQ(count(h.effectsPlayed(before), "cheer claping.mp3"), 1);
    advanceTo(h, tapped, 0.5);
    EXPECT_EQ(game->levelPopup->getOpacity(), 0);
    advanceTo(h, tapped, 0.7);
    EXPECT_FALSE(game->isTouchEnabled());
    advanceTo(h, tapped, 0.7 + kFrame);
    EXPECT_TRUE(game->isTouchEnabled()) << "the level change gives the touches back after 0.7 s";
    advanceTo(h, tapped, 1.0);
    EXPECT_EQ(game->levelPopup->getOpacity(), 255);
    advanceTo(h, tapped, 2.0 + kFrame);
    EXPECT_EQ(game->levelPopup->getOpacity(), 0);

    advanceTo(h, tapped, 3.0);
    for (int door = 1; door <= 5; ++door)
        EXPECT_EQ(game->doorPanels[door - 1]->getOpacity(), phase1::kDoorOpening) << door;
    EXPECT_EQ(count(h.effectsPlayed(tapped), "Text Button open.mp3"), 0);
    advanceTo(h, tapped, 3.1);
    EXPECT_EQ(count(h.effectsPlayed(tapped), "Text Button open.mp3"), 5);

    // Level 2 puts the right word behind any of the five doors.
    std::set<int> rightDoors;
    for (int turn = 0; turn < 5; ++turn) {
        ASSERT_TRUE(waitForDoors(h, *game));
        rightDoors.insert(game->rightDoor);
        EXPECT_EQ(doorsShowing(*game, spokenText(*game)), std::vector<int>{game->rightDoor});
        tapSpokenWord(h, *game);
    }
    EXPECT_GE(rightDoors.size(), 2u);
}

// Twelve right words: score 060; 3.0 s after the last tap the doors reopen with their praise
// stickers, the column folds away; 4.5 s after it the dark cover and the pulsing NEXT button show;
// NEXT starts a new game. No word repeats as the spoken word in the whole game.
TEST_F(ListenAndTapPlay, TwelveRightWordsEndTheGameWithANextButton) {
    std::vector<Word> spoken = playRightAnswers(12);
    const double tapped = lastTap;
    std::set<int> indexes;
    for (const Word& w : spoken) indexes.insert(w.index);
    EXPECT_EQ(indexes.size(), 12u) << "an answered index is never the spoken word again, in any type";

    h.frames(1);
    EXPECT_EQ(game->totalRight, 13);
    advanceTo(h, tapped, 1.9 + kFrame);
    EXPECT_EQ(game->rightWord, spoken.back().index) << "no thirteenth word";
    EXPECT_FALSE(game->isScheduled("sound_play_continuous"));

    advanceTo(h, tapped, 3.0);
    EXPECT_EQ(count(h.effectsPlayed(tapped), "Great Cheer.mp3"), 1);
    EXPECT_EQ(game->totalRight, 18);
    EXPECT_FALSE(game->voiceButton->isVisible());
    EXPECT_EQ(game->rays->getOpacity(), 255);
    advanceTo(h, tapped, 3.2);
    for (int door = 1; door <= 5; ++door) {
        EXPECT_FALSE(h.isOnScreen(game->doorWords[door - 1])) << door;
        EXPECT_EQ(game->doorPraise[door - 1]->getOpacity(), 255) << door;
    }
    advanceTo(h, tapped, 3.5 + kFrame);
    EXPECT_EQ(count(h.effectsPlayed(tapped), "particle 2.mp3"), 1);
    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel && panel->nextButton());
    EXPECT_GT(panel->nextButton()->getNumberOfRunningActions(), 0u) << "the panel's next game pulses";

    advanceTo(h, tapped, 4.2);
    for (auto* box : game->sideBoxes) EXPECT_EQ(box->getScale(), 0);
    EXPECT_EQ(game->darkCover->getOpacity(), 0);
    EXPECT_EQ(game->scoreLabels[2]->getString() + game->scoreLabels[1]->getString() + game->scoreLabels[0]->getString(),
              "060");
    EXPECT_EQ(game->score, 60);

    // The doors answer nothing any more; the machine still says the last word, once.
    const double before = h.time() + kFrame / 2;
    for (int door = 1; door <= 5; ++door) tapDoor(h, *game, door);
    h.tap(machinePoint(*game));
    advanceTo(h, tapped, 4.5 - kFrame);
    EXPECT_EQ(game->score, 60);
    EXPECT_EQ(played(h, kCorrection, before) + played(h, kPraise, before), 0);
    EXPECT_FALSE(h.isOnScreen(game->nextButton));

    advanceTo(h, tapped, 4.5);
    EXPECT_EQ(game->darkCover->getOpacity(), 255);
    EXPECT_TRUE(h.isOnScreen(game->nextButton));
    EXPECT_TRUE(h.isOnScreen(game->nextCaption));
    EXPECT_EQ(game->rays->getOpacity(), 0);
    advanceTo(h, tapped, 20.0);
    EXPECT_EQ(count(h.effectsPlayed(before), wordSound(spoken.back().type, spoken.back().index)), 1)
        << "no repetition under the celebration";
    EXPECT_GE(game->nextButton->getScale(), 1.8f - 1e-3f);

    const double next = h.time() + kFrame / 2;
    h.tap(game->nextButton);
    EXPECT_EQ(h.effectsPlayed(next), std::vector<std::string>{"tap button.mp3"});
    EXPECT_FALSE(game->isTouchEnabled());
    h.advance(0.3);
    auto scenes = h.eventsOf("scene", next);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].name, "phase1");
    h.advance(1.6);
    auto* fresh = h.find<phase1>();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->score, 0);
    EXPECT_EQ(fresh->level, 1);
}

// The voice button says the word again 0.5 s after the tap, ignores taps for 2.1 s and makes the
// repetition every 6.0 s.
TEST_F(ListenAndTapPlay, TheVoiceButtonSpeaksTheWordAgain) {
    advanceTo(h, entered, 12.0);
    const std::string word = wordSound(RandomWord_type, game->rightWord);
    const uint32_t lastWord = game->wordEffectId;
    const double before = h.time() + kFrame / 2;
    h.tap(game->voiceButton);
    const double tapped = h.time();
    EXPECT_TRUE(stopped(h, lastWord, before));
    EXPECT_EQ(machineAnimations(game->machine), std::vector<std::string>{"Talk"});
    advanceTo(h, tapped, 1.0);
    h.tap(game->voiceButton);
    advanceTo(h, tapped, 2.1 + kFrame);
    h.tap(game->voiceButton);
    const double third = h.time();
    advanceTo(h, third, 6.6);

    std::vector<double> times;
    for (auto& e : h.eventsOf("effect", before))
        if (e.op == "play" && e.file == word) times.push_back(e.t);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[0] - tapped, 0.5, 1.5 * kFrame);
    EXPECT_NEAR(times[1] - third, 0.5, 1.5 * kFrame) << "the tap at 1.0 s was ignored";
    EXPECT_NEAR(times[2] - third, 6.5, 1.5 * kFrame) << "repeated every 6.0 s, spoken 0.5 s after";
}

// Help: "tap button.mp3" and the instructions at once, the repetition every 5.0 s, taps ignored for
// 3.6 s; no new turn starts.
TEST_F(ListenAndTapPlay, TheHelpButtonRepeatsTheInstructions) {
    advanceTo(h, entered, 12.0);
    const int word = game->rightWord;
    const double before = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    const double tapped = h.time();
    EXPECT_EQ(h.effectsPlayed(before), (std::vector<std::string>{"tap button.mp3", phase1::kInstructions}));
    advanceTo(h, tapped, 3.0);
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(before), phase1::kInstructions), 1) << "ignored while the button moves";
    advanceTo(h, tapped, 5.5 - 2 * kFrame);
    EXPECT_EQ(count(h.effectsPlayed(before), wordSound(RandomWord_type, word)), 0);
    advanceTo(h, tapped, 5.5 + kFrame);
    EXPECT_EQ(count(h.effectsPlayed(before), wordSound(RandomWord_type, word)), 1) << "repeated every 5.0 s";
    EXPECT_EQ(game->rightWord, word);
    EXPECT_FALSE(game->isScheduled("random_sound_generate")) << "the instructions start no turn now";
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(before), phase1::kInstructions), 2);
}

// The machine: its tap animation, the word 1.8 s later, no second tap for 3.5 s, the repetition
// every 8.0 s.
TEST_F(ListenAndTapPlay, TappingTheMachineMakesItSayTheWord) {
    advanceTo(h, entered, 12.0);
    const std::string word = wordSound(RandomWord_type, game->rightWord);
    const double before = h.time() + kFrame / 2;
    h.tap(machinePoint(*game));
    const double tapped = h.time();
    EXPECT_EQ(game->machineTapAllowed, 0);
    std::set<std::string> shown;
    for (int i = 0; i < 120; ++i) {
        h.frames(1);
        for (auto& name : machineAnimations(game->machine)) shown.insert(name);
        if (i == 60) h.tap(machinePoint(*game));  // 2 s after the first: ignored
    }
    EXPECT_TRUE(shown.count("Tap_1_1") && shown.count("Tap_1_2"));
    advanceTo(h, tapped, 3.5 - kFrame);
    EXPECT_EQ(game->machineTapAllowed, 0);
    advanceTo(h, tapped, 3.5);
    EXPECT_EQ(game->machineTapAllowed, 1);
    advanceTo(h, tapped, 8.6);

    std::vector<double> times;
    for (auto& e : h.eventsOf("effect", before))
        if (e.op == "play" && e.file == word) times.push_back(e.t);
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0] - tapped, 1.8, 1.5 * kFrame);
    EXPECT_NEAR(times[1] - tapped, 8.5, 1.5 * kFrame) << "repeated every 8.0 s, spoken 0.5 s after";
}

// During the loading phase the buttons and the machine answer, but there is no word to say yet.
TEST(ListenAndTapLoading, NoWordIsSpokenBeforeTheFirstTurn) {
    harness::Harness h;
    phase1* game = openListenAndTap(h);
    const double entered = h.time();
    advanceTo(h, entered, 1.5);
    h.tap(game->voiceButton);
    h.tap(machinePoint(*game));
    advanceTo(h, entered, 9.6 - kFrame);
    for (auto& f : h.effectsPlayed(entered)) EXPECT_NE(f.rfind("word", 0), 0u) << f;
    advanceTo(h, entered, 11.2);
    ASSERT_NE(game->rightWord, 0);
    EXPECT_GE(count(h.effectsPlayed(entered), wordSound(RandomWord_type, game->rightWord)), 1);
}
