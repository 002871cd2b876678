// The frame every game scene is built in: the start-up steps (sound off, promotion popup off, the
// analytics screen view, back key off and touches on), the settings panel moved out of sight, the
// game's own home and help buttons, the view shrink, the 5-second loading phase ending in
// AfterLoading, and the ways out: the home button, the back key and replay.
//
// A game derives from GameSceneFrame and calls the steps below from its init() in its own order
// (the flash cards build their layout after the panel, for instance). Each game adds only its own
// content.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/input.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"
#include "shell/ScreenLayer.hpp"

class SettingPanel;

// Seconds from the game's creation (the start of the fade into it) to AfterLoading.
inline constexpr float kAfterLoadingDelay = 5.0f;
// Whether two timeline times agree to a tenth of a millisecond: each game checks the times its
// header's prose gives against the sums of its constants.
constexpr bool sameTime(float a, float b) { return a - b < 1e-4f && b - a < 1e-4f; }
// Far outside the visible area: where a game puts its settings panel.
inline constexpr float kPanelOutOfSightX = 45645463552.0f;
inline constexpr float kPanelOutOfSightY = 65464643584.0f;
// The widest a "NEXT" caption is drawn on the shared "Common_Next.png" (the face of its pill): a
// longer word is set in a smaller font.
inline constexpr float kNextCaptionWidth = 120.0f;

struct GameFrameSettings {
    const char* screenName = "";   // the analytics screen name ("Lumirrow_FlashCard")
    int gameNumber = 0;            // Selected_Level of the game, for a replay
    std::weak_ptr<SettingPanel>* panelGlobal = nullptr;  // the global that holds the game's panel
    bool panelPrevious = true;     // the panel's configuration
    bool panelNext = true;
    int panelMode = 0;
    int panelZOrder = 100;
    bool backKeyOffOnLeaving = false;  // the back key also switches itself off when used
};

class GameSceneFrame : public ScreenLayer {
public:
    // Enables the back key.
    void keyPadTouch();
    // The game's start, 5.0 s after creation. The frame's part (back key on, effect volume) is
    // frameAfterLoading(); a game's override calls it first, then starts its own round.
    virtual void AfterLoading();
    // To the game selection screen through a round fade of 1.0 s.
    virtual void Redirect();
    // A new scene of the same game through a round fade of 1.5 s.
    virtual void ReplayeViwe();
    void onKeyBackClicked() override;

    // Stops what must not go on while the game is being left by the panel (the flash cards'
    // spaceships and alien shadows); the panel calls it through its leaving callback. Nothing by
    // default.
    virtual void stopActionsBeforeLeaving() {}

    // The learning record's play session: from the scene's entering to its leaving.
    void onEnter() override;
    void onExit() override;

    SettingPanel* settingPanel() const { return panel_; }
    eng::Sprite* homeButton() const { return home_; }
    eng::Sprite* helpButton() const { return help_; }
    const GameFrameSettings& frameSettings() const { return settings_; }

protected:
    explicit GameSceneFrame(GameFrameSettings settings) : settings_(settings) {}

    // --- the steps a game's init() calls -----------------------------------------------------------
    // 2..5: stop all sound effects, promotion popup off, the analytics screen view, back key off,
    // touches on.
    void beginGameScene();
    // 7: the panel, added at its z-order, configured and placed out of sight; kept in the game's
    // panel global.
    SettingPanel* createSettingPanel();
    // 8: the home button "Setting_2_1.png" and the help button "Common_help.png", added at the
    // given z-order; the game places them.
    eng::Sprite* addHomeButton(int zOrder);
    eng::Sprite* addHelpButton(int zOrder);
    // 9: startViewShrink() (ScreenLayer).
    // 10: AfterLoading (or the game's own start, under its own name) once after kAfterLoadingDelay.
    void scheduleAfterLoading() { scheduleAfterLoading<&GameSceneFrame::AfterLoading>(); }
    template <auto Start>
    void scheduleAfterLoading() {
        scheduleOnce<Start>(kAfterLoadingDelay);
    }

    // The back key on and the sound-effect volume from the effects switch.
    void frameAfterLoading();

    // --- leaving ----------------------------------------------------------------------------------
    // Every timer and action of every node of the game's scene stops (not only the layer's own).
    void stopWholeScene();
    // A touch that begins inside the home button's bounding box.
    bool touchOnHomeButton(const eng::Touch* touch) const;
    // Everything of the scene stops, "tap button.mp3", touches off, Redirect after 1.0 s.
    void homeButtonAction();
    // A replay or next-round tap: sound effects and touches (the layer's and the panel menu's)
    // off, ReplayeViwe after 0.3 s.
    void replayAfterTap();

private:
    GameFrameSettings settings_;
    SettingPanel* panel_ = nullptr;
    eng::Sprite* home_ = nullptr;
    eng::Sprite* help_ = nullptr;
    uint64_t learnSession_ = 0;
};
