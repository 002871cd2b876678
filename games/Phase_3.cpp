/*
 * Runs a listening bingo: sixteen word cells cover sixteen monsters, a word is spoken, and tapping
 * its cell uncovers the monster behind it. Timers carry the game from step to step, from the board
 * through the monsters, the instructions and the first word to a loop of speaking, tapping and
 * judging. That loop ends when a row or column is fully uncovered, which leads to the bingo line,
 * the final popup and the settings panel. The steps share cellIndex, where 0 means uncovered, and
 * the flags wordPending, touchLock, cellCheckRunning and bingo, which decide whether a touch
 * counts.
 */
#include "games/Phase_3.hpp"

#include "effects/ParticleSetup.hpp"
#include "effects/Puppy.hpp"
#include "effects/SkeletonPair.hpp"
#include "effects/SoundAction.hpp"
#include "effects/VoiceFeedback.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "menus/ScoreDisplay.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

// The header's prose timeline.
static_assert(sameTime(Phase_3::kBoardAt + Phase_3::kMonstersAfterBoard, 3.0f));
// The first word follows the instructions' voice, so this sum is also the moment the board first
// accepts taps.
static_assert(sameTime(kAfterLoadingDelay + Phase_3::kInstructionsVoice, 10.5f));
// Without a bingo, a right tap leads through the judging to the next spoken word.
static_assert(sameTime(Phase_3::kJudgeAfterTap + Phase_3::kNextWordAfterJudge, 2.2f));
// With a bingo no further word is scheduled, and the chain runs from the judging through
// ChkDoneBingo to LastPopUpOpen.
static_assert(sameTime(Phase_3::kJudgeAfterTap + Phase_3::kBingoAfterJudge + Phase_3::kFinalPopupAfterBingo, 3.7f));

namespace {

constexpr const char* kTag = "bingo";
// The game's name in the learning record (its class name).
constexpr const char* kGame = "Phase_3";

// A skeleton from its JSON and atlas files (skin "default") playing `animation` once on track 1,
// the track every skeleton of this game plays on.
// Monster `n` (the skeletons "mounster_n" and "mounster_Shadow_n") starting with `first` on track 1, both at
// drawing order 1.
SkeletonPairLook monsterLook(int n, const char* first, eng::Vec2 at, float scale, float shadowScale) {
    return {.body = eng::formatv("mounster_%d.json", n),
            .bodyAtlas = eng::formatv("mounster_%d.atlas", n),
            .shadow = eng::formatv("mounster_Shadow_%d.json", n),
            .shadowAtlas = eng::formatv("mounster_Shadow_%d.atlas", n),
            .first = first,
            .at = at,
            .bodyScale = {scale, scale},
            .shadowScale = {shadowScale, shadowScale},
            .bodyZ = 1,
            .shadowZ = 1};
}

// The words table's flags of the type being drawn, as the game keeps them.
FlagTable drawTable() { return FlagTable(RabdomWord_get); }

}  // namespace

// The frame is given the address of phase_3Setting, the same global through which PhaseComplate
// opens the panel at the end.
Phase_3::Phase_3()
    : GameSceneFrame({.screenName = "Lumirrow_Phase_3",
                      .gameNumber = 3,
                      .panelGlobal = &phase_3Setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 2,
                      .panelZOrder = 100,
                      .backKeyOffOnLeaving = false}) {}

std::shared_ptr<eng::Scene> Phase_3::createScene() { return eng::sceneWith<Phase_3>(); }

std::shared_ptr<Phase_3> Phase_3::create() { return eng::createNode<Phase_3>(); }

// --- board geometry ----------------------------------------------------------------------------------

eng::Vec2 Phase_3::cellPoint(int row, int column) {
    // Row 0 is the top row, since y falls from 637 to 131. These are design coordinates that
    // callers pass through atPos. Row 2, column 1 gives (307, 299). Nothing checks the range, so
    // both arguments must be 0 to 3.
    static const float x[kColumns] = {137, 307, 482, 657};
    static const float y[kRows] = {637, 471, 299, 131};
    return {x[column], y[row]};
}

eng::Vec2 Phase_3::monsterPoint(int row, int column) {
    static const float x[kColumns] = {131, 305, 480, 650};
    static const float y[kRows] = {566, 414, 251, 82};
    // The last two monsters of the bottom row stand a little lower than their neighbours: column 2
    // gives (480, 70), while column 1 gives (305, 82).
    if (row == 3 && column >= 2) return {x[column], 70};
    return {x[column], y[row]};
}

