/*
 * Builds the scene in init, then lets timed callbacks fill it in: the word draw first, then
 * AfterLoading, which frees the controls. Per-slot arrays share one index, so entry k of the
 * words, gears, drag boxes, speakers and hint rings belongs together. Touches are gated by
 * dragState and helpBusy. A drag runs from startDrag through followFinger, which places a matching
 * gear while the finger still moves, or ends in releaseGear when the finger lifts. placeGear then
 * starts the praise, the score flight and the check for completion.
 */
#include "games/GearView.hpp"

#include <string>
#include <utility>

#include "effects/HintAnimation.hpp"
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
#include "shell/StoredKeys.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

// The header's prose timeline.
static_assert(sameTime(kAfterLoadingDelay + GearView::kPlayAfterLoading, 12.5f));

namespace {

constexpr const char* kTag = "GearView";
// The game's name in the learning record (its class name).
constexpr const char* kGame = "GearView";
constexpr const char* kFont = "Arial Rounded MT Bold";

// A layout coordinate: x moves left (-1) or right (+1) by I5_Width on the wide display, or stays (0).
struct Pt {
    // For example, {131, L, 426} gives x = 131 - I5_Width and {798, R, 355} gives x = 798 +
    // I5_Width, while an N point keeps its x.
    float x;
    int shift;
    float y;
    eng::Vec2 design() const { return {x + static_cast<float>(shift * I5_Width), y}; }
};
constexpr int L = -1;  // moved left on the wide display
constexpr int R = +1;  // moved right
constexpr int N = 0;

// Slot points of the four layouts: [layout - 1][point].
constexpr Pt kSlotPoints[GearView::kLayouts][GearView::kSlots] = {
    {{370, N, 641}, {798, R, 355}, {131, L, 426}, {758, R, 650}, {528, N, 411},
     {570, N, 631}, {639, N, 269}, {900, R, 518}, {316, N, 316}},
    {{410, N, 645}, {820, R, 542}, {142, L, 417}, {650, N, 332}, {430, N, 394},
     {895, R, 336}, {282, N, 269}, {179, L, 605}, {605, N, 550}},
    {{334, N, 340}, {550, N, 652}, {160, L, 535}, {711, N, 310}, {799, R, 629},
     {570, N, 440}, {115, L, 240}, {907, R, 336}, {338, N, 632}},
    {{200, L, 590}, {765, N, 410}, {460, N, 630}, {437, N, 300}, {800, R, 634},
     {565, N, 429}, {115, L, 287}, {908, R, 283}, {260, N, 385}},
};

// The decorative wheels of the four layouts: [layout - 1][wheel].
constexpr Pt kWheelPoints[GearView::kLayouts][GearView::kWheels] = {
    {{109, L, 634}, {87, L, 232}, {937, R, 677}, {947, R, 249}},
    {{71, L, 688}, {634, N, 689}, {800, R, 245}, {77, L, 227}},
    {{522, N, 286}, {716, N, 476}, {94, L, 370}, {914, R, 478}},
    {{71, L, 415}, {634, N, 689}, {238, N, 239}, {595, N, 272}},
};

// The bottom row of word gears.
constexpr float kRowXWide[GearView::kSlots] = {20, 170, 298, 428, 558, 740, 805, 890, 998};
constexpr float kRowX[GearView::kSlots] = {80, 210, 338, 468, 588, 700, 785, 870, 958};
constexpr float kRowY[GearView::kSlots] = {76, 143, 76, 148, 76, 140, 63, 143, 67};

// Socket sizes by slot.
constexpr float kSocketScale[GearView::kSlots] = {0.9f, 0.9f, 0.9f, 0.8f, 0.8f, 0.5f, 0.5f, 0.5f, 0.65f};

// Even slots turn clockwise, odd ones counter-clockwise.
float turnDegrees(int k) { return k % 2 == 0 ? 360.0f : -360.0f; }

// Keeps the index layout - 1 inside the tables: 0, the member's start value before the draw,
// becomes 1, and 9 becomes 4.
int clampLayout(int layout) { return layout < 1 ? 1 : (layout > GearView::kLayouts ? GearView::kLayouts : layout); }

}  // namespace

GearView::GearView()
    : GameSceneFrame({.screenName = "Lumirrow_GearView",
                      .gameNumber = 1,
                      .panelGlobal = &Gear_Setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 2,
                      .panelZOrder = 101,
                      .backKeyOffOnLeaving = true}) {}

