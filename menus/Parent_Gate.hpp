// The parent gate in front of the parents' area: three numbers written as words ("seven, two,
// five") to be tapped in that order on a keypad of the digits 1 to 9. A child who cannot read them
// yet gets through by chance once in 729 tries of three taps; the gate closes (back to the settings
// screen) after three wrong tries, so one visit passes by chance at most 3 times in 729. The close
// button and the back key lead back to the settings screen too.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "shell/ScreenLayer.hpp"

class Parent_Gate : public ScreenLayer {
public:
    static constexpr int kDigits = 3;     // numbers to tap
    static constexpr int kTries = 3;      // wrong tries before the gate closes

    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Parent_Gate> create();
    bool init();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // --- observable state (tests) ---
    const std::array<int, kDigits>& challenge() const { return challenge_; }
    const std::vector<int>& entered() const { return entered_; }
    int failures() const { return failures_; }
    bool isDone() const { return done_; }
    // Done, and through to the parents' area.
    bool isOpened() const { return opened_; }
    eng::Sprite* key(int digit) const { return keys_[digit - 1]; }

    eng::Label* title = nullptr;
    eng::Label* prompt = nullptr;
    eng::Label* numbers = nullptr;
    eng::Sprite* closeButton = nullptr;
    std::array<eng::Sprite*, kDigits> dots{};

private:
    void newChallenge();
    void pressKey(int digit);
    void leave(bool toParentsArea);
    void squash(eng::Node* node);

    std::array<int, kDigits> challenge_{};
    std::vector<int> entered_;
    int failures_ = 0;
    bool done_ = false;
    bool opened_ = false;
    std::array<eng::Sprite*, 9> keys_{};
};
