/*
 * Runs a matching game: five speakers each say a word, five shuttered windows hide the same words
 * in shuffled order, and the child pairs them for 5 points a match. init lays out the scene and
 * draws the words; RandomSet later settles the draw, shuffles it over the windows and builds the
 * house. One-shot timers then show the words briefly, close the shutters and let the speakers be
 * tapped. A speaker tap stores a selection, a window tap arms CheckEqualOrNot, and that hands over
 * to AfterCheckWright or AfterCheckWrong. A matched pair is marked by zeros in SpeakerVoice and
 * windowPending; once all speakers are zero, the train, the NEXT button and the panel end the
 * game.
 */
#include "games/Phase_4.hpp"

#include <initializer_list>

#include "effects/ParticleSetup.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/ScoreDisplay.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "words/WordCatalogue.hpp"

// The header's prose timeline.
static_assert(sameTime(kAfterLoadingDelay + Phase_4::kWindowsOpenAfterLoading, 6.0f));
// The two sums differ by the time the shutters stay open: 9.0 - 6.0 = 3 s for the child to read
// the five words. Changing one of these constants alone stops the build, so the written timeline
// must be changed with it.
static_assert(sameTime(kAfterLoadingDelay + Phase_4::kWindowsOpenAfterLoading + Phase_4::kWindowsOpenFor, 9.0f));

namespace {

constexpr const char* kTag = "phase4";
// The game's name in the learning record (its class name).
constexpr const char* kGame = "Phase_4";
constexpr int kRedWindowZ = 1;
constexpr int kWrongMarkZ = 2;

// The house, column by column (design units).
constexpr eng::Vec2 kWindowBack[5] = {{107, 118}, {309, 118}, {510, 118}, {712, 118}, {914, 118}};
constexpr eng::Vec2 kWindowWord[5] = {{106, 112}, {309, 115}, {509, 113}, {713, 114}, {915, 116}};
// The shutter points are hinges, not centres: buildColumn sets the anchors to match. In the first
// column the left hinge (44, 174) lies up and to the left of the window's middle (107, 118), and
// the right hinge (179, 69) down and to the right, so the shutters shrink towards opposite
// corners.
constexpr eng::Vec2 kLeftShutter[5] = {{44, 174}, {244, 174}, {446, 174}, {648, 173}, {851, 176}};
constexpr eng::Vec2 kRightShutter[5] = {{179, 69}, {380, 67}, {581, 67}, {784, 69}, {987, 69}};
constexpr eng::Vec2 kSpeaker[5] = {{113, 340}, {315, 334}, {520, 336}, {722, 336}, {924, 333}};

constexpr const char* kSpeakerNormal = "phse4_ipad_Speaker_For_Normle.png";
constexpr const char* kSpeakerVoice = "phse4_ipad_Speaker_For_Voice.png";
constexpr const char* kSpeakerRight = "phse4_ipad_Speaker_For_Right.png";
constexpr const char* kSpeakerWrong = "phse4_ipad_Speaker_For_Rong.png";

// A bird's frame animation, 0.2 s a frame, `count` frames of the format.
std::shared_ptr<eng::RepeatForever> flapping(const char* format, int count) {
    // Frame files are numbered from 1, so the format needs one integer conversion. Five frames
    // give a loop of 1 s, the flock's 24 frames one of 4.8 s.
    eng::Animation animation;
    for (int n = 1; n <= count; ++n) animation.frames.push_back(eng::formatv(format, n));
    animation.delayPerUnit = 0.2f;
    return eng::RepeatForever::create(eng::Animate::create(animation));
}

// The global holds the layer weakly, so the result is null once the layer is gone and callers test
// it before use. The plain pointer doesn't keep the layer alive: use it at once, don't store it.
ParticleSetup* particleLayer(int n) { return Phase4_Particle[static_cast<size_t>(n)].lock().get(); }

}  // namespace

Phase_4::Phase_4()
    : GameSceneFrame({.screenName = "Lumirrow_Phase_4",
                      .gameNumber = 4,
                      .panelGlobal = &phase_4Setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 2,
                      .panelZOrder = 100,
                      .backKeyOffOnLeaving = false}) {}

std::shared_ptr<eng::Scene> Phase_4::createScene() { return eng::sceneWith<Phase_4>(); }

std::shared_ptr<Phase_4> Phase_4::create() { return eng::createNode<Phase_4>(); }

