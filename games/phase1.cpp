/*
 * Runs a listening game: a machine speaks a word, the child taps the door that shows it, and
 * twelve right answers end in a celebration. A turn is a chain of timers: random_sound_generate
 * draws the words and writes them on the doors, panel_open_animation opens them, and rightAnswer
 * schedules all_panel_close, which schedules both again. A door board's opacity doubles as its
 * state, which taps and closing test. Once totalRight passes 11 no word is drawn, and the next
 * opening starts celebrate. RandomWord_type, rightWord and rightDoor describe the current turn and
 * must last until the answer's follow-up steps have read them.
 */
#include "games/phase1.hpp"

#include <string>

#include "effects/ImageChange.hpp"
#include "effects/ParticleSetup.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/random.hpp"
#include "menus/ScoreDisplay.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/StoredKeys.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

// The header's prose timeline.
constexpr float kFirstInstructions = kAfterLoadingDelay + phase1::kInstructionsAfterStart;
// The waits are relative to one another, so these checks add them up and stop the build when a
// changed constant leaves the prose timeline. The first word is drawn at 9.6 s, just as touches
// come on; the doors start to open at 9.9 s, take taps 1.0 s later (see openDoor), and the word
// sounds at 11.1 s.
static_assert(sameTime(kFirstInstructions, 5.8f));
static_assert(sameTime(kFirstInstructions + phase1::kFirstWordAfterInstructions, 9.6f));
static_assert(sameTime(kAfterLoadingDelay + phase1::kTouchesAfterStart, 9.6f));
static_assert(sameTime(kFirstInstructions + phase1::kDoorsOpenAfterInstructions, 9.9f));
static_assert(sameTime(9.6f + phase1::kTalkAfterDraw + phase1::kWordAfterTalk, 11.1f));
// Counted from a right answer: the next word is drawn at 1.9 s and the doors open at 3.0 s, so the
// new texts are written 1.1 s before they show. The word is spoken at 1.9 + 1.5 = 3.4 s.
static_assert(sameTime(phase1::kDoorsCloseAfterRight + phase1::kNextWordAfterClose, 1.9f));
static_assert(sameTime(phase1::kDoorsCloseAfterRight + phase1::kDoorsOpenAfterClose, 3.0f));

namespace {

constexpr const char* kTag = "phase1";
// The game's name in the learning record (its class name).
constexpr const char* kGame = "phase1";
constexpr const char* kFont = "Arial Rounded MT Bold";
// How often a distractor that shows the spoken word is drawn again before the game gives up on it
// (only a broken random source gets that far).
constexpr int kSpokenWordRedraws = 100;
// A door board is 150 wide with its word at the centre; a word keeps a little margin inside it.
constexpr float kDoorTextWidth = 136;

// An opacity set by an action step (at once, in its place in a sequence).
std::shared_ptr<eng::FadeTo> opacityTo(uint8_t opacity) { return eng::FadeTo::create(0, opacity); }

// The pictures play in the order of the numbers, so one set serves both ways: 5 to 9 at 0.09 s
// opens in 0.45 s, 9 to 5 at 0.1 s closes in 0.5 s.
eng::Animation panelFrames(std::initializer_list<int> numbers, float secondsPerFrame) {
    eng::Animation a;
    for (int n : numbers) a.frames.push_back(eng::formatv("p1_panelAnimation_%d.png", n));
    a.delayPerUnit = secondsPerFrame;
    return a;
}

// The duplicate check and the single-slot redraw both take their flags from here, so they judge
// distractors by the same table.
FlagTable distractorTable() { return FlagTable(RabdomWord_get_wrong); }

}  // namespace

// gameNumber has to equal the number this scene is registered under in games/Screens.cpp. Through
// p1_setting level_complete_particle finds the panel again at the end.
phase1::phase1()
    : GameSceneFrame({.screenName = "Lumirrow_phase1",
                      .gameNumber = 2,
                      .panelGlobal = &p1_setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 0,
                      .panelZOrder = 100,
                      .backKeyOffOnLeaving = true}) {}

std::shared_ptr<eng::Scene> phase1::createScene() { return eng::sceneWith<phase1>(); }

std::shared_ptr<phase1> phase1::create() { return eng::createNode<phase1>(); }

// Returns false when the particle layer or the panel cannot be made, before any of the layout
// exists. The layout must stand before the two shifts below, because they measure voiceButton and
// sideBoxes[0]. The scheduled background_create then starts the game's timeline.
bool phase1::init() {
    beginGameScene();

    // The particle layer and the in-game panel (out of sight).
    particles = ParticleSetup::addTo(*this, &part_call);
    if (!particles) return false;
    if (!createSettingPanel()) return false;

    buildLayout();
    // Controls the wide display's shifts push past the right edge, pulled back inside.
    keepInsideScreen(*voiceButton);
    // The side column moves as one where the wide display's shifts push it past the edge.
    sideLayer->setPosition(sideLayer->getPosition() + shiftIntoScreen(*sideBoxes[0], this));

    // One game's twelve words are a round of the word draws; the doors' words are distractors.
    distractors.distractors = true;
    beginWordRound();

    scheduleAfterLoading<&phase1::background_create>();
    startViewShrink();
    return true;
}

