// Game 2, listen and tap: a talking machine says a word aloud, a row of doors opens below it, each
// door showing a written word, and the child taps the door that shows the spoken word. Two levels of
// six words: level 1 opens doors 1, 3 and 5, level 2 all five. Each right word scores 5 points and
// goes into the column of six boxes at the right edge; after six the column is cleared and level 2
// begins; after twelve the doors show praise stickers and a NEXT button starts a new game. A wrong
// tap closes that door and plays a correction voice; it costs nothing. Nothing is stored.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// game starts at AfterLoading (background_create, kAfterLoadingDelay, 5.0 s); the instructions
// kInstructionsAfterStart later (5.8 s); the first word is drawn kFirstWordAfterInstructions after
// they begin (9.6 s), when touches come on too (kTouchesAfterStart), and the doors open
// kDoorsOpenAfterInstructions after they begin (9.9 s). After each draw the machine talks
// kTalkAfterDraw later and says the word kWordAfterTalk after that (11.1 s for the first word),
// again every kRepeatEvery. A right tap closes the doors kDoorsCloseAfterRight later; the next word
// is drawn kNextWordAfterClose after that (1.9 s after the tap) and the doors open
// kDoorsOpenAfterClose after the closing (3.0 s after the tap).
//
// A door panel's opacity is its state: 255 open and answerable, 254 opening, 250 tapped wrong and
// about to close, 249 closing, 0 closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/VoiceFeedback.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"
#include "words/WordDraws.hpp"

class ParticleSetup;

class phase1 : public GameSceneFrame {
public:
    static constexpr int kDoors = 5;
    static constexpr int kSideBoxes = 6;
    // Right answers per level, and in a whole game.
    static constexpr int kWordsPerLevel = 6;
    static constexpr int kWordsPerGame = 12;
    // Door panel opacities (see above).
    static constexpr uint8_t kDoorOpen = 255;
    static constexpr uint8_t kDoorOpening = 254;
    static constexpr uint8_t kDoorTappedWrong = 250;
    static constexpr uint8_t kDoorClosing = 249;
    static constexpr uint8_t kDoorClosed = 0;

    static constexpr const char* kInstructions = "LISTEN TO THE WORD PROPERLY AND TAP ON IT .mp3";

    // --- the timeline (seconds), in its order ---------------------------------------------------------
    // From AfterLoading:
    static constexpr float kInstructionsAfterStart = 0.8f;
    static constexpr float kTouchesAfterStart = 4.6f;
    // From the instructions' start (the first time only):
    static constexpr float kFirstWordAfterInstructions = 3.8f;
    static constexpr float kDoorsOpenAfterInstructions = 4.1f;
    // From a draw:
    static constexpr float kTalkAfterDraw = 1.0f;
    static constexpr float kWordAfterTalk = 0.5f;   // also after a voice-button tap
    static constexpr float kRepeatEvery = 6.5f;     // the machine says the word again
    // From a right tap:
    static constexpr float kAtOnce = 0.0f;          // the next frame: the level check, the side column
    static constexpr float kRepeatAfterRight = 0.01f;
    static constexpr float kDoorsCloseAfterRight = 0.5f;
    static constexpr float kPraiseAfterRight = 1.1f;
    static constexpr float kTouchPauseAfterRight = 3.5f;
    // From the doors' closing:
    static constexpr float kNextWordAfterClose = 1.4f;
    static constexpr float kDoorsOpenAfterClose = 2.5f;
    // From a wrong tap:
    static constexpr float kCorrectionAfterWrong = 0.01f;
    static constexpr float kDoorCloseAfterWrong = 0.1f;
    // The score, the levels and the end:
    static constexpr float kScoreTextAfterFlight = 0.9f;
    static constexpr float kTouchPauseForLevel2 = 0.7f;
    static constexpr float kCelebrationAfterDoors = 0.5f;  // after the twelfth word's doors reopen
    static constexpr float kTouchesAfterCelebration = 0.5f;
    // The buttons and the machine:
    static constexpr float kRepeatAfterVoiceTap = 6.0f;
    static constexpr float kRepeatAfterHelpTap = 5.0f;
    static constexpr float kWordAfterMachineTap = 1.8f;
    static constexpr float kMachineFreeAfterTap = 3.5f;
    static constexpr float kRepeatAfterMachineTap = 8.0f;

    phase1();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<phase1> create();
    bool init();

    // --- the start ------------------------------------------------------------------------------
    void AfterLoading() override;  // the game's start: background_create
    void background_create();
    // The instruction voice; the first time it also starts the first turn.
    void first_vocal();
    void set_touch();

    // --- a turn ---------------------------------------------------------------------------------
    void random_sound_generate();
    void CheckType_lockOrNot();
    void CheckType_lockOrNot_Wrong();
    void wrong_lable_generate1();
    void random_array_check();
    void random_array_set(int slot);
    void right_lable_set_pos();
    void SetFontSize();
    void get_load();
    void word_vocal();
    void sound_play_continuous();
    void play_sound();
    void mike_sound_play();