// Sets up what stands from the start and arms the timers for the rest. The windows and speakers
// don't exist until RandomSet has run, which is why the touch handlers and the shutter methods
// test those pointers for null.
bool Phase_4::init() {
    // 1. The help button waits for the instructions.
    beginGameScene();  // promotion popup off, analytics, back key off, touches on, sound effects off
    scheduleOnce<&Phase_4::HelpVoiceManag4>(kHelpFreeAt);

    // 2. Background, buttons, completion, sky; the sun moves every second.
    buildScene();
    schedule<&Phase_4::RandomSunAnimation>(kSunMoveEvery);

    // 3. The two particle layers and the panel, out of sight; its next-game button sits 100 below
    // the gear and the previous-game button 50 below that.
    for (int n = 0; n < 2; ++n) ParticleSetup::addTo(*this, &Phase4_Particle[static_cast<size_t>(n)]);
    SettingPanel* panel = createSettingPanel();
    // Without a panel the scene fails here, before the words are drawn or the timers for the house
    // and the start are set.
    if (!panel) return false;
    if (auto* gear = panel->button(1)) {
        if (auto* next = panel->nextButton()) next->setPosition(gear->getPositionX(), gear->getPositionY() - 100 * POSY());
        if (auto* previous = panel->previousButton())
            previous->setPosition(gear->getPositionX(), gear->getPositionY() - 150 * POSY());
    }

    // 4. The start-up draw of the five speaker words: one round of the word draws.
    beginWordRound();
    // One call starts the whole draw: it and GetRandomValueOfUnlock call each other until no slot
    // is left to fill. The result is still provisional, as RandomSet runs the fix-up pass before
    // the windows copy the words.
    CheckType_lockOrNot();
    for (int i = 1; i <= EndTheloop; ++i)
        ENG_LOGD(kTag, "RabdomWord_get[%d][%d]=%d", i, lblvalue, RabdomWord_getTemp[i * 2 + lblvalue]);
    for (int i = 0; i < kColumns; ++i) {
        ENG_LOGD(kTag, "BEfore SpeakerVoice[%d]=%d", i, SpeakerVoice[i]);
        ENG_LOGD(kTag, "Before Arrayrandom[%d]=%d", i, Arrayrandom[i]);
    }

    // 5. Wrong marks and score. The marks and the red window are made now but must show above the
    // house, which is built later at the same drawing order 0 and would cover them: the red window
    // goes in at 1 (over the window back, under its frame), the marks at 2 (over both).
    for (auto*& mark : wrongMarks) {
        // Two marks are enough for the whole game because one answer is judged at a time: the
        // first goes on the speaker, the second on the window. They are parked out of sight
        // between mistakes instead of being made anew.
        auto sprite = eng::Sprite::create("phse4_ipad_Rong_Symbole.png");
        sprite->setPosition(kOutOfSight);
        setScaledBy(*sprite, 1);
        mark = sprite.get();
        addChild(sprite, kWrongMarkZ);
    }
    auto red = eng::Sprite::create("phse4_ipad_Red_Windi_Full.png");
    red->setPosition(kOutOfSight);
    setScaledBy(*red, 1);
    redWindow = red.get();
    addChild(red, kRedWindowZ);
    buildScore();
    // Moves the whole scene to the right on the wide display. Nodes meant to stay by the left
    // edge, such as the home button and the score, therefore subtract I5_Width from their own x.
    if (isIphone5) setPositionX(getPositionX() + I5_Width);

    // 6. View shrink; the house at 1.5 s; the start at 5 s.
    startViewShrink();
    // The house has to stand before the first opening at 6 s, since openWindow skips shutters that
    // don't exist yet.
    scheduleOnce<&Phase_4::RandomSet>(kHouseAt);
    scheduleAfterLoading();
    return true;
}

// The members keep plain pointers while addChild takes the owning one, so each pointer is good as
// long as its node stays in the scene.
void Phase_4::buildScene() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;

    // Sky, ground and the front of the house.
    if (isIphone5) {
        // The wide pictures keep their own size, unlike those of the other branch, which are
        // scaled. In both branches the sky and the house front share one drawing order, so the
        // front has to be added after the sky to lie over it.
        auto s = eng::Sprite::create("phase4_iphon_sky.png");
        s->setPosition(W / 2, 622 * POSY());
        sky = s.get();
        addChild(s, 1);
        auto g = eng::Sprite::create("phase4_iphon_bpttom.png");
        g->setPosition(W / 2, H / 2);
        ground = g.get();
        addChild(g, 0);
        auto f = eng::Sprite::create("phase4_iphon_BG_Front_Part.png");
        f->setPosition(W / 2, H / 2);
        houseFront = f.get();
        addChild(f, 1);
    } else {
        auto s = eng::Sprite::create("phase4_sky.png");
        s->setPosition(W / 2, 629 * POSY());
        setScaledBy(*s, 1);
        sky = s.get();
        addChild(s, 2);
        auto g = eng::Sprite::create("phase4_Ipad_Bottom.png");
        g->setPosition(W / 2, H / 2);
        setScaledBy(*g, 1);
        ground = g.get();
        addChild(g, 0);
        auto f = eng::Sprite::create("phase4_BG_Front_Part.png");
        f->setPosition(W / 2, H / 2);
        setScaledBy(*f, 1);
        houseFront = f.get();
        addChild(f, 2);
    }

    // The back (home) button and the help button.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(51 - I5_Width, 665));
    home->setScale(0.8f * POSX(), POSY());
    eng::Sprite* help = addHelpButton(99);
    help->setPosition(atPos(51 - I5_Width, 564));
    setUniformlyScaledBy(*help, 1);

    // The completion backdrop, hidden, and the NEXT button at scale 0.
    auto backdrop = eng::Sprite::create("Complete_PopupBg.png");
    backdrop->setPosition(W / 2, H / 2);
    setScaledBy(*backdrop, 1);
    backdrop->setVisible(false);
    completionBackdrop = backdrop.get();
    addChild(backdrop, 1);

    auto next = eng::Sprite::create("Common_Next.png");
    next->setPosition(atPos(512, 150));
    // Scale 0 keeps the button unseen until ComplatePhse starts its pulse; touches on it also wait
    // for nextReady.
    next->setScale(0);
    auto label = eng::Label::create(TeskMultiLanguageString("NEXT"), "Arial Rounded MT Bold", 30, eng::Size(550, 70));
    label->setTextColor(eng::Color3B{0, 0, 255});
    label->setPosition(next->getContentSize().width / 2, next->getContentSize().height / 2 - 15);
    wrapText(*label, kNextCaptionWidth, 70);  // a long word stays on the button
    nextLabel = label.get();
    next->addChild(label, 10);
    nextButton = next.get();
    addChild(next, 2);

    buildSky();
}

