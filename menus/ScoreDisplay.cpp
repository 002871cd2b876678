/*
 * Makes the text labels of a score and moves the "+5" label in two flights. The caller brings the
 * movements and adds the labels to its screen; flyPlusFiveIn ends by calling the caller's score
 * step, and flyPlusFiveIntoScore then parks the label for its next use.
 */
#include "menus/ScoreDisplay.hpp"

#include <utility>

#include "engine/actions.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"

namespace {

constexpr const char* kScoreFont = "Arial Rounded MT Bold";

}  // namespace

std::shared_ptr<eng::Label> createScoreDigit() {
    auto label = eng::Label::create("0", kScoreFont, 45);
    label->setTextColor(eng::Color3B::WHITE);
    return label;
}

std::shared_ptr<eng::Label> createScoreCaption() {
    auto caption = eng::Label::create(TeskMultiLanguageString("Score"), "GROBOLD", 45);
    caption->setTextColor(eng::Color3B::WHITE);
    caption->enableShadow({0, 0, 0, 128}, eng::Size(4, 4));
    wrapText(*caption, 150, 80);
    return caption;
}

std::shared_ptr<eng::Label> createPlusFive(float fontSize) {
    auto label = eng::Label::create("+5", kScoreFont, fontSize);
    label->setTextColor(eng::Color3B::RED);
    return label;
}

void flyPlusFiveIn(eng::Node& plusFive, eng::FiniteActionPtr grow, eng::FiniteActionPtr move, float wait,
                   std::function<void()> arrived) {
    // Spawn lasts as long as the longer movement: with 0.5 s and 0.3 s and a wait of 0.2 s,
    // `arrived` runs after 0.7 s.
    plusFive.runAction(eng::Sequence::create({
        eng::Spawn::create({std::move(grow), std::move(move)}),
        eng::DelayTime::create(wait),
        eng::CallFunc::create(std::move(arrived)),
    }));
}

void flyPlusFiveIntoScore(eng::Node& plusFive, eng::FiniteActionPtr shrink, eng::FiniteActionPtr move, eng::Vec2 waitAt) {
    // Clears what is left of an earlier flight, which would otherwise move the label against the
    // new actions.
    plusFive.stopAllActions();
    plusFive.runAction(eng::Sequence::create({
        eng::Spawn::create({std::move(shrink), std::move(move)}),
        eng::Place::create(waitAt),
    }));
}