std::shared_ptr<eng::Scene> GearView::createScene() { return eng::sceneWith<GearView>(); }

std::shared_ptr<GearView> GearView::create() { return eng::createNode<GearView>(); }

// A bad layout is clamped to the nearest valid one, but a bad k gets a default point instead of
// some other slot's place. The result still has to go through atPos before a node can use it.
eng::Vec2 GearView::slotPoint(int layout, int k) {
    if (k < 0 || k >= kSlots) return {};
    return kSlotPoints[clampLayout(layout) - 1][k].design();
}

eng::Vec2 GearView::wheelPoint(int layout, int w) {
    if (w < 0 || w >= kWheels) return {};
    return kWheelPoints[clampLayout(layout) - 1][w].design();
}

eng::Vec2 GearView::wordGearPoint(int k) {
    if (k < 0 || k >= kSlots) return {};
    // The wide display has its own x table here instead of a shift by I5_Width; the heights are
    // shared by both displays.
    return {isIphone5 ? kRowXWide[k] : kRowX[k], kRowY[k]};
}

bool GearView::init() {
    eng::audio().stopAllEffects();

    // The particle layer and the nine hint rings; they join the scene in the layout's order.
    auto particleLayer = ParticleSetup::create();
    // The particle layer and all rings are created before init adds its first child, so a failure
    // here returns false before any layout is built.
    if (!particleLayer) return false;
    particles = particleLayer.get();
    // These local pointers keep the rings alive until addChild hands them to the scene below;
    // hintRings holds plain pointers and owns nothing.
    std::array<std::shared_ptr<HintAnimation>, kSlots> rings;
    for (int k = 0; k < kSlots; ++k) {
        rings[k] = HintAnimation::create();
        if (!rings[k]) return false;
        hintRings[k] = rings[k].get();
    }

    // Promotion popup off, the analytics screen view, back key off, touches on (effects are
    // already stopped; stopping them again changes nothing).
    beginGameScene();

    buildLayout();
    // Order 9 puts the rings above the sockets and speakers, which use the default order, and
    // below the word gears at 10. The particles at 200 lie over the completion layer at 100.
    for (auto& ring : rings) addChild(ring, 9);
    addChild(particleLayer, 200);

    if (!createSettingPanel()) return false;
    if (eng::MenuItemImage* previous = settingPanel()->previousButton()) previous->setScale(0);

    buildScore();
    buildCompletionLayer();

    startViewShrink();
    // The draw at 2.0 s comes before AfterLoading at 5.0 s, so words, labels and drag boxes exist
    // by the time drags are freed. Until the draw, dragBoxes and wordTexts hold null.
    scheduleOnce<&GearView::AfterSomeTiemSet>(kWordsAt);
    scheduleAfterLoading();

    if (isIphone5) setPositionX(getPositionX() + I5_Width);
    // The word gears at the ends of the row are dragged by the child: inside the screen (their
    // drag boxes are laid on them at the word draw).
    for (eng::Sprite* gear : wordGears) keepInsideScreen(*gear);
    return true;
}

void GearView::buildLayout() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;

    // Background.
    auto back = eng::Sprite::create(isIphone5 ? "gear_i-phone.png" : "gear_i-pad.png");
    back->setPosition(W / 2, H / 2);
    if (!isIphone5) back->setScale(POSX(), POSY());
    background = back.get();
    addChild(back);

    // Bottom panel.
    auto panel = eng::Sprite::create(isIphone5 ? "gear_panel_iphone.png" : "gear_panel.png");
    panel->setPosition(atPos(510, 96));
    bottomPanel = panel.get();
    addChild(panel);

    // Home button.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(50, 550));
    home->setScale(0.8f * POSX(), 1.0f * POSY());

    // The layout of the slot points, drawn now.
    layout = static_cast<int>(eng::random32() % kLayouts) + 1;
    ENG_LOGD(kTag, "rnd===%d", layout);
    // Kept in design units; each later user, such as buildSlots and HintCall, applies atPos
    // itself. Storing converted points here would convert them twice.
    for (int k = 0; k < kSlots; ++k) slotPoints[k] = slotPoint(layout, k);

    // Decorative wheels, placed by the same layout.
    for (int w = 0; w < kWheels; ++w) {
        auto wheel = eng::Sprite::create("gear_ANimation_Wheel_1.png");
        const eng::Vec2 p = wheelPoint(layout, w);
        wheel->setPosition(atPos(p.x, p.y));
        setUniformlyScaledBy(*wheel, 1);
        wheels[w] = wheel.get();
        addChild(wheel, 0);
    }

    // Help button.
    eng::Sprite* help = addHelpButton(5);
    help->setPosition(atPos(53 - I5_Width, 650));
    setUniformlyScaledBy(*help, 1);

    // Sound arrow, shown over a speaker while it speaks.
    auto arrow = eng::Sprite::create("Sound_Arrow.png");
    // Parked outside the view until speakerTapped moves it onto the tapped speaker.
    arrow->setPosition(kOutOfSight);
    setUniformlyScaledBy(*arrow, 1);
    soundArrow = arrow.get();
    addChild(arrow, 5);

    // Comes after the loop that fills slotPoints, because the big gears, sockets and speakers are
    // placed from that array.
    buildSlots();
}