void Phase_4::buildSky() {
    // The cloud drifts left and breathes.
    auto c = eng::Sprite::create("p1_cloud.png");
    c->setPosition(atPos(1100, 734));
    setScaledBy(*c, 1);
    cloud = c.get();
    addChild(c, 3);
    // Place jumps the cloud back to the right edge after each crossing. The first pass covers 1100
    // + 150 = 1250 units in 20 s; later ones start at 1275 and cover 1425 in the same time, so
    // they run a little faster.
    cloud->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::MoveTo::create(20.0f, atPos(-150, 723)), eng::Place::create(atPos(1275, 723))})));
    // The breathing is a loop of 3 s on its own. It can run beside the drift because one changes
    // the scale and the other the position.
    cloud->runAction(eng::RepeatForever::create(eng::Sequence::create({
        eng::EaseElasticInOut::create(eng::ScaleTo::create(1.0f, 0.95f * POSX(), 0.95f * POSY()), 1.0f),
        eng::EaseElasticInOut::create(eng::ScaleTo::create(2.0f, 1.0f * POSX(), 1.0f * POSY()), 1.0f),
    })));

    auto particles = eng::ParticleSystem::create("SkyParticle.plist");
    particles->setPosition(atPos(512, 950));
    setScaledBy(*particles, 1);
    skyParticles = particles.get();
    addChild(particles, 3);

    // Three birds and a flock, each flying to and fro for ever.
    struct Flight {
        // The start point has to equal the last point of the bird's path, or the bird would fly
        // its first leg from a different place than in later rounds.
        const char* first;
        eng::Vec2 start;
        const char* frames;
        int frameCount;
    };
    const Flight flights[4] = {
        {"phase4Bird_1_Animation_1.png", {-100, 600}, "phase4Bird_1_Animation_%d.png", 5},
        {"phase4Bird_2_Animation_1.png", {1500, 650}, "phase4Bird_2_Animation_%d.png", 5},
        {"phase4Bird_2_Animation_1.png", {1500, 560}, "phase4Bird_3_Animation_%d.png", 5},
        {"phase4Birds_For_Group_Animation_1.png", {-200, 720}, "phase4Birds_For_Group_Animation_%d.png", 24},
    };
    using eng::DelayTime;
    using eng::FlipX;
    using eng::MoveTo;
    // The first two birds take turns over a shared cycle of 84 s: the first flies at 0-20 s and
    // 42-62 s, the second at 22-42 s and 64-84 s. Changing one delay breaks that alternation. The
    // third bird repeats after 70 s and the flock after 45 s. Each flip comes just before a leg in
    // the other direction, while the bird waits beyond the edge.
    const std::shared_ptr<eng::Sequence> paths[4] = {
        eng::Sequence::create({FlipX::create(false), MoveTo::create(20.0f, atPos(1500, 600)), DelayTime::create(22.0f),
                               FlipX::create(true), MoveTo::create(20.0f, atPos(-100, 600)), DelayTime::create(22.0f)}),
        eng::Sequence::create({FlipX::create(false), DelayTime::create(22.0f), MoveTo::create(20.0f, atPos(-100, 600)),
                               DelayTime::create(22.0f), FlipX::create(true), MoveTo::create(20.0f, atPos(1500, 650))}),
        eng::Sequence::create({FlipX::create(false), DelayTime::create(15.0f), MoveTo::create(20.0f, atPos(-100, 560)),
                               DelayTime::create(15.0f), FlipX::create(true), MoveTo::create(20.0f, atPos(1500, 560))}),
        eng::Sequence::create({FlipX::create(false), DelayTime::create(5.0f), MoveTo::create(16.0f, atPos(1500, 720)),
                               DelayTime::create(8.0f), FlipX::create(true), MoveTo::create(16.0f, atPos(-200, 720))}),
    };
    for (int b = 0; b < 4; ++b) {
        auto bird = eng::Sprite::create(flights[b].first);
        bird->setPosition(atPos(flights[b].start.x, flights[b].start.y));
        setScaledBy(*bird, 1);
        birds[b] = bird.get();
        addChild(bird, 3);
        // Path and wing beat are separate endless actions on the same sprite, so the wings keep
        // beating while the bird waits out of view.
        bird->runAction(eng::RepeatForever::create(paths[b]));
        bird->runAction(flapping(flights[b].frames, flights[b].frameCount));
    }

    // The sun.
    auto s = eng::SkeletonAnimation::createWithJsonFile("Sun.json", "Sun.atlas");  // shows its "default" skin
    s->setPosition(atPos(668, 650));
    setScaledBy(*s, 0.8f);
    // Track 1 is also the track RandomSunAnimation adds to; with different numbers the moves would
    // play over each other instead of in turn.
    s->setAnimation(1, "idle", false);
    sun = s.get();
    addChild(s, 1);
}

