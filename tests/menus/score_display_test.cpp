// The score display the games share: the digits of a score as its three labels show them, and the
// "+5" label's two flights (in, then on into the score).
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "menus/ScoreDisplay.hpp"
#include "tests/support/game_helpers.hpp"
#include "tests/support/harness.hpp"

namespace {

using eng::Vec2;

TEST(ScoreDisplay, DigitsShowHundredsTensAndOnesOfTheScore) {
    struct Case {
        int score;
        const char* hundreds;
        const char* tens;
        const char* ones;
        int thousands;  // the fourth place of a four-place split
    } const cases[] = {
        {0, "0", "0", "0", 0},
        {5, "0", "0", "5"},
        {45, "0", "4", "5"},
        {105, "1", "0", "5"},    // a zero between two digits
        {1230, "2", "3", "0", 1},  // past three places only the fourth place keeps the thousands
    };
    auto hundreds = createScoreDigit(), tens = createScoreDigit(), ones = createScoreDigit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        int three[3] = {9, 9, 9};
        splitDigits(c.score, three);
        showDigits(*hundreds, *tens, *ones, three);
        EXPECT_EQ(hundreds->getString(), c.hundreds);
        EXPECT_EQ(tens->getString(), c.tens);
        EXPECT_EQ(ones->getString(), c.ones);

        std::array<int, 4> four{9, 9, 9, 9};
        splitDigits(c.score, four);
        showDigits(*hundreds, *tens, *ones, four);
        EXPECT_EQ(hundreds->getString(), c.hundreds);
        EXPECT_EQ(ones->getString(), c.ones);
        EXPECT_EQ(four[3], c.thousands);
    }
}

TEST(ScoreDisplay, DigitAndPlusFiveLabels) {
    auto digit = createScoreDigit();
    EXPECT_EQ(digit->getString(), "0");
    EXPECT_EQ(digit->getFontName(), "Arial Rounded MT Bold");
    EXPECT_EQ(digit->getFontSize(), 45);
    EXPECT_EQ(digit->getColor(), eng::Color3B::WHITE);
    auto plus = createPlusFive(120);
    EXPECT_EQ(plus->getString(), "+5");
    EXPECT_EQ(plus->getFontName(), "Arial Rounded MT Bold");
    EXPECT_EQ(plus->getFontSize(), 120);
    EXPECT_EQ(plus->getColor(), eng::Color3B::RED);
}

// The way in grows and moves together, waits, then calls the score step once; the way into the
// score stops a flight still under way (a quick second right answer) and ends waiting above the
// screen.
TEST(ScoreDisplay, ThePlusFiveFliesInThenIntoTheScore) {
    harness::Harness h({.bootGame = false});
    auto scene = eng::Scene::create();
    auto plus = createPlusFive(120);
    plus->setPosition(385, 1100);
    scene->addChild(plus);
    h.run(scene);
    h.frames(1);

    int arrived = 0;
    const double start = h.time();
    flyPlusFiveIn(*plus, eng::ScaleTo::create(0.4f, 1.0f), eng::MoveTo::create(0.5f, Vec2(512, 550)), 0.5f,
                  [&] { ++arrived; });
    harness::advanceTo(h, start, 0.5 + 2 * harness::Harness::kFrame);
    EXPECT_TRUE(harness::at(plus.get(), {512, 550}));
    EXPECT_FLOAT_EQ(plus->getScale(), 1.0f);
    EXPECT_EQ(arrived, 0) << "still waiting";
    harness::advanceTo(h, start, 1.0 + 2 * harness::Harness::kFrame);
    EXPECT_EQ(arrived, 1);

    // A new flight in, cut short by the way into the score.
    flyPlusFiveIn(*plus, eng::ScaleTo::create(0.4f, 1.0f), eng::MoveTo::create(1.0f, Vec2(512, 384)), 0.5f,
                  [&] { ++arrived; });
    h.advance(0.2);
    const double cut = h.time();
    flyPlusFiveIntoScore(*plus, eng::ScaleTo::create(0.4f, 0.5f), eng::MoveTo::create(0.6f, Vec2(104, 740)),
                         Vec2(385, 1100));
    harness::advanceTo(h, cut, 0.5);
    EXPECT_FLOAT_EQ(plus->getScale(), 0.5f);
    EXPECT_LT(plus->getPositionX(), 200) << "on its way to the score";
    harness::advanceTo(h, cut, 0.6 + 2 * harness::Harness::kFrame);
    EXPECT_TRUE(harness::at(plus.get(), {385, 1100})) << "waiting above the screen";
    h.advance(2.0);
    EXPECT_EQ(arrived, 1) << "the stopped flight never calls its score step";
    EXPECT_TRUE(harness::at(plus.get(), {385, 1100}));
    EXPECT_EQ(plus->getNumberOfRunningActions(), 0u);
}

}  // namespace