void GearView::buildSlots() {
    // Word gears in the bottom row.
    for (int k = 0; k < kSlots; ++k) {
        // Slots 0 to 4 have a numbered picture each, so k = 2 loads gear_gear3.png; slots 5 to 8
        // share one picture. The same split at 5 decides the big gear's picture, the speaker size
        // and the font size of the word.
        auto gear = eng::Sprite::create(k < 5 ? eng::formatv("gear_gear%d.png", k + 1) : std::string("gear_gaer.png"));
        const eng::Vec2 p = wordGearPoint(k);
        gear->setPosition(atPos(p.x, p.y));
        // The resting size of a word gear: startDrag enlarges it to 1.3 and releaseGear brings it
        // back to 1.2, so a change here needs the same change there.
        setUniformlyScaledBy(*gear, 1.2f);
        wordGears[k] = gear.get();
        addChild(gear, 10);
    }
    // Big gears, hidden until placed.
    for (int k = 0; k < kSlots; ++k) {
        auto gear = eng::Sprite::create(k < 5 ? eng::formatv("gear_biggear%d.png", k + 1) : std::string("gear_biggear.png"));
        gear->setPosition(atPos(slotPoints[k].x, slotPoints[k].y));
        setScaledBy(*gear, 1);
        // Visibility doubles as the slot's solved flag: dropsOnSpeaker and onTouchesBegan both
        // read it to leave finished slots alone.
        gear->setVisible(false);
        bigGears[k] = gear.get();
        // Big gear, socket and speaker of a slot share one point and the default drawing order, so
        // the order of these three loops stacks them: the big gear at the bottom, the speaker on
        // top.
        addChild(gear);
    }
    // Sockets.
    for (int k = 0; k < kSlots; ++k) {
        auto socket = eng::Sprite::create("gear_Animation_Wheel_2.png");
        socket->setPosition(atPos(slotPoints[k].x, slotPoints[k].y));
        setUniformlyScaledBy(*socket, kSocketScale[k]);
        sockets[k] = socket.get();
        addChild(socket);
    }
    // Speakers; their tags become the slots' word indices once the words are drawn.
    for (int k = 0; k < kSlots; ++k) {
        auto speaker = eng::Sprite::create("round_New_Chenges.png");
        speaker->setPosition(atPos(slotPoints[k].x, slotPoints[k].y));
        setUniformlyScaledBy(*speaker, k < 5 ? 1.0f : 0.7f);
        speaker->setTag(slots.words[static_cast<size_t>(k)]);
        speakers[k] = speaker.get();
        addChild(speaker);
    }
}

void GearView::buildScore() {
    auto caption = createScoreCaption();
    caption->setPosition(atPos(212 - I5_Width, 739));
    setScaledBy(*caption, 1);
    scoreCaption = caption.get();
    addChild(caption, 7);

    const float boxX[3] = {27, 71, 115};
    for (int i = 0; i < 3; ++i) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(boxX[i] - I5_Width, 739));
        scoreBoxes[i] = box.get();
        addChild(box, 5);
    }
    // Hundreds, tens and units on the boxes from left to right.
    for (int i = 0; i < 3; ++i) {
        auto digit = createScoreDigit();
        // Taken from the box, so a digit follows when its box is moved in the layout above.
        digit->setPosition(scoreBoxes[i]->getPosition());
        scoreLabels[i] = digit.get();
        addChild(digit, 7);
    }

    auto plus = createPlusFive(120);
    plus->setPosition(kOutOfSight);
    plusFive = plus.get();
    addChild(plus, 50);
}

