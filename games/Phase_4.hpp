// Game 4, speakers and train: the front of a house with five speakers upstairs and five shuttered
// windows downstairs. Five words are drawn; each speaker holds one, and the windows show the same
// five words in a shuffled order. At the start the windows open for three seconds so the words can
// be seen. The child taps a speaker to hear its word, then taps the window that shows it: a match
// turns the shutters green, ticks speaker and window and adds 5 points; a mismatch shows red marks
// for half a second and closes the window again. After five matches a train rolls in and the NEXT
// button starts a new game. A cloud, sky particles, birds and a sun keep the sky moving.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// house at kHouseAt (1.5 s), the help button free at kHelpFreeAt (4.0 s), AfterLoading at
// kAfterLoadingDelay (5.0 s) with the instructions kInstructionsAfterLoading later, the windows
// open kWindowsOpenAfterLoading after it (6.0 s) and close kWindowsOpenFor later (9.0 s). A window
// tapped after a speaker is judged kJudgeAfterWindowTap later and answered kAnswerAfterJudge after
// that; the fifth match brings the train kCompleteAfterAnswer later, its music kTrainMusicAfterComplete
// later, and the panel's next game when the train has run for kTrainRun.
#pragma once

#include <memory>
#include <vector>

#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"
#include "words/WordDraws.hpp"

class Phase_4 : public GameSceneFrame {
public:
    static constexpr int kColumns = 5;
    // The instruction voice, at the start (cut off after kInstructionsVoice) and from the help button.
    static constexpr const char* kInstructions = "LISTEN TO THE WORD PROPERLY AND TAP ON IT .mp3";

    // --- the timeline (seconds), in its order ---------------------------------------------------------
    static constexpr float kSunMoveEvery = 1.0f;             // from creation
    static constexpr float kHouseAt = 1.5f;                  // from creation: the house and the draw
    static constexpr float kHelpFreeAt = 4.0f;               // from creation
    static constexpr float kInstructionsAfterLoading = 0.5f;
    static constexpr float kInstructionsVoice = 4.0f;        // cut off after this; the help button waits as long
    static constexpr float kWindowsOpenAfterLoading = 1.0f;
    static constexpr float kWindowsOpenFor = 3.0f;
    static constexpr float kSpeakerCooldown = 0.5f;
    static constexpr float kJudgeAfterWindowTap = 1.0f;
    static constexpr float kAnswerAfterJudge = 0.5f;         // ticks, or the red marks go
    static constexpr float kScoreTextAfterFlight = 0.9f;
    static constexpr float kCompleteAfterAnswer = 0.5f;      // after the fifth match
    static constexpr float kTrainMusicAfterComplete = 2.0f;  // NEXT answers from then on
    static constexpr float kTrainRun = 19.0f;                // then the panel offers the next game

    Phase_4();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Phase_4> create();
    bool init();

    void AfterLoading() override;

    // --- the words ------------------------------------------------------------------------------
    // The start-up draw: CheckType_lockOrNot draws the type of speaker drawCount, then
    // GetRandomValueOfUnlock gives it the lowest included index of that type and chains to the
    // next speaker until all five hold a word.
    void CheckType_lockOrNot();
    void GetRandomValueOfUnlock();
    // One speaker drawn again: a random included word of its type (flags loaded into lockTable).
    void random_array_set(int speaker);
    // The fix-up pass over the five speakers: no index 1, no word twice.
    void random_array_check();
    // The window order: a random order of n positions into windowOrder (the shared draw also
    // settles repeated positions); random_array_check1 logs the result.
    void random_array_set1(int n);
    void random_array_check1();
    // 1.5 s after creation: fixes the words, shuffles the windows and builds the house.
    void RandomSet();

    // --- the windows ----------------------------------------------------------------------------
    // Opens every window; WindowAction closes them 3 s later and the speakers take taps from then on.
    void openWindowAction();
    void WindowAction();