// The boxes come first because each digit takes its position from its box. Digits are drawn at 7,
// above the boxes at 5.
void Phase_4::buildScore() {
    const float boxX[3] = {27, 71, 115};
    for (int n = 0; n < 3; ++n) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(boxX[n] - I5_Width, 739));
        setScaledBy(*box, 1);
        scoreBoxes[n] = box.get();
        addChild(box, 5);
    }
    auto spare = eng::Sprite::create("p1_Score_Retangle.png");
    spare->setPosition(kOutOfSight);
    setScaledBy(*spare, 1);
    scoreBoxes[3] = spare.get();
    addChild(spare, 5);

    for (int n = 0; n < 3; ++n) {
        auto digit = createScoreDigit();
        digit->setPosition(scoreBoxes[n]->getPosition());
        setScaledBy(*digit, 1);
        scoreLabels[n] = digit.get();
        addChild(digit, 7);
    }

    auto plus = createPlusFive(120);
    // Stays hidden until a right answer, when flyPlusFiveIn brings it into view.
    plus->setPosition(kOutOfSight);
    setScaledBy(*plus, 1);
    plusFive = plus.get();
    addChild(plus, 7);

    auto caption = eng::Label::create("Score", "GROBOLD", 45);
    caption->setTextColor(eng::Color3B::WHITE);
    caption->enableShadow(eng::Color4B{0, 0, 0, 150}, eng::Size(4, 4));
    wrapText(*caption, 120, 0);
    caption->setPosition(atPos(212 - I5_Width, 739));
    setScaledBy(*caption, 1);
    scoreCaption = caption.get();
    addChild(caption, 7);
}

// --- the start ------------------------------------------------------------------------------------

void Phase_4::AfterLoading() {
    frameAfterLoading();
    // The panel moves left by the amount the scene was moved right, which cancels that shift for
    // it.
    if (auto* panel = settingPanel()) panel->setPositionX(panel->getPositionX() - I5_Width);
    // The opening of the windows and the spoken instructions start from the same moment but run
    // independently: neither waits for the other to finish.
    scheduleOnce<&Phase_4::openWindowAction>(kWindowsOpenAfterLoading);
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kInstructionsAfterLoading), SoundAction::create(kInstructions, kInstructionsVoice)}));
}

// Frees the help button. Both the start-up timer and the timer set by a help tap end here.
void Phase_4::HelpVoiceManag4() { helpBusy = false; }

// Ends the pause between two speaker taps, which keeps quick taps from piling words on top of each
// other.
void Phase_4::manageTouch() { speakerCooldown = false; }

void Phase_4::RandomSunAnimation() {
    static const char* const kMoves[4] = {"funny_movment_1", "funny_movment_2", "funny_movment_3", "idle"};
    // addAnimation queues the move behind the one that is playing, so a move isn't cut off in the
    // middle. The unsigned remainder stays within 0 to 3.
    sun->addAnimation(1, kMoves[eng::random32() % 4], false);
}

// --- the words ------------------------------------------------------------------------------------

SlotList Phase_4::speakerSlots() const {
    // Copies the members into the form the shared word-draw helpers work on. Their changes live in
    // this copy until keepSpeakerSlots writes it back, so each draw method loads, works and stores
    // in that order.
    SlotList slots(kColumns);
    for (int i = 0; i < kColumns; ++i) {
        slots.types[static_cast<size_t>(i)] = Arrayrandom[i];
        slots.words[static_cast<size_t>(i)] = SpeakerVoice[i];
    }
    slots.counter = drawCount;
    return slots;
}

// Writes a worked copy back into the members. The counter goes with it because the next call of
// the draw chain loads its state from the members again.
void Phase_4::keepSpeakerSlots(const SlotList& slots) {
    for (int i = 0; i < kColumns; ++i) {
        Arrayrandom[i] = slots.types[static_cast<size_t>(i)];
        SpeakerVoice[i] = slots.words[static_cast<size_t>(i)];
    }
    drawCount = slots.counter;
}

// Picks a type for the slot being filled, then goes on to its word. The type has to be stored
// before the second call, which loads the slots afresh and would otherwise miss it.
void Phase_4::CheckType_lockOrNot() {
    SlotList slots = speakerSlots();
    drawSlotType(slots);
    keepSpeakerSlots(slots);
    GetRandomValueOfUnlock();
}

// Takes the word for the current slot and goes back to CheckType_lockOrNot while slots remain.
// Storing comes before that call for two reasons: the deeper call needs the new word and counter,
// and storing afterwards would overwrite its results with this older copy.
void Phase_4::GetRandomValueOfUnlock() {
    SlotList slots = speakerSlots();
    const bool more = takeFirstIncludedWord(slots);
    keepSpeakerSlots(slots);
    if (more) CheckType_lockOrNot();
}

// Draws one speaker's slot again and leaves the calling code to deal with the windows: words
// copied by RandomSet don't follow a later change here.
void Phase_4::random_array_set(int speaker) {
    SlotList slots = speakerSlots();
    const FlagTable table = lockFlags();
    redrawSlot(slots, speaker, &table);
    keepSpeakerSlots(slots);
}

