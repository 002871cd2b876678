// Game 1, gears: a machine with nine empty gear sockets, each with a round speaker button on it,
// and a row of nine small word gears along the bottom, each carrying a written word. Tapping a
// speaker says its word; the child drags the word gear that carries that word onto that speaker.
// A right drop puts a big gear into the socket, which spins, and scores 5 points; a drop anywhere
// else does nothing, and the word gear jumps back home when the finger lifts. (A gear that reads
// exactly like another slot's word fits that slot's speaker too.) When all nine gears
// are in place a well-done popup with a NEXT button (a new game) scales in and every gear spins.
// Nothing is stored.
//
// Slot k (0..8) owns a word, a socket, a speaker and a big gear at slot point k (one of four
// layouts, drawn at random), a word gear in the bottom row with an invisible drag box lying on it,
// and a hint ring that pulses on the socket until the speaker is tapped or the gear is placed.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// words and the layout at kWordsAt (2.0 s); AfterLoading (kAfterLoadingDelay, 5.0 s) starts the
// instructions kInstructionsDelay later, for kInstructionSeconds; drags, the hint rings and the
// help button are free kPlayAfterLoading after it (12.5 s). A right drop praises kPraiseAfterDrop
// later and, after the ninth, brings the well-done popup kCompleteAfterDrop later.
//
// The drag state decides what a touch may start: 0 free (drags and speaker taps), 10 a gear is
// being dragged, 5 blocked (loading, instruction voice, just after a placement).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"
#include "words/WordDraws.hpp"

class HintAnimation;
class ParticleSetup;

class GearView : public GameSceneFrame {
public:
    static constexpr int kSlots = 9;
    static constexpr int kWheels = 4;
    static constexpr int kLayouts = 4;

    // Drag states.
    static constexpr int kDragFree = 0;
    static constexpr int kDragBlocked = 5;
    static constexpr int kDragging = 10;

    // A dragged gear is held this far above the finger, so the child sees it.
    static constexpr float kDragLift = 80;

    static constexpr const char* kInstructions =
        "TAP THE SPEAKERS TO LISTEN TO THE WORDS AND DRAG THE CORRECT WORDS TO THE APPROPRIATE SPEAKERS .mp3";

    // --- the timeline (seconds), in its order ---------------------------------------------------------
    static constexpr float kWordsAt = 2.0f;               // from creation: the draw and the layout
    static constexpr float kInstructionsDelay = 0.5f;     // after AfterLoading
    static constexpr float kInstructionSeconds = 7.19f;
    static constexpr float kPlayAfterLoading = 7.5f;      // drags, hints and help
    static constexpr float kHelpInstructionsDelay = 0.2f; // after a help tap
    static constexpr float kHelpFreeAfterTap = 7.5f;
    static constexpr float kPraiseAfterDrop = 0.2f;       // then drags again 0.5 s after the praise starts
    static constexpr float kScoreTextAfterFlight = 0.6f;
    static constexpr float kCompleteAfterDrop = 4.0f;     // the well-done popup, after the ninth gear

    GearView();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<GearView> create();
    bool init();

    // Slot point k (0..8) and decorative wheel w (0..3) of a layout (1..4), in design units.
    static eng::Vec2 slotPoint(int layout, int k);
    static eng::Vec2 wheelPoint(int layout, int w);
    // The bottom-row position of word gear k, in design units.
    static eng::Vec2 wordGearPoint(int k);

    // --- the loading phase and the start ---------------------------------------------------------
    // 2.0 s: the nine words are drawn and written on the word gears; the drag boxes are made.
    void AfterSomeTiemSet();
    // The word draw over the nine slots.
    void CheckWordType();
    void GetRandomValueOfUnlock2();
    void random_array_check();
    void random_array_set(int slot);
    // 5.0 s: back key, effect volume, the instruction voice; drags allowed 7.5 s later.
    void AfterLoading() override;
    void touchStart();
    void ResetSound();
    void HintCall();

    // --- placements, score, completion -----------------------------------------------------------
    void GoodAppriciation();
    void ScoreIcrement();
    void ChangeScoreText();
    void phase_complete();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // --- state, at its start values -----------------------------------------------------------------
    SlotList slots{kSlots};  // the word of each slot; `counter` is the next slot the draw fills
    int layout = 0;          // 1..4
    std::array<eng::Vec2, kSlots> slotPoints{};  // design units
    int dragState = kDragBlocked;
    int draggedSlot = 0;
    int draggedWord = 0;
    int homeX = 0, homeY = 0;  // the dragged word gear's place before the drag, whole design units
    int placed = 0;            // gears placed right, 0..9
    bool helpBusy = true;      // true: the help button does not answer
    int score = 0;
    int scoreDigits[4] = {};   // units first
    int draggingTouch = -1;    // id of the finger that holds the dragged gear

    // --- nodes ----------------------------------------------------------------------------------
    eng::Sprite* background = nullptr;
    eng::Sprite* bottomPanel = nullptr;
    eng::Sprite* soundArrow = nullptr;
    std::array<eng::Sprite*, kWheels> wheels{};
    std::array<eng::Sprite*, kSlots> wordGears{};
    std::array<eng::Sprite*, kSlots> bigGears{};
    std::array<eng::Sprite*, kSlots> sockets{};
    std::array<eng::Sprite*, kSlots> speakers{};
    std::array<eng::Sprite*, kSlots> dragBoxes{};  // made when the words are drawn
    std::array<eng::Label*, kSlots> wordTexts{};   // made when the words are drawn
    std::array<HintAnimation*, kSlots> hintRings{};
    ParticleSetup* particles = nullptr;
    eng::Label* scoreCaption = nullptr;
    std::array<eng::Sprite*, 3> scoreBoxes{};
    std::array<eng::Label*, 3> scoreLabels{};  // hundreds, tens, units, left to right
    eng::Label* plusFive = nullptr;
    eng::Layer* completionLayer = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* popup = nullptr;
    eng::Node* wellTitle = nullptr;  // a picture in English, a label in other languages
    eng::Node* doneTitle = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Label* nextCaption = nullptr;

private:
    void buildLayout();
    void buildSlots();
    void buildScore();
    void buildCompletionLayer();
    // Writes the word of slot k on its word gear, in the letter case.
    void writeWord(int k);

    void helpTapped();
    void nextTapped();
    void startDrag(int k, int touchId);
    void speakerTapped(int k);
    void followFinger(eng::Vec2 p);
    // The dragged gear `gear` lies on the speaker of slot `speaker`, whose big gear is still missing.
    bool dropsOnSpeaker(int gear, int speaker) const;
    // Slots a and b swap their word gears, drag boxes and word texts (two gears that read alike).
    void tradeWordGears(int a, int b);
    void placeGear(int k);
    void releaseGear();
    bool nextButtonHit(eng::Vec2 worldPoint) const;
};