void phase1::buildLayout() {
    // Home button.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(50, 650));
    home->setScale(0.8f * POSX(), 1.0f * POSY());

    buildScenery();
    buildMachine();
    buildScore();

    // Level popup.
    auto popup = eng::Sprite::create("p1_next-level-popup.png");
    popup->setPosition(atPos(386, 397));
    setScaledBy(*popup, 1);
    popup->setOpacity(0);
    levelPopup = popup.get();
    addChild(popup, 4);

    buildDoors();
    buildSideColumn();

    // Help button.
    eng::Sprite* help = addHelpButton(1);
    help->setPosition(atPos(881 + I5_Width, 715));
    setUniformlyScaledBy(*help, 1);

    buildNextButton();
}

void phase1::buildScenery() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    // Sky and scenery.
    auto skySprite = eng::Sprite::create("p1_sky.png");
    skySprite->setPosition(atPos(512, 384));
    if (isIphone5)
        skySprite->setScale(1);
    else
        skySprite->setScale(POSX(), POSY());
    sky = skySprite.get();
    addChild(skySprite);

    auto scenerySprite = eng::Sprite::create(isIphone5 ? "p1_iphone.png" : "p1_ipad.png");
    scenerySprite->setPosition(W / 2, H / 2);
    if (!isIphone5) scenerySprite->setScale(POSX(), POSY());
    scenery = scenerySprite.get();
    addChild(scenerySprite);

    // Moves the whole layer, with the children added before and after this line. The score
    // subtracts I5_Width to make up for it at the left; the right-hand controls add it once more
    // and so land further out, which is why init pulls some of them back.
    if (isIphone5) setPositionX(getPositionX() + I5_Width);

    // The cloud breathes and drifts to the left, then starts again at the right.
    auto cloudSprite = eng::Sprite::create("p1_cloud.png");
    cloudSprite->setPosition(atPos(1100, 734));
    setScaledBy(*cloudSprite, 1);
    cloud = cloudSprite.get();
    addChild(cloudSprite);
    cloud->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, 0.95f), 1.0f),
                               eng::EaseElasticOut::create(eng::ScaleTo::create(2.0f, 1.0f), 1.0f)})));
    // The first crossing starts at x 1100, each later one at 1275. Both reach -150 in 15 s, so the
    // later ones cover 1425 units instead of 1250 and drift a little faster.
    cloud->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::MoveTo::create(15.0f, atPos(-150, 723)), eng::Place::create(atPos(1275, 723))})));

    // Sky particles.
    auto skyBurst = eng::ParticleSystem::create("SkyParticle.plist");
    skyBurst->setPosition(atPos(512, 950));
    setScaledBy(*skyBurst, 1);
    skyParticles = skyBurst.get();
    addChild(skyBurst);

    // Light rays, turning all the time, seen only at the end.
    auto raysSprite = eng::Sprite::create("p1_transparent--mg.png");
    raysSprite->setPosition(atPos(444, 447));
    setScaledBy(*raysSprite, 1);
    raysSprite->setOpacity(0);
    rays = raysSprite.get();
    addChild(raysSprite);
    rays->runAction(eng::Sequence::create({eng::DelayTime::create(1.5f), eng::ScaleTo::create(0, 1.0f)}));
    rays->runAction(eng::RepeatForever::create(eng::RotateBy::create(5.0f, 360)));
}

void phase1::buildMachine() {
    // The machine; its idle loop starts at once.
    auto machineNode = eng::SkeletonAnimation::createWithJsonFile("Machine.json", "Machine.atlas", 1);
    machineNode->setSkin("Idle");
    machineNode->setPosition(atPos(395, 195));
    setScaledBy(*machineNode, 1);
    machine = machineNode.get();
    addChild(machineNode);
    idle_animation();

    // The puff over the machine, endless, shown while a right answer is being rewarded.
    auto puffSystem = eng::ParticleSystem::create("Sleeping_Particle.plist");
    puffSystem->setPosition(atPos(386, 454));
    puffSystem->setDuration(-1);
    // Visibility alone switches the puff: rightAnswer shows it, incremntScore hides it when the +5
    // leaves for the score, and random_sound_generate hides it again before a new turn.
    puffSystem->setVisible(false);
    puff = puffSystem.get();
    addChild(puffSystem);
}

void phase1::buildScore() {
    // Score: caption, three boxes, three digits, the flying "+5".
    auto caption = createScoreCaption();
    caption->setPosition(atPos(212 - I5_Width, 739));
    setScaledBy(*caption, 1);
    scoreCaption = caption.get();
    addChild(caption, 7);

    const float boxX[3] = {27, 71, 115};
    for (int i = 0; i < 3; ++i) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(boxX[i] - I5_Width, 739));
        setScaledBy(*box, 1);
        scoreBoxes[i] = box.get();
        addChild(box, 5);
    }
    // Labels are kept units first while the boxes run left to right, so scoreLabels[0] stands on
    // scoreBoxes[2]. Index 1 is the middle in both. score_lable_change passes the labels in
    // reverse for this reason.
    const float digitX[3] = {116, 70, 27};  // units, tens, hundreds
    for (int i = 0; i < 3; ++i) {
        auto digit = createScoreDigit();
        digit->setPosition(atPos(digitX[i] - I5_Width, 738));
        scoreLabels[i] = digit.get();
        addChild(digit, 7);
    }
    auto plus = createPlusFive(45);
    // Waits out of sight: y 1100 lies above a screen whose design height is 768. rightAnswer flies
    // it in from here.
    plus->setPosition(atPos(512 - I5_Width, 1100));
    plusFive = plus.get();
    addChild(plus, 7);
}