// Runs the fix-up pass over the five drawn slots, with the rule for duplicates and the table of
// lock flags. It has to come before the windows copy the words, or speakers and windows could hold
// different ones.
void Phase_4::random_array_check() {
    SlotList slots = speakerSlots();
    const FlagTable table = lockFlags();
    fixUpSlots(slots, DuplicateRule::RedrawEarlier, &table);
    keepSpeakerSlots(slots);
}

// windowOrder[i] names the speaker whose word window i shows. The values are used as indexes into
// the five speakers, and each speaker should appear once, or one could be left with no window and
// the round could not end. If the order is shorter than five, the remaining entries keep their old
// values.
void Phase_4::random_array_set1(int n) {
    const std::vector<int> order = randomOrder(n);
    for (int i = 0; i < kColumns && i < static_cast<int>(order.size()); ++i) windowOrder[i] = order[static_cast<size_t>(i)];
}

void Phase_4::random_array_check1() {
    for (int i = 0; i < kColumns; ++i) ENG_LOGD(kTag, "windowOrder[%d]=%d", i, windowOrder[i]);
}

// Order matters here: fix up the words, shuffle, copy them to the windows, then build, because
// buildColumn writes the labels from the copies.
void Phase_4::RandomSet() {
    random_array_check();
    for (int i = 0; i < kColumns; ++i) {
        ENG_LOGD(kTag, "After SpeakerVoice[%d]=%d", i, SpeakerVoice[i]);
        ENG_LOGD(kTag, "After Arrayrandom[%d]=%d", i, Arrayrandom[i]);
    }
    random_array_set1(kColumns);
    random_array_check1();
    for (int i = 0; i < kColumns; ++i) {
        // With windowOrder = {2, 0, 4, 1, 3}, window 0 shows the word of speaker 2 and window 1
        // that of speaker 0.
        windowWord[i] = SpeakerVoice[windowOrder[i]];
        windowType[i] = Arrayrandom[windowOrder[i]];
        // A second copy serves as the open mark: it drops to 0 on a match, while windowWord keeps
        // the number for comparing and for the learning record.
        windowPending[i] = windowWord[i];
    }
    for (int i = 0; i < kColumns; ++i) buildColumn(i);
    // Where the wide display's shifts push the last window past the right edge, the row of windows
    // and speakers moves back inside as one, with the front of the house whose openings show them
    // (the wide picture is 88 wider than the screen, so it still covers it).
    const eng::Vec2 shift = shiftIntoScreen(*windowFrames[kColumns - 1]);
    if (shift.x != 0 || shift.y != 0) {
        // The wrong marks and the red window need no shift here, as CheckEqualOrNot copies their
        // places from the moved nodes each time.
        houseFront->setPosition(houseFront->getPosition() + shift);
        for (int i = 0; i < kColumns; ++i)
            for (eng::Node* n : std::initializer_list<eng::Node*>{windowBacks[i], windowLabels[i], leftShutters[i],
                                                                  rightShutters[i], windowFrames[i], speakers[i],
                                                                  speakerTicks[i], windowTicks[i]})
                n->setPosition(n->getPosition() + shift);
    }
}

// Builds one window with its speaker. Pieces at the same drawing order cover each other in the
// order they are added, so back, word and shutters must stay in this sequence: closed shutters
// hide the word, and shrinking them reveals it. The ticks come last to lie over the shutters and
// the speaker.
void Phase_4::buildColumn(int i) {
    auto sprite = [this](const char* file, eng::Vec2 at, int z) {
        auto s = eng::Sprite::create(file);
        s->setPosition(atPos(at.x, at.y));
        setScaledBy(*s, 1);
        eng::Sprite* raw = s.get();
        addChild(s, z);
        return raw;
    };

    windowBacks[i] = sprite("phse4_ipad_Panel_Back_Part.png", kWindowBack[i], 0);

    auto word = eng::Label::create(wordText(windowType[i], windowWord[i]), kWordFont, 35);
    word->setTextColor(eng::Color3B::BLACK);
    wrapText(*word, 100, 0);
    word->setPosition(atPos(kWindowWord[i].x, kWindowWord[i].y));
    setScaledBy(*word, 1);
    windowLabels[i] = word.get();
    addChild(word, 0);

    leftShutters[i] = sprite("phse4_ipad_Blue_Windo_Left.png", kLeftShutter[i], 0);
    // The anchor makes the shutter scale towards its hinge; with a centred anchor it would shrink
    // in the middle of the window, and its position would no longer fit.
    leftShutters[i]->setAnchorPoint({0.16f, 0.88f});
    rightShutters[i] = sprite("phse4_ipad_Blue_Windo_Right.png", kRightShutter[i], 0);
    rightShutters[i]->setAnchorPoint({0.88f, 0.16f});
    windowFrames[i] = sprite("phse4_ipad_Front_Part.png", kWindowBack[i], 1);
    speakers[i] = sprite(kSpeakerNormal, kSpeaker[i], 0);
    speakerTicks[i] = sprite("phse4_ipad_Right_Symbole.png", kSpeaker[i], 0);
    speakerTicks[i]->setVisible(false);
    windowTicks[i] = sprite("phse4_ipad_Right_Symbole.png", kWindowBack[i], 0);
    windowTicks[i]->setVisible(false);
}

// --- the windows ----------------------------------------------------------------------------------

