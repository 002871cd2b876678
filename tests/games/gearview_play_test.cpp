// Gears played the way a child plays them: speakers that say their words, right and wrong drops,
// the score, the help button, quick drags one after the other, a second finger, and the whole game
// to the well-done popup and its NEXT button.
#include <gtest/gtest.h>

#include <set>

#include "effects/HintAnimation.hpp"
#include "effects/VoiceFeedback.hpp"
#include "menus/SettingPanel.hpp"
#include "tests/games/gearview_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace gearview_test;

namespace {

std::set<std::string> englishPraise() {
    std::set<std::string> out;
    for (int i = 0; i < kFullPraiseFiles; ++i) out.insert(fullPraiseFile(i, 13));
    return out;
}

using harness::at;

// Plays at or after `since` of `file`, as times relative to `origin`.
std::vector<double> playsOf(const harness::Harness& h, const std::string& file, double since, double origin) {
    std::vector<double> out;
    for (auto& e : h.eventsOf("effect", since))
        if (e.op == "play" && e.file == file) out.push_back(e.t - origin);
    return out;
}

class GearsPlay : public ::testing::Test {
protected:
    void SetUp() override {
        game = openGears(h, {.layout = 1});
        ASSERT_TRUE(game);
        entered = h.time();
        drawWordsWith(h, entered, typeOneWords(kWords));
        advanceTo(h, entered, 12.6);
        ASSERT_EQ(game->dragState, GearView::kDragFree);
    }
    // Picks gear k up and brings it onto its speaker in one move; returns the time of the drop.
    double dropOnItsSpeaker(int k) {
        h.touchDown(centre(game->wordGears[k]));
        h.frames(1);
        h.touchMove(fingerOverSpeaker(*game, k));
        h.frames(1);
        EXPECT_TRUE(game->bigGears[k]->isVisible()) << "gear " << k << " placed";
        const double dropped = h.time();
        h.touchUp(fingerOverSpeaker(*game, k));
        h.frames(1);
        return dropped;
    }