void phase1::buildNextButton() {
    // NEXT button and its caption, shown at the end.
    auto next = eng::Sprite::create("Common_Next.png");
    next->setPosition(atPos(443, 448));
    setScaledBy(*next, 1);
    next->setOpacity(0);
    nextButton = next.get();
    // Order 3 puts the button above doorLayer at 2. The dark cover belongs to that layer and would
    // lie over the button if the order were lower.
    addChild(next, 3);
    auto nextText = eng::Label::create(TeskMultiLanguageString("NEXT"), kFont, 30, eng::Size(550, 70));
    nextText->setTextColor(eng::Color3B{0, 0, 255});
    nextText->setPosition(nextButton->getContentSize().width / 2, nextButton->getContentSize().height / 2 - 15);
    wrapText(*nextText, kNextCaptionWidth, 70);  // a long word stays on the button
    // The caption has an opacity of its own, so level_complete_particle has to raise it together
    // with the button's.
    nextText->setOpacity(0);
    nextCaption = nextText.get();
    nextButton->addChild(nextText, 10);
}

// A door consists of a button, a board and, as children of the board, its word, answer mark and
// praise sticker. The board starts invisible and hides all three until openDoor shows it. The
// arrays count from 0 but the methods number doors from 1, hence door - 1 throughout.
void phase1::buildDoors() {
    auto layer = eng::Layer::create();
    layer->setPosition(0, 0);
    doorLayer = layer.get();
    addChild(layer, 2);

    auto panel = eng::Sprite::create(isIphone5 ? "p1_panel i phone.png" : "p1_panel.png");
    panel->setPosition(atPos(512, 64));
    if (!isIphone5) setScaledBy(*panel, 1);
    bottomPanel = panel.get();
    doorLayer->addChild(panel, 1);

    auto voiceSprite = eng::Sprite::create("Voice_Buttons.png");
    voiceSprite->setPosition(atPos(974 + I5_Width, 83));
    setScaledBy(*voiceSprite, 1.2f);
    voiceButton = voiceSprite.get();
    doorLayer->addChild(voiceSprite, 1);

    auto cover = eng::Sprite::create("VoteView_BlackBGipad _1.png");
    cover->setPosition(atPos(512, 384));
    setScaledBy(*cover, 1.2f);
    // The cover lies below the boards (order 3), so the praise stickers are not darkened. Its
    // opacity is also a signal: at 255 onTouchesBegan accepts the NEXT button and refuses the
    // machine.
    cover->setOpacity(0);
    darkCover = cover.get();
    doorLayer->addChild(cover, 2);

    const float doorX[kDoors] = {90, 246, 420, 596, 772};
    for (int i = 0; i < kDoors; ++i) {
        auto door = eng::Sprite::create("p1_close-button.png");
        door->setPosition(atPos(doorX[i], 65));
        setScaledBy(*door, 1);
        doors[i] = door.get();
        doorLayer->addChild(door, 2);
    }

    const float panelX[kDoors] = {85, 242, 417, 594, 769};
    for (int i = 0; i < kDoors; ++i) {
        auto doorPanel = eng::Sprite::create("p1_panelAnimation_4.png");
        // Anchored at the middle of its lower edge, so a picture of another height grows upward
        // from y 98 and the board keeps its footing.
        doorPanel->setAnchorPoint({0.5f, 0.0f});
        doorPanel->setPosition(atPos(panelX[i], 98));
        setScaledBy(*doorPanel, 1);
        doorPanel->setVisible(false);
        doorPanels[i] = doorPanel.get();
        doorLayer->addChild(doorPanel, 3);

        auto word = eng::Label::create(" ", kWordFont, 50);
        word->setTextColor(eng::Color3B::BLACK);
        word->setPosition(75, 75);
        word->setOpacity(0);
        doorWords[i] = word.get();
        doorPanel->addChild(word);

        auto mark = eng::Sprite::create("p1_righ-tbutton.png");
        mark->setPosition(79, 40);
        mark->setVisible(false);
        doorMarks[i] = mark.get();
        doorPanel->addChild(mark, 4);

        auto praise = eng::Sprite::create(eng::formatv("p1_great%d.png", i + 1));
        praise->setPosition(75, 80);
        praise->setOpacity(0);
        doorPraise[i] = praise.get();
        doorPanel->addChild(praise, 5);
    }
}

void phase1::buildSideColumn() {
    auto layer = eng::Layer::create();
    layer->setPosition(atPos(0, -30));
    sideLayer = layer.get();
    addChild(layer);

    const float boxY[kSideBoxes] = {657, 572, 486, 400, 315, 232};
    for (int i = 0; i < kSideBoxes; ++i) {
        auto box = eng::Sprite::create("p1_New_Chenges_Buttons.png");
        box->setPosition(atPos(932 + I5_Width, boxY[i]));
        setScaledBy(*box, 1);
        sideBoxes[i] = box.get();
        sideLayer->addChild(box, 3);

        auto text = eng::Label::create("?", kWordFont, 50);
        text->setTextColor(eng::Color3B::BLACK);
        text->setPosition(80, 45);
        // The limits are set once here; side_panel_lable_change later changes just the text and
        // its size.
        const eng::Size boxSize = box->getContentSize();
        wrapText(*text, boxSize.width - 40, boxSize.height);
        sideTexts[i] = text.get();
        box->addChild(text);
    }
}

// --- the start ------------------------------------------------------------------------------------

void phase1::AfterLoading() { background_create(); }

