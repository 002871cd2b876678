// The bingo's scene: the layout as it is built, the loading timeline (board at 2.0 s, monsters at
// 3.0 s, instructions at 5.0 s, first word at 10.5 s), the idle animations, the dog, the panel out
// of sight, the wide display, and the ways out (home button and back key).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/ParticleSetup.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/games/phase3_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace bingo_test;

namespace {

using harness::at;

std::string currentAnimation(eng::SkeletonAnimation* s, int track = 1) {
    if (!s || !s->getCurrent(track) || !s->getCurrent(track)->animation) return "";
    return s->getCurrent(track)->animation->name;
}

// The animations a skeleton plays on track 1, in order, sampled every frame for `seconds`.
std::vector<std::string> animationsPlayed(harness::Harness& h, eng::SkeletonAnimation* s, double seconds) {
    std::vector<std::string> names;
    const eng::TrackEntry* last = nullptr;
    float lastTime = 0;
    for (int i = 0; i < int(std::lround(seconds * 60)); ++i) {
        h.frames(1);
        const eng::TrackEntry* e = s ? s->getCurrent(1) : nullptr;
        if (!e) continue;
        if (e != last || e->trackTime < lastTime) names.push_back(e->animation ? e->animation->name : "");
        last = e;
        lastTime = e->trackTime;
    }
    return names;
}

class BingoScene : public BingoFixture {};

}  // namespace

TEST_F(BingoScene, BuildsTheLayoutInItsPlaces) {
    game = openBingo(h, random, {.letterCase = 20}, 1);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->backgroundVariant, 1);
    EXPECT_EQ(game->sky->getFileName(), "phase3_Sky_Ipad_1.png");
    EXPECT_EQ(game->backdrop->getFileName(), "phase3_BG_i-pad_1.png");
    EXPECT_TRUE(at(game->sky, {512, 384}));

    EXPECT_TRUE(at(game->homeButton(), {877, 170}));
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleX(), 0.8f);
    EXPECT_FLOAT_EQ(game->homeButton()->getScaleY(), 1.0f);
    EXPECT_EQ(game->homeButton()->getLocalZOrder(), 1000);
    EXPECT_TRUE(at(game->helpButton(), {877, 72}));
    EXPECT_TRUE(at(game->voiceButton, {970, 73}));

    EXPECT_TRUE(at(game->columnLine, {10000, 10000}));
    EXPECT_EQ(game->columnLine->getScaleX(), 1.0f);
    EXPECT_EQ(game->columnLine->getScaleY(), 0.0f) << "flat along its length";
    EXPECT_EQ(game->rowLine->getScaleX(), 0.0f);
    EXPECT_EQ(game->rowLine->getLocalZOrder(), 10);

    const float boxX[3] = {804, 848, 892};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(at(game->scoreBoxes[i], {boxX[i], 698}));
        EXPECT_EQ(game->scoreBoxes[i]->getLocalZOrder(), 5);
        EXPECT_EQ(game->scoreDigitLabels[i]->getString(), "0");
        EXPECT_TRUE(at(game->scoreDigitLabels[i], {boxX[i], 698}));
        EXPECT_EQ(game->scoreDigitLabels[i]->getLocalZOrder(), 7);
    }
    EXPECT_TRUE(at(game->plusFive, {10000, 10000}));
    EXPECT_EQ(game->plusFive->getColor(), eng::Color3B::RED);
    EXPECT_EQ(game->scoreCaption->getString(), "Score");
    EXPECT_EQ(game->scoreCaption->getFontName(), "GROBOLD");
    EXPECT_TRUE(at(game->scoreCaption, {850, 744}));

    auto* particles = phase3_particle.lock().get();
    ASSERT_TRUE(particles);
    EXPECT_EQ(particles->getParent(), game);
    EXPECT_EQ(particles->getLocalZOrder(), 100);

    // Nothing of the board before 2.0 s.
    const double entered = h.time();
    advanceTo(h, entered, 2.0 - kFrame);
    EXPECT_FALSE(game->board);
    EXPECT_FALSE(game->dog);
    advanceTo(h, entered, 2.0 + kFrame);
    ASSERT_TRUE(game->board);
    EXPECT_TRUE(at(game->board, {399, 390}));
    EXPECT_EQ(game->board->getLocalZOrder(), 5);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            eng::Sprite* cell = game->cells[r][c];
            EXPECT_TRUE(at(cell, Phase_3::cellPoint(r, c)));
            EXPECT_FLOAT_EQ(cell->getScaleX(), 1.1f);
            EXPECT_EQ(cell->getLocalZOrder(), 3);
            eng::Label* word = game->cellWords[r][c];
            EXPECT_EQ(word->getParent(), cell);
            EXPECT_TRUE(at(word, {82, 76}));
            EXPECT_EQ(word->getString(), TeskMultiLanguageString(wordKey(game->cellType[r][c], game->cellIndex[r][c])));
            EXPECT_LE(word->getRenderedWidth(), 90.5f) << "fitted to the cell";
        }
    EXPECT_TRUE(at(game->dog, {1022, 168}));
    EXPECT_FLOAT_EQ(game->dog->getScaleX(), -0.25f) << "mirrored";
    EXPECT_FLOAT_EQ(game->dogShadow->getScaleX(), -0.252f);
    EXPECT_EQ(currentAnimation(game->dog), "Idle");

    // The monsters behind their cells from 3.0 s.
    advanceTo(h, entered, 3.0 - kFrame);
    EXPECT_FALSE(game->monsters[0]);
    advanceTo(h, entered, 3.0 + kFrame);
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE("monster " + std::to_string(n));
        eng::SkeletonAnimation* m = game->monsters[n - 1];
        ASSERT_TRUE(m);
        EXPECT_EQ(m->getJsonFile(), "mounster_" + std::to_string(n) + ".json");
        EXPECT_TRUE(at(m, Phase_3::monsterPoint((n - 1) / 4, (n - 1) % 4)));
        const bool small = n == 13 || n == 16;
        EXPECT_FLOAT_EQ(m->getScale(), small ? 0.25f : 0.3f);
        EXPECT_FLOAT_EQ(game->monsterShadows[n - 1]->getScale(), small ? 0.252f : 0.302f);
        EXPECT_LT(m->getLocalZOrder(), game->cells[0][0]->getLocalZOrder()) << "behind the cells";
    }
    EXPECT_TRUE(at(game->monsters[14], {480, 70}));
    EXPECT_TRUE(at(game->monsters[12], {131, 82}));
}

