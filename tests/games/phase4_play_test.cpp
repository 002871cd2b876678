// Playing speakers and train the way a child does: tap a speaker, hear its word, tap the window
// that shows it. Matches, mismatches, the taps that are ignored, the score, and the train at the end.
#include <gtest/gtest.h>

#include "effects/ParticleSetup.hpp"
#include "engine/particles/particle_system.hpp"
#include "menus/SettingPanel.hpp"
#include "tests/games/phase4_support.hpp"
#include "words/WordCatalogue.hpp"

using namespace phase4_test;

namespace {

// The particle systems a particle layer holds, made from `file`.
std::vector<eng::ParticleSystem*> bursts(int layer, const std::string& file) {
    std::vector<eng::ParticleSystem*> out;
    auto particles = Phase4_Particle[size_t(layer)].lock();
    if (!particles) return out;
    for (auto& child : particles->getChildren())
        if (auto* ps = dynamic_cast<eng::ParticleSystem*>(child.get()); ps && ps->getFileName() == file) out.push_back(ps);
    return out;
}

bool shutterPictures(const Phase_4& game, int w, const char* colour) {
    return game.leftShutters[w]->getFileName() == std::string("phse4_ipad_") + colour + "_Windo_Left.png" &&
           game.rightShutters[w]->getFileName() == std::string("phse4_ipad_") + colour + "_Windo_Right.png";
}

class Phase4Play : public ::testing::Test {
protected:
    void SetUp() override {
        game = openPhase4(h);
        ASSERT_TRUE(game);
        entered = h.time();
        untilSpeakersListen(h, entered);
    }
    harness::Harness h;
    Phase_4* game = nullptr;
    double entered = 0;
};

}  // namespace

TEST_F(Phase4Play, ASpeakerTapSpeaksItsWordAndLightsItUp) {
    const double since = h.time() + kFrame / 2;
    h.tap(game->speakers[3]);
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{wordSound(game->Arrayrandom[3], game->SpeakerVoice[3], 13)}));
    EXPECT_TRUE(game->speakerChosen);
    EXPECT_EQ(game->selectedSpeaker, 3);
    EXPECT_EQ(game->selectedWord, game->SpeakerVoice[3]);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game->speakers[i]->getFileName(),
                  i == 3 ? "phse4_ipad_Speaker_For_Voice.png" : "phse4_ipad_Speaker_For_Normle.png");
    h.frames(1);
    auto notes = bursts(0, "SoundParticle.plist");
    ASSERT_EQ(notes.size(), 1u) << "a note burst at the speaker";
    EXPECT_EQ(notes[0]->getPosition(), game->speakers[3]->getPosition());
}

// Another speaker before a window moves the selection to it, at most one speaker tap per 0.5 s.
TEST_F(Phase4Play, SpeakerTapsSwitchTheSelectionAtMostTwiceASecond) {
    h.tap(game->speakers[0]);
    const double first = h.time();
    h.advance(0.3);
    double since = h.time() + kFrame / 2;
    h.tap(game->speakers[1]);
    EXPECT_TRUE(h.effectsPlayed(since).empty()) << "0.3 s after the last speaker tap";
    EXPECT_EQ(game->selectedSpeaker, 0);

    advanceTo(h, first, 0.5 + kFrame);
    since = h.time() + kFrame / 2;
    h.tap(game->speakers[1]);
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{wordSound(game->Arrayrandom[1], game->SpeakerVoice[1], 13)}));
    EXPECT_EQ(game->selectedSpeaker, 1);
    EXPECT_EQ(game->speakers[0]->getFileName(), "phse4_ipad_Speaker_For_Normle.png");
    EXPECT_EQ(game->speakers[1]->getFileName(), "phse4_ipad_Speaker_For_Voice.png");

    // The window of the new selection is the one that matches.
    h.advance(0.6);
    h.tap(game->windowBacks[windowOf(*game, 1)]);
    h.advance(1.1);
    EXPECT_EQ(game->SpeakerVoice[1], 0);
    EXPECT_NE(game->SpeakerVoice[0], 0);
}