    harness::Harness h;
    GearView* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(GearsPlay, TheWordsAreOnTheGearsAndTheSpeakersKnowThem) {
    for (int k = 0; k < GearView::kSlots; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(game->slots.word(k), (Word{1, kWords[k]}));
        EXPECT_EQ(game->wordTexts[k]->getString(), wordText(1, kWords[k]));
        EXPECT_EQ(game->speakers[k]->getTag(), kWords[k]);
        EXPECT_EQ(game->dragBoxes[k]->getTag(), kWords[k]);
        EXPECT_FALSE(game->dragBoxes[k]->isVisible());
        EXPECT_TRUE(at(game->dragBoxes[k], game->wordGears[k]->getPosition()));
        EXPECT_FLOAT_EQ(game->dragBoxes[k]->getScaleX(), k < 5 ? 1.0f : 0.8f);
    }
}

// A speaker: its ring goes, it squashes and springs back, says its word, and the arrow pops up on
// it. While it is still moving a second tap says nothing.
TEST_F(GearsPlay, ASpeakerSaysItsWord) {
    struct Case {
        int slot;
        float squash, rest;
    };
    for (const Case c : {Case{3, 0.9f, 1.0f}, Case{6, 0.6f, 0.7f}}) {
        SCOPED_TRACE(c.slot);
        const std::string word = wordSound(1, kWords[c.slot]);
        const double since = h.time() + kFrame / 2;
        h.tap(game->speakers[c.slot]);
        const double tapped = h.time() - kFrame;  // the down went in with the frame before
        EXPECT_EQ(playsOf(h, word, since, 0).size(), 1u);
        EXPECT_FALSE(h.isOnScreen(game->hintRings[c.slot]->ring()));
        EXPECT_TRUE(h.isOnScreen(game->hintRings[c.slot == 3 ? 4 : 5]->ring())) << "the other rings go on";
        EXPECT_TRUE(at(game->soundArrow, game->speakers[c.slot]->getPosition()));

        advanceTo(h, tapped, 0.2);
        h.tap(game->speakers[c.slot]);
        EXPECT_EQ(playsOf(h, word, since, 0).size(), 1u) << "no second word while the speaker moves";

        advanceTo(h, tapped, 0.3 + kFrame);
        EXPECT_NEAR(game->speakers[c.slot]->getScale(), c.squash, 0.01f);
        EXPECT_NEAR(game->soundArrow->getScale(), 0.6f, 0.05f);
        advanceTo(h, tapped, 0.5 + 2 * kFrame);
        EXPECT_FALSE(h.isOnScreen(game->soundArrow)) << "the arrow pops away after 0.5 s";
        advanceTo(h, tapped, 0.6 + 2 * kFrame);
        EXPECT_FLOAT_EQ(game->speakers[c.slot]->getScale(), c.rest);
        h.tap(game->speakers[c.slot]);
        EXPECT_EQ(playsOf(h, word, since, 0).size(), 2u) << "it speaks again once it has sprung back";
        h.advance(0.7);
    }
}

// The right drop: "put sound.mp3" at once, "Gear move.mp3" from 0.1 s for 1.5 s, a burst at the big
// gear at 0.1 s, praise at 0.2 s, drags free again at 0.7 s; the big gear turns twice in 1.4 s; the
// "+5" flies to (512, 550) in 0.5 s, the score counts at 0.7 s and the digits change at 1.3 s with a
// burst at the score 0.2 s later.
TEST_F(GearsPlay, ARightDropPlacesTheGearAndScores) {
    const int k = 3;
    LogCapture log;
    const double since = h.time() + kFrame / 2;
    h.touchDown(centre(game->wordGears[k]));
    h.frames(1);
    EXPECT_EQ(game->dragState, GearView::kDragging);
    EXPECT_EQ(game->draggedSlot, k);
    EXPECT_EQ(game->draggedWord, kWords[k]);
    EXPECT_EQ(game->homeX, 468);
    EXPECT_EQ(game->homeY, 148);
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    EXPECT_TRUE(log.has("GearView", "Img_dummyGear[3]====" + std::to_string(kWords[k])));
    EXPECT_FALSE(game->helpButton()->isVisible());
    EXPECT_FALSE(game->settingPanel()->menu()->isVisible());
    EXPECT_FLOAT_EQ(game->wordGears[k]->getScale(), 1.3f);
    EXPECT_FLOAT_EQ(game->dragBoxes[k]->getScale(), 1.3f);

    const eng::Vec2 finger = fingerOverSpeaker(*game, k);
    h.touchMove(finger);
    h.frames(1);
    const double dropped = h.time();
    EXPECT_EQ(h.effectsPlayed(dropped - kFrame / 2), std::vector<std::string>{"put sound.mp3"});
    EXPECT_TRUE(game->bigGears[k]->isVisible());
    EXPECT_FALSE(game->wordGears[k]->isVisible());
    EXPECT_TRUE(at(game->dragBoxes[k], {10000, 10000}));
    EXPECT_FALSE(h.isOnScreen(game->hintRings[k]->ring()));
    EXPECT_TRUE(game->helpButton()->isVisible());
    EXPECT_TRUE(game->settingPanel()->menu()->isVisible());
    EXPECT_EQ(game->dragState, GearView::kDragBlocked);
    EXPECT_EQ(game->placed, 1);
    EXPECT_TRUE(game->isScheduled("phase_complete"));

    h.touchUp(finger);
    h.frames(1);
    EXPECT_EQ(game->dragState, GearView::kDragBlocked) << "lifting the finger after the drop changes nothing";

    advanceTo(h, dropped, 0.5);
    EXPECT_TRUE(at(game->plusFive, {512, 550}));
    EXPECT_FLOAT_EQ(game->plusFive->getScale(), 1.0f);
    EXPECT_TRUE(h.isOnScreen(game->plusFive));
    advanceTo(h, dropped, 0.7 - kFrame);
    EXPECT_EQ(game->dragState, GearView::kDragBlocked);
    EXPECT_EQ(game->score, 0);
    EXPECT_NEAR(std::fabs(game->bigGears[k]->getRotation()), 360, 15);
    advanceTo(h, dropped, 0.7 + 2 * kFrame);
    EXPECT_EQ(game->dragState, GearView::kDragFree);
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->scoreLabels[2]->getString(), "0") << "the digits change later";
    advanceTo(h, dropped, 1.2);
    EXPECT_TRUE(at(game->plusFive, {385, 1100})) << "back above the screen";
    advanceTo(h, dropped, 1.3 + 2 * kFrame);
    EXPECT_EQ(game->scoreLabels[0]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[1]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[2]->getString(), "5");
    advanceTo(h, dropped, 1.8);
    EXPECT_FLOAT_EQ(game->bigGears[k]->getRotation(), -720.0f) << "odd slots turn counter-clockwise, twice";