void GearView::buildCompletionLayer() {
    auto layer = eng::Layer::create();
    layer->setContentSize(eng::Size(1024, 768));
    layer->setPosition(0, 0);
    // Built in advance but scaled to nothing, which hides the layer and its children until
    // phase_complete grows it. nextButtonHit reads this zero as "not open yet".
    layer->setScale(0);
    completionLayer = layer.get();
    addChild(layer, 100);

    auto shade = eng::Sprite::create("Transprant_Image.png");
    shade->setPosition(atPos(512, 384));
    shade->setScale(2 * POSX(), POSY());
    backdrop = shade.get();
    completionLayer->addChild(shade);

    auto box = eng::Sprite::create("Level_Complate_Popup_New.png");
    box->setPosition(atPos(512, 384));
    setScaledBy(*box, 1);
    popup = box.get();
    completionLayer->addChild(box);
    // One pulse takes 0.7 s down to 0.9 and 0.7 s back to 1.0. It runs from creation on, unseen
    // while the parent layer has scale 0.
    popup->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::EaseElasticOut::create(eng::ScaleTo::create(0.7f, 0.9f), 1.0f),
                               eng::EaseElasticOut::create(eng::ScaleTo::create(0.7f, 1.0f), 1.0f)})));

    // Both branches fill wellTitle and doneTitle, which are plain node pointers because they hold
    // sprites here and labels in the other branch.
    if (LanguageID == 13) {
        auto well = eng::Sprite::create("GearWELL.png");
        well->setPosition(atPos(244, 269));
        wellTitle = well.get();
        popup->addChild(well);
        auto done = eng::Sprite::create("GearDone.png");
        done->setPosition(atPos(490, 173));
        doneTitle = done.get();
        popup->addChild(done);
    } else {
        auto well = eng::Label::create(TeskMultiLanguageString("WELL"), kFont, 80);
        // Orange like the English title picture: the popup is light, and white text would vanish.
        well->setTextColor(eng::Color3B{255, 140, 0});
        well->setPosition(atPos(315, 264));
        wrapText(*well, 300, 100);
        wellTitle = well.get();
        popup->addChild(well);
        auto done = eng::Label::create(TeskMultiLanguageString("DONE"), kFont, 80);
        done->setTextColor(eng::Color3B{0, 0, 255});
        done->setPosition(atPos(504, 176));
        wrapText(*done, 300, 100);
        doneTitle = done.get();
        popup->addChild(done, 10);
    }

    auto next = eng::Sprite::create("Common_Next.png");
    next->setPosition(atPos(505, 654));
    // The button has a zero scale of its own besides the layer's; phase_complete starts the pulse
    // that brings it up.
    next->setScale(0);
    nextButton = next.get();
    completionLayer->addChild(next);
    auto caption = eng::Label::create(TeskMultiLanguageString("NEXT"), kFont, 30);
    // The caption is a child of the button, so its place is measured in the button's own content
    // box and it grows and pulses along with the button.
    const eng::Size size = nextButton->getContentSize();
    caption->setPosition(size.width / 2, size.height / 2 + (isIphone5 ? 0.0f : 5.0f));
    wrapText(*caption, 120, 60);
    // Blue like the other games' NEXT captions: the default white does not read on the pale button.
    caption->setTextColor(eng::Color3B{0, 0, 255});
    nextCaption = caption.get();
    nextButton->addChild(caption);
}

// --- the word draw --------------------------------------------------------------------------------

void GearView::AfterSomeTiemSet() {
    beginWordRound();  // the nine gears are one round of the word draws
    // The order of the next steps matters: the counter goes back to the first slot, that slot gets
    // its type, the scan fills the list, and only then are duplicates fixed over the filled list.
    slots.counter = 0;
    CheckWordType();
    GetRandomValueOfUnlock2();
    random_array_check();

    var_touch_case = eng::store().getIntegerForKey(kKeyVarTouchCase);
    // Words are written and speakers tagged only after the duplicate pass, which may still replace
    // a slot's word; a label made earlier could show a word the speaker no longer says.
    for (int k = 0; k < kSlots; ++k) {
        ENG_LOGD(kTag, "Uniq_Number[%d]====%d", k, slots.words[static_cast<size_t>(k)]);
        writeWord(k);
        speakers[k]->setTag(slots.words[static_cast<size_t>(k)]);
    }

    // The drag boxes: invisible, lying on the word gears; their bounding boxes take the drags.
    for (int k = 0; k < kSlots; ++k) {
        auto box = eng::Sprite::create("gear_dummy.png");
        // Copied from the gear, so the box also takes over any correction keepInsideScreen made in
        // init. From here on the two are moved together.
        box->setPosition(wordGears[k]->getPosition());
        setUniformlyScaledBy(*box, k < 5 ? 1.0f : 0.8f);
        box->setTag(slots.words[static_cast<size_t>(k)]);
        // Hiding the box does not stop it from taking drags, because the touch code tests its
        // bounding box and does not ask whether it is visible.
        box->setVisible(false);
        dragBoxes[k] = box.get();
        addChild(box);
    }
}