// On creation: the promotion popup off, the analytics screen view, then the panel (which hides the
// promotion button); touches on and the back key off until the game starts.
TEST_F(BingoScene, ReportsItselfWhenCreated) {
    const double before = h.time() + 1.0;  // the splash's second, in openBingo
    game = openBingo(h, random);
    ASSERT_TRUE(game);
    const std::vector<std::string> calls = harness::platformCallTexts(h, before);
    auto popupOff = std::find(calls.begin(), calls.end(), "mainScreenFalse");
    auto screen = std::find(calls.begin(), calls.end(), "sendScreen:Lumirrow_Phase_3");
    auto hide = std::find(calls.begin(), calls.end(), "hideMore");
    ASSERT_NE(screen, calls.end()) << "analytics screen name";
    EXPECT_TRUE(popupOff < screen && screen < hide);
    EXPECT_TRUE(game->isTouchEnabled());
    EXPECT_FALSE(game->isKeypadEnabled());
}

// The in-game panel is configured for the bingo but never seen: no loading screen in the first
// 5 s, no gear at any time; its next button waits 100 below the gear.
TEST_F(BingoScene, KeepsThePanelOutOfSight) {
    game = openBingo(h, random);
    ASSERT_TRUE(game);
    const double entered = h.time();
    SettingPanel* panel = game->settingPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(phase_3Setting.lock().get(), panel);
    EXPECT_EQ(panel->layoutMode(), 2);
    EXPECT_EQ(panel->getLocalZOrder(), 100);
    ASSERT_TRUE(panel->nextButton() && panel->previousButton());
    EXPECT_TRUE(at(panel->nextButton(), panel->gearPlace() - eng::Vec2(0, 100)));
    for (double t : {0.5, 3.0, 4.9, 6.0, 12.0}) {
        advanceTo(h, entered, t);
        EXPECT_FALSE(h.isOnScreen(panel->loadingBackground())) << "no loading screen at " << t << " s";
        EXPECT_FALSE(h.isOnScreen(panel->button(1))) << "no gear at " << t << " s";
    }
}

