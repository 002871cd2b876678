/*
 * Runs a memory game in which twelve cards hide six pairs of words. Scheduled steps draw six
 * words, copy them in shuffled order to the other six cards, build the cards as a stack and deal
 * them onto the grid. From then on touches drive the game: onTouchesBegan passes the card under
 * the finger to takeFirstCard or takeSecondCard, and CompareBothSelectde judges the two after a
 * delay. The turn state is held in firstWord and secondWord: -1 means not chosen yet, and further
 * cards are refused until Reset_Cads_Var clears both. The sixth pair leads to Phase_Complate,
 * which brings in the completion layer with NEXT.
 */
#include "games/Phase_7.hpp"

#include <string>

#include "effects/ParticleSetup.hpp"
#include "effects/SoundAction.hpp"
#include "effects/VoiceFeedback.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "menus/ScoreDisplay.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "words/WordCatalogue.hpp"

// The header's prose timeline.
static_assert(sameTime(kAfterLoadingDelay + Phase_7::kDealAfterLoading, 5.5f));
// The two sums put Start_Pahse 1.2 s after the deal (6.7 - 5.5). Changing one of these constants
// without its figure here stops the build.
static_assert(sameTime(kAfterLoadingDelay + Phase_7::kDealAfterLoading + Phase_7::kStartAfterDeal, 6.7f));

namespace {

constexpr const char* kTag = "Phase_7";
// The game's name in the learning record (its class name).
constexpr const char* kGame = "Phase_7";
constexpr const char* kFont = "Arial Rounded MT Bold";
// The LanguageID for which the completion popup shows pictures instead of translated labels.
constexpr int kEnglish = 13;
const eng::Color3B kBlue{0, 0, 255};

// The grid: four columns, three rows (cards 0..3, 4..7, 8..11).
constexpr float kColumnX[Phase_7::kColumns] = {200, 408, 617, 827};
// Top row first, as y grows upwards.
constexpr float kRowY[3] = {581, 386, 186};

// A white caption in GROBOLD 45 with its shadow, fitted to a width of 120.
std::shared_ptr<eng::Label> caption(const std::string& key) {
    auto label = eng::Label::create(TeskMultiLanguageString(key), "GROBOLD", 45);
    label->setTextColor(eng::Color3B::WHITE);
    label->enableShadow({0, 0, 0, 150}, eng::Size(4, 4));
    wrapText(*label, 120, 80);
    return label;
}

}  // namespace

// panelNext is on although this game has no next one; init scales that button to 0 instead.
Phase_7::Phase_7()
    : GameSceneFrame({.screenName = "Lumirrow_Phase_7",
                      .gameNumber = 7,
                      .panelGlobal = &phase_7Setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 0,
                      .panelZOrder = 101,
                      .backKeyOffOnLeaving = false}) {}

std::shared_ptr<eng::Scene> Phase_7::createScene() { return eng::sceneWith<Phase_7>(); }

std::shared_ptr<Phase_7> Phase_7::create() { return eng::createNode<Phase_7>(); }

// Column is the remainder and row the quotient of card by four: card 6 gives column 2 and row 1,
// so (617, 386). An index outside the grid gets the place out of sight instead of reading past the
// arrays.
eng::Vec2 Phase_7::cardPlace(int card) {
    if (card < 0 || card >= kCards) return kOutOfSight;
    return atPos(kColumnX[card % kColumns], kRowY[card / kColumns]);
}

// Each card lies 5 units right of the one before, so card 11 sits 55 units right of card 0 and the
// edges of the stack stay visible.
eng::Vec2 Phase_7::stackPlace(int card) { return {770 * POSX() + 5.0f * static_cast<float>(card), 228 * POSY()}; }

