// Game 3, bingo: a board of 4 x 4 cells shows sixteen different words, and a little monster hides
// behind every cell. The game speaks one of the words still covered; the child taps its cell. A
// right tap opens the cell (the monster comes into view and makes its noise) and scores 5 points; a
// wrong tap shakes the cell. The first full row or column of open cells is a bingo: a line is drawn
// over it, "BINGO" is called and a final popup with dancing aliens and a NEXT button (a new game)
// slides in.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// board, the cells and the dog at kBoardAt (2.0 s), the monsters kMonstersAfterBoard later (3.0 s),
// the instructions at AfterLoading (kAfterLoadingDelay, 5.0 s) and the first word when their
// voice ends, kInstructionsVoice later (10.5 s). A cell tap is judged kJudgeAfterTap later; after a
// right one the next word comes kNextWordAfterJudge after that (2.2 s after the tap); a bingo calls
// its line kBingoAfterJudge after the judging and opens the final popup kFinalPopupAfterBingo later
// (3.7 s after the tap).
#pragma once

#include <memory>
#include <vector>

#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/node.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"
#include "words/WordDraws.hpp"

class Phase_3 : public GameSceneFrame {
public:
    static constexpr int kRows = 4;
    static constexpr int kColumns = 4;
    static constexpr int kCells = kRows * kColumns;
    static constexpr int kAliens = 8;
    static constexpr const char* kInstructions = "TO MAKE A BINGO LISTEN THE WORDS CAREFULLY AND TAP ON THEM.mp3";

    // --- the timeline (seconds), in its order ---------------------------------------------------------
    static constexpr float kBoardAt = 2.0f;              // from creation: the board, the cells, the dog
    static constexpr float kDogMoveEvery = 1.0f;
    static constexpr float kMonstersAfterBoard = 1.0f;
    static constexpr float kMonsterIdleEvery = 1.0f;     // eye blink and idle take turns
    static constexpr float kInstructionsVoice = 5.5f;    // from AfterLoading: the first word; help free
    static constexpr float kJudgeAfterTap = 0.2f;
    static constexpr float kCellTapLock = 1.0f;          // touches wait after a cell tap
    static constexpr float kVoiceTapLock = 0.5f;         // and after a voice-button tap
    static constexpr float kPraiseAfterJudge = 0.2f;
    static constexpr float kScoreTextAfterFlight = 0.9f; // the digits change, after the +5's flight
    static constexpr float kNextWordAfterJudge = 2.0f;
    static constexpr float kBingoAfterJudge = 0.5f;      // the line and the "BINGO" call
    static constexpr float kFinalPopupAfterBingo = 3.0f;
    static constexpr float kPanelAfterPopup = 1.0f;      // the panel offers the next game
    static constexpr float kAlienDanceEvery = 1.0f;

    Phase_3();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Phase_3> create();
    bool init();

    // The instructions, then the first word.
    void AfterLoading() override;

    // --- the board --------------------------------------------------------------------------------
    // Draws the sixteen words and builds the board, the cells with their words and the dog.
    void createBingo_lbl();
    // The word draw over the sixteen slots: a fresh type for the slot being filled, then the lowest
    // included index of it (chaining to the next slot until all are filled); the fix-up pass, and
    // one slot drawn again at random.
    void CheckType_lockOrNot3();
    void GetRandomValueOfUnlock3();
    void random_array_check();
    void random_array_set(int slot);
    // The sixteen monsters (and their shadows) behind the cells; their idle loop.
    void AlianCreat();
    void monstarIdeal();
    void monstarIdealEyeblink();
    // A random dog animation, every kDogMoveEvery.
    void DogRndAnimation();

    // --- the round --------------------------------------------------------------------------------
    // Builds the final popup off screen.
    void LastPoup();
    // Picks a covered cell at random and speaks its word.
    void SpeakSound();
    // Judges the last cell tap.
    void CheckLblAndVoice();
    // The bingo check: rows first, then columns; otherwise the next word after kNextWordAfterJudge.
    void CheckRowDone();
    void CheckColumn();
    // Draws the bingo line and calls "BINGO".
    void ChkDoneBingo();
    void LastPopUpOpen();
    void lastObjIdealEyeblink();
    void PhaseComplate();
    void RightAppriciation();
    void ScoreIcrement3();
    void ChangeScoreText();
    void manageToouchSND();
    void HelpVoiceManage();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // --- board geometry (design units) --------------------------------------------------------------
    static eng::Vec2 cellPoint(int row, int column);
    static eng::Vec2 monsterPoint(int row, int column);
    static eng::Vec2 rowLinePoint(int row);
    static eng::Vec2 columnLinePoint(int column);

    // --- state --------------------------------------------------------------------------------------
    SlotList slots{kCells};
    int cellType[kRows][kColumns] = {};
    int cellIndex[kRows][kColumns] = {};  // 0: the cell is open
    int spokenRow = 0, spokenColumn = 0;
    bool wordPending = false;
    bool touchLock = false;
    bool cellCheckRunning = false;
    int tappedRow = 0, tappedColumn = 0;
    double tapMoment = 0;  // the learning record's time of the cell tap (judged later)
    int tappedX = 0, tappedY = 0;  // the tapped cell's position, whole design units
    int monsterNumber = 0;         // cell number 1..16 of the tapped cell
    bool bingo = false;
    bool rowBingo = false, columnBingo = false;
    int bingoLine = 0;
    int openPerRow[kRows] = {};
    int openPerColumn[kColumns] = {};
    bool helpBusy = true;
    int score = 0;
    int scoreDigits[3] = {};  // units first
    int backgroundVariant = 0;

    // --- nodes --------------------------------------------------------------------------------------
    eng::Sprite* sky = nullptr;
    eng::Sprite* backdrop = nullptr;
    eng::Sprite* voiceButton = nullptr;
    eng::Sprite* columnLine = nullptr;
    eng::Sprite* rowLine = nullptr;
    eng::Sprite* scoreBoxes[3] = {};
    eng::Label* scoreDigitLabels[3] = {};  // hundreds, tens, units from left to right
    eng::Label* plusFive = nullptr;
    eng::Label* scoreCaption = nullptr;
    eng::Sprite* board = nullptr;
    eng::Sprite* cells[kRows][kColumns] = {};
    eng::Label* cellWords[kRows][kColumns] = {};
    eng::SkeletonAnimation* dog = nullptr;
    eng::SkeletonAnimation* dogShadow = nullptr;
    eng::SkeletonAnimation* monsters[kCells] = {};
    eng::SkeletonAnimation* monsterShadows[kCells] = {};
    // The final popup.
    eng::Layer* popup = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Label* nextCaption = nullptr;
    eng::Label* popupTitle = nullptr;
    eng::Label* popupSubtitle = nullptr;
    eng::SkeletonAnimation* aliens[kAliens] = {};
    eng::SkeletonAnimation* alienShadows[kAliens] = {};

private:
    void buildLayout();
    void tapCell(int row, int column);
    void tapVoiceButton();
    void tapDog();
    void tapHelpButton();
    void tapNextButton();
    void speakPendingWord();
    bool anyCellCovered() const;
    // Counts the open cells of every row (or column) and names the first full one, or -1.
    int firstFullRow();
    int firstFullColumn();
    void bingoAt(int line);
};