// Starts the timeline once loading is over. Touches go off here and return kTouchesAfterStart
// later, at the moment the first word is drawn (5.0 + 4.6 = 9.6 s).
void phase1::background_create() {
    frameAfterLoading();
    if (auto* panel = settingPanel()) panel->setPosition(panel->getPositionX() - I5_Width, panel->getPositionY() - 50);
    setTouchEnabled(false);
    scheduleOnce<&phase1::set_touch>(kTouchesAfterStart);
    var_touch_case = eng::store().getIntegerForKey(kKeyVarTouchCase);
    scheduleOnce<&phase1::first_vocal>(kInstructionsAfterStart);
}

// Speaks the instructions, at the start and again on each help tap. firstPrompt lets the first
// call alone start the chain of turns; without it every help tap would draw a new word in the
// middle of a turn. A help tap during loading therefore brings the first turn forward, and the
// scheduled call then merely repeats the instructions.
void phase1::first_vocal() {
    voiceEffectId = eng::audio().playEffect(kInstructions);
    if (firstPrompt == 1) {
        firstPrompt = 0;
        scheduleOnce<&phase1::random_sound_generate>(kFirstWordAfterInstructions);
        scheduleOnce<&phase1::panel_open_animation>(kDoorsOpenAfterInstructions);
    }
}

void phase1::set_touch() { setTouchEnabled(true); }

// --- a turn ---------------------------------------------------------------------------------------

void phase1::random_sound_generate() {
    puff->setVisible(false);
    voice.setSoundFlag(1);
    if (totalRight > 11) return;  // the game is over
    unschedule<&phase1::sound_play_continuous>();

    // The steps build on each other: a type, the check of that type, then an index. Answered words
    // are remembered by index without their type, so once index 12 has been answered in one type
    // it is refused in the others too. Indexes outside 1..98 skip the lookup and are accepted.
    RandomWord_type = randomFromOne(kWordTypeCount);
    CheckType_lockOrNot();
    // The flags of the type go into RabdomWord_get; an index that was already spoken is not drawn.
    rightWord = drawWordIndex([this](int index) { return index < 1 || index >= 99 || used[index] == 0; });
    wordAsked = false;

    // The distractors need the new rightWord in order to avoid it, and they are written on every
    // door. right_lable_set_pos then replaces one of them with the spoken word; in the reverse
    // order the right door would lose its word again.
    wrong_lable_generate1();
    right_lable_set_pos();
    get_load();
}

void phase1::CheckType_lockOrNot() { drawWordTypeContinuing(); }

void phase1::CheckType_lockOrNot_Wrong() { drawDistractorTypeContinuing(); }

void phase1::wrong_lable_generate1() {
    RandomWord_type_wrong = randomFromOne(kWordTypeCount);
    CheckType_lockOrNot_Wrong();
    // One distractor per door; only the index is compared with the spoken word's.
    for (int i = 0; i < kDoors; ++i) {
        distractors.words[static_cast<size_t>(i)] = drawDistractorIndex([this](int index) { return index != rightWord; });
        distractors.types[static_cast<size_t>(i)] = RandomWord_type_wrong;
    }
    random_array_check();
    keepSpokenWordOffDistractors();

    // Written after both checks, since either can still change a slot. The lengths are kept
    // because SetFontSize picks the sizes from them.
    for (int i = 0; i < kDoors; ++i) textLengths[i] = setDoorWord(i + 1, distractors.types[static_cast<size_t>(i)], distractors.words[static_cast<size_t>(i)]);
    SetFontSize();
}

void phase1::random_array_check() {
    FlagTable table = distractorTable();
    fixUpSlots(distractors, DuplicateRule::RedrawLater, &table);
}

void phase1::random_array_set(int slot) {
    FlagTable table = distractorTable();
    redrawSlot(distractors, slot, &table);
}

// The duplicate check draws again without looking at the spoken word, so with both words of one
// type a door could show the spoken word beside the right door, and a tap on it would count as
// wrong. Such a distractor is drawn again (by the door rule) and the check repeated.
void phase1::keepSpokenWordOffDistractors() {
    // Type and index must both match: the same index in another type is a different word and may
    // stay.
    const Word spoken{RandomWord_type, rightWord};
    // Each round replaces the first match and runs the duplicate check again. That check can bring
    // the spoken word back at another door, so the search starts over from the first slot. A round
    // without a match ends the method; after the last permitted round the turn goes on and the
    // warning is logged.
    for (int round = 0; round < kSpokenWordRedraws; ++round) {
        int hit = -1;
        for (int i = 0; i < kDoors && hit < 0; ++i)
            if (distractors.word(i) == spoken) hit = i;
        if (hit < 0) return;
        distractors.words[static_cast<size_t>(hit)] = drawDistractorIndex([this](int index) { return index != rightWord; });
        distractors.types[static_cast<size_t>(hit)] = RandomWord_type_wrong;
        random_array_check();
    }
    ENG_LOGW(kTag, "a distractor still shows the spoken word %d of type %d after %d draws", rightWord,
             RandomWord_type, kSpokenWordRedraws);
}