eng::Vec2 Phase_3::rowLinePoint(int row) {
    // Each point is the middle of its row: x is close to 397, halfway between the outer cell
    // columns at 137 and 657, and y follows the row's cells to within 2.
    static const eng::Vec2 p[kRows] = {{396, 638}, {394, 471}, {396, 301}, {394, 129}};
    return p[row];
}

eng::Vec2 Phase_3::columnLinePoint(int column) {
    static const eng::Vec2 p[kColumns] = {{133, 383}, {308, 381}, {482, 384}, {656, 383}};
    return p[column];
}

// --- creation -------------------------------------------------------------------------------------------

bool Phase_3::init() {
    beginGameScene();

    // Drawn before buildLayout because the value, 0 or 1, is part of the picture names. LastPoup
    // uses it again, so the final popup shows the same scenery as the game.
    backgroundVariant = randomBelow(2);

    buildLayout();
    // buildLayout creates the panel, so this test can only come after it. Without a panel the
    // scene fails here, before the board is scheduled.
    if (!settingPanel()) return false;

    scheduleOnce<&Phase_3::createBingo_lbl>(kBoardAt);
    // The whole scene moves, not its single nodes. Touch points are converted to node space before
    // they are compared with bounding boxes, so the hit tests move along with it.
    if (isIphone5) setPositionX(getPositionX() + I5_Width);
    // Controls the wide display's shifts push past the right edge, pulled back inside.
    keepInsideScreen(*voiceButton);
    startViewShrink();
    scheduleAfterLoading();
    return true;
}

// Builds what is on the scene before any word is drawn; the cells and monsters follow by timer.
// The members take plain pointers from the local handles, and addChild is what keeps the nodes
// alive afterwards.
void Phase_3::buildLayout() {
    // Sky and backdrop: the wide display has pictures of its own width.
    if (isIphone5) {
        auto s = eng::Sprite::create(eng::formatv("phase3_Sky_Iphon5_%d.png", backgroundVariant));
        s->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
        sky = s.get();
        addChild(s, 0);
        auto b = eng::Sprite::create(eng::formatv("phase3_BG_iphon5_%d.png", backgroundVariant));
        b->setPosition(My_ScreenSize.width / 2, My_ScreenSize.height / 2);
        backdrop = b.get();
        addChild(b, 0);
    } else {
        auto s = eng::Sprite::create(eng::formatv("phase3_Sky_Ipad_%d.png", backgroundVariant));
        fillScreen(*s);
        sky = s.get();
        addChild(s, 0);
        auto b = eng::Sprite::create(eng::formatv("phase3_BG_i-pad_%d.png", backgroundVariant));
        fillScreen(*b);
        backdrop = b.get();
        addChild(b, 0);
    }

    // Home and help.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(877 + I5_Width, 170));
    home->setScale(0.8f * POSX(), 1.0f * POSY());
    eng::Sprite* help = addHelpButton(0);
    help->setPosition(atPos(877 + I5_Width, 72));
    setUniformlyScaledBy(*help, 1);

    // The particle layer.
    ParticleSetup::addTo(*this, &phase3_particle);

    // The in-game panel, out of sight; its next-game button 100 below its gear.
    if (SettingPanel* panel = createSettingPanel()) {
        if (auto* next = panel->nextButton()) {
            const eng::Vec2 g = panel->gearPlace();
            next->setPosition(g.x, g.y - POSY() * 100);
        }
    }

    // The voice button.
    auto voice = eng::Sprite::create("Voice_Buttons.png");
    voice->setPosition(atPos(970 + I5_Width, 73));
    setScaledBy(*voice, 1);
    voiceButton = voice.get();
    addChild(voice, 0);

    // The bingo lines, out of sight and flat along their length.
    auto vertical = eng::Sprite::create("phase3_BingO-V.png");
    vertical->setPosition(kOutOfSight);
    vertical->setScale(POSX(), 0);
    columnLine = vertical.get();
    addChild(vertical, 10);
    auto horizontal = eng::Sprite::create("phase3_Bingp_H.png");
    horizontal->setPosition(kOutOfSight);
    horizontal->setScale(0, POSY());
    rowLine = horizontal.get();
    addChild(horizontal, 10);

    // The score: three boxes with a digit each (hundreds, tens, units), the flying "+5", the caption.
    const float boxX[3] = {804, 848, 892};
    for (int i = 0; i < 3; ++i) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(boxX[i] + I5_Width, 698));
        scoreBoxes[i] = box.get();
        addChild(box, 5);
    }
    // The digits copy the positions of their boxes, so the boxes have to be made first. Index 0 is
    // the hundreds, the order in which ChangeScoreText passes the labels on.
    for (int i = 0; i < 3; ++i) {
        auto digit = createScoreDigit();
        digit->setPosition(scoreBoxes[i]->getPosition());
        scoreDigitLabels[i] = digit.get();
        addChild(digit, 7);
    }
    auto plus = createPlusFive(120);
    // One "+5" serves the whole game: it waits out of sight and is flown in again for each right
    // answer.
    plus->setPosition(kOutOfSight);
    plusFive = plus.get();
    addChild(plus, 50);
    auto caption = createScoreCaption();
    caption->setPosition(atPos(850 + I5_Width, 744));
    setScaledBy(*caption, 1);
    scoreCaption = caption.get();
    addChild(caption, 7);
}