// Builds what stands from the start and schedules the rest; the cards themselves come later, from
// AfterSomeTime. Returns false when a particle layer or the panel can't be made, because later
// steps use the particle layers without a check.
bool Phase_7::init() {
    beginGameScene();

    scheduleOnce<&Phase_7::HelpVoiceManage7>(kHelpFreeAt);

    const float W = My_ScreenSize.width, H = My_ScreenSize.height;

    // Background.
    auto back = eng::Sprite::create(isIphone5 ? "phase7_tempi-phone.png" : "phase7_tempi-pad.png");
    back->setPosition(W / 2, H / 2);
    if (!isIphone5) setScaledBy(*back, 1);
    background = back.get();
    addChild(back, 0);

    // Back (home) and help buttons.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(970 + I5_Width, 564));
    home->setScale(0.8f * POSX(), POSY());
    eng::Sprite* help = addHelpButton(0);
    help->setPosition(atPos(970 + I5_Width, 664));
    setUniformlyScaledBy(*help, 1);

    // The two particle layers.
    for (int n = 0; n < 2; ++n) {
        particles[n] = ParticleSetup::addTo(*this, &phase7_particle[static_cast<size_t>(n)]);
        if (!particles[n]) return false;
    }

    // The panel, out of sight; there is no next game, and the previous one sits below the gear.
    SettingPanel* panel = createSettingPanel();
    if (!panel) return false;
    if (eng::MenuItemImage* previous = panel->previousButton()) {
        const eng::Vec2 gear = panel->button(1)->getPosition();
        previous->setPosition(gear.x, gear.y - 100 * POSY());
    }
    // Scale 0 leaves the button in the menu but with nothing to see.
    if (eng::MenuItemImage* next = panel->nextButton()) next->setScale(0);

    buildScoreAndTimer();
    buildCompletionLayer();
    // On the wide display the whole layer moves right. Score positions subtract I5_Width to
    // counter this, while the timer, home and help add it to sit further out. The two
    // keepInsideScreen calls have to follow the move, since they correct the shifted positions.
    if (isIphone5) setPositionX(getPositionX() + I5_Width);
    // Controls the wide display's shifts push past the right edge, pulled back inside.
    keepInsideScreen(*homeButton());
    keepInsideScreen(*helpButton());

    startViewShrink();
    // The cards have to exist before Entry_Effetc_Cards deals them, so kCardsAt must come earlier
    // than the deal; a card whose back is not built yet would be skipped there.
    scheduleOnce<&Phase_7::AfterSomeTime>(kCardsAt);
    scheduleAfterLoading();
    return true;
}

// The scene tree holds the nodes through addChild, and the members keep plain pointers for later
// updates. Digits at z 7 lie over their boxes at z 5, and the flying "+5" at z 50 passes over
// both.
void Phase_7::buildScoreAndTimer() {
    // Score: three boxes, three digits, the flying "+5", the caption.
    const float scoreX[3] = {27, 71, 115};
    for (int i = 0; i < 3; ++i) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(scoreX[i] - I5_Width, 739));
        setScaledBy(*box, 1);
        scoreBoxes[i] = box.get();
        addChild(box, 5);
    }
    auto spare = eng::Sprite::create("p1_Score_Retangle.png");
    spare->setPosition(kOutOfSight);
    setScaledBy(*spare, 1);
    spareScoreBox = spare.get();
    addChild(spare, 5);
    for (int i = 0; i < 3; ++i) {
        auto digit = createScoreDigit();
        digit->setPosition(atPos(scoreX[i] - I5_Width, 739));
        setScaledBy(*digit, 1);
        scoreLabels[i] = digit.get();
        addChild(digit, 7);
    }
    auto plus = createPlusFive(120);
    plus->setPosition(kOutOfSight);
    setScaledBy(*plus, 1);
    plusFive = plus.get();
    addChild(plus, 50);
    auto scoreText = caption("Score");
    scoreText->setPosition(atPos(212 - I5_Width, 739));
    setScaledBy(*scoreText, 1);
    scoreCaption = scoreText.get();
    addChild(scoreText, 7);

    // Timer: three boxes, three digits, the caption.
    const float timerX[3] = {760, 804, 848};
    for (int i = 0; i < 3; ++i) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(timerX[i] + I5_Width, 739));
        setScaledBy(*box, 1);
        timerBoxes[i] = box.get();
        addChild(box, 5);
    }
    for (int i = 0; i < 3; ++i) {
        auto digit = createScoreDigit();
        digit->setPosition(atPos(timerX[i] + I5_Width, 739));
        setScaledBy(*digit, 1);
        timerLabels[i] = digit.get();
        addChild(digit, 7);
    }
    auto timerText = caption("Timer");
    timerText->setPosition(atPos(940 + I5_Width, 739));
    setScaledBy(*timerText, 1);
    timerCaption = timerText.get();
    addChild(timerText, 7);
}

