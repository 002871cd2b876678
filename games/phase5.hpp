// Game 5, build the word: a dog-food machine. Each game is a run of ten words. For each word the
// machine shows the word in its top window and speaks it; then the letters arrive as separate
// letter pieces along the bottom in a scrambled order and a row of empty target pipes shows at the
// top, one per letter. The child drags each piece up to a pipe that carries the same letter; when
// every letter is in place the machine runs: the word is spoken again, liquid flows through the
// pipes, a bowl of dog food drops out, one of ten stars lights up and 5 points are added. After the
// tenth word a completion popup offers a new game. A puppy idles in the lower right corner and
// reacts when tapped.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// puppy moves every kDogMoveEvery; the game starts at AfterLoading (background_create,
// kAfterLoadingDelay, 5.0 s) with the instructions kInstructionsAfterStart later (5.1 s); the first
// word is drawn kFirstWordAfterInstructions after them (9.8 s). A word shows in the window
// kWordShownAfterDraw after its draw, hides kWordHiddenAfterShown later, and the pieces take touches
// kTouchesAfterHidden after that (14.8 s for the first word). A placed piece is praised
// kPraiseAfterPlace later and the word checked kWordCheckAfterPlace later; a finished word runs the
// machine kMachineAfterWord after the check.
//
// The game always works on the English word texts and recordings, whatever the active language;
// the letter-case style and the capital-letter sounds apply only while the language is English.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/VoiceFeedback.hpp"
#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/math.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"

class ParticleSetup;

class phase5 : public GameSceneFrame {
public:
    // The scene has ten letter pieces and ten target pipes; layouts exist for words of 1 to 9 letters.
    static constexpr int kPieces = 10;
    static constexpr int kLongestWord = 9;
    static constexpr int kWordsPerGame = 10;

    // --- the timeline (seconds), in its order ---------------------------------------------------------
    static constexpr float kDogMoveEvery = 1.0f;               // from creation
    static constexpr float kInstructionsAfterStart = 0.1f;     // from AfterLoading
    static constexpr float kFirstWordAfterInstructions = 4.7f;
    static constexpr float kWordShownAfterDraw = 0.5f;
    static constexpr float kWordHiddenAfterShown = 3.0f;
    static constexpr float kTouchesAfterHidden = 1.5f;
    static constexpr float kLetterSoundEvery = 0.5f;           // at most one letter sound
    static constexpr float kPraiseAfterPlace = 0.05f;
    static constexpr float kWordCheckAfterPlace = 0.5f;
    static constexpr float kMachineAfterWord = 1.0f;           // after the check of a finished word
    static constexpr float kScoreTextAfterFlight = 0.9f;
    static constexpr float kDogMoveAfterTap = 2.0f;            // the puppy's moves, once tapped

    phase5();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<phase5> create();
    bool init();

    // The game's start, 5 s after creation (background_create is this game's AfterLoading).
    void AfterLoading() override { background_create(); }
    void background_create();

    // --- a word -----------------------------------------------------------------------------------
    // Starts a new word: draw, layout, pieces sliding in, the word shown and spoken.
    void generate_lable();
    // Target slots, piece scale, z-orders and letter scales for the current word length.
    void pipe_scale_and_pos();
    // The pieces' resting places: one of two fixed scrambles per word length, by a coin flip.
    void lower_pipe_set_position();
    void main_lable_show();
    void main_lable_hide();
    void set_touch();
    // After a placement: when every letter is in place, a star lights and "+5" flies in.
    void generate_lable_method_call();
    void incremntScore();
    void score_lable_change();
    // The machine run after a completed word; then the next word or the completion popup.
    void liquid_animation1();
    void level_complete_method();
    // Praise after a correct placement.
    void appreciation();
    // The instruction voice; the first time it also starts the first word 4.7 s later.
    void first_vocal();
    void DogRndAnimation();
    // Re-arm the letter sound, the praise and the puppy.
    void word_sound_method();
    void sound_flag_method();
    void dog_anim_manage_method();
    // The continuing form of the type draw: RandomWord_type becomes a switched-on type, EndTheloop
    // its word count.
    void CheckType_lockOrNot5();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // The recording of the current word ("word%d_%d_13.mp3").
    std::string currentWordSound() const;
    // The letter recording a tap on piece i plays.
    std::string letterSound(int piece) const;