void phase1::right_lable_set_pos() {
    if (level == 1) {
        // Doors 1, 3 and 5: door 1 in one turn of five, doors 3 and 5 in two each.
        const int k = randomBelow(5);
        // k + 1 alone would give doors 2 and 4 for k 1 and 3, which are closed in level 1, so
        // these move up by one: k 0 gives door 1, k 1 and 2 give door 3, k 3 and 4 give door 5.
        rightDoor = k == 1 ? 3 : (k == 3 ? 5 : k + 1);
    } else {
        rightDoor = randomFromOne(kDoors);
    }
    // Replaces the distractor's text on this door but not its slot in distractors, so that slot
    // must not be read as the right door's word.
    rightTextLength = setDoorWord(rightDoor, RandomWord_type, rightWord);
    ENG_LOGD(kTag, "%d right button word length", static_cast<int>(rightTextLength));
    // SetFontSize has already sized this door for the distractor it held before, so the size is
    // set anew from the spoken word's length, and then fitted to the board.
    doorWords[rightDoor - 1]->setFontSize(static_cast<float>(rightWordFontSize(rightTextLength)));
    wrapText(*doorWords[rightDoor - 1], kDoorTextWidth, kDoorTextWidth);
}

// Takes a door number from 1. The length returned is that of the translated text before
// shownLetterCase is applied, and the callers choose the font size by it.
size_t phase1::setDoorWord(int door, int type, int index) {
    const std::string text = TeskMultiLanguageString(wordKey(type, index));
    doorWords[door - 1]->setString(shownLetterCase(text));
    return wordLength(text);
}

// The size before wrapText fits the word to the board. A word of 3 letters gets 40, one of 5 gets
// 35, and from 6 letters on it is 18.
int phase1::distractorFontSize(size_t length) {
    if (length <= 2) return 50;
    if (length <= 4) return 40;
    if (length == 5) return 35;
    return 18;
}

// Same as for distractors up to 4 letters, then in finer steps: 5 letters give 27 instead of 35,
// while 6 and 7 give 24 and 20 where a distractor has 18.
int phase1::rightWordFontSize(size_t length) {
    if (length <= 2) return 50;
    if (length <= 4) return 40;
    if (length == 5) return 27;
    if (length == 6) return 24;
    if (length == 7) return 20;
    return 18;
}

void phase1::SetFontSize() {
    for (int i = 0; i < kDoors; ++i) {
        doorWords[i]->setFontSize(static_cast<float>(distractorFontSize(textLengths[i])));
        // A word wider than its door board (a long translation) shrinks to fit it.
        wrapText(*doorWords[i], kDoorTextWidth, kDoorTextWidth);
    }
}

// Starts two timers: word_vocal once for the first saying, and sound_play_continuous for the
// repetitions, which go on until an answer, a machine tap or the next draw takes that timer down.
void phase1::get_load() {
    scheduleOnce<&phase1::word_vocal>(kTalkAfterDraw);
    schedule<&phase1::sound_play_continuous>(kRepeatEvery);
}

void phase1::word_vocal() {
    talk_animation();
    scheduleOnce<&phase1::play_sound>(kWordAfterTalk);
}

// The machine starts to talk first and the word follows kWordAfterTalk later, so sound and
// movement go together. word_vocal does the same for the first saying.
void phase1::sound_play_continuous() {
    talk_animation();
    scheduleOnce<&phase1::play_sound>(kWordAfterTalk);
}

// The voice button, the help button and the machine can be tapped during the loading phase, before
// the first word is drawn: then there is no word to speak yet.
void phase1::play_sound() {
    if (rightWord == 0) return;
    // The id is kept so that a tap on the voice button, the help button or the machine can cut the
    // word off before it is said again.
    wordEffectId = eng::audio().playEffect(wordSound(RandomWord_type, rightWord));
    // The first time a word is said it is asked; its repetitions are heard.
    if (wordAsked) {
        progress::learn::heard(kGame, {RandomWord_type, rightWord});
    } else {
        wordAsked = true;
        progress::learn::asked(kGame, {RandomWord_type, rightWord});
    }
}

// Gives the voice button's word a timer of its own, beside the play_sound timer that the
// repetitions use.
void phase1::mike_sound_play() { play_sound(); }

// --- doors ------------------------------------------------------------------------------------------

void phase1::openDoor(int door) {
    eng::Sprite* panel = doorPanels[door - 1];
    panel->setVisible(true);
    // At kDoorOpening the door takes no tap. The pictures are through after 5 x 0.09 = 0.45 s, but
    // the state becomes kDoorOpen after 1.0 s, and from then on onTouchesBegan accepts the door.
    panel->setOpacity(kDoorOpening);
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), opacityTo(kDoorOpen)}));
    panel->runAction(eng::Animate::create(panelFrames({5, 6, 7, 8, 9}, 0.09f)));
    doors[door - 1]->setTexture("p1_open-button.png");
    doorWords[door - 1]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.1f), SoundAction::create("Text Button open.mp3", 0.3f), opacityTo(255)}));
}

// Called for doors in state kDoorOpen or kDoorTappedWrong, so the delayed change to kDoorOpen from
// openDoor has already happened and cannot undo the closing. kDoorClosing refuses taps during the
// 0.5 s of pictures, and kDoorClosed follows.
void phase1::closeDoor(int door) {
    eng::Sprite* panel = doorPanels[door - 1];
    panel->setOpacity(kDoorClosing);
    panel->runAction(eng::Sequence::create({eng::Animate::create(panelFrames({9, 8, 7, 6, 5}, 0.1f)), opacityTo(kDoorClosed)}));
    doors[door - 1]->runAction(ImageChange::create("p1_close-button.png", 0.6f));
    doorWords[door - 1]->runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), opacityTo(0)}));
    // The mark stays visible as a node and is merely transparent; the next answer at this door
    // sets its opacity back to 255.
    doorMarks[door - 1]->setOpacity(0);
}