// Builds the whole end screen in advance and parks it out of sight, so Phase_Complate only has to
// move the layer to (0, 0). Its z of 100 covers the game but stays below the panel at 101, whose
// buttons must remain visible on top.
void Phase_7::buildCompletionLayer() {
    auto layer = eng::Layer::create();
    layer->setPosition(kOutOfSight);
    completionLayer = layer.get();
    addChild(layer, 100);

    auto cover = eng::Sprite::create("Transprant_Image.png");
    cover->setPosition(atPos(512, 384));
    cover->setScale(2 * POSX(), POSY());
    veil = cover.get();
    completionLayer->addChild(cover, 0);

    auto box = eng::Sprite::create("Level_Complate_Popup_New.png");
    box->setPosition(atPos(512, 384));
    setScaledBy(*box, 1);
    popup = box.get();
    completionLayer->addChild(box, 0);
    // Starts at once and repeats without end, so the popup is already pulsing when the layer comes
    // into view.
    popup->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::EaseElasticOut::create(eng::ScaleTo::create(0.7f, 0.9f), 1.0f),
                               eng::EaseElasticOut::create(eng::ScaleTo::create(0.7f, 1.0f), 1.0f)})));

    // "WELL DONE": the two pictures in English, the localised words elsewhere.
    if (LanguageID == kEnglish) {
        auto well = eng::Sprite::create("GearWELL.png");
        // Positions here are in the popup's own space, so the words follow its pulse.
        well->setPosition(244, 269);
        popupWell = well.get();
        popup->addChild(well);
        auto done = eng::Sprite::create("GearDone.png");
        done->setPosition(490, 173);
        popupDone = done.get();
        popup->addChild(done);
    } else {
        auto well = eng::Label::create(TeskMultiLanguageString("WELL"), kFont, 80);
        well->setTextColor(kBlue);
        well->setPosition(315, 264);
        wrapText(*well, 300, 100);
        popupWell = well.get();
        popup->addChild(well, 10);
        auto done = eng::Label::create(TeskMultiLanguageString("DONE"), kFont, 80);
        done->setTextColor(kBlue);
        done->setPosition(504, 176);
        wrapText(*done, 300, 100);
        popupDone = done.get();
        popup->addChild(done, 10);
    }

    // NEXT, at scale 0 until the end.
    auto next = eng::Sprite::create("Common_Next.png");
    next->setPosition(atPos(505, 654));
    // Phase_Complate's pulse is what brings the button up from 0.
    next->setScale(0);
    nextButton = next.get();
    completionLayer->addChild(next, 0);
    auto nextText = eng::Label::create(TeskMultiLanguageString("NEXT"), kFont, 30);
    nextText->setTextColor(kBlue);
    const eng::Size size = nextButton->getContentSize();
    nextText->setPosition(size.width / 2, size.height / 2 + (isIphone5 ? 0 : 5));
    wrapText(*nextText, 120, 50);
    nextCaption = nextText.get();
    // As a child of the button the caption grows with it.
    nextButton->addChild(nextText, 10);
}

// --- the words --------------------------------------------------------------------------------------

void Phase_7::keepDrawnWords() {
    // Copies the draw into cards 0..5 only; cards 6..11 get their words from AfterSomeTime. It has
    // to run after each change to drawn_, because the rest of the game reads cardType and
    // cardWord, not drawn_.
    for (int i = 0; i < kPairs; ++i) {
        cardType[i] = drawn_.types[static_cast<size_t>(i)];
        cardWord[i] = drawn_.words[static_cast<size_t>(i)];
    }
    drawCount = drawn_.counter;
}

// Calls GetRandomValueOfUnlock7, which calls back here for the next slot; the chain ends when
// takeFirstIncludedWord returns false. drawn_ must be a fresh list when it starts.
void Phase_7::CheckType_lockOrNot7() {
    drawSlotType(drawn_);
    GetRandomValueOfUnlock7();
}

void Phase_7::GetRandomValueOfUnlock7() {
    const bool more = takeFirstIncludedWord(drawn_);
    keepDrawnWords();
    if (more) CheckType_lockOrNot7();
}

// Works on the six drawn words before they are copied to the second half. Run after the copy, a
// redrawn word would no longer have its partner among cards 6..11.
void Phase_7::CardArraySort() {
    const FlagTable table = lockFlags();
    fixUpSlots(drawn_, DuplicateRule::RedrawEarlier, &table);
    keepDrawnWords();
}