void Phase_4::openWindow(int i) {
    // Opening shrinks both shutters to nothing in one second. Running actions are stopped first,
    // since a closing still under way would pull the scale the other way.
    for (eng::Sprite* shutter : {leftShutters[i], rightShutters[i]}) {
        if (!shutter) continue;
        shutter->stopAllActions();
        shutter->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, 0.0f), 1.0f));
    }
}

// Brings the shutters back to the screen's factors POSX and POSY; a plain 1 would give the wrong
// size wherever the screen differs from the design size.
void Phase_4::closeWindow(int i) {
    for (eng::Sprite* shutter : {leftShutters[i], rightShutters[i]}) {
        if (!shutter) continue;
        shutter->stopAllActions();
        shutter->runAction(eng::EaseElasticOut::create(eng::ScaleTo::create(1.0f, POSX(), POSY()), 1.0f));
    }
}

// Changes the pictures and leaves the scale alone, so it works on open and closed shutters alike.
// Green stays on a matched window for the rest of the round.
void Phase_4::setShutterColour(int i, bool green) {
    if (leftShutters[i]) leftShutters[i]->setTexture(green ? "phse4_ipad_Green_Windo_Left.png" : "phse4_ipad_Blue_Windo_Left.png");
    if (rightShutters[i])
        rightShutters[i]->setTexture(green ? "phse4_ipad_Green_Windo_Right.png" : "phse4_ipad_Blue_Windo_Right.png");
}

// Shows all the words at once for the child to remember. One sound serves the five windows, and
// speaker taps are still ignored during the look.
void Phase_4::openWindowAction() {
    eng::audio().playEffect("Text window open.mp3");
    for (int i = 0; i < kColumns; ++i) openWindow(i);
    scheduleOnce<&Phase_4::WindowAction>(kWindowsOpenFor);
}

void Phase_4::WindowAction() {
    eng::audio().playEffect("Text window close.mp3");
    // Speaker taps count from here on. Window taps need a chosen speaker first, so they too become
    // possible after the look has ended.
    speakersReady = true;
    for (int i = 0; i < kColumns; ++i) closeWindow(i);
}

// --- speakers -------------------------------------------------------------------------------------

void Phase_4::resetSpeakerPictures() {
    // A speaker whose word is 0 is already matched and keeps its green picture. CheckEqualOrNot
    // clears the word before this runs, so the speaker just matched keeps its picture as well.
    for (int i = 0; i < kColumns; ++i)
        if (speakers[i] && SpeakerVoice[i] != 0) speakers[i]->setTexture(kSpeakerNormal);
}

// Resets all waiting speakers before marking the new one, so that a speaker chosen earlier and
// then dropped doesn't stay marked.
void Phase_4::SpeakerTextureChange() {
    resetSpeakerPictures();
    speakers[selectedSpeaker]->setTexture(kSpeakerVoice);
}

// Speaks the selected speaker's word and notes it as asked, again on each repeat tap. The
// selection must not be a matched speaker, whose word number is 0; the touch handler skips those.
void Phase_4::VoiceSpeak() {
    const int i = selectedSpeaker;
    ENG_LOGD(kTag, "Arrrandom[%d]=%d", i, Arrayrandom[i]);
    ENG_LOGD(kTag, "SpeakerVoice[%d]=%d", i, SpeakerVoice[i]);
    eng::audio().playEffect(wordSound(Arrayrandom[i], SpeakerVoice[i], LanguageID));
    progress::learn::asked(kGame, {Arrayrandom[i], SpeakerVoice[i]});
}

// --- touches --------------------------------------------------------------------------------------

void Phase_4::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        // The point is turned into the scene's own coordinates, the ones the children's boxes use,
        // so a moved or shrunk scene still hits correctly.
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());

        // 1. The back button leaves for the game selection.
        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }

        // 2. A speaker that still waits for its window speaks its word.
        if (!checking && speakersReady && !speakerCooldown) {
            // No speaker can be chosen while a window is being judged, because the judging methods
            // read selectedSpeaker later and need it unchanged. Before a window is tapped the
            // child may listen to several speakers; the last one counts.
            for (int i = 0; i < kColumns; ++i) {
                if (!speakers[i] || SpeakerVoice[i] == 0 || !speakers[i]->getBoundingBox().containsPoint(p)) continue;
                speakerCooldown = true;
                scheduleOnce<&Phase_4::manageTouch>(kSpeakerCooldown);
                speakerChosen = true;
                selectedWord = SpeakerVoice[i];
                selectedSpeaker = i;
                SpeakerTextureChange();
                VoiceSpeak();
                // The same touch goes on to step 3 with speakerChosen now set, so the boxes of
                // speakers and windows must not overlap, or one tap would both choose and answer.
                if (auto* particles = particleLayer(0)) particles->SoundParticle(false, speakers[i]->getPosition(), 0);
                break;
            }
        }

        // 3. After a speaker, a window that is not matched yet opens and is judged.
        if (speakerChosen) {
            for (int i = 0; i < kColumns; ++i) {
                if (!windowBacks[i] || windowPending[i] == 0 || !windowBacks[i]->getBoundingBox().containsPoint(p)) continue;
                // These two flags close the round to further answers: checking holds off the
                // speakers, and clearing speakerChosen holds off a second window until a speaker
                // is tapped again.
                checking = true;
                speakerChosen = false;
                openedWindow = i;
                openedWord = windowWord[i];
                windowTapMoment = progress::learn::now();  // judged a moment later
                eng::audio().playEffect("Text window open.mp3");
                openWindow(i);
                scheduleOnce<&Phase_4::CheckEqualOrNot>(kJudgeAfterWindowTap);
                break;
            }
        }

        // 4. Help: the instructions again, at most once in kInstructionsVoice.
        if (helpButton()->getBoundingBox().containsPoint(p) && !helpBusy) {
            eng::audio().playEffect("tap button.mp3");
            helpButton()->runAction(eng::Sequence::create(
                {eng::ScaleTo::create(0.3f, 1.1f * SCALEXY()), eng::ScaleTo::create(0.3f, SCALEXY())}));
            // The flag blocks further help taps until the timer of the same length as the voice
            // fires, so the instructions don't overlap themselves.
            helpBusy = true;
            scheduleOnce<&Phase_4::HelpVoiceManag4>(kInstructionsVoice);
            eng::audio().playEffect(kInstructions);
        }

        // 5. NEXT, once the train music plays: a new game.
        if (nextButton->getBoundingBox().containsPoint(p) && nextReady) {
            unschedule<&Phase_4::StopComtileSnd>();
            replayAfterTap();  // sound effects, the panel menu's touches and ours off; ReplayeViwe in 0.3 s
            eng::audio().playEffect("tap button.mp3");
        }
    }
}