TEST_F(Phase4Play, AWindowTapBeforeAnySpeakerDoesNothing) {
    const double since = h.time() + kFrame / 2;
    h.tap(game->windowBacks[2]);
    h.advance(1.5);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    EXPECT_FALSE(game->checking);
    EXPECT_FLOAT_EQ(game->leftShutters[2]->getScaleX(), 1.0f);
}

// The right window: it opens for a second, turns green and closes; ticks on speaker and window; the
// "+5" flies to the middle, then into the score, whose digits change with a burst.
TEST_F(Phase4Play, TheRightWindowScoresFivePoints) {
    const int s = 2, w = windowOf(*game, s);
    h.tap(game->speakers[s]);
    h.advance(0.6);
    const double since = h.time() + kFrame / 2;
    h.tap(game->windowBacks[w]);
    const double tapped = h.time();
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"Text window open.mp3"}));
    EXPECT_TRUE(game->checking);
    EXPECT_FALSE(game->speakerChosen);

    advanceTo(h, tapped, 1.0 - kFrame);
    EXPECT_NEAR(game->leftShutters[w]->getScaleX(), 0.0f, 0.01f) << "open, the word shows";
    EXPECT_EQ(game->SpeakerVoice[s], game->selectedWord) << "not judged yet";
    advanceTo(h, tapped, 1.0);
    EXPECT_EQ(game->SpeakerVoice[s], 0);
    EXPECT_EQ(game->windowPending[w], 0);
    EXPECT_EQ(game->speakers[s]->getFileName(), "phse4_ipad_Speaker_For_Right.png");
    EXPECT_TRUE(shutterPictures(*game, w, "Green"));
    EXPECT_TRUE(game->checking);

    advanceTo(h, tapped, 1.5);
    EXPECT_FALSE(game->checking);
    EXPECT_TRUE(game->speakerTicks[s]->isVisible());
    EXPECT_TRUE(game->windowTicks[w]->isVisible());
    advanceTo(h, tapped, 2.0 + kFrame);
    EXPECT_NEAR(game->leftShutters[w]->getScaleX(), 1.0f, 1e-3f) << "closed again";
    EXPECT_EQ(game->plusFive->getPosition(), eng::Vec2(512, 550));
    EXPECT_FLOAT_EQ(game->plusFive->getScaleX(), 1.0f);
    EXPECT_EQ(game->score, 0);
    advanceTo(h, tapped, 2.5 + kFrame);
    EXPECT_EQ(game->score, 5);
    EXPECT_EQ(game->scoreLabels[2]->getString(), "0") << "the digits change 0.9 s later";
    advanceTo(h, tapped, 3.1 + 2 * kFrame);
    EXPECT_EQ(game->plusFive->getPosition(), eng::Vec2(385, 1100)) << "above the screen again";
    EXPECT_FLOAT_EQ(game->plusFive->getScaleX(), 0.5f);
    advanceTo(h, tapped, 3.4 + 2 * kFrame);
    EXPECT_EQ(game->scoreLabels[0]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[1]->getString(), "0");
    EXPECT_EQ(game->scoreLabels[2]->getString(), "5");

    // Sounds: the sparkle of the match 0.2 s after the ticks, the score's burst 0.2 s after the digits.
    const auto sparkle = firstPlay(h, "tap sparkle.mp3", tapped);
    ASSERT_TRUE(sparkle);
    EXPECT_NEAR(*sparkle - tapped, 1.7, 1.5 * kFrame);
    h.advance(0.3);
    const auto points = firstPlay(h, "particle 1.mp3", tapped);
    ASSERT_TRUE(points);
    EXPECT_NEAR(*points - tapped, 3.6, 2.5 * kFrame);
    ASSERT_EQ(bursts(0, "ToolCompleteParticle.plist").size(), 2u) << "speaker sparkle and score burst";
    EXPECT_EQ(bursts(1, "ToolCompleteParticle.plist").size(), 1u) << "the window's sparkle";
    EXPECT_FALSE(h.effectsPlayed(tapped).empty());
    EXPECT_EQ(count(h.effectsPlayed(tapped), "wrong tap.mp3"), 0);
}