    // --- state ------------------------------------------------------------------------------------
    int wordLength = 0;
    std::string wordText;  // as shown, after the letter-case style
    int wordIndex = 0;
    int placedCount = -1;
    int selectedPiece = -1;
    int wordsDone = -1;
    std::array<int, 93> usedWord{};  // by word index 1..92, whatever the type
    int score = 0;
    std::array<int, 4> scoreDigits{};  // ones first
    float pieceScale = 1;
    std::array<eng::Vec2, kPieces> slotPos{};   // target pipes of the current word
    std::array<eng::Vec2, 12> homePos{};        // top-row slots the resting places derive from
    int letterSoundReady = 1;
    int dogReady = 1;
    int firstVocalPending = 1;
    uint32_t wordSoundId = 0;
    uint32_t machineSoundId = 0;
    // The praise voice with its sound flag (praiseReady) and the id of the last praise.
    ShortVoice praiseVoice = ShortVoice::buildTheWord();
    int praiseReady() const { return praiseVoice.soundFlag(); }
    uint32_t praiseSoundId() const { return praiseVoice.voiceId(); }

    // --- nodes ------------------------------------------------------------------------------------
    eng::Sprite* background = nullptr;
    eng::Sprite* machinePanel = nullptr;
    std::array<eng::Sprite*, 10> smallGears{};
    std::array<eng::Sprite*, 5> largeGears{};
    std::array<eng::Sprite*, 5> pipes{};  // "p5_pipe1.png" .. "p5_pipe5.png"
    eng::Sprite* windowLiquid = nullptr;
    eng::Sprite* wordWindow = nullptr;
    eng::Label* wordLabel = nullptr;
    eng::Sprite* pipeLiquid = nullptr;
    eng::Sprite* outletLiquid = nullptr;
    eng::Sprite* dogFood = nullptr;
    eng::SkeletonAnimation* puppy = nullptr;
    eng::SkeletonAnimation* puppyShadow = nullptr;
    std::array<eng::Sprite*, kPieces> pieces{};
    std::array<eng::Sprite*, kPieces> targets{};
    std::array<eng::Label*, kPieces> pieceLetters{};
    std::array<eng::Sprite*, 3> scoreBoxes{};
    eng::Label* onesLabel = nullptr;
    eng::Label* tensLabel = nullptr;
    eng::Label* hundredsLabel = nullptr;
    eng::Label* plusFive = nullptr;
    eng::Label* scoreCaption = nullptr;
    eng::Sprite* voiceButton = nullptr;
    std::array<eng::Sprite*, kWordsPerGame> stars{};
    eng::Sprite* hintHand = nullptr;
    eng::Layer* completionPopup = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Label* nextLabel = nullptr;
    ParticleSetup* particles = nullptr;

private:
    // The whole scene, step by step in this order (nodes of one drawing order stack as they come).
    void buildScene();
    // The background, the machine panel, its gears and pipes 1..5.
    void buildMachine();
    // The word window with its liquid and word, the pipe and outlet liquid, the dog food.
    void buildWordWindow();
    // The letter pieces with their letters and the target pipes, out of sight.
    void buildPieces();
    // The score boxes, digits, the flying "+5" and the caption.
    void buildScore();
    // The voice button and the ten stars.
    void buildVoiceAndStars();
    // The home and help buttons and the hint hand.
    void buildButtons();
    // The completion popup and the NEXT button, hidden.
    void buildCompletion();
    void configurePanel();
    // The word of a new round: type, index and text, as fitted to the pieces.
    void drawWord();
    // Piece i's resting place once it has slid in.
    eng::Vec2 restingPlace(int piece) const;
    void pieceTouched(int piece);
    void placePiece(int piece, int target);
    void puppyTapped();
    void startPuppyMoves(float interval);
    // The buttons that disappear while a piece is dragged.
    void showButtons(bool shown);
    // A 0.3 s swell to 1.2 and back of a button at rest scale (sx, sy).
    static void pulse(eng::Node& node, float sx, float sy, float seconds);
};