    const auto played = h.effectsPlayed(dropped - kFrame / 2);
    ASSERT_EQ(played.size(), 5u);
    EXPECT_EQ(played[0], "put sound.mp3");
    const double tolerance = 1.5 * kFrame;
    auto when = [&](const std::string& f) {
        auto t = playsOf(h, f, dropped - kFrame / 2, dropped);
        return t.empty() ? -1.0 : t.front();
    };
    EXPECT_NEAR(when("Gear move.mp3"), 0.1, tolerance);
    EXPECT_NEAR(playsOf(h, "particle 1.mp3", dropped - kFrame / 2, dropped).at(0), 0.1, tolerance);
    EXPECT_NEAR(playsOf(h, "particle 1.mp3", dropped - kFrame / 2, dropped).at(1), 1.5, tolerance);
    int praise = 0;
    for (auto& e : h.eventsOf("effect", dropped))
        if (e.op == "play" && englishPraise().count(e.file)) {
            ++praise;
            EXPECT_NEAR(e.t - dropped, 0.2, tolerance);
        }
    EXPECT_EQ(praise, 1);
    uint32_t moveId = 0;
    for (auto& e : h.eventsOf("effect", dropped))
        if (e.op == "play" && e.file == "Gear move.mp3") moveId = e.id;
    bool moveStopped = false;
    for (auto& e : h.eventsOf("effect", dropped))
        if (e.op == "stop" && e.id == moveId) {
            moveStopped = true;
            EXPECT_NEAR(e.t - dropped, 1.6, tolerance);
        }
    EXPECT_TRUE(moveStopped);
}

// A word gear dropped on another slot's speaker does nothing; it can still go on to its own
// speaker in the same drag. Lifted anywhere else it jumps back at once, at 1.2 and below the other
// word gears, without a sound.
TEST_F(GearsPlay, AWrongDropDoesNothingAndTheGearJumpsBack) {
    struct Case {
        int slot, other;
    };
    for (const Case c : {Case{0, 1}, Case{6, 7}}) {
        SCOPED_TRACE(c.slot);
        const eng::Vec2 home = game->wordGears[c.slot]->getPosition();
        const double since = h.time() + kFrame / 2;
        dragGear(h, *game, c.slot, fingerOverSpeaker(*game, c.other), 6, false);
        h.frames(10);
        EXPECT_FALSE(game->bigGears[c.slot]->isVisible());
        EXPECT_FALSE(game->bigGears[c.other]->isVisible());
        EXPECT_EQ(game->dragState, GearView::kDragging);
        EXPECT_EQ(game->wordGears[c.slot]->getLocalZOrder(), 10);
        h.touchUp(fingerOverSpeaker(*game, c.other));
        h.frames(1);
        EXPECT_EQ(game->dragState, GearView::kDragFree);
        EXPECT_TRUE(at(game->wordGears[c.slot], home));
        EXPECT_TRUE(at(game->dragBoxes[c.slot], home));
        EXPECT_FLOAT_EQ(game->wordGears[c.slot]->getScale(), 1.2f);
        EXPECT_FLOAT_EQ(game->dragBoxes[c.slot]->getScale(), 1.2f);
        EXPECT_EQ(game->wordGears[c.slot]->getLocalZOrder(), 3) << "below the other word gears";
        EXPECT_TRUE(game->helpButton()->isVisible());
        EXPECT_TRUE(game->settingPanel()->menu()->isVisible());
        EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"}) << "only the pick-up is heard";
        EXPECT_EQ(game->placed, 0);
    }

    // Over the wrong speaker first, then on to its own.
    dragGear(h, *game, 2, fingerOverSpeaker(*game, 5), 4, false);
    EXPECT_FALSE(game->bigGears[2]->isVisible());
    h.touchMove(fingerOverSpeaker(*game, 2));
    h.frames(1);
    EXPECT_TRUE(game->bigGears[2]->isVisible());
    EXPECT_FALSE(game->bigGears[5]->isVisible());
}

// After a placement no drag can start for 0.7 s, nor while the "+5" is still flying (until 1.1 s).
TEST_F(GearsPlay, TwoQuickDragsWaitForThePlacementToSettle) {
    const double dropped = dropOnItsSpeaker(0);
    for (double t : {0.3, 0.8, 1.0}) {
        SCOPED_TRACE(t);
        advanceTo(h, dropped, t);
        const double since = h.time() + kFrame / 2;
        dragGear(h, *game, 1, fingerOverSpeaker(*game, 1), 2);
        EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 0);
        EXPECT_FALSE(game->bigGears[1]->isVisible());
    }
    advanceTo(h, dropped, 1.2);
    dropOnItsSpeaker(1);
    EXPECT_EQ(game->placed, 2);
}