// The index is a slot of the draw, 0..5, not a place on the grid. The partner card is not updated,
// so this belongs before the second half is filled.
void Phase_7::CardArraySort_chanegNew(int card) {
    const FlagTable table = lockFlags();
    redrawSlot(drawn_, card, &table);
    keepDrawnWords();
}

void Phase_7::random_array_set(int n) {
    const std::vector<int> order = randomOrder(n);
    // Both bounds matter: an n below kPairs leaves the remaining entries as they were, and a
    // larger n does not write past pairOrder. The values index the first six cards, so they have
    // to stay within 0..5.
    for (int j = 0; j < kPairs && j < static_cast<int>(order.size()); ++j) pairOrder[j] = order[static_cast<size_t>(j)];
}

void Phase_7::random_array_check() {
    for (int j = 0; j < kPairs; ++j) ENG_LOGD(kTag, "pairOrder[%d]=%d", j, pairOrder[j]);
}

// Type and index are compared together, since an index only identifies a word within its type. A
// card compared with itself counts as the same word.
bool Phase_7::sameWord(int cardA, int cardB) const {
    if (cardA < 0 || cardA >= kCards || cardB < 0 || cardB >= kCards) return false;
    return cardType[cardA] == cardType[cardB] && cardWord[cardA] == cardWord[cardB];
}

// Falls back to the text on the cards: two catalogue entries that read the same look like a pair
// to the child, so they count as one even when type or index differ. Before the fronts are built
// only the first test can succeed.
bool Phase_7::cardsMatch(int cardA, int cardB) const {
    if (sameWord(cardA, cardB)) return true;
    if (cardA < 0 || cardA >= kCards || cardB < 0 || cardB >= kCards || cardA == cardB) return false;
    if (!frontWords[cardA] || !frontWords[cardB]) return false;
    return frontWords[cardA]->getString() == frontWords[cardB]->getString();
}

// --- the timeline -----------------------------------------------------------------------------------

void Phase_7::AfterSomeTime() {
    beginWordRound();  // the six pairs are one round of the word draws
    // Starts from an empty list of six slots, which the draw then fills one by one.
    drawn_ = SlotList(kPairs);
    CheckType_lockOrNot7();
    for (int i = 0; i < kPairs; ++i) ENG_LOGD(kTag, "SwapCard_num[%d]=%d", i, cardWord[i]);
    CardArraySort();

    random_array_set(kPairs);
    random_array_check();
    for (int j = 0; j < kPairs; ++j) {
        // With pairOrder[2] = 5, card 8 gets the word of card 5. As pairOrder is a permutation,
        // each drawn word ends up on exactly two cards.
        cardType[kPairs + j] = cardType[pairOrder[j]];
        cardWord[kPairs + j] = cardWord[pairOrder[j]];
    }

    // One design for all twelve cards, so the backs give no hint. It must be set before buildCard,
    // which puts the number into the picture names.
    cardDesign = randomFromOne(3);
    for (int i = 0; i < kCards; ++i) buildCard(i);
}

// The front waits at its final grid place, folded to height 0, while the back lies on the stack.
// Only the back travels in the deal, and turning a card is then a change of height on two sprites
// in the same place.
void Phase_7::buildCard(int card) {
    auto front = eng::Sprite::create(eng::formatv("Phase7_Front_Card%d.png", cardDesign));
    front->setPosition(cardPlace(card));
    front->setScale(POSX(), 0);
    fronts[card] = front.get();
    addChild(front, 0);
    auto word = eng::Label::create(wordText(cardType[card], cardWord[card]), kWordFont, 40);
    word->setTextColor(kBlue);
    word->setPosition(89, 85);
    wrapText(*word, 100, 100);
    frontWords[card] = word.get();
    // The word hangs on the front, so it folds and vanishes with it.
    fronts[card]->addChild(word);

    auto back = eng::Sprite::create(eng::formatv("phase7_Back_Card%d.png", cardDesign));
    setScaledBy(*back, 1);
    back->setPosition(stackPlace(card));
    backs[card] = back.get();
    // Card 0 gets z 12 and card 11 gets z 1, so the first card dealt is the top one. All backs
    // stay above the fronts and the background at z 0.
    addChild(back, kCards - card);
}

