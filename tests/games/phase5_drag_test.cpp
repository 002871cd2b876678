// Build the word, the child's hands: picking up and dragging letter pieces, what fits where, the
// sounds of taps, letters and praise, the voice and help buttons and the puppy.
#include <gtest/gtest.h>

#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/games/phase5_support.hpp"
#include "tests/menus/panel_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase5_test;

namespace {

using harness::near;

// The game on its first word, every piece ready to be dragged.
class Phase5Drag : public ::testing::Test {
protected:
    void open(const Selection& selection) {
        game = openPhase5(h, selection);
        ASSERT_TRUE(game);
        entered = h.time();
        advanceTo(h, entered, kFirstWord + 0.1);
        ASSERT_TRUE(waitForPieces(h, *game));
    }
    // The piece with letter c that has not been placed yet.
    int pieceWith(char c) const {
        for (int i = 0; i < game->wordLength; ++i)
            if (game->pieces[size_t(i)]->getTag() == c && game->pieces[size_t(i)]->getOpacity() == 255) return i;
        return -1;
    }
    int targetWith(char c, int from = 0) const {
        for (int i = from; i < game->wordLength; ++i)
            if (game->wordText[size_t(i)] == c) return i;
        return -1;
    }
    eng::Vec2 restOf(int piece) const { return game->pieces[size_t(piece)]->getPosition(); }

    harness::Harness h;
    panel_test::StandInScreens screens;
    phase5* game = nullptr;
    double entered = 0;
};

}  // namespace

// "look": each "o" piece fits either "o" pipe, and each pipe takes one piece.
TEST_F(Phase5Drag, ARepeatedLetterFitsEitherPipeAndEachPipeTakesOnePiece) {
    open({.types = {1}, .only = {{1, 20}}});
    ASSERT_EQ(game->wordText, "look");
    const int firstO = 1, secondO = 2;  // pieces (and pipes) 1 and 2 carry "o"

    // The second "o" piece into the first "o" pipe.
    const double since = h.time() + kFrame / 2;
    dragPieceTo(h, *game, secondO, firstO);
    EXPECT_EQ(game->pieces[secondO]->getOpacity(), 254) << "placed, no longer draggable";
    EXPECT_TRUE(near(game->pieces[secondO]->getPosition(), game->targets[firstO]->getPosition()));
    EXPECT_EQ(game->pieces[secondO]->getLocalZOrder(), game->targets[firstO]->getLocalZOrder());
    EXPECT_EQ(game->targets[firstO]->getTag(), 0) << "the filled pipe carries no letter any more";
    EXPECT_EQ(game->targets[firstO]->getOpacity(), 0);
    EXPECT_EQ(game->placedCount, 0);
    EXPECT_EQ(count(h.effectsPlayed(since), "put sound.mp3"), 1);

    // The other "o" piece over the filled pipe: nothing; it comes back to where it rests.
    const eng::Vec2 rest = restOf(firstO);
    dragPieceTo(h, *game, firstO, firstO);
    EXPECT_EQ(game->pieces[firstO]->getOpacity(), 255);
    EXPECT_TRUE(near(game->pieces[firstO]->getPosition(), rest));
    EXPECT_EQ(game->placedCount, 0);
    // Into the other "o" pipe it fits.
    dragPieceTo(h, *game, firstO, secondO);
    EXPECT_EQ(game->pieces[firstO]->getOpacity(), 254);
    EXPECT_EQ(game->placedCount, 1);
}