    // --- speakers and judging -------------------------------------------------------------------
    void SpeakerTextureChange();
    void VoiceSpeak();
    void CheckEqualOrNot();
    void AfterCheckWright();
    void AfterCheckWrong();

    // --- score and the end ----------------------------------------------------------------------
    void ScoreIcrement();
    void ChangeScoreText();
    void ComplatePhse();
    void StopComtileSnd();
    void PhaseDone();

    void RandomSunAnimation();
    // speakerCooldown and helpBusy end.
    void manageTouch();
    void HelpVoiceManag4();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // --- state ----------------------------------------------------------------------------------
    int Arrayrandom[kColumns] = {};   // word type of each speaker
    int SpeakerVoice[kColumns] = {};  // word index of each speaker; 0 once matched
    int drawCount = 0;                // speakers the start-up draw has filled
    // The stored exclusion flags of the type being drawn again, element index x 5 + player slot.
    static constexpr int kLockStride = 5;
    int lockTable[(kMaxWordCount + 1) * kLockStride] = {};
    int windowOrder[kColumns] = {};   // window i shows the word of speaker windowOrder[i]
    int windowType[kColumns] = {};
    int windowWord[kColumns] = {};
    int windowPending[kColumns] = {}; // the window's word index until it is matched, then 0
    int selectedSpeaker = 0;
    int selectedWord = 0;
    int openedWindow = 0;
    int openedWord = 0;
    double windowTapMoment = 0;  // the learning record's time of the window tap (judged later)
    bool speakersReady = false;
    bool speakerChosen = false;
    bool checking = false;
    bool speakerCooldown = false;
    bool helpBusy = true;  // until kHelpFreeAt
    bool nextReady = false;
    int score = 0;
    int scoreDigits[3] = {};  // ones, tens, hundreds

    // --- nodes ----------------------------------------------------------------------------------
    eng::Sprite* sky = nullptr;
    eng::Sprite* ground = nullptr;
    eng::Sprite* houseFront = nullptr;
    eng::Sprite* completionBackdrop = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Label* nextLabel = nullptr;
    eng::Sprite* cloud = nullptr;
    eng::Node* skyParticles = nullptr;
    eng::Sprite* birds[4] = {};  // birds 1..3 and the flock
    eng::SkeletonAnimation* sun = nullptr;
    eng::Sprite* scoreBoxes[4] = {};  // the fourth lies out of sight
    eng::Label* scoreLabels[3] = {};  // hundreds, tens, ones
    eng::Label* plusFive = nullptr;
    eng::Label* scoreCaption = nullptr;
    eng::Sprite* wrongMarks[2] = {};  // at the speaker, at the window
    eng::Sprite* redWindow = nullptr;

    // The house's columns, built by RandomSet.
    eng::Sprite* windowBacks[kColumns] = {};
    eng::Label* windowLabels[kColumns] = {};
    eng::Sprite* leftShutters[kColumns] = {};
    eng::Sprite* rightShutters[kColumns] = {};
    eng::Sprite* windowFrames[kColumns] = {};
    eng::Sprite* speakers[kColumns] = {};
    eng::Sprite* speakerTicks[kColumns] = {};
    eng::Sprite* windowTicks[kColumns] = {};

    // The train, built when the game is complete.
    eng::Layer* train = nullptr;
    std::vector<eng::Sprite*> tyres;

    // True when the window's text is the word the speaker says (see CheckEqualOrNot).
    bool windowMatches(int window, int speaker) const;

private:
    void buildScene();
    void buildSky();
    void buildScore();
    void buildColumn(int i);
    void buildTrain();
    SlotList speakerSlots() const;
    void keepSpeakerSlots(const SlotList& slots);
    FlagTable lockFlags() { return FlagTable(lockTable, kLockStride); }
    // Opening and closing: a scale-to of 1 s with an elastic ease-out (period 1).
    void openWindow(int i);
    void closeWindow(int i);
    void setShutterColour(int i, bool green);
    // Every unmatched speaker shows its normal picture.
    void resetSpeakerPictures();
};