void GearView::writeWord(int k) {
    // Type and index together name a word: the same pair gives the text here and the sound in
    // speakerTapped, which keeps the written and the spoken word of a slot in step.
    const Word w = slots.word(k);
    const std::string text = TeskMultiLanguageString(wordKey(w.type, w.index));
    auto label = eng::Label::create(shownLetterCase(text), kWordFont, k < 5 ? 31 : 25);
    label->setTextColor(eng::Color3B::BLACK);
    const eng::Size size = wordGears[k]->getContentSize();
    // The length is counted in bytes: a plain four-letter word sits 2 units below the gear's
    // centre and a five-letter one 5 units below.
    label->setPosition(size.width / 2, size.height / 2 - (text.size() >= 5 ? 5.0f : 2.0f));
    wordTexts[k] = label.get();
    // As a child of the gear, the label travels with it during a drag and disappears with it once
    // the gear is placed.
    wordGears[k]->addChild(label);
    wrapText(*label, 100, 60);
}

// Slot 0's type is drawn here; the scan below draws the type of each following slot in turn.
void GearView::CheckWordType() { drawSlotType(slots); }

// Each true result of takeFirstIncludedWord is followed by a type draw for the next slot; the
// first false ends the loop. CheckWordType must have run once before, to give slot 0 its type.
void GearView::GetRandomValueOfUnlock2() {
    while (takeFirstIncludedWord(slots)) CheckWordType();
}

// Works on the whole list, so it belongs after GetRandomValueOfUnlock2. The flag table wraps the
// global RabdomWord_get, the same one random_array_set uses when it redraws a single slot.
void GearView::random_array_check() {
    FlagTable table(RabdomWord_get);
    fixUpSlots(slots, DuplicateRule::RedrawEarlier, &table);
}

void GearView::random_array_set(int slot) {
    FlagTable table(RabdomWord_get);
    redrawSlot(slots, slot, &table);
}

// --- the start --------------------------------------------------------------------------------------

void GearView::AfterLoading() {
    frameAfterLoading();
    if (auto* panel = settingPanel()) panel->setPositionX(panel->getPositionX() - I5_Width);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kInstructionsDelay), SoundAction::create(kInstructions, kInstructionSeconds)}));
    // Until these three calls run, the start values dragState = kDragBlocked and helpBusy = true
    // keep gears, speakers and the help button from answering. The home button does not depend on
    // either of them.
    scheduleOnce<&GearView::touchStart>(kPlayAfterLoading);
    scheduleOnce<&GearView::HintCall>(kPlayAfterLoading);
    scheduleOnce<&GearView::ResetSound>(kPlayAfterLoading);
}

// Used at two moments: once when play opens, and again after the praise for each placement, to
// lift the block that placeGear sets.
void GearView::touchStart() { dragState = kDragFree; }

// Scheduled by AfterLoading and by each help tap. It is a callback of its own so that placeGear
// and phase_complete can cancel a pending one without touching the drags.
void GearView::ResetSound() { helpBusy = false; }

void GearView::HintCall() {
    for (int k = 0; k < kSlots; ++k) hintRings[k]->RoundHint(atPos(slotPoints[k].x, slotPoints[k].y), 0.01f);
}

// --- placements, score, completion ------------------------------------------------------------------

void GearView::GoodAppriciation() {
    // The callback is what ends the block from placeGear; without it no further gear could be
    // picked up after a right drop.
    playFullPraiseThenTouchStart(*this, [this] { touchStart(); });
}

void GearView::ScoreIcrement() {
    flyPlusFiveIntoScore(*plusFive, eng::ScaleTo::create(0.2f, 0.5f), eng::MoveTo::create(0.4f, atPos(104 - I5_Width, 740)),
                         atPos(385, 1100));
    // The total changes at once but the labels only when ChangeScoreText runs 0.6 s later, after
    // the 0.4 s flight has reached the score. Nine gears give at most 45, so the hundreds digit
    // stays 0.
    score += 5;
    splitDigits(score, scoreDigits);
    scheduleOnce<&GearView::ChangeScoreText>(kScoreTextAfterFlight);
}