// Opens the doors of the current level, so doors 2 and 4 join in the first turn after
// level_2_come. After the last answer the doors open once more without a new word, and celebrate
// exchanges the old words for stickers.
void phase1::panel_open_animation() {
    for (int door = 1; door <= kDoors; ++door)
        if (doorInLevel(door)) openDoor(door);
    if (totalRight > 11) celebrate();
}

// Closes every door tapped wrong so far and leaves the others open, so the turn goes on with fewer
// choices. A closed door stays shut until the next panel_open_animation.
void phase1::panel_close() {
    for (int door = 1; door <= kDoors; ++door)
        if (doorInLevel(door) && doorPanels[door - 1]->getOpacity() == kDoorTappedWrong) closeDoor(door);
    eng::audio().playEffect("Text Button close.mp3");
}

// Ends a turn and sets up the next one. The draw is scheduled before the opening, so the doors
// come up with their new words. Doors already closed after a wrong tap are passed over, which
// spares them a second closing animation.
void phase1::all_panel_close() {
    scheduleOnce<&phase1::random_sound_generate>(kNextWordAfterClose);
    scheduleOnce<&phase1::panel_open_animation>(kDoorsOpenAfterClose);
    for (int door = 1; door <= kDoors; ++door) {
        if (!doorInLevel(door)) continue;
        const uint8_t state = doorPanels[door - 1]->getOpacity();
        if (state == kDoorOpen || state == kDoorTappedWrong) closeDoor(door);
    }
    eng::audio().playEffect("Text Button close.mp3");
}

// The doors have reopened after the twelfth right word: praise stickers instead of words, the
// column folds away, and the NEXT button comes.
void phase1::celebrate() {
    eng::audio().playEffect("Great Cheer.mp3");
    unschedule<&phase1::random_sound_generate>();
    // After the last answer random_sound_generate returned before its own unschedule, so a pending
    // repetition has to be stopped here or it would speak into the celebration.
    unschedule<&phase1::sound_play_continuous>();
    unschedule<&phase1::panel_open_animation>();
    for (int i = 0; i < kDoors; ++i) {
        doorWords[i]->setVisible(false);
        doorPraise[i]->runAction(eng::Sequence::create({eng::DelayTime::create(0.2f), opacityTo(255)}));
        // Moves totalRight further past 13, where it already stood. The touch tests ask whether it
        // is below 13 or at most 12, so the exact value no longer matters.
        ++totalRight;
    }
    voiceButton->setVisible(false);
    rays->setOpacity(255);
    for (int k = 1; k <= kSideBoxes; ++k) {
        // Boxes 1 and 4 wait 0.6 s, 2 and 5 wait 0.4 s, 3 and 6 wait 0.2 s, so each half of the
        // column folds from its lower end upward.
        const float wait = static_cast<float>(3 - (k + 2) % 3) * 0.2f;
        sideBoxes[k - 1]->runAction(eng::Sequence::create({eng::DelayTime::create(wait), eng::ScaleTo::create(0.5f, 0)}));
    }
    scheduleOnce<&phase1::level_complete_particle>(kCelebrationAfterDoors);
}

// --- answers ----------------------------------------------------------------------------------------

void phase1::rightAnswer(int door) {
    progress::learn::answered(kGame, {RandomWord_type, rightWord}, true);
    eng::Sprite* panel = doorPanels[door - 1];
    // doorLayer lies at (0, 0), so the board's position in that layer is also its position in the
    // scene.
    particles->ResetParticle(false, panel->getPosition() + eng::Vec2(0, 30), 0);
    puff->setVisible(true);
    // voiceEffectId is the last instructions, praise or correction; it is cut off so that it does
    // not run into the praise for this answer.
    eng::audio().stopEffect(voiceEffectId);
    voice.setSoundFlag(1);
    unschedule<&phase1::sound_play_continuous>();

    eng::Sprite* mark = doorMarks[door - 1];
    mark->setTexture("p1_righ-tbutton.png");
    mark->setVisible(true);
    mark->setOpacity(255);

    setTouchEnabled(false);
    scheduleOnce<&phase1::set_touch>(kTouchPauseAfterRight);

    // The counters go up before the methods scheduled below read them. The board keeps the state
    // kDoorOpen, and all_panel_close later finds it by that and closes it with the rest.
    ++foundInLevel;
    if (rightWord >= 1 && rightWord < 99) used[rightWord] = 1;
    ++totalRight;

    scheduleOnce<&phase1::level_complete_method>(kAtOnce);
    scheduleOnce<&phase1::side_panel_lable_change>(kAtOnce);
    scheduleOnce<&phase1::all_panel_close>(kDoorsCloseAfterRight);
    scheduleOnce<&phase1::sound_play_continuous>(kRepeatAfterRight);
    scheduleOnce<&phase1::appreciation>(kPraiseAfterRight);

    plusFive->setString("+5");
    plusFive->setFontSize(120);
    plusFive->setTextColor(eng::Color3B::RED);
    // The points are booked by the callback at the end of the flight, not at the tap.
    flyPlusFiveIn(*plusFive, eng::ScaleTo::create(0.3f, 1.5f), eng::MoveTo::create(0.3f, atPos(512, 550 + I5_Height)), 0.2f,
                  [this] { incremntScore(); });
}