    // --- doors ----------------------------------------------------------------------------------
    void panel_open_animation();
    void panel_close();
    void all_panel_close();

    // --- answers, score, side column, levels ------------------------------------------------------
    void appreciation();
    void wrong_appreciation();
    void sound_flag_method();
    void incremntScore();
    void score_lable_change();
    void side_panel_lable_change();
    void level_2_come();
    void level_complete_method();
    void level_complete_particle();

    // --- the machine ----------------------------------------------------------------------------
    void idle_animation();
    void talk_animation();
    void tap_animation();
    void animation_manage_method();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // Door numbers 1..5: does the door belong to the current level?
    bool doorInLevel(int door) const { return level == 2 || door % 2 == 1; }
    // The font size of a door word by the byte length of its text.
    static int distractorFontSize(size_t length);
    static int rightWordFontSize(size_t length);

    // --- state, at its start values -----------------------------------------------------------------
    int level = 1;
    int rightDoor = 0;     // 1..5
    int rightWord = 0;     // index of the spoken word within RandomWord_type; 0 before the first turn
    SlotList distractors{kDoors};  // slot n - 1 is door n; all of RandomWord_type_wrong
    bool wordAsked = false;        // the word drawn last has been spoken once (its asking began)
    int foundInLevel = 0;  // 0..6, indexes the side column
    int totalRight = 0;    // 12 ends the game; raised past it so nothing answerable remains
    int score = 0;
    int scoreDigits[4] = {};  // units first
    int used[99] = {};  // used[1..98]: 1 = that index was already the spoken word (in any type)
    ShortVoice voice = ShortVoice::listenAndTap();  // the sound flag and the praise/correction voices
    uint32_t voiceEffectId = 0;  // last praise, correction or instruction voice
    uint32_t wordEffectId = 0;   // last spoken word
    int machineTapAllowed = 1;
    int firstPrompt = 1;
    size_t textLengths[kDoors] = {};
    size_t rightTextLength = 0;

    // --- nodes ----------------------------------------------------------------------------------
    eng::Sprite* sky = nullptr;
    eng::Sprite* scenery = nullptr;
    eng::Sprite* cloud = nullptr;
    eng::Node* skyParticles = nullptr;
    eng::Sprite* rays = nullptr;
    eng::SkeletonAnimation* machine = nullptr;
    eng::Node* puff = nullptr;     // a particle system
    eng::Label* scoreCaption = nullptr;
    eng::Sprite* scoreBoxes[3] = {};
    eng::Label* scoreLabels[3] = {};  // units, tens, hundreds
    eng::Label* plusFive = nullptr;
    eng::Sprite* levelPopup = nullptr;
    eng::Layer* doorLayer = nullptr;
    eng::Sprite* bottomPanel = nullptr;
    eng::Sprite* voiceButton = nullptr;
    eng::Sprite* darkCover = nullptr;
    eng::Sprite* doors[kDoors] = {};
    eng::Sprite* doorPanels[kDoors] = {};
    eng::Label* doorWords[kDoors] = {};
    eng::Sprite* doorMarks[kDoors] = {};
    eng::Sprite* doorPraise[kDoors] = {};
    eng::Layer* sideLayer = nullptr;
    eng::Sprite* sideBoxes[kSideBoxes] = {};
    eng::Label* sideTexts[kSideBoxes] = {};
    eng::Sprite* nextButton = nullptr;
    eng::Label* nextCaption = nullptr;
    ParticleSetup* particles = nullptr;  // part_call

private:
    // The whole scene, step by step in this order (nodes of one drawing order stack as they come).
    void buildLayout();
    // The sky, the scenery, the drifting cloud, the sky particles and the light rays.
    void buildScenery();
    // The machine (its idle loop starts at once) and the puff over it.
    void buildMachine();
    // The score caption, boxes, digits and the flying "+5".
    void buildScore();
    // The NEXT button and its caption, shown at the end.
    void buildNextButton();
    void buildDoors();
    void buildSideColumn();
    // Writes a word on door n (1..5) in the letter case; returns the text's byte length.
    size_t setDoorWord(int door, int type, int index);
    // Distractors may not show the spoken word itself (see wrong_lable_generate1).
    void keepSpokenWordOffDistractors();
    void openDoor(int door);
    void closeDoor(int door);
    void celebrate();
    void rightAnswer(int door);
    void wrongAnswer(int door);
    void voiceButtonTapped();
    void helpButtonTapped();
    void machineTapped();
    void nextButtonTapped();
    // A touch's location in the door layer's space.
    eng::Vec2 inDoorLayer(const eng::Touch* touch) const;
};