// A wrong window: red marks for half a second, then it closes with its blue shutters; no points, and
// a speaker must be tapped again before the next window.
TEST_F(Phase4Play, AWrongWindowShowsRedMarksAndClosesAgain) {
    const int s = 0, w = otherWindow(*game, s);
    h.tap(game->speakers[s]);
    h.advance(0.6);
    h.tap(game->windowBacks[w]);
    const double tapped = h.time();
    advanceTo(h, tapped, 1.0);
    EXPECT_EQ(h.effectsPlayed(tapped + kFrame / 2), (std::vector<std::string>{"wrong tap.mp3"}));
    EXPECT_EQ(game->speakers[s]->getFileName(), "phse4_ipad_Speaker_For_Rong.png");
    EXPECT_EQ(game->wrongMarks[0]->getPosition(), game->speakers[s]->getPosition());
    EXPECT_EQ(game->wrongMarks[1]->getPosition(), game->windowBacks[w]->getPosition());
    EXPECT_EQ(game->redWindow->getPosition(), game->windowBacks[w]->getPosition());
    EXPECT_TRUE(h.isOnScreen(game->redWindow));
    EXPECT_NE(game->SpeakerVoice[s], 0);
    EXPECT_NE(game->windowPending[w], 0);

    const double judged = h.time() + kFrame / 2;
    advanceTo(h, tapped, 1.5);
    EXPECT_EQ(h.effectsPlayed(judged), (std::vector<std::string>{"Text window close.mp3"}));
    EXPECT_FALSE(game->checking);
    EXPECT_EQ(game->speakers[s]->getFileName(), "phse4_ipad_Speaker_For_Normle.png");
    for (auto* n : {game->wrongMarks[0], game->wrongMarks[1], game->redWindow})
        EXPECT_EQ(n->getPosition(), eng::Vec2(10000, 10000));
    EXPECT_TRUE(shutterPictures(*game, w, "Blue"));
    advanceTo(h, tapped, 2.5 + kFrame);
    EXPECT_NEAR(game->leftShutters[w]->getScaleX(), 1.0f, 1e-3f);
    EXPECT_EQ(game->score, 0);

    // The selection is used up: the right window now does nothing until a speaker is tapped.
    const double since = h.time() + kFrame / 2;
    h.tap(game->windowBacks[windowOf(*game, s)]);
    h.advance(1.5);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    tapSpeakerThenWindow(h, *game, s, windowOf(*game, s));
    EXPECT_EQ(game->SpeakerVoice[s], 0) << "a mismatch costs nothing";
}

// From the window tap until 1.5 s later neither speakers nor windows take taps.
TEST_F(Phase4Play, NothingTakesTapsWhileAWindowIsJudged) {
    h.tap(game->speakers[1]);
    h.advance(0.6);
    h.tap(game->windowBacks[windowOf(*game, 1)]);
    const double tapped = h.time();
    for (double t : {0.5, 1.2, 1.5 - 2 * kFrame}) {
        advanceTo(h, tapped, t);
        const double since = h.time() + kFrame / 2;
        h.tap(game->speakers[3]);
        h.tap(game->windowBacks[windowOf(*game, 3)]);
        EXPECT_TRUE(h.effectsPlayed(since).empty()) << t;
        EXPECT_FALSE(game->speakerChosen);
    }
    advanceTo(h, tapped, 1.5 + kFrame);
    const double since = h.time() + kFrame / 2;
    h.tap(game->speakers[3]);
    EXPECT_EQ(count(h.effectsPlayed(since), wordSound(game->Arrayrandom[3], game->SpeakerVoice[3], 13)), 1);
}