// What is heard in the first seconds: nothing until the instructions at 5.0 s, the first word
// (of a covered cell) at 10.5 s; the help button answers from then on.
TEST_F(BingoScene, InstructionsAtFiveSecondsAndTheFirstWordAtTenAndAHalf) {
    open();
    random.feed({2, 1});
    advanceTo(h, entered, 5.0 - 2 * kFrame);
    EXPECT_TRUE(h.effectsPlayed(entered + 1.0).empty()) << "silent once the fade into the game is over";

    advanceTo(h, entered, 10.5 - 2 * kFrame);
    const auto instructions = firstPlay(h, Phase_3::kInstructions, entered);
    ASSERT_TRUE(instructions);
    EXPECT_NEAR(*instructions - entered, 5.0, 2.5 * kFrame);
    EXPECT_FALSE(game->wordPending);
    EXPECT_TRUE(game->helpBusy);

    advanceTo(h, entered, 10.5 + 2 * kFrame);
    EXPECT_TRUE(game->wordPending);
    const std::string word = wordSound(game->cellType[2][1], game->cellIndex[2][1]);
    EXPECT_EQ(word, "word1_11_13.mp3") << "cell (2, 1) of the board holds word 11";
    const auto spoken = firstPlay(h, word, entered);
    ASSERT_TRUE(spoken);
    EXPECT_NEAR(*spoken - entered, 10.5, 2.5 * kFrame);
    EXPECT_FALSE(game->helpBusy);
    // The instruction voice is given its 5.5 s and stopped at their end, as the word starts.
    uint32_t id = 0;
    std::optional<double> stoppedAt;
    for (auto& e : h.eventsOf("effect", entered)) {
        if (e.op == "play" && e.file == Phase_3::kInstructions) id = e.id;
        if (e.op == "stop" && id != 0 && e.id == id) stoppedAt = e.t;
    }
    ASSERT_TRUE(stoppedAt);
    EXPECT_NEAR(*stoppedAt - entered, 10.5, 2.5 * kFrame);
}

// The help button works once the first word has been spoken, and rests 5.5 s after each use.
TEST_F(BingoScene, HelpButtonRepeatsTheInstructionsWithARest) {
    open();
    advanceTo(h, entered, 8.0);
    double since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), Phase_3::kInstructions), 0) << "no word pending yet";

    speakNext(0, 0);
    since = h.time() + kFrame / 2;
    h.tap(game->helpButton());
    EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"tap button.mp3", Phase_3::kInstructions}));
    EXPECT_TRUE(game->helpBusy);
    h.advance(5.4);
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), Phase_3::kInstructions), 1) << "still resting";
    h.advance(0.2);
    h.tap(game->helpButton());
    EXPECT_EQ(count(h.effectsPlayed(since), Phase_3::kInstructions), 2);
}

// The monsters alternate their eye-blink and plain idle animations every second from 4.0 s;
// monsters 4 and 5 use the lower-case names.
TEST_F(BingoScene, MonstersBlinkAndIdleInTurn) {
    open();
    advanceTo(h, entered, 3.0 + 2 * kFrame);
    struct Case {
        int monster;
        const char* idle;
        const char* blink;
    };
    const Case cases[] = {{1, "Idle", "Idle_EB"}, {4, "idle", "idle_EB"}, {5, "idle", "idle_EB"}, {16, "Idle", "Idle_EB"}};
    std::vector<std::vector<std::string>> seen(std::size(cases));
    // Sample all four at once over 4 s.
    std::vector<const eng::TrackEntry*> last(std::size(cases), nullptr);
    for (int i = 0; i < 4 * 60; ++i) {
        h.frames(1);
        for (size_t k = 0; k < std::size(cases); ++k) {
            auto* s = game->monsters[cases[k].monster - 1];
            const eng::TrackEntry* e = s->getCurrent(1);
            if (e && e != last[k]) seen[k].push_back(e->animation->name);
            last[k] = e;
        }
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE("monster " + std::to_string(cases[k].monster));
        ASSERT_GE(seen[k].size(), 4u);
        EXPECT_EQ(seen[k][0], "Idle") << "the animation it starts with";
        EXPECT_EQ(seen[k][1], cases[k].blink) << "the first queued move, from 4.0 s";
        EXPECT_EQ(seen[k][2], cases[k].idle);
        EXPECT_EQ(seen[k][3], cases[k].blink);
    }
    EXPECT_EQ(currentAnimation(game->monsterShadows[3]).substr(0, 4), "idle") << "shadow 4 follows its monster";
}

// Every second from 3.0 s the dog and its shadow queue a move picked by the random number mod 8.
TEST_F(BingoScene, DogMovesAtRandomEverySecond) {
    open({}, firstBoard(), /*stillDog=*/false);
    random.feed({0, 1, 2, 3, 4, 5, 6, 7 + 8});
    const auto moves = animationsPlayed(h, game->dog, 20.0);
    // The first "Idle" is the one the dog starts with.
    const std::vector<std::string> expected = {"Idle", "Idle", "Down", "Left", "Idle_EB", "Right", "Idle", "Idle_EB", "Up"};
    ASSERT_GE(moves.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(moves.begin(), moves.begin() + long(expected.size())), expected);
    EXPECT_EQ(currentAnimation(game->dogShadow), currentAnimation(game->dog));
}