// --- the board ----------------------------------------------------------------------------------------

void Phase_3::CheckType_lockOrNot3() {
    // The loop in GetRandomValueOfUnlock3 starts by taking a word, so the first slot needs its
    // type before the loop is entered.
    drawSlotType(slots);
    GetRandomValueOfUnlock3();
}

void Phase_3::GetRandomValueOfUnlock3() {
    // Each filled slot hands on to a fresh type draw for the next one until all sixteen are filled.
    while (takeFirstIncludedWord(slots)) drawSlotType(slots);
}

void Phase_3::random_array_check() {
    const FlagTable table = drawTable();
    fixUpSlots(slots, DuplicateRule::RedrawEarlier, &table);
}

void Phase_3::random_array_set(int slot) {
    const FlagTable table = drawTable();
    redrawSlot(slots, slot, &table);
}

void Phase_3::createBingo_lbl() {
    // The sixteen words: a type and its lowest included word per slot, then the fix-up pass makes
    // them sixteen different words without any first word of a list. The board is one round of the
    // word draws.
    beginWordRound();
    slots.counter = 0;
    CheckType_lockOrNot3();
    for (int s = 0; s < kCells; ++s) {
        ENG_LOGD(kTag, "B Arr View[%d]=%d", s, slots.types[static_cast<size_t>(s)]);
        ENG_LOGD(kTag, "B Arr Word[%d]=%d", s, slots.words[static_cast<size_t>(s)]);
    }
    // This has to run before the slots are copied into the cells below; a word replaced later
    // would not reach the board.
    random_array_check();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            // Slots run row by row, so slot 6 becomes row 1, column 2. From here on cellIndex is
            // also the state of the cell: a word index of 0 would count as already uncovered, so a
            // covered cell must hold a nonzero one.
            const Word w = slots.word(kColumns * r + c);
            cellType[r][c] = w.type;
            cellIndex[r][c] = w.index;
        }

    // The dog and its shadow, mirrored, at the right edge.
    const SkeletonPair puppy = addPuppy(*this, {.at = atPos(1022, 168), .bodyZ = 1, .shadowZ = 1, .first = "Idle"});
    dog = puppy.body;
    dogShadow = puppy.shadow;
    schedule<&Phase_3::DogRndAnimation>(kDogMoveEvery);

    // The board and its cells, each with its word.
    auto back = eng::Sprite::create("Phase3_Panel_Back_Part.png");
    back->setPosition(atPos(399, 390));
    setScaledBy(*back, 1);
    board = back.get();
    addChild(back, 5);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            auto cell = eng::Sprite::create("phase3_Panel_Front_Part.png");
            const eng::Vec2 p = cellPoint(r, c);
            cell->setPosition(atPos(p.x, p.y));
            cell->setScale(1.1f * POSX(), POSY());
            cells[r][c] = cell.get();
            // Drawing order 3 places the cell over its monster at 1 and under the board picture at
            // 5.
            addChild(cell, 3);

            auto word = eng::Label::create(wordText(cellType[r][c], cellIndex[r][c]), kWordFont, 40);
            word->setTextColor(eng::Color3B::BLACK);
            word->setPosition(82, 76);
            wrapText(*word, 90, 100);
            cellWords[r][c] = word.get();
            // The word is a child of the cell, so it shakes, folds and leaves the screen with it
            // and needs no actions of its own. Its position is in the cell's own coordinates.
            cell->addChild(word, 7);
        }

    scheduleOnce<&Phase_3::AlianCreat>(kMonstersAfterBoard);
}