// A speaker whose gear is placed says nothing any more; the others still speak.
TEST_F(GearsPlay, ASpeakerWhoseGearIsPlacedIsSilent) {
    const double dropped = dropOnItsSpeaker(4);
    advanceTo(h, dropped, 1.5);
    const double since = h.time() + kFrame / 2;
    h.tap(game->speakers[4]);
    EXPECT_TRUE(playsOf(h, wordSound(1, kWords[4]), since, 0).empty());
    h.advance(0.1);
    h.tap(game->speakers[5]);
    EXPECT_EQ(playsOf(h, wordSound(1, kWords[5]), since, 0).size(), 1u);
}

// The help button repeats the instructions 0.2 s after the tap and rests for 7.5 s.
TEST_F(GearsPlay, HelpRepeatsTheInstructionsAndRestsForSevenAndAHalfSeconds) {
    const double since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    const double tapped = h.time() - kFrame;
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    EXPECT_TRUE(game->helpBusy);
    advanceTo(h, tapped, 0.1 + kFrame);
    EXPECT_NEAR(game->helpButton()->getScale(), 0.9f, 0.02f);
    advanceTo(h, tapped, 0.3);
    const auto voice = playsOf(h, GearView::kInstructions, since, tapped);
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_NEAR(voice[0], 0.2, 1.5 * kFrame);
    EXPECT_FLOAT_EQ(game->helpButton()->getScale(), 1.0f);

    for (double t : {3.0, 7.4}) {
        advanceTo(h, tapped, t);
        const double again = h.time() + kFrame / 2;
        h.tap(game->helpButton());
        EXPECT_TRUE(h.effectsPlayed(again).empty()) << "busy at " << t << " s";
    }
    advanceTo(h, tapped, 7.6);
    const double later = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(later), "tap button.mp3"), 1);
}

// Only the finger that picked the gear up moves and drops it; another finger's moves and lift
// leave the drag alone.
TEST_F(GearsPlay, ASecondFingerDoesNotTakeTheGear) {
    const eng::Vec2 home = game->wordGears[0]->getPosition();
    h.touchDown(centre(game->wordGears[0]), 0);
    h.frames(1);
    h.touchDown({600, 300}, 1);
    h.frames(1);
    h.touchMove({620, 320}, 1);
    h.frames(1);
    EXPECT_TRUE(at(game->wordGears[0], home)) << "the gear stays with the first finger";
    h.touchUp({620, 320}, 1);
    h.frames(1);
    EXPECT_EQ(game->dragState, GearView::kDragging) << "the second finger's lift does not drop the gear";
    h.touchMove(fingerOverSpeaker(*game, 0), 0);
    h.frames(1);
    EXPECT_TRUE(game->bigGears[0]->isVisible());
}