TEST_F(Phase5Drag, AWrongDropReturnsThePieceAtOnceWithoutASound) {
    open({.types = {1}, .only = {{1, 2}}});  // "and"
    ASSERT_EQ(game->wordText, "and");
    const int a = pieceWith('a');
    const eng::Vec2 rest = restOf(a);

    // Over the pipe of another letter, then let go in the middle of the machine.
    const eng::Vec2 overD = game->targets[size_t(targetWith('d'))]->getPosition() - eng::Vec2(0, 80);
    h.touchDown(rest);
    h.frames(1);
    const double since = h.time() + kFrame / 2;
    for (const eng::Vec2& p : path(rest, overD)) {
        h.touchMove(p);
        h.frames(1);
    }
    EXPECT_EQ(game->pieces[size_t(a)]->getOpacity(), 255) << "an \"a\" does not fit the \"d\" pipe";
    EXPECT_TRUE(near(game->pieces[size_t(a)]->getPosition(), overD + eng::Vec2(0, 80))) << "it floats above the finger";
    EXPECT_EQ(game->pieces[size_t(a)]->getLocalZOrder(), 20);
    EXPECT_FALSE(game->voiceButton->isVisible()) << "the buttons make room while a piece is dragged";
    EXPECT_FALSE(game->helpButton()->isVisible());
    h.touchMove({512, 300});
    h.frames(1);
    h.touchUp({512, 300});
    h.frames(1);
    EXPECT_TRUE(near(game->pieces[size_t(a)]->getPosition(), rest)) << "back at once, no animation";
    EXPECT_EQ(game->pieces[size_t(a)]->getLocalZOrder(), 5);
    EXPECT_EQ(game->pieces[size_t(a)]->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(h.effectsPlayed(since).empty()) << "no sound, no penalty";
    EXPECT_EQ(game->selectedPiece, -1);
    EXPECT_TRUE(game->voiceButton->isVisible());
    EXPECT_TRUE(game->helpButton()->isVisible());

    // A tap on an empty target pipe only clicks.
    const double tapped = h.time() + kFrame / 2;
    h.tap(game->targets[0]->getPosition());
    EXPECT_EQ(h.effectsPlayed(tapped), std::vector<std::string>{"tap button.mp3"});
}

// A piece that is still arriving (opacity 245) or already placed (254) cannot be picked up.
TEST(Phase5Pick, ArrivingAndPlacedPiecesSelectNothing) {
    harness::Harness h;
    phase5* game = openPhase5(h, {.types = {1}, .only = {{1, 4}}});  // "big": piece 1 arrives last
    ASSERT_TRUE(game);
    const double entered = h.time();
    advanceTo(h, entered, kFirstWord + 5.2);
    ASSERT_TRUE(game->isTouchEnabled());
    ASSERT_EQ(game->pieces[1]->getOpacity(), 245);
    double since = h.time() + kFrame / 2;
    h.tap(game->pieces[1]->getPosition());
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    EXPECT_EQ(game->selectedPiece, -1);

    ASSERT_TRUE(waitForPieces(h, *game));
    dragPieceTo(h, *game, 0, 0);
    h.advance(0.6);
    since = h.time() + kFrame / 2;
    h.tap(game->pieces[0]->getPosition());
    EXPECT_TRUE(h.effectsPlayed(since).empty()) << "the placed piece stays put";
    const eng::Vec2 placed = game->pieces[0]->getPosition();
    h.drag(path(placed, placed - eng::Vec2(0, 300)));
    EXPECT_TRUE(near(game->pieces[0]->getPosition(), placed));
}

TEST_F(Phase5Drag, RapidTapsClickEachTimeButSayALetterAtMostEveryHalfSecond) {
    open({.types = {1}, .only = {{1, 4}}});  // "big"
    const eng::Vec2 p = restOf(0);
    const double since = h.time() + kFrame / 2;
    for (int k = 0; k < 4; ++k) {
        h.tap(p);
        h.frames(4);  // a tap every 0.1 s
    }
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 4);
    EXPECT_EQ(count(h.effectsPlayed(since), "b.mp3"), 1);
    h.advance(0.5);
    h.tap(p);
    EXPECT_EQ(count(h.effectsPlayed(since), "b.mp3"), 2) << "the letter again after half a second";
}

// The first touch on a piece puts the hint hand away for the rest of the game.
TEST_F(Phase5Drag, TheHintHandGoesAtTheFirstTouchOnAPiece) {
    open({.types = {1}, .only = {{1, 4}, {1, 7}}});
    EXPECT_TRUE(h.isOnScreen(game->hintHand) || game->hintHand->getOpacity() == 255);
    EXPECT_GT(game->hintHand->getNumberOfRunningActions(), 0u);
    h.tap(restOf(0));
    EXPECT_FALSE(game->hintHand->isVisible());
    EXPECT_EQ(game->hintHand->getNumberOfRunningActions(), 0u);
    buildWord(h, *game);
    ASSERT_TRUE(waitForPieces(h, *game));
    EXPECT_FALSE(h.isOnScreen(game->hintHand)) << "not for the next word either";
}

// Praise comes 0.05 s after a placement, from the English set whatever the language, at most once
// in 1.6 s.
TEST(Phase5Praise, EnglishPraiseAfterAPlacementAtMostOnceInOnePointSixSeconds) {
    harness::Harness h({.language = "de"});
    phase5* game = openPhase5(h, {.types = {1}, .only = {{1, 32}}});  // "three"
    ASSERT_TRUE(game);
    advanceTo(h, h.time(), kFirstWord + 0.1);
    ASSERT_TRUE(waitForPieces(h, *game));
    auto praises = [&](double since) {
        int n = 0;
        for (const std::string& f : h.effectsPlayed(since))
            n += f == "AMAZING_13.mp3" || f == "CORRECT_13.mp3" || f == "EXCELLENT_13.mp3";
        return n;
    };
    auto otherPraise = [&](double since) {
        for (const std::string& f : h.effectsPlayed(since))
            if (f.rfind("AMAZING_", 0) == 0 || f.rfind("CORRECT_", 0) == 0 || f.rfind("EXCELLENT_", 0) == 0)
                if (f.find("_13.mp3") == std::string::npos) return true;
        return false;
    };

    const double first = h.time() + kFrame / 2;
    dragPieceTo(h, *game, 0, freeTargetFor(*game, 0));
    const double placedAt = h.time();
    h.frames(4);
    EXPECT_EQ(praises(first), 1);
    auto put = firstPlay(h, "put sound.mp3", first);
    ASSERT_TRUE(put);
    double praiseAt = -1;
    for (auto& e : h.eventsOf("effect", first))
        if (e.op == "play" && e.file.find("_13.mp3") != std::string::npos && e.file.rfind("word", 0) != 0) praiseAt = e.t;
    EXPECT_NEAR(praiseAt - *put, 0.05, 2.5 * kFrame);
    EXPECT_EQ(game->praiseSoundId() != 0, true);

    dragPieceTo(h, *game, 1, freeTargetFor(*game, 1));  // within 1.6 s: no praise
    EXPECT_LT(h.time() - placedAt, 1.6);
    h.frames(4);
    EXPECT_EQ(praises(first), 1);

    advanceTo(h, placedAt, 1.7);
    const double later = h.time() + kFrame / 2;
    dragPieceTo(h, *game, 2, freeTargetFor(*game, 2));
    h.frames(4);
    EXPECT_EQ(praises(later), 1) << "re-armed after 1.6 s";
    EXPECT_FALSE(otherPraise(first)) << "never the German recordings";
}