// Puts every monster behind its cell at once; uncovering one later only takes the cell away.
// Monsters count from 1 along the rows, so number 7 stands at row 1, column 2. tapCell computes
// the same number.
void Phase_3::AlianCreat() {
    for (int n = 1; n <= kCells; ++n) {
        const int r = (n - 1) / kColumns, c = (n - 1) % kColumns;
        const eng::Vec2 p = monsterPoint(r, c);
        // Monsters 13 and 16, in the two bottom corners, are drawn smaller than the rest.
        const bool small = n == 13 || n == 16;

        const float scale = small ? 0.25f : 0.3f, shadowScale = small ? 0.252f : 0.302f;
        const SkeletonPair monster =
            addSkeletonPair(*this, monsterLook(n, "Idle", atPos(p.x, p.y), scale, shadowScale));
        monsters[n - 1] = monster.body;
        monsterShadows[n - 1] = monster.shadow;
    }
    scheduleOnce<&Phase_3::monstarIdealEyeblink>(kMonsterIdleEvery);
}

// This method and monstarIdeal schedule each other, so all monsters switch between the two idle
// animations every kMonsterIdleEvery. AlianCreat starts the cycle after filling the monster arrays
// that both methods read.
void Phase_3::monstarIdealEyeblink() {
    for (int n = 1; n <= kCells; ++n) {
        // Monsters 4 and 5 name their idle animations in lower case.
        const char* name = (n == 4 || n == 5) ? "idle_EB" : "Idle_EB";
        SkeletonPair{monsters[n - 1], monsterShadows[n - 1]}.addAnimation(1, name);
    }
    scheduleOnce<&Phase_3::monstarIdeal>(kMonsterIdleEvery);
}

void Phase_3::monstarIdeal() {
    for (int n = 1; n <= kCells; ++n) {
        const char* name = (n == 4 || n == 5) ? "idle" : "Idle";
        SkeletonPair{monsters[n - 1], monsterShadows[n - 1]}.addAnimation(1, name);
    }
    scheduleOnce<&Phase_3::monstarIdealEyeblink>(kMonsterIdleEvery);
}

void Phase_3::DogRndAnimation() {
    // The bingo's puppy idles where the others tap.
    static constexpr PuppyMoves kMoves = {"Idle", "Down", "Left", "Idle_EB", "Right", "Idle", "Idle_EB", "Up"};
    // The bound must equal the number of moves in kMoves. The log counts from 1, so "random2"
    // stands for index 1, "Down". The two idle moves are listed twice each and therefore come up
    // more often than the others.
    const int r = randomBelow(8);
    ENG_LOGD(kTag, "random%d", r + 1);
    queuePuppyMove({dog, dogShadow}, kMoves[static_cast<size_t>(r)]);
}

// --- the start -------------------------------------------------------------------------------------------

void Phase_3::AfterLoading() {
    frameAfterLoading();
    // Takes back the shift that init gave the whole scene, so the panel keeps its own place on the
    // wide display.
    if (SettingPanel* panel = settingPanel()) panel->setPositionX(panel->getPositionX() - I5_Width);
    scheduleOnce<&Phase_3::HelpVoiceManage>(kInstructionsVoice);
    LastPoup();
    // SpeakSound is chained behind the voice so that the first word does not talk over the
    // instructions. The board must exist by then: with no covered cell SpeakSound gives up, and no
    // word would become pending.
    runAction(eng::Sequence::create(
        {SoundAction::create(kInstructions, kInstructionsVoice), eng::CallFunc::create([this] { SpeakSound(); })}));
}