void Phase_7::AfterLoading() {
    frameAfterLoading();
    if (SettingPanel* panel = settingPanel())
        panel->setPosition(panel->getPositionX() - static_cast<float>(I5_Width), panel->getPositionY() - 50 * POSY());
    scheduleOnce<&Phase_7::Entry_Effetc_Cards>(kDealAfterLoading);
    // The clock runs from here, not from the first tap, so the deal counts too.
    schedule<&Phase_7::TimeIncrement>(kTimerTick);
}

void Phase_7::Entry_Effetc_Cards() {
    runAction(eng::Repeat::create(SoundAction::create("card come in screen.mp3", 0.13f), kCards));
    for (int i = 0; i < kCards; ++i) {
        if (!backs[i]) continue;
        // The delay staggers the deal: card 0 leaves at once, card 11 after 1.1 s, landing at 1.3
        // s.
        backs[i]->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.1f * static_cast<float>(i)), eng::MoveTo::create(0.2f, cardPlace(i))}));
    }
    scheduleOnce<&Phase_7::Start_Pahse>(kStartAfterDeal);
}

void Phase_7::Start_Pahse() {
    // Cards, home and help are all handled in onTouchesBegan, which returns at once while touches
    // are off.
    setTouchEnabled(true);
    eng::audio().playEffect(kInstructions);
}

// --- a turn -------------------------------------------------------------------------------------------

void Phase_7::turnFaceUp(int card) {
    // Front and back change height together over 0.2 s with the width kept, which reads as a flip.
    // There is no null check: callers pass an index from cardAt, which skips cards that are not
    // built.
    fronts[card]->runAction(eng::ScaleTo::create(0.2f, POSX(), POSY()));
    backs[card]->runAction(eng::ScaleTo::create(0.2f, POSX(), 0));
}

void Phase_7::turnFaceDown(int card) {
    fronts[card]->runAction(eng::ScaleTo::create(0.2f, POSX(), 0));
    backs[card]->runAction(eng::ScaleTo::create(0.2f, POSX(), POSY()));
}

// The wobble ends with the card upright, so it never shows tilted when it is turned up again.
void Phase_7::stopWobble(int card) {
    if (card < 0 || card >= kCards || !fronts[card]) return;
    // Stops by tag, because the same node may also be running a scale action that must finish.
    fronts[card]->stopActionByTag(kWobbleTag);
    fronts[card]->setRotation(0);
}

// A back folded to height 0 (a face-up card) or scaled to nothing (a found pair) takes no touch, not
// even one that falls exactly on the line or point it has shrunk to.
int Phase_7::cardAt(eng::Vec2 p) const {
    // Expects p in the layer's space, the same as the bounding boxes. Returns -1 when no back is
    // hit.
    for (int i = 0; i < kCards; ++i) {
        if (!backs[i]) continue;
        const eng::Rect box = backs[i]->getBoundingBox();
        if (box.size.width > 0 && box.size.height > 0 && box.containsPoint(p)) return i;
    }
    return -1;
}

// Setting firstWord is what marks the turn as half done; the next card tapped then goes to
// takeSecondCard. The pause in touches keeps a quick second tap from landing while the card is
// still turning.
void Phase_7::takeFirstCard(int card) {
    setTouchEnabled(false);
    scheduleOnce<&Phase_7::TouchOn>(kTouchPauseAfterCard);
    eng::audio().playEffect("tap button.mp3");
    firstCard = card;
    firstWord = cardWord[card];
    turnFaceUp(card);
    auto wobble = eng::RepeatForever::create(
        eng::Sequence::create({eng::RotateTo::create(0.1f, -5), eng::RotateTo::create(0.1f, 0),
                               eng::RotateTo::create(0.1f, 5), eng::RotateTo::create(0.1f, 0)}));
    // The tag lets stopWobble end this action alone.
    wobble->setTag(kWobbleTag);
    fronts[card]->runAction(wobble);
}

void Phase_7::takeSecondCard(int card) {
    setTouchEnabled(false);
    scheduleOnce<&Phase_7::TouchOn>(kTouchPauseAfterCard);
    eng::audio().playEffect("tap button.mp3");
    secondCard = card;
    secondWord = cardWord[card];
    turnFaceUp(card);
    // The word is spoken only for a match, ahead of the verdict. CompareBothSelectde tests the two
    // cards again for itself.
    if (cardsMatch(firstCard, secondCard)) scheduleOnce<&Phase_7::wordVocal>(kWordAfterSecondCard);
    scheduleOnce<&Phase_7::CompareBothSelectde>(kJudgeAfterSecondCard);
}

