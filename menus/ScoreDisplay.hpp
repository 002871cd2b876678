// The score display of the games: three "p1_Score_Retangle.png" boxes with a white digit label on
// each (hundreds, tens and ones from left to right) and a red "+5" label waiting above the screen.
// On a right answer the "+5" flies in, then on into the score; 5 points are added and, a moment
// later, the digits change with a small particle burst.
//
// Each game builds and places the parts itself, with the numbers of its own layout, and keeps its
// own timings and bursts under its own member names (ScoreIcrement, ChangeScoreText, ...); these
// are the pieces they share.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/action.hpp"
#include "engine/label.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"

// A digit label of the score (or of a game's timer): "0", "Arial Rounded MT Bold" 45, white.
std::shared_ptr<eng::Label> createScoreDigit();

// The "Score" caption of gears, listen and tap and bingo: the text in "GROBOLD" 45, white, with a
// soft shadow, shrunk to a width of 150 when the language's word is longer.
std::shared_ptr<eng::Label> createScoreCaption();

// The red "+5" label, "Arial Rounded MT Bold" at `fontSize`.
std::shared_ptr<eng::Label> createPlusFive(float fontSize);

// The "+5" label's way in: `grow` and `move` together, a pause of `wait` seconds, then `arrived`
// (the game's score step).
void flyPlusFiveIn(eng::Node& plusFive, eng::FiniteActionPtr grow, eng::FiniteActionPtr move, float wait,
                   std::function<void()> arrived);

// The "+5" label's way into the score: it stops what it is doing, runs `shrink` and `move`
// together, then jumps to `waitAt` (above the screen) and waits there for the next right answer.
void flyPlusFiveIntoScore(eng::Node& plusFive, eng::FiniteActionPtr shrink, eng::FiniteActionPtr move, eng::Vec2 waitAt);

// The decimal digits of a score (or of a timer's seconds) into an array of ints, ones first:
// places past its highest digit are 0, digits past the last place are dropped.
template <class Digits>
void splitDigits(int value, Digits& digits) {
    for (int& d : digits) {
        d = value % 10;
        value /= 10;
    }
}

// Writes the hundreds, tens and ones of `digits` (ones first, as splitDigits leaves them) into
// their labels.
template <class Digits>
void showDigits(eng::Label& hundreds, eng::Label& tens, eng::Label& ones, const Digits& digits) {
    static_assert(sizeof(digits) / sizeof(digits[0]) >= 3, "three places at least");
    hundreds.setString(std::to_string(digits[2]));
    tens.setString(std::to_string(digits[1]));
    ones.setString(std::to_string(digits[0]));
}