// Prepares the final popup early and parks it one screen width to the right. LastPopUpOpen then
// only has to move it to x 0, and the aliens and the next button are already in place.
void Phase_3::LastPoup() {
    auto layer = eng::Layer::create();
    layer->setContentSize(eng::Size(1024 * POSX(), 768 * POSY()));
    layer->setPosition(atPos(1024 + I5_Width, 0));
    popup = layer.get();

    auto s = eng::Sprite::create(eng::formatv("phase3_Sky_Ipad_%d.png", backgroundVariant));
    fillScreen(*s);
    layer->addChild(s, 0);
    auto b = eng::Sprite::create(eng::formatv("phase3_BG_i-pad_%d.png", backgroundVariant));
    fillScreen(*b);
    layer->addChild(b, 0);

    auto next = eng::Sprite::create("Common_Next.png");
    next->setPosition(atPos(512, 150));
    setScaledBy(*next, 1);
    nextButton = next.get();
    layer->addChild(next, 5);
    auto caption = eng::Label::create(TeskMultiLanguageString("NEXT"), "Arial Rounded MT Bold", 30, eng::Size(550, 70));
    caption->setTextColor(eng::Color3B{0, 0, 255});
    caption->setPosition(atPos(512, 150 - 15));
    wrapText(*caption, kNextCaptionWidth, 70);  // a long word stays on the button
    nextCaption = caption.get();
    layer->addChild(caption, 10);

    auto title = eng::Label::create(TeskMultiLanguageString("GREAT WORK"), "Debussy", 75, eng::Size(600, 200));
    title->setTextColor(eng::Color3B::WHITE);
    title->enableShadow(eng::Color4B{0, 0, 0, 128}, eng::Size(4, 4));
    title->setPosition(atPos(524, 647));
    popupTitle = title.get();
    layer->addChild(title, 7);
    auto subtitle =
        eng::Label::create(TeskMultiLanguageString("ALIENS ARE FINALLY HOME"), "Debussy", 50, eng::Size(900, 300));
    subtitle->setTextColor(eng::Color3B::WHITE);
    subtitle->enableShadow(eng::Color4B{0, 0, 0, 128}, eng::Size(4, 4));
    subtitle->setPosition(atPos(526, 513));
    setScaledBy(*subtitle, 1);
    popupSubtitle = subtitle.get();
    layer->addChild(subtitle, 7);

    static const eng::Vec2 kAlienPoints[kAliens] = {{84, 408},  {330, 401}, {521, 421}, {736, 340},
                                                    {913, 211}, {425, 238}, {645, 218}, {190, 290}};
    for (int i = 0; i < kAliens; ++i) {
        // The popup shows monsters 6 to 13. Numbers 4 and 5, whose animation names are in lower
        // case, are not among them, so one spelling of "Idle_EB" fits all eight.
        const int n = 6 + i;
        const eng::Vec2 p = kAlienPoints[i];
        // The first alien, monster 6, gets a shadow of scale 0, which makes it invisible; the
        // other shadows are slightly larger than their bodies.
        const SkeletonPair alien =
            addSkeletonPair(*layer, monsterLook(n, "Idle_EB", atPos(p.x, p.y), 0.4f, i == 0 ? 0.0f : 0.404f));
        aliens[i] = alien.body;
        alienShadows[i] = alien.shadow;
    }

    addChild(layer, 50);
}

// --- words --------------------------------------------------------------------------------------------------

bool Phase_3::anyCellCovered() const {
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (cellIndex[r][c] != 0) return true;
    return false;
}

void Phase_3::SpeakSound() {
    // This guard keeps the drawing loop below from running forever when every index is 0.
    if (!anyCellCovered()) {
        ENG_LOGW(kTag, "no covered cell is left to speak");
        return;
    }
    // Draws cells until a covered one comes up. While no row is complete each of the four rows
    // still has a covered cell, so at least 4 of 16 qualify and about four draws are enough on
    // average.
    do {
        spokenRow = randomBelow(kRows);
        spokenColumn = randomBelow(kColumns);
    } while (cellIndex[spokenRow][spokenColumn] == 0);
    // Opens the board to taps. A wrong answer leaves this set, so the child can try again; a right
    // one clears it until the next word.
    wordPending = true;
    ENG_LOGD(kTag, "Random Speak row== %d", spokenRow);
    ENG_LOGD(kTag, "Random Speak Col== %d", spokenColumn);
    speakPendingWord();
    progress::learn::asked(kGame, {cellType[spokenRow][spokenColumn], cellIndex[spokenRow][spokenColumn]});
}

void Phase_3::speakPendingWord() {
    eng::audio().playEffect(wordSound(cellType[spokenRow][spokenColumn], cellIndex[spokenRow][spokenColumn]));
}

// --- touches -------------------------------------------------------------------------------------------------