// Reads the second card when the timer fires, not when it was tapped. It therefore has to run
// before Reset_Cads_Var, which turns secondWord into -1.
void Phase_7::wordVocal() {
    if (secondCard < 0 || secondCard >= kCards) return;
    eng::audio().playEffect(wordSound(cardType[secondCard], secondWord, LanguageID));
    progress::learn::heard(kGame, {cardType[secondCard], secondWord});
}

void Phase_7::GoodAppriciation() { playFullPraise(); }

void Phase_7::wrongAppriciation() { playFullCorrection(); }

// Judges by the card indices, which stay valid until other cards are taken. Both branches schedule
// Reset_Cads_Var; without it no further card could be chosen.
void Phase_7::CompareBothSelectde() {
    if (firstCard < 0 || secondCard < 0) return;
    if (cardsMatch(firstCard, secondCard)) progress::learn::pairFound(kGame, {cardType[secondCard], cardWord[secondCard]});
    else progress::learn::pairMissed(kGame, {cardType[firstCard], cardWord[firstCard]}, {cardType[secondCard], cardWord[secondCard]});
    if (cardsMatch(firstCard, secondCard)) {
        scheduleOnce<&Phase_7::GoodAppriciation>(kPraiseAfterJudge);
        stopWobble(firstCard);
        for (int card : {firstCard, secondCard}) {
            // Scaling to nothing takes the pair out of play, since cardAt ignores a back without
            // size. The sprites and their positions remain, so the particles below can still use
            // them.
            fronts[card]->runAction(eng::ScaleTo::create(0.2f, 0));
            backs[card]->runAction(eng::ScaleTo::create(0.2f, 0));
        }
        particles[0]->ResetParticle1(false, fronts[firstCard]->getPosition(), 0.2f);
        particles[1]->ResetParticle1(true, fronts[secondCard]->getPosition(), 0.2f);
        // The score changes in the callback, once the "+5" has flown in, not at the moment of
        // judging.
        flyPlusFiveIn(*plusFive, eng::ScaleTo::create(0.4f, 1.0f), eng::MoveTo::create(0.5f, atPos(512 - I5_Width, 550)), 0.5f,
                      [this] { ScoreIcrement(); });
        scheduleOnce<&Phase_7::Reset_Cads_Var>(kPairResetAfterJudge);
        ++pairsFound;
        if (pairsFound == kPairs) {
            // Keeps the help voice from being started while the ending is on its way.
            helpBusy = true;
            scheduleOnce<&Phase_7::Phase_Complate>(kPairsDoneToComplete);
        }
    } else {
        scheduleOnce<&Phase_7::wrongAppriciation>(kCorrectionAfterJudge);
        // Only the first card wobbles, so the second needs no stop before it is turned down.
        stopWobble(firstCard);
        turnFaceDown(firstCard);
        turnFaceDown(secondCard);
        scheduleOnce<&Phase_7::Reset_Cads_Var>(kMissResetAfterJudge);
    }
}

// Opens the next turn by clearing the words. The card indices keep their old values, so they can't
// be used to tell whether a turn is running.
void Phase_7::Reset_Cads_Var() {
    firstWord = -1;
    secondWord = -1;
}

void Phase_7::TouchOn() { setTouchEnabled(true); }

// Called at kHelpFreeAt for the first time and again kHelpVoice after each tap on help.
void Phase_7::HelpVoiceManage7() { helpBusy = false; }

// --- score, timer, the end ----------------------------------------------------------------------------

void Phase_7::ScoreIcrement() {
    flyPlusFiveIntoScore(*plusFive, eng::ScaleTo::create(0.4f, 0.5f), eng::MoveTo::create(0.5f, atPos(104 - I5_Width, 740)),
                         atPos(385, 1100));
    score += kPointsPerPair;
    splitDigits(score, scoreDigits);
    scheduleOnce<&Phase_7::ChangeScoreText>(kScoreTextAfterFlight);
}

void Phase_7::ChangeScoreText() {
    showDigits(*scoreLabels[0], *scoreLabels[1], *scoreLabels[2], scoreDigits);
    particles[0]->ResetParticle(false, atPos(86, 740), 0.2f);
}

