// The game selection screen: the seven games as picture icons, a lower panel with the active
// player's word-group switches and (in English) the letter-case slider, and two buttons at the top
// left that lead back to player selection and open the language popup.
//
// Timeline from creation: 1.5 s the switches of both players are loaded from the store, 1.8 s the
// lower panel is built, 5.0 s the loading panel goes and the icons rise one after another, 5.5 s
// the promotion button is shown, 5.7 s the back key works, 6.5 s the two buttons fly in.
#pragma once

#include <array>
#include <memory>

#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "shell/ScreenLayer.hpp"

class Level_Screen : public ScreenLayer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Level_Screen> create();
    bool init();

    // Loads the switches of both players from the store; builds the lower panel 0.3 s later.
    void AfterGEtValu();
    void create_lower_panel();
    // Second stage of the start, 5.0 s after creation.
    void AfterLoading();
    // The seven icons with their entry and idle animations, and the entry sounds.
    void CreateLevel();
    void IdealBtnEffect();
    void Home_Redirect();
    void Allowmultidoen();
    void setTouch();
    void keyPadTouch();
    void showmorelvl();
    void showMoreapp();

    // Switch t (1..7; 7 = all words) of the active player tapped: turns it on or off, keeping the
    // count of switches that are on, at least one switch on, and "All Words" on exactly when the
    // six types are. Every change is stored at once and shown by the tick marks.
    void switchTapped(int t);

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // The screen's nodes, for whoever needs to look at them (null until created).
    eng::Sprite* gameIcon(int game) const { return icons_[game - 1]; }
    eng::Sprite* groupCircle(int t) const { return circles_[t - 1]; }
    eng::Sprite* tickMark(int t) const { return ticks_[t - 1]; }
    eng::Label* groupLabel(int t) const { return groupLabels_[t - 1]; }
    eng::Sprite* caseTrack() const { return caseTrack_; }
    eng::Sprite* caseKnob() const { return caseKnob_; }
    eng::Sprite* backButton() const { return backButton_; }
    eng::Sprite* languageButton() const { return languageButton_; }

private:
    void showTick(int t);

    eng::Sprite* background_ = nullptr;
    eng::Node* snow_ = nullptr;
    eng::Sprite* backButton_ = nullptr;
    eng::Sprite* languageButton_ = nullptr;
    std::array<eng::Sprite*, 7> icons_{};
    // Lower panel.
    eng::Sprite* panel_ = nullptr;
    eng::Sprite* caseTrack_ = nullptr;
    eng::Sprite* caseKnob_ = nullptr;
    std::array<eng::Sprite*, 7> circles_{};
    std::array<eng::Sprite*, 7> ticks_{};
    std::array<eng::Label*, 7> groupLabels_{};
    std::array<eng::Label*, 3> gradeDigits_{};
    std::array<eng::Label*, 3> gradeSuffixes_{};
    std::array<eng::Label*, 3> caseLabels_{};
    // The touch point of the current touch, in layer coordinates.
    eng::Vec2 touchPoint_;
};