void Phase_4::onTouchesMoved(const std::vector<eng::Touch*>&) {}

void Phase_4::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
    }
}

// --- judging --------------------------------------------------------------------------------------

bool Phase_4::windowMatches(int window, int speaker) const {
    // A word is known by type and number together; the number alone isn't enough, as (2, 7) and
    // (3, 7) are different words.
    if (windowType[window] == Arrayrandom[speaker] && windowWord[window] == SpeakerVoice[speaker]) return true;
    // Two different words of the catalogue can read the same in a language (two meanings of one
    // word, for instance). The child sees and hears the same word then, so a window showing the very
    // text of the speaker's word matches as well.
    if (!windowLabels[window] || SpeakerVoice[speaker] == 0) return false;
    // Accepting equal text can't strand the rest of the round: if windows A and B read the same
    // and speaker A is paired with window B, speaker B and window A still match each other by this
    // test.
    return windowLabels[window]->getString() == wordText(Arrayrandom[speaker], SpeakerVoice[speaker]);
}

void Phase_4::CheckEqualOrNot() {
    const int s = selectedSpeaker, w = openedWindow;
    // The answer is recorded before the branch because a match sets SpeakerVoice[s] to 0, which
    // would spoil both the record and a later comparison. The stored tap moment is passed so that
    // the judging delay isn't counted as thinking time.
    progress::learn::answered(kGame, {Arrayrandom[s], SpeakerVoice[s]}, windowMatches(w, s), {windowType[w], windowWord[w]},
                              windowTapMoment);
    if (windowMatches(w, s)) {
        // The two zeros take the pair out of play: taps skip both, and AfterCheckWright reads the
        // speakers' zeros to see whether the round is over.
        SpeakerVoice[s] = 0;
        windowPending[w] = 0;
        speakers[s]->setTexture(kSpeakerRight);
        setShutterColour(w, true);
        closeWindow(w);
        // The score takes its own path from here: the callback runs ScoreIcrement, whose timer
        // runs ChangeScoreText, while AfterCheckWright follows its separate timer.
        flyPlusFiveIn(*plusFive, eng::ScaleTo::create(0.4f, 1.0f * POSX(), 1.0f * POSY()),
                      eng::MoveTo::create(1.0f, atPos(512 - I5_Width, 550)), 0.5f, [this] { ScoreIcrement(); });
        scheduleOnce<&Phase_4::AfterCheckWright>(kAnswerAfterJudge);
    } else {
        // Nothing is zeroed and no points are lost, so the same speaker and window can be tried
        // again. The window stays open with its word in view until AfterCheckWrong closes it.
        eng::audio().playEffect("wrong tap.mp3");
        speakers[s]->setTexture(kSpeakerWrong);
        wrongMarks[0]->setPosition(speakers[s]->getPosition());
        wrongMarks[1]->setPosition(windowBacks[w]->getPosition());
        redWindow->setPosition(windowBacks[w]->getPosition());
        scheduleOnce<&Phase_4::AfterCheckWrong>(kAnswerAfterJudge);
    }
}

// Lets the child go on and puts the ticks on the matched pair. selectedSpeaker and openedWindow
// still name that pair because checking held off new taps until now.
void Phase_4::AfterCheckWright() {
    checking = false;
    resetSpeakerPictures();
    const int s = selectedSpeaker, w = openedWindow;
    speakerTicks[s]->setVisible(true);
    windowTicks[w]->setVisible(true);
    if (auto* particles = particleLayer(0)) particles->ResetParticle1(false, speakers[s]->getPosition(), 0.2f);
    if (auto* particles = particleLayer(1)) particles->ResetParticle1(true, windowBacks[w]->getPosition(), 0.2f);
    // One word left, as in {0, 0, 12, 0, 0}, and play goes on; the completion is scheduled when
    // all five are 0, after five matches worth 25 points.
    for (int v : SpeakerVoice)
        if (v != 0) return;
    if (auto* particles = particleLayer(0)) particles->ResetParticle1(true, eng::Vec2(512, 384), 0.2f);
    scheduleOnce<&Phase_4::ComplatePhse>(kCompleteAfterAnswer);
}