void Phase_3::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());

        // Home is tested before all the locks, so it also works while a tap is being judged and
        // after a bingo. The remaining touches are dropped because the scene is being left.
        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }

        // Cells, voice button, dog and help react only while a word is waiting. Nothing here
        // clears bingo once it is set, so the board stays closed for the rest of the game.
        if (wordPending && !bingo && !touchLock) {
            bool onCell = false;
            // The search stops at the first cell hit, so one touch taps at most one cell even
            // where boxes overlap. An accepted tap sets touchLock, which also keeps this touch
            // from reaching the voice button or the dog.
            for (int r = 0; r < kRows && !onCell; ++r)
                for (int c = 0; c < kColumns && !onCell; ++c) {
                    if (!cells[r][c] || !cells[r][c]->getBoundingBox().containsPoint(p)) continue;
                    onCell = true;
                    if (!cellCheckRunning) tapCell(r, c);
                }
            if (!touchLock && voiceButton->getBoundingBox().containsPoint(p)) tapVoiceButton();
            if (!touchLock && dog && dog->getBoundingBox().containsPoint(p)) tapDog();
            if (!helpBusy && helpButton()->getBoundingBox().containsPoint(p)) tapHelpButton();
        }

        // The next button lies inside the popup, so the touch is converted to the popup's
        // coordinates instead of the scene's. The test stands outside the block above because
        // bingo has closed that block by the time the popup shows.
        if (popup && nextButton && nextButton->getBoundingBox().containsPoint(popup->convertToNodeSpace(touch->getLocation())))
            tapNextButton();
    }
}

void Phase_3::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
    }
}

void Phase_3::tapCell(int row, int column) {
    tapMoment = progress::learn::now();  // the answer is judged a moment later
    touchLock = true;
    // Two locks with separate releases: manageToouchSND clears touchLock after kCellTapLock, and
    // the judging clears this one. There is only one set of tapped fields, so a second cell tap
    // before the judging would overwrite the answer being judged.
    cellCheckRunning = true;
    scheduleOnce<&Phase_3::manageToouchSND>(kCellTapLock);
    tappedRow = row;
    tappedColumn = column;
    // The place is noted before any action moves the cell. The wrong-answer shake ends by putting
    // the cell back here, and the particles of a right answer burst here.
    tappedX = static_cast<int>(cells[row][column]->getPositionX());
    tappedY = static_cast<int>(cells[row][column]->getPositionY());
    // Counts from 1 along the rows like AlianCreat: row 2, column 3 gives 4 * 2 + 3 + 1 = 12,
    // which later plays monster_12.mp3.
    monsterNumber = kColumns * row + column + 1;
    eng::audio().playEffect("tap button.mp3");
    scheduleOnce<&Phase_3::CheckLblAndVoice>(kJudgeAfterTap);
}

void Phase_3::tapVoiceButton() {
    touchLock = true;
    scheduleOnce<&Phase_3::manageToouchSND>(kVoiceTapLock);
    voiceButton->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.2f, 1.1f * SCALEXY()), eng::ScaleTo::create(0.5f, 1.0f * SCALEXY())}));
    // Repeats the pending word without drawing a new one, so it is recorded as heard and not as
    // asked again.
    speakPendingWord();
    progress::learn::heard(kGame, {cellType[spokenRow][spokenColumn], cellIndex[spokenRow][spokenColumn]});
}

void Phase_3::tapDog() {
    touchLock = true;
    // The lock set above is released by manageToouchSND, which is handed to tapPuppy together with
    // the idle move and its interval.
    tapPuppy<&Phase_3::DogRndAnimation, &Phase_3::manageToouchSND>(*this, {dog, dogShadow}, 1, kDogMoveEvery);
}

void Phase_3::tapHelpButton() {
    helpButton()->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.1f, 0.9f * SCALEXY()), eng::ScaleTo::create(0.1f, 1.0f * SCALEXY())}));
    eng::audio().playEffect("tap button.mp3");
    // Keeps the instructions from being started over themselves; HelpVoiceManage frees the button
    // after their length. The board stays open to taps meanwhile.
    helpBusy = true;
    scheduleOnce<&Phase_3::HelpVoiceManage>(kInstructionsVoice);
    eng::audio().playEffect(kInstructions);
}

void Phase_3::tapNextButton() {
    // Sound and touches off (the scene's and the panel menu's), a tap, and a new game after 0.3 s.
    replayAfterTap();
    eng::audio().playEffect("tap button.mp3");
}

void Phase_3::manageToouchSND() { touchLock = false; }

void Phase_3::HelpVoiceManage() { helpBusy = false; }

// --- judging a tap ---------------------------------------------------------------------------------------

