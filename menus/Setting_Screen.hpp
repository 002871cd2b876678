// The settings screen: for each of the two player slots a grown-up includes or excludes single words
// of the six word types (at least 16 words of every type stay included), switches the music and
// the sound effects, and, in English, picks the letter case of the word texts. Every change is
// stored the moment it is made; nothing is stored when the screen is left.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/label.hpp"
#include "engine/resources.hpp"
#include "engine/sprite.hpp"
#include "shell/ScreenLayer.hpp"

class Setting_Screen : public ScreenLayer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Setting_Screen> create();
    bool init();

    // Reads "MultiLanguage.plist" into the screen's own string table (once per screen).
    void preloadDict();
    // The text of `key` in the active language, from the screen's own table; settles LanguageID
    // the way every lookup does.
    std::string TeskMultiLanguageStr(const std::string& key);
    // Shows the stored flags of the page's words for the slot being edited.
    void changerUserSetting();
    // The back key works from 3.0 s after opening.
    void keyPadTouch();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // --- observable state (tests and the screen's own callbacks) ---
    int currentPage() const { return currentPage_; }
    bool isPopupOpen() const { return popupOpen_; }
    eng::Sprite* wordButton(int type, int index) const;
    // The word a button shows (drawn right of it), or null.
    static eng::Label* wordLabel(const eng::Sprite* button);
    eng::Layer* pageLayer(int type) const { return pages_[type - 1]; }
    eng::Layer* popupLayer() const { return popupLayer_; }

    eng::Sprite* leftArrow = nullptr;
    eng::Sprite* rightArrow = nullptr;
    eng::Sprite* nameBox = nullptr;
    eng::Label* nameLabel = nullptr;
    std::array<eng::Sprite*, 2> gears{};
    eng::Label* title = nullptr;
    eng::Sprite* homeButton = nullptr;
    std::array<eng::Sprite*, 6> tabs{};
    std::array<eng::Label*, 6> tabLabels{};
    std::array<eng::Label*, 3> gradeNumbers{};
    std::array<eng::Label*, 3> gradeSuffixes{};
    eng::Sprite* casePanel = nullptr;
    eng::Sprite* caseKnob = nullptr;
    eng::Sprite* musicSwitch = nullptr;
    eng::Sprite* effectsSwitch = nullptr;
    eng::Label* musicLabel = nullptr;
    eng::Label* effectsLabel = nullptr;
    std::array<eng::Label*, 3> caseLabels{};
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* popupPicture = nullptr;
    eng::Label* popupMessage = nullptr;
    eng::Sprite* closeButton = nullptr;
    eng::Sprite* parentsButton = nullptr;  // to the parents' area, behind its gate
    eng::Label* parentsLabel = nullptr;

private:
    // Steps of init(), in its order.
    // 7. The player switcher, the top bar, the tabs and the case panel.
    void buildTopBar();
    // 10. The sound switches, the five bottom labels and the name label.
    void buildBottomBar();
    // 12. The popup's picture, message and close button.
    void buildPopupContent();
    void buildParentsButton();
    eng::Vec2 touchPoint(const eng::Touch* touch) const;
    void buildPage(int type);
    // Sets the words of a page smaller where they would run into the next column.
    void fitWords(int type);
    // Where the last column's words must end: the list panel's frame, or the screen's edge.
    float listRightEdge() const;
    bool wordHit(int type, eng::Sprite* button, eng::Vec2 p) const;
    void flipWord(int type, int index);
    void showSlotName();
    void squash(eng::Node* node, float factor);

    eng::StringArrayDict dict_;
    eng::Vec2 touch_;
    int currentPage_ = 1;
    bool popupOpen_ = false;
    // How far the letter-case switch (panel, knob, captions and the knob's stops) lies left of its
    // layout place: where the wide display's shifts push it past the right edge.
    float caseShift_ = 0;
    std::array<eng::Layer*, 6> pages_{};
    std::array<std::vector<eng::Sprite*>, 6> buttons_;
    eng::Layer* popupLayer_ = nullptr;
    eng::Sprite* background_ = nullptr;
};