// Clears the signs of a mistake and closes the window. The chosen speaker was dropped at the
// window tap, so the next try has to begin with a speaker.
void Phase_4::AfterCheckWrong() {
    checking = false;
    resetSpeakerPictures();
    for (eng::Sprite* n : {wrongMarks[0], wrongMarks[1], redWindow}) n->setPosition(kOutOfSight);
    setShutterColour(openedWindow, false);
    eng::audio().playEffect("Text window close.mp3");
    closeWindow(openedWindow);
}

// --- score ----------------------------------------------------------------------------------------

void Phase_4::ScoreIcrement() {
    flyPlusFiveIntoScore(*plusFive, eng::ScaleTo::create(0.4f, 0.5f * POSX(), 0.5f * POSY()),
                         eng::MoveTo::create(0.6f, atPos(104 - I5_Width, 740)), atPos(385, 1100));
    // The total changes now, the digits on screen after the flight. If another match lands in
    // between, ChangeScoreText shows the newest total, since it reads scoreDigits when it runs.
    score += 5;
    splitDigits(score, scoreDigits);
    scheduleOnce<&Phase_4::ChangeScoreText>(kScoreTextAfterFlight);
}

void Phase_4::ChangeScoreText() {
    showDigits(*scoreLabels[0], *scoreLabels[1], *scoreLabels[2], scoreDigits);
    if (auto* particles = particleLayer(0)) particles->ResetParticle(false, atPos(86, 740), 0.2f);
}

// --- the end --------------------------------------------------------------------------------------

void Phase_4::ComplatePhse() {
    // Setting the flag isn't enough: a help tap shortly before the end may have left a timer that
    // would clear it and let the instructions play over the finale.
    helpBusy = true;
    unschedule<&Phase_4::HelpVoiceManag4>();

    completionBackdrop->setVisible(true);
    // The button starts at scale 0, so the first step makes it grow to 1.8 and the loop then
    // swings between 1.8 and 2.0.
    nextButton->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::ScaleTo::create(0.4f, 1.8f), eng::ScaleTo::create(0.4f, 2.0f)})));
    eng::audio().playEffect("Great Cheer.mp3");

    buildTrain();
    train->runAction(eng::MoveTo::create(kTrainRun, {0, train->getPositionY()}));

    // Both timers count from the same moment: one starts the music and frees NEXT, the other stops
    // the wheels as the train arrives, since it uses the same time as the train's move.
    scheduleOnce<&Phase_4::StopComtileSnd>(kTrainMusicAfterComplete);
    scheduleOnce<&Phase_4::PhaseDone>(kTrainRun);
}

void Phase_4::buildTrain() {
    auto layer = eng::Layer::create();
    layer->setContentSize(eng::Size(1300 * POSX(), 768 * POSY()));
    // The layer begins one full width to the left of the scene, so moving it to x = 0 brings each
    // vehicle to the place given below.
    layer->setPositionX(-1300 * POSX());
    train = layer.get();
    addChild(layer, 50);

    // Tyre positions are in the vehicle's own coordinates, so the tyres travel with it. They turn
    // once a second until stopped, and the list lets PhaseDone reach all twelve: two for each of
    // the five cars and two for the engine.
    auto addTyre = [this](eng::Sprite& vehicle, const char* file, eng::Vec2 at) {
        auto tyre = eng::Sprite::create(file);
        tyre->setPosition(at);
        tyre->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360)));
        tyres.push_back(tyre.get());
        vehicle.addChild(tyre);
    };
    auto addPicture = [](eng::Sprite& vehicle, int n, eng::Vec2 at) {
        auto picture = eng::Sprite::create(eng::formatv("phse4_ipad_%d.png", n));
        picture->setPosition(at);
        vehicle.addChild(picture);
    };

    for (int k = 1; k <= 5; ++k) {
        auto car = eng::Sprite::create("phse4_ipad_Truck.png");
        // The cars stand at 175, 350, 525, 700 and 875; the engine at 1050 continues the same
        // spacing and leads the train to the right.
        car->setPosition(atPos(175.0f * k, 534));
        setScaledBy(*car, 1);
        addTyre(*car, "phse4_ipad_Tyre.png", {155, 13});
        addTyre(*car, "phse4_ipad_Tyre.png", {46, 12});
        addPicture(*car, k, {66, 139});
        train->addChild(car);
    }
    auto engine = eng::Sprite::create("phse4_ipad_Car.png");
    engine->setPosition(atPos(1050, 510));
    setScaledBy(*engine, 1);
    addTyre(*engine, "phse4_ipad_Car_Tyre.png", {102, 12});
    addTyre(*engine, "phse4_ipad_Car_Tyre.png", {26, 12});
    addPicture(*engine, 6, {58, 102});
    train->addChild(engine);
}

// Starts the train music and, from the same moment, lets the NEXT button react.
void Phase_4::StopComtileSnd() {
    nextReady = true;
    eng::audio().playEffect("TRAIN MUSIC.mp3");
}

// Runs when the train has reached its place: the wheels stop with it, and the panel opens if it is
// there.
void Phase_4::PhaseDone() {
    for (eng::Sprite* tyre : tyres) tyre->stopAllActions();
    if (auto* panel = settingPanel()) panel->OpenSettingPanel();
}