TEST_F(Phase4Play, AMatchedSpeakerOrWindowTakesNoTaps) {
    const int w = windowOf(*game, 4);
    tapSpeakerThenWindow(h, *game, 4, w);
    ASSERT_EQ(game->SpeakerVoice[4], 0);
    h.advance(0.6);
    double since = h.time() + kFrame / 2;
    h.tap(game->speakers[4]);
    EXPECT_TRUE(h.effectsPlayed(since).empty());
    EXPECT_FALSE(game->speakerChosen);
    EXPECT_EQ(game->speakers[4]->getFileName(), "phse4_ipad_Speaker_For_Right.png");

    h.tap(game->speakers[0]);
    h.advance(0.6);
    since = h.time() + kFrame / 2;
    h.tap(game->windowBacks[w]);
    EXPECT_TRUE(h.effectsPlayed(since).empty()) << "the matched window stays shut";
    EXPECT_TRUE(game->speakerChosen);
    EXPECT_EQ(game->speakers[4]->getFileName(), "phse4_ipad_Speaker_For_Right.png") << "matched speakers keep their colour";
}

// Five matches: 25 points, the train rolls in over 19 s, the help button stays blocked, NEXT takes
// taps from 2 s after the end and starts a new game.
TEST_F(Phase4Play, FiveMatchesBringTheTrainAndNextStartsANewGame) {
    for (int s = 0; s < 4; ++s) tapSpeakerThenWindow(h, *game, s, windowOf(*game, s));
    h.tap(game->speakers[4]);
    h.advance(0.6);
    h.tap(game->windowBacks[windowOf(*game, 4)]);
    const double last = h.time();

    advanceTo(h, last, 1.5);
    const double finale = h.time() + kFrame / 2;
    advanceTo(h, last, 1.7 + kFrame);
    EXPECT_FALSE(bursts(0, "ToolCompleteParticle.plist").empty());
    EXPECT_EQ(count(h.effectsPlayed(finale), "tap sparkle.mp3"), 0)
        << "the big sparkle at the centre replaces the speaker's, and it is silent";
    advanceTo(h, last, 2.0);
    EXPECT_EQ(count(h.effectsPlayed(finale), "Great Cheer.mp3"), 1);
    EXPECT_TRUE(game->completionBackdrop->isVisible());
    ASSERT_TRUE(game->train);
    EXPECT_EQ(game->train->getLocalZOrder(), 50);
    EXPECT_FLOAT_EQ(game->train->getPositionX(), -1300);
    EXPECT_EQ(game->train->getContentSize(), eng::Size(1300, 768));
    ASSERT_EQ(game->tyres.size(), 12u);
    EXPECT_EQ(h.findSprites("phse4_ipad_Truck.png").size(), 5u);
    EXPECT_TRUE(h.findSprite("phse4_ipad_Car.png"));
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(h.findSprite("phse4_ipad_" + std::to_string(k) + ".png")) << k;

    // Help is blocked for good.
    advanceTo(h, last, 3.0);
    double since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), Phase_4::kInstructions), 0);

    // NEXT: nothing before 2 s after the end.
    advanceTo(h, last, 3.9);
    since = h.time() + kFrame / 2;
    h.tap(eng::Vec2(512, 150));
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 0);
    advanceTo(h, last, 4.0 + kFrame);
    EXPECT_TRUE(game->nextReady);
    EXPECT_EQ(count(h.effectsPlayed(finale), "TRAIN MUSIC.mp3"), 1);
    EXPECT_NEAR(*firstPlay(h, "TRAIN MUSIC.mp3", finale) - last, 4.0, 1.5 * kFrame);

    advanceTo(h, last, 12.0);
    EXPECT_GT(game->train->getPositionX(), -1300 * 0.7f);
    EXPECT_LT(game->train->getPositionX(), 0);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(game->scoreLabels[n]->getString(), std::string(1, "025"[n]));
    EXPECT_EQ(game->score, 25);

    // At 19 s the train stands, its tyres stop and the panel offers the next game.
    advanceTo(h, last, 2.0 + 19.0 + kFrame);
    EXPECT_FLOAT_EQ(game->train->getPositionX(), 0);
    for (auto* tyre : game->tyres) EXPECT_EQ(tyre->getNumberOfRunningActions(), 0u);
    EXPECT_GT(game->settingPanel()->nextButton()->getNumberOfRunningActions(), 0u) << "the panel's next button pulses";

    since = h.time() + kFrame / 2;
    h.tap(game->nextButton);
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"tap button.mp3"}));
    EXPECT_FALSE(game->isTouchEnabled());
    h.advance(0.3 + 1.5 + 2 * kFrame);
    EXPECT_EQ(h.sceneName(), "Phase_4");
    auto* fresh = h.find<Phase_4>();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->score, 0);
    EXPECT_EQ(fresh->scoreLabels[2]->getString(), "0");
}