// Costs no points and does not switch touches off. The record gets both the spoken word and the
// word on the tapped door, read from slot door - 1.
void phase1::wrongAnswer(int door) {
    progress::learn::answered(kGame, {RandomWord_type, rightWord}, false, distractors.word(door - 1));
    eng::Sprite* mark = doorMarks[door - 1];
    mark->setTexture("p1_rong-button.png");
    mark->setVisible(true);
    mark->setOpacity(255);
    // This state refuses a second tap on the same door and marks it for panel_close.
    doorPanels[door - 1]->setOpacity(kDoorTappedWrong);
    scheduleOnce<&phase1::panel_close>(kDoorCloseAfterWrong);
    scheduleOnce<&phase1::wrong_appreciation>(kCorrectionAfterWrong);
}

void phase1::appreciation() {
    // The id is taken over when praise returns true; otherwise voiceEffectId keeps the earlier
    // voice. wrong_appreciation does the same for corrections.
    if (voice.praise(*this)) voiceEffectId = voice.voiceId();
}

void phase1::wrong_appreciation() {
    if (voice.correction(*this)) voiceEffectId = voice.voiceId();
}

void phase1::sound_flag_method() { voice.setSoundFlag(1); }

// --- score, side column, levels ---------------------------------------------------------------------

void phase1::incremntScore() {
    flyPlusFiveIntoScore(*plusFive, eng::ScaleTo::create(0.4f, 0.5f), eng::MoveTo::create(0.4f, atPos(104, 740)),
                         atPos(385, 1100));
    // The value changes now, the digits follow kScoreTextAfterFlight later. Twelve right answers
    // add 12 x 5 = 60.
    score += 5;
    splitDigits(score, scoreDigits);
    particles->ResetParticle(false, scoreBoxes[1]->getPosition(), 0.002f);
    puff->setVisible(false);
    scheduleOnce<&phase1::score_lable_change>(kScoreTextAfterFlight);
}

void phase1::score_lable_change() {
    showDigits(*scoreLabels[2], *scoreLabels[1], *scoreLabels[0], scoreDigits);
}

// Writes the word just found into the next free box. It reads the turn's word and door, so it has
// to run before the next draw replaces them. The range test guards the indexes f - 1 and rightDoor
// - 1.
void phase1::side_panel_lable_change() {
    const int f = foundInLevel;
    if (f < 1 || f > kSideBoxes || rightDoor < 1 || rightDoor > kDoors) return;
    eng::Label* text = sideTexts[f - 1];
    text->setString(wordText(RandomWord_type, rightWord));
    // Takes the size the door's label ended up with, including any shrinking by wrapText.
    text->setFontSize(doorWords[rightDoor - 1]->getFontSize());
    sideBoxes[f - 1]->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.2f), eng::ScaleTo::create(0.2f, 1.15f), eng::ScaleTo::create(0.2f, 1.0f)}));
    // A full column leads to level 2 while words are still missing. After the last word totalRight
    // is no longer below kWordsPerGame, so the column stays filled for celebrate to fold away.
    if (f == kWordsPerLevel && totalRight < kWordsPerGame) {
        foundInLevel = 0;
        level_2_come();
    }
}

// Two sequences run on the popup side by side: it is fully shown after 0.5 + 0.3 = 0.8 s and
// vanishes at 2.0 s. Setting level here, before the next draw and opening, lets both use all the
// doors.
void phase1::level_2_come() {
    levelPopup->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::FadeIn::create(0.3f)}));
    setTouchEnabled(false);
    scheduleOnce<&phase1::set_touch>(kTouchPauseForLevel2);
    level = 2;
    eng::audio().playEffect("cheer claping.mp3");
    levelPopup->runAction(
        eng::Sequence::create({eng::DelayTime::create(2.0f), eng::Place::create(atPos(386, 397)), opacityTo(0)}));
    for (eng::Label* text : sideTexts) {
        text->setString("?");
        text->setFontSize(50);
    }
}

void phase1::level_complete_method() {
    if (totalRight != kWordsPerGame) return;
    unschedule<&phase1::random_sound_generate>();
    unschedule<&phase1::level_2_come>();
    // Going from 12 to 13 marks the game as over: the voice button, the help button and the doors
    // ignore taps from here on, and the test above no longer matches.
    totalRight = 13;
}

void phase1::level_complete_particle() {
    // The panel is held weakly and may be gone, and it may have no next button; the pulse is
    // skipped then and the rest of the ending still runs.
    if (auto panel = p1_setting.lock()) {
        if (eng::MenuItemImage* next = panel->nextButton())
            next->runAction(eng::RepeatForever::create(
                eng::Sequence::create({eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f)})));
    }
    particles->ResetParticle(true, atPos(512, 384), 0.002f);
    rays->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), opacityTo(0)}));
    // All three turn opaque together after 1.0 s. The cover's 255 is what makes the NEXT button
    // take taps, so it cannot be tapped before it is seen.
    for (eng::Node* shown : {static_cast<eng::Node*>(darkCover), static_cast<eng::Node*>(nextButton),
                             static_cast<eng::Node*>(nextCaption)})
        shown->runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), opacityTo(255)}));
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.4f, 1.8f), eng::ScaleTo::create(0.4f, 2.0f)})));
    scheduleOnce<&phase1::set_touch>(kTouchesAfterCelebration);
}

// --- the machine ------------------------------------------------------------------------------------

void phase1::idle_animation() {
    // Drops the pending call of whichever animation method ran last, so that a single chain goes
    // on. The method then calls itself again every 0.8 s and picks the clip anew; Idle_EB comes up
    // for one remainder of four, a quarter of the calls on average.
    machine->stopAllActions();
    machine->addAnimation(1, (eng::random32() & 3) == 1 ? "Idle_EB" : "Idle", false, 0);
    machine->runAction(eng::Sequence::create({eng::DelayTime::create(0.8f), eng::CallFunc::create([this] { idle_animation(); })}));
}