void GearView::ChangeScoreText() {
    // The labels go in from hundreds to units, while scoreDigits stores units first: a score of 45
    // is held as 5, 4, 0.
    showDigits(*scoreLabels[0], *scoreLabels[1], *scoreLabels[2], scoreDigits);
    particles->ResetParticle(false, atPos(86, 740), 0.2f);
}

void GearView::phase_complete() {
    // placeGear schedules this call after each drop, so it must check the count itself: with
    // placed at 8 it returns, with 9 it goes on.
    if (placed <= kSlots - 1) return;
    helpBusy = true;
    unschedule<&GearView::ResetSound>();
    if (auto* panel = settingPanel()) panel->OpenSettingPanel();
    // As soon as the scale leaves zero, nextButtonHit can start to accept touches on NEXT.
    completionLayer->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, 1.0f)));
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.4f, 1.8f), eng::ScaleTo::create(0.4f, 2.0f)})));
    particles->ResetParticle(true, atPos(512, 384), 0.01f);
    // Each gear makes a full turn in 2 s without end, even slots one way and odd slots the other,
    // as in the short spin at placement.
    for (int k = 0; k < kSlots; ++k)
        bigGears[k]->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, turnDegrees(k))));
    eng::audio().playEffect("Well Done Cheer.mp3");
}

// --- touches ----------------------------------------------------------------------------------------

void GearView::helpTapped() {
    eng::audio().playEffect("tap button.mp3");
    // Blocks a second tap while the voice plays. The voice ends 0.2 + 7.19 = 7.39 s after the tap
    // and ResetSound frees the button at 7.5 s, so two replays do not overlap. Drags stay possible
    // meanwhile, since dragState is left alone.
    helpBusy = true;
    helpButton()->runAction(eng::Sequence::create({eng::ScaleTo::create(0.1f, 0.9f), eng::ScaleTo::create(0.1f, 1.0f)}));
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kHelpInstructionsDelay), SoundAction::create(kInstructions, kInstructionSeconds)}));
    scheduleOnce<&GearView::ResetSound>(kHelpFreeAfterTap);
}

void GearView::nextTapped() {
    // Has to come before the tap sound: it stops the running effects and would cut that sound off.
    replayAfterTap();  // effects stop, the scene's and the panel menu's touches off, ReplayeViwe after 0.3 s
    eng::audio().playEffect("tap button.mp3");
}

// The completion layer grows from nothing; before that its NEXT button cannot be hit.
bool GearView::nextButtonHit(eng::Vec2 worldPoint) const {
    // Besides keeping a closed popup from answering, this guards the conversion below: a node
    // scaled to zero has no inverse transform to map the point with.
    if (completionLayer->getScaleX() == 0 || completionLayer->getScaleY() == 0) return false;
    if (nextButton->getScaleX() == 0 || nextButton->getScaleY() == 0) return false;
    // The button's box is in the completion layer's coordinates, so the world point is converted
    // into that layer and not into the scene.
    return nextButton->getBoundingBox().containsPoint(completionLayer->convertToNodeSpace(worldPoint));
}

// The caller has already checked that drags are free, that the drag box exists and that the
// plus-five is at rest; nothing is checked again here.
void GearView::startDrag(int k, int touchId) {
    helpButton()->setVisible(false);
    if (auto* panel = settingPanel()) panel->HideSettingPanel();
    eng::audio().playEffect("tap button.mp3");
    ENG_LOGD(kTag, "Img_dummyGear[%d]====%d", k, dragBoxes[k]->getTag());
    setUniformlyScaledBy(*dragBoxes[k], 1.3f);
    setUniformlyScaledBy(*wordGears[k], 1.3f);
    dragState = kDragging;
    draggedSlot = k;
    draggedWord = slots.words[static_cast<size_t>(k)];
    // Remembered so that a second finger can neither move nor drop this gear.
    draggingTouch = touchId;
    // Must be read before the first move, as releaseGear sends both gear and box back here. The
    // cast drops fractions: 170.6 comes back as 170.
    homeX = static_cast<int>(wordGears[k]->getPositionX());
    homeY = static_cast<int>(wordGears[k]->getPositionY());
}

