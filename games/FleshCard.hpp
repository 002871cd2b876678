// Game 6, the flash cards: a big card in a space scene shows one word at a time; the child pages
// through the included words of the switched-on word types with the next and previous buttons, and
// hears each new word. The voice button and a tap on the word speak it again; the help button
// replays the instructions. Three spaceships take turns beaming down aliens, and a dog in the corner
// moves at random and barks when tapped. No score and no end.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// dog moves every kDogMoveEvery; AfterLoading (kAfterLoadingDelay, 5.0 s) starts the instructions
// kInstructionsDelay later, for kInstructionsVoice; the first ship flies kFirstShipAfterLoading
// after it (7.0 s) and the next one every kShipEvery; the cards can be paged once the
// instructions are over, kIntroAfterLoading after AfterLoading (10.5 s). A page shows its word
// kWordAfterPage after the tap.
#pragma once

#include <memory>
#include <vector>

#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"

class FleshCard : public GameSceneFrame {
public:
    // --- the timeline (seconds), in its order ---------------------------------------------------------
    static constexpr float kDogMoveEvery = 1.0f;           // from creation
    static constexpr float kInstructionsDelay = 0.5f;      // after AfterLoading or a help tap
    static constexpr float kInstructionsVoice = 5.0f;
    static constexpr float kFirstShipAfterLoading = 2.0f;
    static constexpr float kShipEvery = 16.0f;             // the three ships take turns
    static constexpr float kIntroAfterLoading = 5.5f;      // paging and the voice button answer
    static constexpr float kHelpFreeAfterTap = 5.3f;
    static constexpr float kWordAfterPage = 0.5f;
    static constexpr float kWordAfterVoiceTap = 0.15f;

    FleshCard();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<FleshCard> create();
    bool init();

    void AfterLoading() override;
    // The panel leaves this game: the spaceships and the alien shadows stop first.
    void stopActionsBeforeLeaving() override;

    // The walk over the included words: CheckWordType takes one step (past excluded words) in the
    // current direction; Next_Word does that and shows the word.
    void Next_Word();
    void CheckWordType();
    // Shows the current word (spoken unless it is the first one).
    void lblChange_method();
    // Speaks the current word.
    void sound_method();
    // The opening instructions are over: paging, voice and help work from now on.
    void ResetSound();
    // The dog can be tapped again.
    void manageSND();
    void spaceship1_action();
    void spaceship2_action();
    void spaceship3_action();
    void AlianJumpAnimation();
    void DogRndAnimation();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // The first word type that is switched on for the active player ("All Words" counts as type 1).
    static int startWordType();

    // --- state ----------------------------------------------------------------------------------
    int wordType = 1;
    int wordIndex = 0;
    int direction = 0;  // 0 forward, 1 backward
    bool firstShow = true;
    bool intro = true;
    bool dogBusy = false;
    int alienTurn = 1;

    // --- nodes ----------------------------------------------------------------------------------
    eng::Sprite* card = nullptr;
    eng::Label* wordLabel = nullptr;
    eng::Sprite* previousButton = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Sprite* voiceButton = nullptr;
    eng::Sprite* spaceships[3] = {};
    eng::Sprite* beams[3] = {};
    // Skeletons (eng::SkeletonAnimation nodes).
    eng::SkeletonAnimation* dog = nullptr;
    eng::SkeletonAnimation* dogShadow = nullptr;
    eng::Node* aliens[3] = {};
    eng::Node* alienShadows[3] = {};

private:
    // The whole scene, step by step in this order (nodes of one drawing order stack as they come).
    void buildLayout();
    // The background, the stars and objects 1..9 of the space scene.
    void buildSpaceScene();
    void buildSpaceships();
    void startShipAnimations();
    // A ship's flight: in to its stop point, a wait, out to its leave point and back to the start;
    // its beam brings an alien down on the way.
    void spaceshipAction(int ship);
    // Next / previous: the card slides out and a new one slides in.
    void pageCard(int newDirection, eng::Sprite* button);
    void dogTapped();
    // The instruction voice, kInstructionsDelay from now, for kInstructionsVoice.
    void playInstructions();
    bool cardIdle() const;
};