// The whole game: nine gears placed; the help button answers no more; 4.0 s after the last drop
// the popup scales in, the NEXT button pulses, every gear spins, the cheer and the big burst; the
// score shows 0 4 5. NEXT starts a new game under a round fade of 1.5 s.
TEST(GearsWholeGame, NinePlacementsCompleteTheGameAndNextStartsANewOne) {
    harness::Harness h;
    GearView* game = openGears(h, {.layout = 2});
    ASSERT_TRUE(game);
    const double entered = h.time();
    drawWordsWith(h, entered, typeOneWords(kWords));
    advanceTo(h, entered, 12.6);

    double lastDrop = 0;
    for (int k : {8, 0, 4, 2, 6, 1, 3, 7, 5}) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(waitForFreeDrag(h, *game));
        h.touchDown(centre(game->wordGears[k]));
        h.frames(1);
        h.touchMove(fingerOverSpeaker(*game, k));
        h.frames(1);
        ASSERT_TRUE(game->bigGears[k]->isVisible());
        lastDrop = h.time();
        h.touchUp(fingerOverSpeaker(*game, k));
        h.frames(1);
    }
    EXPECT_EQ(game->placed, 9);
    EXPECT_TRUE(game->helpBusy);
    EXPECT_FALSE(game->isScheduled("ResetSound"));

    advanceTo(h, lastDrop, 2.0);
    EXPECT_EQ(game->score, 45);
    EXPECT_EQ(game->scoreLabels[0]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[1]->getString(), "4");
    EXPECT_EQ(game->scoreLabels[2]->getString(), "5");
    const double quiet = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_TRUE(h.effectsPlayed(quiet).empty()) << "the help button answers no more";

    advanceTo(h, lastDrop, 4.0 - kFrame);
    EXPECT_EQ(game->completionLayer->getScale(), 0);
    EXPECT_FALSE(firstPlay(h, "Well Done Cheer.mp3", lastDrop));
    advanceTo(h, lastDrop, 4.0 + kFrame);
    const auto cheer = firstPlay(h, "Well Done Cheer.mp3", lastDrop);
    ASSERT_TRUE(cheer);
    EXPECT_NEAR(*cheer - lastDrop, 4.0, 1.5 * kFrame);
    advanceTo(h, lastDrop, 4.1);
    const auto burst = firstPlay(h, "particle 2.mp3", lastDrop);
    ASSERT_TRUE(burst);
    EXPECT_NEAR(*burst - lastDrop, 4.01, 1.5 * kFrame);
    SettingPanel* panel = game->settingPanel();
    EXPECT_GT(panel->nextButton()->getNumberOfRunningActions(), 0u) << "the panel's next button pulses";
    advanceTo(h, lastDrop, 5.2);
    EXPECT_NEAR(game->completionLayer->getScale(), 1.0f, 0.02f);
    EXPECT_TRUE(h.isOnScreen(game->popup));
    EXPECT_TRUE(h.isOnScreen(game->nextButton));
    EXPECT_GE(game->nextButton->getScale(), 1.8f - 0.01f);
    EXPECT_LE(game->nextButton->getScale(), 2.0f + 0.01f);
    EXPECT_TRUE(h.eventsOf("store", entered).empty()) << "the game stores nothing";
    const float angle0 = game->bigGears[0]->getRotation(), angle1 = game->bigGears[1]->getRotation();
    h.advance(0.5);
    EXPECT_NEAR(game->bigGears[0]->getRotation() - angle0, 90, 2) << "even slots turn clockwise, 2 s a turn";
    EXPECT_NEAR(game->bigGears[1]->getRotation() - angle1, -90, 2);

    // NEXT: everything stops, touches off, then a new game.
    const double since = h.time() + kFrame / 2;
    h.tap(harness::Harness::centerOf(game->nextButton));
    const double tapped = h.time() - kFrame;
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    EXPECT_EQ(h.eventsOf("effect", since).front().op, "stopAll");
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(panel->menu()->isEnabled());
    advanceTo(h, tapped, 0.3 - kFrame);
    EXPECT_TRUE(h.eventsOf("scene", since).empty());
    advanceTo(h, tapped, 0.3 + 2 * kFrame);
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "GearView");
    advanceTo(h, tapped, 0.3 + 1.5 + 2 * kFrame);
    auto* fresh = h.find<GearView>();
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, game);
    EXPECT_EQ(fresh->placed, 0);
}