void GearView::speakerTapped(int k) {
    hintRings[k]->HideRoundHint();
    // These factors match the speaker sizes set in buildSlots; with others the speaker would stay
    // at a different size after its first tap.
    const float rest = k < 5 ? 1.0f : 0.7f;
    const float squash = k < 5 ? 0.9f : 0.6f;
    // The squash lasts 0.6 s, and onTouchesBegan ignores this speaker while an action runs on it,
    // so quick taps do not restart the word.
    speakers[k]->runAction(eng::Sequence::create({eng::ScaleTo::create(0.3f, squash), eng::ScaleTo::create(0.3f, rest)}));
    const Word w = slots.word(k);
    eng::audio().playEffect(wordSound(w.type, w.index));
    progress::learn::asked(kGame, w);
    // The arrow starts from nothing, grows for 0.5 s and then vanishes within 0.001 s, which
    // leaves it at scale 0 for the next speaker.
    soundArrow->setScale(0);
    soundArrow->setPosition(speakers[k]->getPosition());
    soundArrow->runAction(eng::Sequence::create(
        {eng::ScaleTo::create(0.5f, SCALEXY()), eng::ScaleTo::create(0.001f, 0)}));
}

void GearView::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        // Home and NEXT switch touches off; the rest of the batch then starts nothing.
        if (!isTouchEnabled()) return;
        // Gears, speakers and the help button are children of the scene, and init moves the scene
        // sideways on the wide display, so the touch has to be brought into the scene's
        // coordinates before it is compared with their boxes.
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());

        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }
        // A help tap does not return, so the slot scan below still runs for the same touch; home
        // and NEXT do end the handling.
        if (!helpBusy && helpButton()->getBoundingBox().containsPoint(p)) {
            helpTapped();
        } else if (nextButtonHit(touch->getLocation())) {
            nextTapped();
            return;
        }

        for (int k = 0; k < kSlots; ++k) {
            // The null test comes first because the boxes are missing until the words are drawn. A
            // running plus-five also holds back a new drag, as its flight leads to the score
            // update of the last placement.
            if (dragBoxes[k] && dragBoxes[k]->getBoundingBox().containsPoint(p) && dragState == kDragFree &&
                plusFive->getNumberOfRunningActions() == 0) {
                startDrag(k, touch->getID());
                // One touch picks up one gear. The state is now kDragging, so later touches of the
                // batch cannot start a drag or a speaker either.
                break;
            }
            // A speaker answers while drags are free, its slot is unsolved and its last squash is
            // over. A running plus-five does not hold it back, unlike the drags.
            if (speakers[k]->getBoundingBox().containsPoint(p) && dragState == kDragFree && !bigGears[k]->isVisible() &&
                speakers[k]->getNumberOfRunningActions() == 0)
                speakerTapped(k);
        }
    }
}

// Any overlap of the two boxes counts; the gear's centre need not reach the speaker. A solved slot
// never matches.
bool GearView::dropsOnSpeaker(int gear, int speaker) const {
    return !bigGears[speaker]->isVisible() &&
           dragBoxes[gear]->getBoundingBox().intersectsRect(speakers[speaker]->getBoundingBox());
}

void GearView::followFinger(eng::Vec2 p) {
    const int k = draggedSlot;
    // With the finger at y = 300 the gear is held at 380, and the drop test uses that raised
    // place, not the finger's.
    const eng::Vec2 held(p.x, p.y + kDragLift);
    dragBoxes[k]->setPosition(held);
    wordGears[k]->setPosition(held);
    // Raised on each move because releaseGear leaves a returned gear at order 3, below the hint
    // rings.
    wordGears[k]->setLocalZOrder(10);
    // Tested on each move, so a right gear snaps in as soon as it touches its speaker, without
    // waiting for the finger to lift. The gear's own slot goes first; equal texts are searched
    // only if it does not fit.
    if (dropsOnSpeaker(k, k)) {
        placeGear(k);
        return;
    }
    // Some languages write two different list words alike. A gear that reads exactly like another
    // slot's word fits that slot too: the child cannot tell the two gears apart. The two slots
    // trade word gears, so the other gear with the same text now fits this gear's speaker.
    for (int j = 0; j < kSlots; ++j) {
        if (j == k || !wordTexts[j] || !wordTexts[k] || wordTexts[j]->getString() != wordTexts[k]->getString()) continue;
        if (!dropsOnSpeaker(k, j)) continue;
        // Suppose gear 2 touches speaker 6 and both read the same. After the trade the dragged
        // gear belongs to slot 6, which placeGear(6) solves, and slot 2 owns the other gear, still
        // waiting in the row.
        tradeWordGears(k, j);
        placeGear(j);
        return;
    }
}