void Phase_7::TimeIncrement() {
    ++seconds;
    splitDigits(seconds, timerDigits);
    TimerTextChange();
    // The test comes after the count is shown, so the display stops at kTimerLast + 1. Only the
    // clock ends there; the game goes on.
    if (seconds > kTimerLast) unschedule<&Phase_7::TimeIncrement>();
}

void Phase_7::TimerTextChange() {
    showDigits(*timerLabels[0], *timerLabels[1], *timerLabels[2], timerDigits);
}

void Phase_7::Phase_Complate() {
    // Set again because a HelpVoiceManage7 pending from an earlier help tap may have cleared it
    // since the sixth pair. Unscheduling that call keeps it from doing so later.
    helpBusy = true;
    unschedule<&Phase_7::HelpVoiceManage7>();

    // Growing from 0 gives the button a size, and with it an area that can be tapped.
    nextButton->runAction(
        eng::RepeatForever::create(eng::Sequence::create({eng::ScaleTo::create(0.4f, 1.8f), eng::ScaleTo::create(0.4f, 2.0f)})));
    HideScore_timer();
    completionLayer->setPosition(0, 0);

    if (SettingPanel* panel = settingPanel()) {
        panel->OpenSettingPanel();
        if (eng::MenuItemImage* home = panel->button(2))
            home->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(0.5f, 0.8f * SCALEXY()), eng::ScaleTo::create(0.5f, SCALEXY())})));
    }
    particles[0]->ResetParticle(true, eng::Vec2(512, 384), 1.0f);

    unschedule<&Phase_7::TimeIncrement>();
    eng::audio().playEffect("Well Done Cheer.mp3");
}

// Moves the nodes away instead of removing them, so a ChangeScoreText still pending can write to
// its labels.
void Phase_7::HideScore_timer() {
    for (eng::Node* n : {static_cast<eng::Node*>(scoreCaption), static_cast<eng::Node*>(timerCaption)}) n->setPosition(kOutOfSight);
    for (int i = 0; i < 3; ++i) {
        scoreBoxes[i]->setPosition(kOutOfSight);
        scoreLabels[i]->setPosition(kOutOfSight);
        timerBoxes[i]->setPosition(kOutOfSight);
        timerLabels[i]->setPosition(kOutOfSight);
    }
}

// --- touches ----------------------------------------------------------------------------------------

void Phase_7::helpTapped() {
    eng::audio().playEffect("tap button.mp3");
    helpButton()->runAction(
        eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.1f * SCALEXY()), eng::ScaleTo::create(0.3f, SCALEXY())}));
    // Blocks further taps for kHelpVoice, so the instructions are not started over themselves.
    helpBusy = true;
    scheduleOnce<&Phase_7::HelpVoiceManage7>(kHelpVoice);
    eng::audio().playEffect(kInstructions);
}

void Phase_7::nextTapped() {
    // Has to come before the tap sound, which would otherwise be cut off with the other effects.
    replayAfterTap();  // effects stop, the panel menu's and the layer's touches off, ReplayeViwe after 0.3 s
    eng::audio().playEffect("tap button.mp3");
}

void Phase_7::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        // A touch that switched touches off (a card, home, NEXT) ends the batch as well.
        if (!isTouchEnabled()) return;
        // The layer itself may be shifted, so the touch is brought into its space before it is
        // compared with the cards and the help button.
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());

        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }
        // Three cases follow from the two words: both -1 takes a first card, only secondWord at -1
        // takes a second, and with both set a tap on a card does nothing until the reset.
        if (firstWord == -1 && secondWord == -1) {
            if (int card = cardAt(p); card >= 0) takeFirstCard(card);
        } else if (secondWord == -1) {
            if (int card = cardAt(p); card >= 0) takeSecondCard(card);
        }
        if (helpButton()->getBoundingBox().containsPoint(p) && !helpBusy) helpTapped();
        // NEXT lies in the completion layer, which is far out of sight until the end.
        if (nextButton->getBoundingBox().containsPoint(completionLayer->convertToNodeSpace(touch->getLocation())))
            nextTapped();
    }
}

void Phase_7::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    // With several touches in the batch the last one stays.
    for (eng::Touch* touch : touches) lastTouch = convertToNodeSpace(touch->getLocation());
}

// Only logs the positions; a tap takes effect when it begins.
void Phase_7::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
    }
}
