// What each game writes into the learning record as it is played: flash cards shown and heard;
// words asked and answered (with the latency from the asking, and which answer was the first) in
// listen and tap, gears, bingo and speakers and train; pairs found and missed; words built and
// wrong drops; the game entered and left as a play session. And the adaptive choice inside a real
// game's draw: a bingo board holds the words being learned.
#include <gtest/gtest.h>

#include <set>

#include "progress/AdaptiveChoice.hpp"
#include "progress/Recorder.hpp"
#include "tests/games/flashcard_support.hpp"
#include "tests/games/gearview_support.hpp"
#include "tests/games/phase1_support.hpp"
#include "tests/games/phase3_support.hpp"
#include "tests/games/phase4_support.hpp"
#include "tests/games/phase5_support.hpp"
#include "tests/games/phase7_support.hpp"

namespace {

using progress::Event;
using progress::Op;

// The record's events of the game, in order (after a flush).
std::vector<Event> recorded(const std::string& game) {
    std::vector<Event> out;
    progress::learningRecord()->withRecord([&](progress::LearningRecord& r) {
        for (Event& e : r.events(0))
            if (e.game == game) out.push_back(std::move(e));
    });
    return out;
}

std::vector<Event> ofOp(const std::vector<Event>& events, Op op) {
    std::vector<Event> out;
    for (auto& e : events)
        if (e.op == op) out.push_back(e);
    return out;
}

Word wordOf(const Event& e) { return {e.type, e.index}; }

TEST(LearningEvents, FlashCardsAreShownAndHeard) {
    harness::Harness h;
    FleshCard* game = flashcard_test::openFlashCards(h);
    ASSERT_TRUE(game);
    h.advance(12);  // past the introduction
    const Word first{game->wordType, game->wordIndex};
    h.tap(game->nextButton);
    h.advance(1.5);
    const Word second{game->wordType, game->wordIndex};
    h.tap(game->voiceButton);
    h.advance(1.0);
    auto e = recorded("FleshCard");
    auto shown = ofOp(e, Op::Shown), heard = ofOp(e, Op::Heard);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(wordOf(shown[0]), first);
    EXPECT_EQ(wordOf(shown[1]), second);
    ASSERT_EQ(heard.size(), 2u);  // the new card says its word, and the voice button again
    EXPECT_EQ(wordOf(heard[1]), second);
    EXPECT_EQ(ofOp(e, Op::Enter).size(), 1u);  // the first card is shown as the scene is made
    // The event log has the same lines.
    EXPECT_EQ(h.eventsOf("learn").size(), e.size());
}

TEST(LearningEvents, ListenAndTapAsksAndTakesTheFirstAnswer) {
    harness::Harness h;
    phase1* game = phase1_test::openListenAndTap(h);
    ASSERT_TRUE(game);
    const double entered = h.time();
    phase1_test::advanceTo(h, entered, 11.5);  // the first word has been said (at 11.1 s)
    ASSERT_TRUE(phase1_test::doorsAnswerable(*game));
    const Word spoken{RandomWord_type, game->rightWord};
    const int wrong = phase1_test::wrongDoor(*game);
    const double askedAt = h.eventsOf("learn").back().t;
    phase1_test::tapDoor(h, *game, wrong);
    h.advance(0.5);
    phase1_test::tapSpokenWord(h, *game);
    auto e = recorded("phase1");
    auto asked = ofOp(e, Op::Asked), wrongs = ofOp(e, Op::Wrong), rights = ofOp(e, Op::Right);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(wordOf(asked[0]), spoken);
    ASSERT_EQ(wrongs.size(), 1u);
    EXPECT_EQ(wordOf(wrongs[0]), spoken);
    EXPECT_EQ(wrongs[0].otherIndex, game->distractors.words[size_t(wrong - 1)]);
    EXPECT_TRUE(wrongs[0].first);
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_FALSE(rights[0].first);
    ASSERT_TRUE(rights[0].latency);
    EXPECT_NEAR(*rights[0].latency, h.eventsOf("learn").back().t - askedAt, 1.0 / 60 + 1e-6);
    // The repetition of the word a few seconds later is heard, not asked again.
    h.advance(8);
    EXPECT_EQ(ofOp(recorded("phase1"), Op::Asked).size(), 2u);  // the next word
}

TEST(LearningEvents, GearsAskBySpeakerAndAnswerByDrop) {
    harness::Harness h;
    GearView* game = gearview_test::openGears(h);
    ASSERT_TRUE(game);
    const double entered = h.time();
    gearview_test::drawWordsWith(h, entered, gearview_test::typeOneWords(gearview_test::kWords));
    gearview_test::advanceTo(h, entered, 20);
    ASSERT_TRUE(gearview_test::waitForFreeDrag(h, *game));
    h.tap(game->speakers[0]);
    h.advance(0.5);
    // Gear 1 dropped on speaker 0: a wrong answer to speaker 0's word; then gear 0 there.
    gearview_test::dragGear(h, *game, 1, gearview_test::fingerOverSpeaker(*game, 0));
    ASSERT_TRUE(gearview_test::waitForFreeDrag(h, *game));
    gearview_test::placeGear(h, *game, 0);
    auto e = recorded("GearView");
    auto asked = ofOp(e, Op::Asked), wrongs = ofOp(e, Op::Wrong), rights = ofOp(e, Op::Right);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(wordOf(asked[0]), (Word{1, 2}));
    ASSERT_EQ(wrongs.size(), 1u);
    EXPECT_EQ(wordOf(wrongs[0]), (Word{1, 2}));
    EXPECT_EQ(wrongs[0].otherIndex, 3);
    EXPECT_TRUE(wrongs[0].first);
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_EQ(wordOf(rights[0]), (Word{1, 2}));
    EXPECT_FALSE(rights[0].first);
}

class BingoLearning : public bingo_test::BingoFixture {};

TEST_F(BingoLearning, TheSpokenWordIsAskedAndTheTapTimesTheAnswer) {
    open();
    bingo_test::advanceTo(h, entered, 12);
    ASSERT_TRUE(game->wordPending);
    const Word spoken{game->cellType[game->spokenRow][game->spokenColumn], game->cellIndex[game->spokenRow][game->spokenColumn]};
    const double askedAt = h.eventsOf("learn").back().t;
    h.advance(1.0);
    const double tappedAt = h.time() + harness::Harness::kFrame;
    h.tap(game->cells[game->spokenRow][game->spokenColumn]);
    h.advance(1.0);
    auto rights = ofOp(recorded("Phase_3"), Op::Right);
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_EQ(wordOf(rights[0]), spoken);
    EXPECT_TRUE(rights[0].first);
    // From the word being spoken to the tap, not to the judging 0.2 s later.
    EXPECT_NEAR(*rights[0].latency, tappedAt - askedAt, 1.0 / 60 + 1e-6);
}

TEST(LearningEvents, SpeakersAndTrainAskBySpeakerAndAnswerByWindow) {
    harness::Harness h;
    Phase_4* game = phase4_test::openPhase4(h);
    ASSERT_TRUE(game);
    phase4_test::untilSpeakersListen(h, h.time() - harness::Harness::kFrame);
    const int s = 0;
    phase4_test::tapSpeakerThenWindow(h, *game, s, phase4_test::otherWindow(*game, s));
    const Word word{game->Arrayrandom[s], game->SpeakerVoice[s]};
    phase4_test::tapSpeakerThenWindow(h, *game, s, phase4_test::windowOf(*game, s), 0.6);
    auto e = recorded("Phase_4");
    auto asked = ofOp(e, Op::Asked), wrongs = ofOp(e, Op::Wrong), rights = ofOp(e, Op::Right);
    ASSERT_EQ(asked.size(), 2u);  // every speaker tap asks anew
    EXPECT_EQ(wordOf(asked[1]), word);
    ASSERT_EQ(wrongs.size(), 1u);
    EXPECT_TRUE(wrongs[0].first);
    ASSERT_EQ(rights.size(), 1u);
    EXPECT_TRUE(rights[0].first);
    EXPECT_NEAR(*rights[0].latency, 0.6 + 1.0 / 60, 1.0 / 60 + 1e-6);
}

TEST(LearningEvents, BuildTheWordRecordsWordsBuiltAndWrongDrops) {
    harness::Harness h;
    phase5* game = phase5_test::openPhase5(h);
    ASSERT_TRUE(game);
    ASSERT_TRUE(phase5_test::waitForPieces(h, *game));
    // A piece of another letter let go over the first pipe (when the word has two letters).
    int other = -1;
    for (int p = 0; p < game->wordLength; ++p)
        if (game->pieces[size_t(p)]->getTag() != game->targets[0]->getTag()) other = p;
    if (other >= 0) {
        const eng::Vec2 start = game->pieces[size_t(other)]->getPosition();
        const eng::Vec2 goal = game->targets[0]->getPosition() - eng::Vec2(0, 80 * POSY()) + eng::Vec2(30 * POSX(), 0);
        h.drag(phase5_test::path(start, goal));
        h.frames(1);
    }
    const Word word{RandomWord_type, game->wordIndex};
    phase5_test::buildWord(h, *game);
    h.advance(2);
    auto e = recorded("phase5");
    auto built = ofOp(e, Op::Built);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(wordOf(built[0]), word);
    EXPECT_EQ(built[0].lang, 13);
    EXPECT_EQ(ofOp(e, Op::Drop).size(), other >= 0 ? 1u : 0u);
    EXPECT_GE(ofOp(e, Op::Heard).size(), 1u);
}

TEST(LearningEvents, MatchingCardsRecordPairsFoundAndMissed) {
    harness::Harness h;
    auto opened = phase7_test::openMatchingCards(h);
    ASSERT_TRUE(opened.game);
    Phase_7& game = *opened.game;
    phase7_test::waitForTheDeal(h, opened);
    h.advance(4);
    phase7_test::tapCard(h, game, 0);
    h.advance(0.3);
    phase7_test::tapCard(h, game, phase7_test::otherCard(game, 0));
    h.advance(2.5);
    phase7_test::playPair(h, game, 0);
    auto e = recorded("Phase_7");
    auto found = ofOp(e, Op::Found), missed = ofOp(e, Op::Missed);
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_NE(wordOf(missed[0]), (Word{missed[0].otherType, missed[0].otherIndex}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].index, game.cardWord[0]);
}

TEST(LearningEvents, AGameIsAPlaySessionFromEnteringToLeaving) {
    harness::Harness h;
    phase1* game = phase1_test::openListenAndTap(h);
    ASSERT_TRUE(game);
    h.advance(30);
    h.tap(game->homeButton());
    h.advance(3);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
    progress::learningRecord()->withRecord([](progress::LearningRecord& r) {
        auto sessions = r.sessions(0);
        ASSERT_EQ(sessions.size(), 1u);
        EXPECT_EQ(sessions[0].game, "phase1");
        EXPECT_NEAR(sessions[0].end - sessions[0].start, 31.0, 2.0);
    });
    auto e = recorded("phase1");
    EXPECT_EQ(e.front().op, Op::Enter);
    EXPECT_EQ(e.back().op, Op::Leave);
}

// Adaptive practice on for a child who knows words 2..25 and is learning 30, 31 and 32: the bingo
// board the game draws holds the three, and otherwise mostly known words.
TEST_F(BingoLearning, AdaptivePracticeBringsTheWordsBeingLearnedOntoTheBoard) {
    auto* r = progress::learningRecord();
    // Three days of fast right answers make 2..25 known (the record's dates are the real ones, so
    // the days are faked by writing the answers straight into the record).
    r->withRecord([&](progress::LearningRecord& rec) {
        std::vector<progress::Change> changes;
        for (int d = 3; d >= 1; --d) {
            for (int w = 2; w <= 32; ++w) {
                Event e;
                e.slot = 0;
                e.day = r->today() - d + 1;
                e.game = "Phase_3";
                e.op = w >= 30 && d == 1 ? Op::Wrong : Op::Right;
                e.type = 1;
                e.index = w;
                e.latency = 1.0;
                e.first = true;
                changes.emplace_back(e);
            }
        }
        rec.apply(changes);
    });
    progress::setAdaptivePractice(0, true);
    // Recorded outside the recorder: start it afresh so its book is read from the record.
    progress::RecorderOptions o;
    o.dataDir = h.dataDir();
    o.writerThread = false;
    progress::startLearningRecord(o);
    game = bingo_test::openBingo(h, random);
    ASSERT_TRUE(game);
    bingo_test::advanceTo(h, h.time(), 2.5);
    std::set<int> board;
    for (int c = 0; c < Phase_3::kCells; ++c) board.insert(game->slots.words[size_t(c)]);
    EXPECT_EQ(board.size(), 16u);
    for (int w : {30, 31, 32}) EXPECT_TRUE(board.count(w)) << w;
    int known = 0;
    for (int w : board) known += w >= 2 && w <= 29;
    EXPECT_GE(known, 10);
}

}  // namespace