void GearView::tradeWordGears(int a, int b) {
    std::swap(wordGears[a], wordGears[b]);
    std::swap(dragBoxes[a], dragBoxes[b]);
    std::swap(wordTexts[a], wordTexts[b]);
    // The tag names the slot's word, not the sprite, so after the swap each box gets the tag of
    // its new slot.
    dragBoxes[a]->setTag(slots.words[static_cast<size_t>(a)]);
    dragBoxes[b]->setTag(slots.words[static_cast<size_t>(b)]);
    // followFinger passes the dragged slot as a, so the drag record moves to b together with the
    // gear under the finger.
    if (draggedSlot == a) {
        draggedSlot = b;
        draggedWord = slots.words[static_cast<size_t>(b)];
    }
}

void GearView::placeGear(int k) {
    progress::learn::answered(kGame, slots.word(k), true);
    eng::audio().playEffect("put sound.mp3");
    runAction(eng::Sequence::create({eng::DelayTime::create(0.1f), SoundAction::create("Gear move.mp3", 1.5f)}));
    scheduleOnce<&GearView::GoodAppriciation>(kPraiseAfterDrop);

    // Ends the drag while the finger may still be down: later moves fail the state test and
    // lifting the finger does not call releaseGear. The block lasts until the praise calls
    // touchStart.
    dragState = kDragBlocked;
    draggingTouch = -1;
    helpButton()->setVisible(true);
    if (auto* panel = settingPanel()) panel->ShowSettingPanel();
    bigGears[k]->setVisible(true);
    wordGears[k]->setVisible(false);
    // The hidden box would still take touches in its old place, so it is moved away to keep the
    // solved slot from being dragged again.
    dragBoxes[k]->setPosition(kOutOfSight);

    particles->ResetParticle(false, bigGears[k]->getPosition(), 0.1f);
    hintRings[k]->HideRoundHint();

    // Two turns of 0.7 s each, 1.4 s in all; they are over before the endless spin that
    // phase_complete starts 4 s after the drop.
    bigGears[k]->runAction(eng::Repeat::create(eng::RotateBy::create(0.7f, turnDegrees(k)), 2));

    ++placed;
    scheduleOnce<&GearView::phase_complete>(kCompleteAfterDrop);
    // After the ninth gear help is closed at once instead of with the popup 4 s later. A
    // ResetSound still pending from an earlier help tap has to be cancelled, or it would open the
    // button again.
    if (placed > kSlots - 1) {
        helpBusy = true;
        unschedule<&GearView::ResetSound>();
    }

    // The score is added by the callback at the end of this flight, not at the drop itself.
    flyPlusFiveIn(*plusFive, eng::ScaleTo::create(0.2f, 1.0f), eng::MoveTo::create(0.5f, atPos(512, 550)), 0.2f,
                  [this] { ScoreIcrement(); });
}

void GearView::releaseGear() {
    const int k = draggedSlot;
    // Let go on another speaker that still waits: a wrong answer to that speaker's word.
    for (int j = 0; j < kSlots; ++j)
        if (j != k && dropsOnSpeaker(k, j)) {
            // The first waiting speaker found is recorded with the word that was dropped on it;
            // the break keeps a gear lying across two speakers from counting as two wrong answers.
            progress::learn::answered(kGame, slots.word(j), false, slots.word(k));
            break;
        }
    // Unlike a placement, a miss frees the drags at once, as there is no praise to wait for.
    dragState = kDragFree;
    draggingTouch = -1;
    helpButton()->setVisible(true);
    if (auto* panel = settingPanel()) panel->ShowSettingPanel();
    setUniformlyScaledBy(*dragBoxes[k], 1.2f);
    setUniformlyScaledBy(*wordGears[k], 1.2f);
    wordGears[k]->setLocalZOrder(3);
    const eng::Vec2 home(static_cast<float>(homeX), static_cast<float>(homeY));
    dragBoxes[k]->setPosition(home);
    wordGears[k]->setPosition(home);
}

// Only the finger that picked the gear up moves it; other fingers on the screen do not take it over.
void GearView::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        // Checked for each touch anew, because followFinger may place the gear and end the drag in
        // the middle of a batch.
        if (dragState != kDragging || touch->getID() != draggingTouch) continue;
        followFinger(convertToNodeSpace(touch->getLocation()));
    }
}

void GearView::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
        // After a placement draggingTouch is -1 and the state is no longer kDragging, so lifting
        // the finger then does nothing; releaseGear handles misses only.
        if (dragState == kDragging && touch->getID() == draggingTouch) releaseGear();
    }
}