TEST_F(Phase5Drag, VoiceButtonRepeatsTheWordAndIsBusyForPointSixSeconds) {
    open({.types = {1}, .only = {{1, 4}}});
    const std::string word = game->currentWordSound();
    const uint32_t before = game->wordSoundId;
    const double since = h.time() + kFrame / 2;
    h.tap(game->voiceButton);
    EXPECT_EQ(count(h.effectsPlayed(since), word), 1);
    bool stopped = false;
    for (auto& e : h.eventsOf("effect", since)) stopped = stopped || (e.op == "stop" && e.id == before);
    EXPECT_TRUE(stopped) << "the earlier recording is stopped first";
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 0) << "the puppy beside it is not touched";
    EXPECT_NE(game->wordSoundId, before);
    h.advance(0.5);
    h.tap(game->voiceButton);
    EXPECT_EQ(count(h.effectsPlayed(since), word), 1) << "busy while it swells";
    h.advance(0.2);
    h.tap(game->voiceButton);
    EXPECT_EQ(count(h.effectsPlayed(since), word), 2);
}

TEST_F(Phase5Drag, HelpButtonReplaysTheInstructionAndIsBusyForFourPointSixSeconds) {
    open({.types = {1}, .only = {{1, 4}}});
    const char* instruction = "LET'S FEED THE DOG TO MAKE DOG FOOD BUILD THE WORDS BY DRAGGING THE LETTERS .mp3";
    const int wordIndex = game->wordIndex;
    const double since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), instruction), 1);
    h.advance(4.4);
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), instruction), 1) << "busy for 4.6 s";
    h.advance(0.3);
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), instruction), 2);
    h.advance(5.0);
    EXPECT_EQ(game->wordIndex, wordIndex) << "no new word is started by the help";
    EXPECT_EQ(game->placedCount, -1);
}

TEST_F(Phase5Drag, ThePuppyBarksWhenTappedAndThenMovesEveryTwoSeconds) {
    open({.types = {1}, .only = {{1, 4}}});
    const eng::Rect box = game->puppy->getBoundingBox();
    const eng::Vec2 p = box.origin + eng::Vec2(box.size.width / 2, box.size.height / 2);
    ASSERT_TRUE(game->puppy->getBoundingBox().containsPoint(p));
    const double since = h.time() + kFrame / 2;
    h.tap(p);
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 1);
    EXPECT_EQ(game->dogReady, 0);
    for (eng::SkeletonAnimation* s : {game->puppy, game->puppyShadow}) {
        eng::TrackEntry* entry = s->getCurrent(1);
        ASSERT_TRUE(entry && entry->animation);
        EXPECT_EQ(entry->animation->name, "Tap_2");
        EXPECT_FALSE(entry->loop);
    }
    h.advance(1.0);
    h.tap(p);
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 1) << "not again within 1.5 s";
    h.advance(0.6);
    EXPECT_EQ(game->dogReady, 1);
    h.tap(p);
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 2);
    EXPECT_TRUE(game->isScheduled("DogRndAnimation"));
}

// A finger lifted after a placement leaves no piece selected: a later drag that starts away from
// the pieces moves nothing, also in the next word when the same piece can be dragged again.
TEST_F(Phase5Drag, ADragThatStartsAwayFromThePiecesMovesNone) {
    open({.types = {1}, .only = {{1, 4}, {1, 7}}});
    buildWord(h, *game);
    EXPECT_EQ(game->selectedPiece, -1);
    ASSERT_TRUE(waitForPieces(h, *game));
    std::vector<eng::Vec2> rests;
    for (int i = 0; i < game->wordLength; ++i) rests.push_back(restOf(i));
    const double since = h.time() + kFrame / 2;
    h.drag(path({512, 330}, {560, 500}));
    for (int i = 0; i < game->wordLength; ++i)
        EXPECT_TRUE(near(game->pieces[size_t(i)]->getPosition(), rests[size_t(i)])) << "piece " << i;
    EXPECT_EQ(count(h.effectsPlayed(since), "put sound.mp3"), 0);
}
