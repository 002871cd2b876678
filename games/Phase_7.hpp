// Game 7, matching cards: a memory game with word cards. Six words are drawn and each is written on
// two cards; the twelve cards are dealt face down into a grid of four columns and three rows. The
// child turns over two cards at a time: the same word on both is spoken, the pair vanishes with a
// sparkle, a praise voice plays and 5 points are added; two different words get a correction voice
// and turn face down again. A timer counts the seconds from the deal. When all six pairs are found
// the score and timer go, a completion popup with a pulsing NEXT button comes up and a cheer plays.
// The last game of the series: the panel offers no next game. Nothing is stored.
//
// Timeline from the scene's start (the times are the constants of the class, in this order): the
// help button waits kHelpFreeAt (3.5 s); the words are drawn and the cards built in a stack at
// kCardsAt (1.5 s); AfterLoading (kAfterLoadingDelay, 5.0 s) starts the seconds timer, ticking every
// kTimerTick, and the deal kDealAfterLoading later (5.5 s); touches and the instructions come
// kStartAfterDeal after the deal begins (6.7 s). A second card is judged kJudgeAfterSecondCard after
// it is turned; the completion popup comes kPairsDoneToComplete after the sixth pair is judged.
//
// A card is face down while its back has scale (POSX, POSY) and its front vertical scale 0, face up
// the other way round; touches are tested against the backs only, so a face-up card (back folded to
// height 0) and a found pair (everything at scale 0) take no taps.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/input.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "menus/GameSceneFrame.hpp"
#include "words/WordDraws.hpp"
#include "words/WordSelection.hpp"

class ParticleSetup;

class Phase_7 : public GameSceneFrame {
public:
    static constexpr int kCards = 12;
    static constexpr int kPairs = 6;
    // Columns of the grid; card i lies in row i / 4 and column i % 4.
    static constexpr int kColumns = 4;
    // lockTable keeps the flag of word w for player p at w * 5 + p.
    static constexpr int kLockStride = 5;
    static constexpr int kLockTableSize = (kMaxWordCount + 1) * kLockStride;
    // The timer stops once it has passed this value, so it never shows more than 998.
    static constexpr int kTimerLast = 997;
    static constexpr int kPointsPerPair = 5;
    // Action tag of a card front's endless wobble.
    static constexpr int kWobbleTag = 7001;

    static constexpr const char* kInstructions = "FIND OUT THE MATCHING CARDS.mp3";

    // --- the timeline (seconds), in its order ---------------------------------------------------------
    static constexpr float kCardsAt = 1.5f;              // from creation: the words, the stack of cards
    static constexpr float kHelpFreeAt = 3.5f;           // from creation
    static constexpr float kDealAfterLoading = 0.5f;
    static constexpr float kTimerTick = 1.0f;            // from AfterLoading
    static constexpr float kStartAfterDeal = 1.2f;       // touches and the instructions
    static constexpr float kTouchPauseAfterCard = 0.25f;
    static constexpr float kWordAfterSecondCard = 0.1f;  // a pair's word is spoken
    static constexpr float kJudgeAfterSecondCard = 0.5f;
    static constexpr float kPraiseAfterJudge = 0.2f;
    static constexpr float kCorrectionAfterJudge = 0.1f;
    static constexpr float kPairResetAfterJudge = 1.5f;  // the two words are forgotten
    static constexpr float kMissResetAfterJudge = 0.3f;
    static constexpr float kScoreTextAfterFlight = 0.9f;
    static constexpr float kPairsDoneToComplete = 2.5f;  // from the last pair's judging
    static constexpr float kHelpVoice = 2.0f;            // the help button waits after a tap

    Phase_7();
    static std::shared_ptr<eng::Scene> createScene();
    static std::shared_ptr<Phase_7> create();
    bool init();

    // --- the words --------------------------------------------------------------------------------
    // The type of slot drawCount (fresh type draw), then its first included word; chained until six
    // words exist.
    void CheckType_lockOrNot7();
    void GetRandomValueOfUnlock7();
    // The fix-up pass over the six words: no index 1, no word twice.
    void CardArraySort();
    // Draws word `card` (0..5) again among the included words of its type.
    void CardArraySort_chanegNew(int card);
    // The pair order: pairOrder := a random order of `n` (6) positions.
    void random_array_set(int n);
    void random_array_check();