// A tap on the dog (while a word is waiting) makes it bark and play "Tap_2"; other taps wait 1.5 s.
TEST_F(BingoScene, TappedDogBarksAndBlocksTapsForOneAndAHalfSeconds) {
    open();
    speakNext(1, 2);
    const eng::Rect box = game->dog->getBoundingBox();
    ASSERT_GT(box.size.width, 0) << "the dog's skeleton has something to tap";
    const eng::Vec2 dog = game->convertToWorldSpace({box.getMidX(), box.getMidY() + box.size.height / 4});

    const double since = h.time() + kFrame / 2;
    h.tap(dog);
    EXPECT_EQ(count(h.effectsPlayed(since), "Dog.mp3"), 1);
    EXPECT_EQ(currentAnimation(game->dog), "Tap_2");
    EXPECT_EQ(currentAnimation(game->dogShadow), "Tap_2");
    EXPECT_TRUE(game->isScheduled("DogRndAnimation"));
    EXPECT_TRUE(game->touchLock);
    h.advance(1.0);
    h.tap(game->cells[1][2]);
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 0) << "locked for 1.5 s";
    h.advance(0.5);
    h.tap(game->cells[1][2]);
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 1);
}

TEST_F(BingoScene, HomeButtonLeavesForTheGameSelection) {
    open();
    speakNext(0, 0);
    const double since = h.time() + kFrame / 2;
    h.tap(game->homeButton());
    EXPECT_EQ(h.effectsPlayed(since), std::vector<std::string>{"tap button.mp3"});
    EXPECT_FALSE(game->isTouchEnabled());
    EXPECT_FALSE(game->isScheduled("DogRndAnimation"));
    EXPECT_TRUE(game->isScheduled("Redirect"));
    h.advance(1.0 + kFrame);
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
    EXPECT_NEAR(h.eventsOf("scene", since)[0].t - since, 1.0, 2.5 * kFrame);
}

TEST_F(BingoScene, BackKeyWorksFromFiveSecondsOnAndLeavesAtOnce) {
    open();
    advanceTo(h, entered, 4.5);
    double since = h.time();
    h.back();
    EXPECT_TRUE(h.eventsOf("scene", since).empty());

    advanceTo(h, entered, 5.1);
    since = h.time();
    h.back();
    ASSERT_EQ(h.eventsOf("scene", since).size(), 1u);
    EXPECT_EQ(h.eventsOf("scene", since)[0].name, "Level_Screen");
    EXPECT_FALSE(game->isScheduled("AfterLoading"));
    bool silenced = false;
    for (auto& e : h.eventsOf("effect", since)) silenced = silenced || e.op == "stopAll";
    EXPECT_TRUE(silenced) << "the instructions stop with the game";
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Level_Screen");
}

// The tall phone in landscape: its own sky and backdrop, the right-hand elements shifted by 44, the
// whole layer moved right by 44 and the panel moved back left when the game starts.
TEST(BingoWideDisplay, ShiftsTheEdgesAndTheLayer) {
    harness::Harness h({.width = 1136, .height = 640});
    ASSERT_TRUE(isIphone5);
    ScriptedRandom random;
    Phase_3* game = openBingo(h, random);
    ASSERT_TRUE(game);
    const double entered = h.time();
    EXPECT_EQ(game->getPositionX(), 44);
    EXPECT_EQ(game->sky->getFileName(), "phase3_Sky_Iphon5_0.png");
    EXPECT_EQ(game->backdrop->getFileName(), "phase3_BG_iphon5_0.png");
    EXPECT_TRUE(at(game->homeButton(), {877 + 44, 170}));
    EXPECT_TRUE(harness::pulledBackInside(game->voiceButton, {970 + 44, 73}));
    EXPECT_TRUE(at(game->scoreBoxes[0], {804 + 44, 698}));
    EXPECT_TRUE(at(game->scoreCaption, {850 + 44, 744}));
    const float panelX = game->settingPanel()->getPositionX();
    advanceTo(h, entered, 5.0 + 2 * kFrame);
    EXPECT_FLOAT_EQ(game->settingPanel()->getPositionX(), panelX - 44);
    ASSERT_TRUE(game->popup);
    EXPECT_FLOAT_EQ(game->popup->getPositionX(), 1024 + 44);
    EXPECT_FALSE(h.isOnScreen(game->settingPanel()->button(1)));
}
