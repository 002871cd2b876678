// The player selection screen: a machine of turning gears with two character panels. A tap on a
// character makes that player slot active and opens the game selection screen; the name box under
// each character takes the player's name and stores it when editing ends. A home button leads back
// to the main screen, a language button opens the language popup.
//
// Timeline from creation: the gears turn from the start under the loading panel; 3.0 s the name
// boxes appear; 5.0 s the loading panel goes and the back key works; 5.5 s the promotion button
// and the spoken prompt; 9.0 s the first button wiggle, then every 4 s.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/editbox.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "shell/ScreenLayer.hpp"

class Player_Selection_View : public ScreenLayer, public eng::EditBoxDelegate {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Player_Selection_View> create();
    bool init();

    // Loads both names and creates the two name boxes.
    void CreatEditBox();
    // Second stage of the start, 5.0 s after creation.
    void AfterLoading();
    void start_vocal();
    void IdealBtnEffectp();
    void LEvelScreen();
    void keyPadTouch();

    // The two name boxes (tags 10 and 20) report here.
    void editBoxEditingDidBegin(eng::EditBox* editBox) override;
    void editBoxTextChanged(eng::EditBox* editBox, const std::string& text) override;
    void editBoxEditingDidEnd(eng::EditBox* editBox) override;
    void editBoxReturn(eng::EditBox* editBox) override;

    // The font size of a name box once its text has `characters` characters: the base size, one
    // less for every character past six; never below 1.
    static float nameFontSize(float baseFontSize, size_t characters);

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // The screen's nodes (index 1 = player slot 0, index 2 = player slot 1).
    eng::Sprite* character(int k) const { return characters_[k - 1]; }
    eng::Sprite* homeButton() const { return homeButton_; }
    eng::Sprite* languageButton() const { return languageButton_; }
    eng::Sprite* backGear(int n) const { return backGears_[n - 1]; }
    eng::Sprite* middleGear(int n) const { return middleGears_[n - 1]; }
    eng::Sprite* frontGear(int n) const { return frontGears_[n - 1]; }
    eng::EditBox* nameBox(int k) const { return nameBoxes_[k - 1]; }
    eng::Label* titleA() const { return titleA_; }
    eng::Label* titleB() const { return titleB_; }

private:
    // The steps of init(), in this order.
    // 7. The back, middle and front gears, set turning, and the front part.
    void buildGears();
    // The name-box pictures, the character panels, the edit icons and the characters.
    void buildNameBoxes();
    // 8. The title, twice: a coloured copy under a white one.
    void buildTitle();
    // 9. The home and language buttons.
    void buildButtons();
    // While the language popup is open the name boxes take no touches, so the popup's rows that
    // lie over them can be dragged and chosen.
    void keepNameBoxesUnderThePopup();

    eng::Sprite* background_ = nullptr;
    eng::Sprite* frontPart_ = nullptr;
    std::array<eng::Sprite*, 7> backGears_{};
    std::array<eng::Sprite*, 5> middleGears_{};
    std::array<eng::Sprite*, 6> frontGears_{};
    std::array<eng::Sprite*, 2> nameBoxPictures_{};
    std::array<eng::Sprite*, 2> characterPanels_{};
    std::array<eng::Sprite*, 2> editIcons_{};
    std::array<eng::Sprite*, 2> characters_{};
    eng::Label* titleA_ = nullptr;
    eng::Label* titleB_ = nullptr;
    eng::Sprite* homeButton_ = nullptr;
    eng::Sprite* languageButton_ = nullptr;
    std::array<eng::EditBox*, 2> nameBoxes_{};
    // The base font size of the name boxes, once they exist.
    float baseFontSize_ = 0;
    // The touch point of the current touch, in layer coordinates.
    eng::Vec2 touchPoint_;
};
