// The title screen: the game's title (flying letters in English, a title picture or a translated
// text in other languages), two animated characters, drifting clouds, turning rays, falling snow
// and three buttons: play (to the player selection), settings (to the settings screen) and
// language (the language popup). Each time it is created it also runs the store's first-run
// initialisation or loads the stored player state.
//
// Timeline from creation: 0 s music and buttons start; 0.5 s English title panel; 1.0 s play
// allowed, promotion button and popup shown; 1.2 to 2.0 s play button rises; 2.0 s spoken title;
// 3.0 s back key on, word picture; 4.0 s title taps allowed.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/sprite.hpp"
#include "shell/ScreenLayer.hpp"

class Main_Screen : public ScreenLayer {
public:
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Main_Screen> create();
    bool init();

    // Scheduled one-shots.
    void TitleComplate();  // title taps allowed again
    void DonePlay();       // play taps allowed
    void setTouch();       // touches on
    void keyPadTouch();    // back key on
    void startVocal();     // the spoken title
    void ShowCustomPopup();  // the platform's promotion button and home-screen popup

    // Building.
    void Title_all();
    void multi_lang();
    void btn_all();
    void Cloud_all();

    // Animations.
    void Title_Tap();
    void card_layer();
    void btn_effect();
    void Boy_animation();
    void Girl_animation();

    // To the player selection through a round fade of 1 s.
    void NextLevel();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // --- nodes (owned by the screen as children) --------------------------------------------------
    eng::Sprite* background = nullptr;
    eng::Sprite* rays = nullptr;
    eng::ParticleSystem* snow = nullptr;
    std::array<eng::Sprite*, 3> clouds{};
    eng::Sprite* languageButton = nullptr;
    eng::Sprite* playButton = nullptr;
    eng::Sprite* settingsButton = nullptr;
    eng::SkeletonAnimation* boy = nullptr;
    eng::SkeletonAnimation* girl = nullptr;
    // English title.
    eng::Layer* titleLayer = nullptr;
    eng::Sprite* titlePanel = nullptr;
    eng::Sprite* titleWord = nullptr;
    std::array<eng::Sprite*, 9> titleLetters{};
    // Other languages: one of the two.
    eng::Sprite* titlePicture = nullptr;
    eng::Label* titleLabel = nullptr;

    bool isTitleBusy() const { return titleBusy; }
    bool isPlayBlocked() const { return playBlocked; }
    eng::Vec2 lastTouchPoint() const { return touchPoint; }

    // The picture of a title language, or null for a language shown by text (English has letters).
    static const char* titlePictureFor(int languageID);

private:
    float restScale() const;  // language and settings buttons: 1, or 1.2 on the tall phone

    bool titleBusy = false;
    bool playBlocked = false;
    eng::Vec2 touchPoint;
};