void Phase_3::CheckLblAndVoice() {
    cellCheckRunning = false;
    const int r = tappedRow, c = tappedColumn;
    const int sr = spokenRow, sc = spokenColumn;
    // The spoken word's cell, or a cell that reads exactly the same: some languages' lists hold one
    // text under two words, and a child who heard it cannot tell the two cells apart.
    const bool sameWord = cellType[r][c] == cellType[sr][sc] && cellIndex[r][c] == cellIndex[sr][sc];
    // An uncovered cell keeps its label text, so the index test is needed to leave it out. If the
    // spoken word is at row 0, column 1 and the same text stands at row 3, column 2, tapping the
    // latter is right. Only the tapped cell is then uncovered, and the spoken one can be asked
    // again.
    const bool sameText = cellIndex[r][c] != 0 && cellWords[r][c] && cellWords[sr][sc] &&
                          cellWords[r][c]->getString() == cellWords[sr][sc]->getString();
    const bool right = sameWord || sameText;
    eng::Sprite* cell = cells[r][c];
    // Recorded before the cell's index is set to 0 below; afterwards the tapped word could no
    // longer be named.
    progress::learn::answered(kGame, {cellType[sr][sc], cellIndex[sr][sc]}, right, {cellType[r][c], cellIndex[r][c]},
                              tapMoment);

    if (!right) {
        // The cell shakes for 0.4 s and is put back where it was; the word stays pending.
        cell->runAction(eng::Sequence::create(
            {eng::Repeat::create(eng::Sequence::create({eng::MoveBy::create(0.02f, {-8, 0}), eng::MoveBy::create(0.02f, {8, 0})}),
                                 10),
             eng::Place::create(eng::Vec2(float(tappedX), float(tappedY)))}));
        eng::audio().playEffect("wrong tap.mp3");
        return;
    }

    // The cell folds away and uncovers its monster.
    cell->runAction(eng::Sequence::create({eng::ScaleTo::create(0.4f, POSX(), 0), eng::MoveTo::create(0.1f, kOutOfSight)}));
    // The score itself is not changed here: ScoreIcrement3 adds the points when the "+5" has
    // finished this first flight.
    flyPlusFiveIn(*plusFive, eng::ScaleTo::create(0.4f, 1.0f), eng::MoveTo::create(1.0f, atPos(512, 384)), 0.5f,
                  [this] { ScoreIcrement3(); });
    wordPending = false;
    // This marks the cell as uncovered and must come before CheckRowDone, which counts the zeros.
    // Without it the tap that completes a line would go unnoticed.
    cellIndex[r][c] = 0;
    if (auto particles = phase3_particle.lock())
        particles->ResetParticle1(false, eng::Vec2(float(tappedX), float(tappedY)), 0.1f);
    CheckRowDone();
    ENG_LOGD(kTag, "MOnster====%d", monsterNumber);
    eng::audio().playEffect(eng::formatv("monster_%d.mp3", monsterNumber));
    scheduleOnce<&Phase_3::RightAppriciation>(kPraiseAfterJudge);
}

void Phase_3::RightAppriciation() { playFullPraise(); }

// --- the bingo check -------------------------------------------------------------------------------------

int Phase_3::firstFullRow() {
    // Recounts every row and returns the lowest one with four uncovered cells, or -1. The loop
    // does not stop at a hit, so openPerRow is filled for all rows.
    int full = -1;
    for (int r = 0; r < kRows; ++r) {
        openPerRow[r] = 0;
        for (int c = 0; c < kColumns; ++c) {
            ENG_LOGD(kTag, "Unique[%d][%d]=%d", r, c, cellIndex[r][c]);
            if (cellIndex[r][c] != 0) continue;
            ++openPerRow[r];
            ENG_LOGD(kTag, "RowZoroCNT[%d]=%d", r, openPerRow[r]);
        }
        if (full < 0 && openPerRow[r] == kColumns) full = r;
    }
    return full;
}

int Phase_3::firstFullColumn() {
    int full = -1;
    for (int c = 0; c < kColumns; ++c) {
        openPerColumn[c] = 0;
        for (int r = 0; r < kRows; ++r)
            if (cellIndex[r][c] == 0) ++openPerColumn[c];
        if (full < 0 && openPerColumn[c] == kRows) full = c;
    }
    return full;
}