// setAnimation replaces the running clip so the mouth moves at once, where idle_animation just
// queues its clip. The idle loop returns after 1.5 s.
void phase1::talk_animation() {
    machine->stopAllActions();
    machine->setAnimation(1, "Talk", false);
    machine->addAnimation(1, "Idle", false, 0);
    machine->runAction(eng::Sequence::create({eng::DelayTime::create(1.5f), eng::CallFunc::create([this] { idle_animation(); })}));
}

// Queues both tap clips in order and holds the idle loop back for 3.0 s.
void phase1::tap_animation() {
    machine->stopAllActions();
    machine->addAnimation(1, "Tap_1_1", false, 0);
    machine->addAnimation(1, "Tap_1_2", false, 0);
    machine->runAction(eng::Sequence::create({eng::DelayTime::create(3.0f), eng::CallFunc::create([this] { idle_animation(); })}));
}

// Ends the pause that machineTapped begins, so quick taps cannot pile up tap clips.
void phase1::animation_manage_method() { machineTapAllowed = 1; }

// --- touches ----------------------------------------------------------------------------------------

eng::Vec2 phase1::inDoorLayer(const eng::Touch* touch) const { return doorLayer->convertToNodeSpace(touch->getLocation()); }

// Cuts the word off, restarts the repetitions with another interval and says the word again. The
// sequence on the button lasts 0.3 + 0.3 + 1.5 = 2.1 s, and onTouchesBegan ignores the button
// while it runs; the last fade serves as a wait.
void phase1::voiceButtonTapped() {
    eng::audio().stopEffect(wordEffectId);
    schedule<&phase1::sound_play_continuous>(kRepeatAfterVoiceTap);
    voiceButton->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.3f, 1.3f), eng::ScaleTo::create(0.3f, 1.2f), eng::FadeTo::create(1.5f, 255)}));
    talk_animation();
    scheduleOnce<&phase1::mike_sound_play>(kWordAfterTalk);
}

void phase1::helpButtonTapped() {
    eng::audio().stopEffect(wordEffectId);
    eng::audio().playEffect("tap button.mp3");
    schedule<&phase1::sound_play_continuous>(kRepeatAfterHelpTap);
    helpButton()->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.3f, 1.3f), eng::ScaleTo::create(0.3f, 1.0f), eng::FadeTo::create(3.0f, 255)}));
    first_vocal();
}

// Stops the repetitions first, so that none falls into the tap animation; the word follows once,
// kWordAfterMachineTap later.
void phase1::machineTapped() {
    unschedule<&phase1::sound_play_continuous>();
    eng::audio().stopEffect(wordEffectId);
    tap_animation();
    scheduleOnce<&phase1::play_sound>(kWordAfterMachineTap);
    machineTapAllowed = 0;
    scheduleOnce<&phase1::animation_manage_method>(kMachineFreeAfterTap);
    // Once the game is over the word is said once more, but its repetition does not start again:
    // it would go on under the celebration for as long as the screen stays.
    if (totalRight <= kWordsPerGame)
        schedule<&phase1::sound_play_continuous>(kRepeatAfterMachineTap);
}

void phase1::nextButtonTapped() {
    replayAfterTap();  // effects stop, the scene's and the panel menu's touches off, ReplayeViwe after 0.3 s
    eng::audio().playEffect("tap button.mp3");
    nextButton->runAction(eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.2f), eng::ScaleTo::create(0.3f, 1.0f)}));
}

// Doors and the voice button are tested in doorLayer's coordinates (d), the other controls in the
// scene's (p). The home button comes first and ends the handling, since the scene is being left
// and further touches must not start anything.
void phase1::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        const eng::Vec2 d = inDoorLayer(touch);

        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }
        if (voiceButton->getBoundingBox().containsPoint(d) && voiceButton->getNumberOfRunningActions() == 0 &&
            totalRight < 13)
            voiceButtonTapped();
        if (helpButton()->getBoundingBox().containsPoint(p) && helpButton()->getNumberOfRunningActions() == 0 &&
            totalRight < 13)
            helpButtonTapped();
        if (rightDoor >= 1 && rightDoor <= kDoors) {
            eng::Sprite* right = doorPanels[rightDoor - 1];
            if (right->getBoundingBox().containsPoint(d) && right->getOpacity() == kDoorOpen && totalRight < 13)
                rightAnswer(rightDoor);
        }
        for (int door = 1; door <= kDoors; ++door) {
            // The right door has had its own test above, and doors outside the level are not in
            // play.
            if (door == rightDoor || !doorInLevel(door)) continue;
            eng::Sprite* panel = doorPanels[door - 1];
            if (panel->getBoundingBox().containsPoint(d) && panel->getOpacity() == kDoorOpen && totalRight <= 12)
                wrongAnswer(door);
        }
        // machineTapAllowed covers the pause after a tap, and the cover's opacity shuts the
        // machine off once the NEXT button is up.
        if (machineTapAllowed == 1 && darkCover->getOpacity() != 255 && machine->getBoundingBox().containsPoint(p))
            machineTapped();
        if (darkCover->getOpacity() == 255 && nextButton->getBoundingBox().containsPoint(p)) nextButtonTapped();
    }
}

// Writes the touch point to the debug log and nothing more; the game acts when a touch begins.
void phase1::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
    }
}