    // --- the timeline -----------------------------------------------------------------------------
    // kCardsAt: draws the words and builds the cards, face down in a stack.
    void AfterSomeTime();
    void AfterLoading() override;
    // kDealAfterLoading after AfterLoading: deals the cards into the grid.
    void Entry_Effetc_Cards();
    // kStartAfterDeal after the deal: touches on and the instructions.
    void Start_Pahse();

    // --- a turn -------------------------------------------------------------------------------------
    void wordVocal();
    void GoodAppriciation();
    void wrongAppriciation();
    void CompareBothSelectde();
    void Reset_Cads_Var();
    void TouchOn();
    void HelpVoiceManage7();

    // --- score, timer, the end ----------------------------------------------------------------------
    void ScoreIcrement();
    void ChangeScoreText();
    void TimeIncrement();
    void TimerTextChange();
    void Phase_Complate();
    void HideScore_timer();

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    // Card position i (0..11) in the grid, in the layer's coordinates.
    static eng::Vec2 cardPlace(int card);
    // Where back i lies in the stack before the deal.
    static eng::Vec2 stackPlace(int card);
    // The two cards hold the same word: the same type and the same index.
    bool sameWord(int cardA, int cardB) const;
    // The two cards are a pair: the same word, or two words that read exactly alike (some languages
    // write two words of the lists the same; the child cannot tell such cards apart).
    bool cardsMatch(int cardA, int cardB) const;

    // --- state, at its start values -----------------------------------------------------------------
    int cardType[kCards] = {};
    int cardWord[kCards] = {};
    int pairOrder[kPairs] = {};
    int drawCount = 0;
    int lockTable[kLockTableSize] = {};
    int firstWord = -1;
    int secondWord = -1;
    int firstCard = -1;
    int secondCard = -1;
    int pairsFound = 0;
    int score = 0;
    int scoreDigits[3] = {};  // ones first
    int seconds = 0;
    int timerDigits[3] = {};  // ones first
    bool helpBusy = true;  // until kHelpFreeAt
    int cardDesign = 0;  // 1..3, the same for every card of a game
    eng::Vec2 lastTouch;  // where the last touch moved

    // --- nodes ----------------------------------------------------------------------------------
    eng::Sprite* background = nullptr;
    eng::Sprite* scoreBoxes[3] = {};
    eng::Sprite* spareScoreBox = nullptr;  // a fourth box, out of sight
    eng::Label* scoreLabels[3] = {};  // hundreds, tens, ones (left to right)
    eng::Label* plusFive = nullptr;
    eng::Label* scoreCaption = nullptr;
    eng::Sprite* timerBoxes[3] = {};
    eng::Label* timerLabels[3] = {};  // hundreds, tens, ones (left to right)
    eng::Label* timerCaption = nullptr;
    eng::Layer* completionLayer = nullptr;
    eng::Sprite* veil = nullptr;
    eng::Sprite* popup = nullptr;
    eng::Node* popupWell = nullptr;  // a picture in English, a label in other languages
    eng::Node* popupDone = nullptr;
    eng::Sprite* nextButton = nullptr;
    eng::Label* nextCaption = nullptr;
    eng::Sprite* fronts[kCards] = {};
    eng::Label* frontWords[kCards] = {};
    eng::Sprite* backs[kCards] = {};
    ParticleSetup* particles[2] = {};  // phase7_particle[0], [1]

private:
    void buildScoreAndTimer();
    void buildCompletionLayer();
    void buildCard(int card);
    // Copies the six drawn words into cards 0..5 (and drawCount).
    void keepDrawnWords();
    void turnFaceUp(int card);
    void turnFaceDown(int card);
    void stopWobble(int card);
    // The first card (0..11) whose back contains the point; -1 when none.
    int cardAt(eng::Vec2 p) const;
    void takeFirstCard(int card);
    void takeSecondCard(int card);
    void helpTapped();
    void nextTapped();
    FlagTable lockFlags() { return FlagTable(lockTable, kLockStride); }

    SlotList drawn_{kPairs};
};