// Takes a line number from 0 to 3 that may be a row or a column; rowBingo or columnBingo, set by
// the caller, tells which. Setting bingo closes the board while the timer waits for the
// celebration.
void Phase_3::bingoAt(int line) {
    bingo = true;
    bingoLine = line;
    ENG_LOGD(kTag, "%d Row Done.....", line + 1);
    scheduleOnce<&Phase_3::ChkDoneBingo>(kBingoAfterJudge);
}

void Phase_3::CheckRowDone() {
    const int row = firstFullRow();
    // One tap can complete a row and a column together. The row then wins, because the return
    // skips CheckColumn and only one line is celebrated.
    if (row >= 0) {
        rowBingo = true;
        bingoAt(row);
        return;
    }
    for (int& n : openPerRow) n = 0;
    CheckColumn();
}

void Phase_3::CheckColumn() {
    const int column = firstFullColumn();
    if (column >= 0) {
        columnBingo = true;
        bingoAt(column);
        return;
    }
    for (int& n : openPerColumn) n = 0;
    // Reached only when neither a row nor a column is full. This is the link that keeps the game
    // going after a right answer.
    scheduleOnce<&Phase_3::SpeakSound>(kNextWordAfterJudge);
}

void Phase_3::ChkDoneBingo() {
    runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), SoundAction::create("BINGO.mp3", 1.22f)}));
    eng::Sprite* line = rowBingo ? rowLine : columnLine;
    const eng::Vec2 p = rowBingo ? rowLinePoint(bingoLine) : columnLinePoint(bingoLine);
    line->setPosition(atPos(p.x, p.y));
    // The line grows along its length.
    line->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::EaseElasticOut::create(eng::ScaleTo::create(0.5f, POSX(), POSY()), 1.0f)}));
    scheduleOnce<&Phase_3::LastPopUpOpen>(kFinalPopupAfterBingo);
}

// --- the end of the game ---------------------------------------------------------------------------------

void Phase_3::LastPopUpOpen() {
    eng::audio().setBackgroundMusicVolume(0);
    // Help is closed for good. A timer left from a late help tap would clear the flag again, so it
    // is cancelled as well.
    helpBusy = true;
    unschedule<&Phase_3::HelpVoiceManage>();
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.4f, 1.8f), eng::ScaleTo::create(0.4f, 2.0f)})));
    popup->setPositionX(0);
    eng::audio().playEffect("ZOMBIE MUSIC.mp3", true);
    scheduleOnce<&Phase_3::PhaseComplate>(kPanelAfterPopup);
    // Repeats until the scene ends, unlike the one-shot timers before it. It relies on the aliens
    // that LastPoup created.
    schedule<&Phase_3::lastObjIdealEyeblink>(kAlienDanceEvery);
}

void Phase_3::lastObjIdealEyeblink() {
    static const char* const kDances[4] = {"1", "2", "Idle", "Idle_EB"};
    for (int i = 0; i < kAliens; ++i) {
        // Each alien draws for itself, so they do not move in step, and the same dance may come
        // twice in a row.
        const char* dance = kDances[randomBelow(4)];
        SkeletonPair{aliens[i], alienShadows[i]}.addAnimation(1, dance);
    }
}

void Phase_3::PhaseComplate() {
    // The global does not own the panel; if the panel is already gone, nothing opens.
    if (auto panel = phase_3Setting.lock()) panel->OpenSettingPanel();
}

// --- the score -------------------------------------------------------------------------------------------

void Phase_3::ScoreIcrement3() {
    // The "+5" shrinks into the tens box, the middle of the three. The last point, at height 1100,
    // is above the 768-high design screen.
    flyPlusFiveIntoScore(*plusFive, eng::ScaleTo::create(0.4f, 0.5f), eng::MoveTo::create(0.6f, atPos(848 + I5_Width, 698)),
                         atPos(385, 1100));
    score += 5;
    // A score of 15 becomes the digits 0, 1, 5. Three digits are ample: at most 12 cells can be
    // open without a full row, so the 13th right answer ends the game, with 65 points counted from
    // zero.
    splitDigits(score, scoreDigits);
    // The digits on screen change only after kScoreTextAfterFlight, so until then the labels show
    // the old score while score already holds the new one.
    scheduleOnce<&Phase_3::ChangeScoreText>(kScoreTextAfterFlight);
}

void Phase_3::ChangeScoreText() {
    showDigits(*scoreDigitLabels[0], *scoreDigitLabels[1], *scoreDigitLabels[2], scoreDigits);
    if (auto particles = phase3_particle.lock()) particles->ResetParticle(false, atPos(861, 740), 0.2f);
}
