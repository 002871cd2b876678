// The settings panel every menu screen and game carries: a loading screen (shown for the first
// 5 s, taking every touch while it shows) and, once configured, a column of round buttons behind a
// settings gear: home, music, sound effects, share, and optionally previous-game and next-game.
//
// The main screen shows the gear; the player and game selection screens show only the loading
// screen; the games move the whole panel far out of sight and still call its operations.
#pragma once

#include <functional>
#include <memory>

#include "engine/label.hpp"
#include "engine/menu.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

class SettingPanel : public eng::Layer {
public:
    // Button tags.
    static constexpr int kGearTag = 1000;
    static constexpr int kHomeTag = 1001;
    static constexpr int kMusicTag = 1002;
    static constexpr int kEffectsTag = 1003;
    static constexpr int kShareTag = 1004;
    static constexpr int kPreviousTag = 1005;
    static constexpr int kNextTag = 1006;

    // The file the share renders the screen into, in the app's writable folder.
    static constexpr const char* kShareFileName = "Image_Save.png";

    static std::shared_ptr<SettingPanel> create();
    // A new panel added to `screen` at drawing order `z` and kept in the screen's global (when one
    // is given); null when it cannot be made.
    static SettingPanel* addTo(eng::Node& screen, std::weak_ptr<SettingPanel>* global, int z = 100);
    bool init();

    // Called when the panel leaves its screen for another one (home, previous or next game), after
    // the screen's timers and actions were stopped: the screen stops what else must not go on.
    void setLeavingCallback(std::function<void()> leaving) { leaving_ = std::move(leaving); }

    // Builds the buttons and their menu. mode 0..3: corner and sliding direction (0: top left,
    // column downward; 1: top left, row to the right; 2: top right, column downward; 3: top right,
    // row to the left). Also sets the music volume from the music switch.
    void setSettingPanel(bool previous, bool next, int mode);
    // Hides the loading screen (both of its layers get scale 0).
    void loading_screen_hide();

    // The menu callback of all seven buttons.
    void ActionOnSettingPanel(eng::MenuItem* item);
    // A game round is complete: the panel offers the next game.
    void OpenSettingPanel();
    void ShowSettingPanel();
    void HideSettingPanel();
    // Buttons 2..5 (home, music, effects, share).
    void EnabledPanel();
    void DisabledPanel();
    // The menu's touch handling.
    void BtnToucnEnableAOn();
    void btnTouchEnableOff();
    // To the game selection screen, through a round fade of 1.5 s.
    void Redirect();
    // To the game before / after Selected_Level; nothing where the game order has none.
    void PreView();
    void NextView();
    // The menu takes touches again and the share is over.
    void sharemanage();
    // Every frame during a share: resumes the paused screen once the platform reports the end.
    void ChangeLabelSelector();

    // The neighbours of a game number in the game order (0: none).
    static int previousGame(int selectedLevel);
    static int nextGame(int selectedLevel);

    // --- state, for the screens and tests -------------------------------------------------------
    int layoutMode() const { return mode_; }
    int rightOffset() const { return rightOffset_; }
    bool hasNext() const { return hasNext_; }
    int isOpen() const { return open_; }
    bool isSharing() const { return sharing_; }
    // The gear's place G: where every button rests behind the gear.
    eng::Vec2 gearPlace() const { return gearPlace_; }

    // Buttons 1..5 (gear, home, music, effects, share); null before configuration.
    eng::MenuItemImage* button(int n) const { return (n >= 1 && n <= 5) ? buttons_[n - 1] : nullptr; }
    eng::MenuItemImage* previousButton() const { return previous_; }
    eng::MenuItemImage* nextButton() const { return next_; }
    eng::Menu* menu() const { return menu_; }

    eng::Layer* loadingLayer() const { return loadingLayer_; }
    eng::Layer* titleLayer() const { return titleLayer_; }
    eng::MenuItemImage* loadingBackground() const { return backgroundItem_; }
    eng::Label* loadingLabel() const { return loadingLabel_; }

private:
    void buildLoadingScreen();
    void toggleGear();
    void homeTapped();
    void musicTapped();
    void effectsTapped();
    void shareTapped();
    // The previous/next buttons: Go (PreView or NextView) runs under its own name 0.3 s later.
    template <auto Go>
    void gameTapped(eng::MenuItemImage* button);
    // Leaves for the game `target` (the previous/next actions).
    void goToGame(int target);
    // Buttons 2..5 are at rest when button 5 runs no action (no slide in progress).
    bool idle() const;
    float restHeight(const eng::Node& n) const;
    float restWidth(const eng::Node& n) const;
    // The screen this panel lies on (its parent), or null.
    eng::Node* screen() const { return getParent(); }
    // The screen and its direct children except this panel, paused or resumed together.
    void pauseScreen();
    void resumeScreen();
    // Renders the screen under the panel into the share picture; false (logged) when it failed.
    bool saveSharePicture();

    std::function<void()> leaving_;
    int mode_ = 0;
    int rightOffset_ = 0;
    bool hasNext_ = false;
    int open_ = 0;
    bool sharing_ = false;
    eng::Vec2 gearPlace_;

    eng::MenuItemImage* buttons_[5] = {};
    eng::MenuItemImage* previous_ = nullptr;
    eng::MenuItemImage* next_ = nullptr;
    eng::Menu* menu_ = nullptr;

    eng::Label* loadingLabel_ = nullptr;
    eng::Sprite* titleSprite_ = nullptr;
    eng::Layer* titleLayer_ = nullptr;
    eng::Layer* loadingLayer_ = nullptr;
    eng::MenuItemImage* backgroundItem_ = nullptr;
    eng::Menu* backgroundMenu_ = nullptr;
    eng::Sprite* raysSprite_ = nullptr;
};
