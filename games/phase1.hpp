// Game 2, listen and tap: a talking machine says a word aloud, a row of doors opens below it, each
// door showing a written word, and the child taps the door that shows the spoken word. Two levels of
// six words: level 1 opens doors 1, 3 and 5, level 2 all five. Each right word scores 5 points and
// goes into the column of six boxes at the right edge; after six the column is cleared and level 2
// begins; after twelve the doors show praise stickers and a NEXT button starts a new game. A wrong
// tap closes that door and plays a correction voice; it costs nothing. Nothing is stored.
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
    void buildLayout();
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
