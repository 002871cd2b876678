/*
 * Draws the keypad and runs the challenge. A touch on a key goes to pressKey, which collects
 * digits in entered_ and compares them with challenge_ once kDigits are in. A mismatch brings a
 * new challenge; a match, the last allowed miss, the close button and the back key all end in
 * leave. init must create the number label and the dots before it calls newChallenge, which writes
 * to them.
 */
#include "menus/Parent_Gate.hpp"

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/random.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"

using namespace eng;

namespace {

constexpr const char* kRoundFont = "Arial Rounded MT Bold";
constexpr const char* kNumberKeys[9] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
const Color3B kInk{70, 40, 20};

}  // namespace

std::shared_ptr<Scene> Parent_Gate::createScene() { return sceneWith<Parent_Gate>(); }

std::shared_ptr<Parent_Gate> Parent_Gate::create() { return createNode<Parent_Gate>(); }

bool Parent_Gate::init() {
    setTouchEnabled(true);
    setKeypadEnabled(true);
    const float I5 = float(I5_Width);
    addScreenBackground(*this, "SettingScreen_Background_Ipad.png", "SettingScreen_Background_Iphone5.png");

    auto heading = Label::create(TeskMultiLanguageString("For grown-ups"), kRoundFont, 56);
    heading->setColor(Color3B::RED);
    wrapText(*heading, 560, 70);
    heading->setPosition(atPos(512, 709));
    setScaledBy(*heading, 1);
    addChild(heading);
    title = heading.get();

    auto close = Sprite::create("Close_Buttons.png");
    close->setPosition(atPos(971 + I5, 715));
    setUniformlyScaledBy(*close, 1);
    addChild(close);
    closeButton = close.get();

    auto ask = Label::create("", kRoundFont, 32);
    ask->setColor(kInk);
    ask->setPosition(atPos(512, 588));
    setScaledBy(*ask, 1);
    addChild(ask);
    prompt = ask.get();

    auto words = Label::create("", kRoundFont, 48);
    words->setColor(Color3B{200, 40, 40});
    words->setPosition(atPos(512, 530));
    setScaledBy(*words, 1);
    addChild(words);
    numbers = words.get();

    for (int k = 0; k < kDigits; ++k) {
        auto dot = Sprite::create("Text_Buttons_Green.png");
        dot->setPosition(atPos(472 + 40 * float(k), 478));
        setUniformlyScaledBy(*dot, 0.8f);
        addChild(dot);
        dots[k] = dot.get();
    }

    // The keypad: 1 2 3 on top, 7 8 9 at the bottom.
    for (int d = 1; d <= 9; ++d) {
        auto key = Sprite::create("Gate_Key.png");
        // Digit 5 gives row 1, column 1, so x = 397 + 115 = 512 and y = 395 - 110 = 285, the
        // middle of the pad.
        const int row = (d - 1) / 3, column = (d - 1) % 3;
        key->setPosition(atPos(397 + 115 * float(column), 395 - 110 * float(row)));
        setUniformlyScaledBy(*key, 0.9f);
        auto digit = Label::create(std::to_string(d), kRoundFont, 54);
        digit->setColor(Color3B::WHITE);
        const Size s = key->getContentSize();
        digit->setPosition(s.width / 2, s.height / 2 - 2);
        key->addChild(digit);
        addChild(key);
        keys_[d - 1] = key.get();
    }

    newChallenge();
    prompt->setString(TeskMultiLanguageString("Tap the numbers in this order:"));
    wrapText(*prompt, 900, 50);
    scheduleScaleMyView();
    ScaleMyView_Init();
    return true;
}

void Parent_Gate::newChallenge() {
    // Three different digits; the keypad never changes, so the words are the only clue.
    for (int k = 0; k < kDigits; ++k) {
        int d;
        bool again;
        // Draws 1 to 9 and repeats while the digit equals an earlier one. At most two digits are
        // taken, so at least seven of the nine values end the loop.
        do {
            d = static_cast<int>(random32() % 9) + 1;
            again = false;
            for (int j = 0; j < k; ++j) again = again || challenge_[j] == d;
        } while (again);
        challenge_[k] = d;
    }
    std::string text;
    for (int k = 0; k < kDigits; ++k) {
        if (k) text += "  \xE2\x80\x93  ";  // an en dash between the words
        text += TeskMultiLanguageString(kNumberKeys[challenge_[k] - 1]);
    }
    // Set anew each time so that every challenge is fitted from the same starting size, whatever
    // the label had before.
    numbers->setFontSize(48);
    numbers->setString(text);
    wrapText(*numbers, 900, 60);
    // The bright dots count the digits entered, so the list and the dots are reset together.
    entered_.clear();
    for (auto* dot : dots) dot->setOpacity(60);
}

void Parent_Gate::squash(Node* node) {
    const float s = node->getScaleX();
    node->runAction(Sequence::create({ScaleTo::create(0.1f, s * 1.1f), ScaleTo::create(0.1f, s)}));
}

// Needs a digit from 1 to 9. entered_ cannot outgrow the dots: the third key either leaves the
// screen or starts a new challenge, which empties the list.
void Parent_Gate::pressKey(int digit) {
    audio().playEffect("tap button.mp3");
    squash(keys_[digit - 1]);
    entered_.push_back(digit);
    dots[entered_.size() - 1]->setOpacity(255);
    if (entered_.size() < static_cast<size_t>(kDigits)) return;
    // Order counts: for 7, 2, 5 the entry 7, 5, 2 is wrong. Nothing is compared before the third
    // key, so a wrong first tap is not given away.
    bool right = true;
    for (int k = 0; k < kDigits; ++k) right = right && entered_[k] == challenge_[k];
    if (right) {
        leave(true);
        return;
    }
    // With kTries at 3, the first two misses bring a new challenge and the third goes back to the
    // settings.
    if (++failures_ >= kTries) {
        leave(false);
        return;
    }
    newChallenge();
    prompt->setString(TeskMultiLanguageString("Try again:"));
    wrapText(*prompt, 900, 50);
}

// Input is switched off at once, so that no tap or back key during the 1 s fade starts a second
// change of screen.
void Parent_Gate::leave(bool toParentsArea) {
    done_ = true;
    opened_ = toParentsArea;
    setTouchEnabled(false);
    setKeypadEnabled(false);
    audio().playEffect("Other button.mp3");
    if (auto next = makeScreen(toParentsArea ? ScreenId::Parents_Area : ScreenId::Setting_Screen))
        director().replaceScene(next, FadeTransition{1.0f});
}

void Parent_Gate::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty() || done_) return;
    // The buttons' boxes are in this node's coordinates, so the touch is converted first. Only the
    // first touch of a batch counts.
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    if (closeButton->getBoundingBox().containsPoint(p)) {
        squash(closeButton);
        leave(false);
        return;
    }
    for (int d = 1; d <= 9; ++d) {
        if (keys_[d - 1]->getBoundingBox().containsPoint(p)) {
            pressKey(d);
            return;
        }
    }
}

void Parent_Gate::onKeyBackClicked() {
    if (!done_) leave(false);
}