// Two speakers may hold words of the same index from different types: only the window with the very
// same word matches.
TEST(Phase4Words, OnlyTheVerySameWordMatches) {
    harness::Harness h;
    Phase_4* game = openPhase4(h, {.types = {1, 2}});
    ASSERT_TRUE(game);
    const double entered = h.time();
    const int types[5] = {1, 2, 1, 2, 1}, words[5] = {5, 5, 6, 7, 8};
    for (int i = 0; i < 5; ++i) {
        game->Arrayrandom[i] = types[i];
        game->SpeakerVoice[i] = words[i];
    }
    ASSERT_NE(wordText(1, 5), wordText(2, 5));
    untilSpeakersListen(h, entered);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(game->SpeakerVoice[i], words[i]) << "nothing to fix";

    tapSpeakerThenWindow(h, *game, 0, windowOf(*game, 1));
    EXPECT_NE(game->SpeakerVoice[0], 0) << "word 5 of type 2 is not word 5 of type 1";
    h.advance(1.0);
    tapSpeakerThenWindow(h, *game, 0, windowOf(*game, 0));
    EXPECT_EQ(game->SpeakerVoice[0], 0);
    EXPECT_EQ(game->score, 0) << "counted when the +5 arrives";
    h.advance(1.0);
    EXPECT_EQ(game->score, 5);
}

// Two words of the catalogue that read the same in the active language: either of their windows is
// right for either speaker, and the game still ends after five matches.
TEST(Phase4Words, TwoWordsThatReadTheSameMatchEitherWindow) {
    harness::TempFolder twins{harness::twinWordsFolder(10, 1, 19, 5, 35)};
    harness::Harness h({.language = "de", .overlays = {twins.path}});
    Phase_4* game = openPhase4(h, {.types = {1, 2, 3, 4, 5, 6}});
    ASSERT_TRUE(game);
    const double entered = h.time();
    // Find two words of the same text.
    Word a, b;
    for (int t1 = 1; t1 <= 6 && !a.type; ++t1)
        for (int i1 = 2; i1 <= wordCount(t1) && !a.type; ++i1)
            for (int t2 = t1; t2 <= 6 && !a.type; ++t2)
                for (int i2 = (t2 == t1 ? i1 + 1 : 2); i2 <= wordCount(t2); ++i2)
                    if (wordText(t1, i1) == wordText(t2, i2)) {
                        a = {t1, i1};
                        b = {t2, i2};
                        break;
                    }
    ASSERT_TRUE(a.type) << "the German words hold two that read the same";
    const Word others[3] = {{6, 10}, {6, 11}, {6, 12}};
    const Word all[5] = {a, b, others[0], others[1], others[2]};
    for (int i = 0; i < 5; ++i) {
        game->Arrayrandom[i] = all[i].type;
        game->SpeakerVoice[i] = all[i].index;
    }
    untilSpeakersListen(h, entered);
    ASSERT_EQ(game->windowLabels[windowOf(*game, 0)]->getString(), game->windowLabels[windowOf(*game, 1)]->getString());

    tapSpeakerThenWindow(h, *game, 0, windowOf(*game, 1));
    EXPECT_EQ(game->SpeakerVoice[0], 0) << "the window shows the word the speaker says";
    EXPECT_EQ(game->windowPending[windowOf(*game, 1)], 0);
    h.advance(0.6);
    tapSpeakerThenWindow(h, *game, 1, windowOf(*game, 0));
    EXPECT_EQ(game->SpeakerVoice[1], 0);
    for (int s = 2; s < 5; ++s) tapSpeakerThenWindow(h, *game, s, windowOf(*game, s));
    h.advance(1.0);
    EXPECT_EQ(game->score, 25);
    EXPECT_TRUE(game->completionBackdrop->isVisible());
}
