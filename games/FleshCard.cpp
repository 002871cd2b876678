/*
 * Runs a flash-card scene: a card shows one word at a time, which the player can page or hear,
 * while spaceships bring aliens and a dog reacts to taps. init picks the word type, builds the
 * nodes and shows the first word silently; AfterLoading then starts the instructions and the
 * ships. pageCard sets the direction, and Next_Word later walks wordType and wordIndex that way
 * and updates the label. The flags intro, VocalPlay and dogBusy hold back touches until ResetSound
 * and manageSND clear them. Each ship's action schedules the next one, in an endless round.
 */
#include "games/FleshCard.hpp"

#include "effects/Puppy.hpp"
#include "effects/SkeletonPair.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/StoredKeys.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordDraws.hpp"
#include "words/WordSelection.hpp"

namespace {
// The game's name in the learning record (its class name).
constexpr const char* kGame = "FleshCard";
}  // namespace

// The header's prose timeline.
static_assert(sameTime(kAfterLoadingDelay + FleshCard::kFirstShipAfterLoading, 7.0f));
// AfterLoading starts the instructions and the timer for ResetSound together, so the touch lock
// has to last exactly as long as the delay plus the voice. Changing one of these constants alone
// stops the build.
static_assert(sameTime(FleshCard::kInstructionsDelay + FleshCard::kInstructionsVoice, FleshCard::kIntroAfterLoading));
static_assert(sameTime(kAfterLoadingDelay + FleshCard::kIntroAfterLoading, 10.5f));

namespace {

// The space before the extension is part of the file name.
constexpr const char* kInstructions = "TO LEARN NEW WORDS TAP ON THE CARDS AND HEAR PROPERLY .mp3";
// The word box of the card is 590 wide; a word keeps a little margin inside it.
constexpr float kCardTextWidth = 560;

// Rocking from side to side, `times` over (1.2 s each).
std::shared_ptr<eng::Repeat> wobble(unsigned times) {
    // The four turns add up to 0 degrees (-5 + 5 + 5 - 5), so the node ends upright and repeats do
    // not drift.
    return eng::Repeat::create(eng::Sequence::create({eng::RotateBy::create(0.3f, -5), eng::RotateBy::create(0.3f, 5),
                                                      eng::RotateBy::create(0.3f, 5), eng::RotateBy::create(0.3f, -5)}),
                               times);
}

// A skeleton from its JSON and atlas files (skin "default") playing `animation` on track 0.
// Alien `n` (the skeletons "mounster_n" and "mounster_Shadow_n"), idling with eye blinks on track 0.
SkeletonPairLook alienLook(int n, eng::Vec2 at, eng::Vec2 scale, eng::Vec2 shadowScale, int z, int shadowZ) {
    // Body and shadow share the place and the first animation. The callers here pass a shadow z
    // one below the body's, which keeps the shadow behind it.
    return {.body = eng::formatv("mounster_%d.json", n),
            .bodyAtlas = eng::formatv("mounster_%d.atlas", n),
            .shadow = eng::formatv("mounster_Shadow_%d.json", n),
            .shadowAtlas = eng::formatv("mounster_Shadow_%d.atlas", n),
            .track = 0,
            .first = "Idle_EB",
            .loop = true,
            .at = at,
            .bodyScale = scale,
            .shadowScale = shadowScale,
            .bodyZ = z,
            .shadowZ = shadowZ};
}

}  // namespace

FleshCard::FleshCard()
    : GameSceneFrame({.screenName = "Lumirrow_FlashCard",
                      .gameNumber = 6,
                      .panelGlobal = &FleshCard_Setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 1,
                      .panelZOrder = 100,
                      .backKeyOffOnLeaving = true}) {}

std::shared_ptr<eng::Scene> FleshCard::createScene() { return eng::sceneWith<FleshCard>(); }

std::shared_ptr<FleshCard> FleshCard::create() { return eng::createNode<FleshCard>(); }

// Type 1 wins if its own switch or the all-words switch is on; otherwise the lowest type that is
// on is taken. With only 3 and 5 on, the result is 3. lblvalue must already hold the player's
// slot.
int FleshCard::startWordType() {
    if (typeSwitch(1, lblvalue) == 1 || typeSwitch(kAllWordsSwitch, lblvalue) == 1) return 1;
    for (int t = 2; t <= kWordTypeCount; ++t)
        if (typeSwitch(t, lblvalue) == 1) return t;
    ENG_LOGW("flashcards", "no word type is switched on for player %d; showing type 1", lblvalue);
    return 1;
}

bool FleshCard::init() {
    beginGameScene();

    // The shared voice flag: the instructions play first.
    VocalPlay = true;
    // The slot comes first, because loading the exclusion copies and choosing the word type both
    // depend on it.
    lblvalue = storedPlayerSlot();
    loadAllExclusionCopies(lblvalue);
    wordType = startWordType();

    buildLayout();
    // buildLayout creates the panel as its last step, so a missing panel makes init fail here,
    // before any word is shown or timer started.
    if (!settingPanel()) return false;

    // The first word, shown without being spoken.
    wordLabel->setString(TeskMultiLanguageString(wordKey(wordType, 1)));
    // The walk may settle on another word than the one just set, and then replaces the label's
    // text. firstShow is still set, which keeps this call silent.
    Next_Word();

    startShipAnimations();
    schedule<&FleshCard::DogRndAnimation>(kDogMoveEvery);

    // The whole layer moves here, so the two checks that pull buttons back must come after it.
    if (isIphone5) setPositionX(getPositionX() + I5_Width);
    // Controls the wide display's shifts push past the right edge, pulled back inside.
    keepInsideScreen(*voiceButton);
    keepInsideScreen(*homeButton());

    startViewShrink();
    scheduleAfterLoading();
    return true;
}

// The parent nodes keep the sprites alive once the local pointers go out of scope. The fields hold
// plain pointers, valid only while their nodes stay in the tree.
void FleshCard::buildLayout() {
    buildSpaceScene();
    // The card and its word.
    auto popup = eng::Sprite::create("FleshCard_Popup.png");
    popup->setPosition(atPos(496, 360));
    setScaledBy(*popup, 1);
    card = popup.get();
    addChild(popup, 4);
    auto word = eng::Label::create("", kWordFont, 155, eng::Size(590, 250));
    word->setTextColor(eng::Color3B::WHITE);
    // The word is a child of the card, so it is placed in the card's own coordinates and slides
    // along with it. Touches on it must be converted to card space too.
    word->setPosition(card->getContentSize().width / 2, card->getContentSize().height / 2);
    wordLabel = word.get();
    card->addChild(word);

    // Previous, next and voice buttons.
    auto previous = eng::Sprite::create("FleshCard_Preview_Buttons.png");
    previous->setPosition(atPos(85, 355));
    setScaledBy(*previous, 1);
    previousButton = previous.get();
    addChild(previous, 5);
    auto next = eng::Sprite::create("FleshCard_Next_Button.png");
    next->setPosition(atPos(915, 355));
    setScaledBy(*next, 1);
    nextButton = next.get();
    addChild(next, 5);
    auto voice = eng::Sprite::create("Voice_Buttons.png");
    voice->setPosition(atPos(975 + I5_Width, 610));
    setUniformlyScaledBy(*voice, 1);
    voiceButton = voice.get();
    addChild(voice, 5);

    // Home and help.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(971 + I5_Width, 711));
    home->setScale(0.8f * POSX(), 1.0f * POSY());
    eng::Sprite* help = addHelpButton(99);
    help->setPosition(atPos(871 + I5_Width, 711));
    setUniformlyScaledBy(*help, 1);

    buildSpaceships();

    // The dog and its shadow, mirrored.
    const SkeletonPair puppy = addPuppy(*this, {.at = atPos(1022, 26), .track = 0});
    dog = puppy.body;
    dogShadow = puppy.shadow;

    // Aliens A, B, C and their shadows, waiting at the beam's foot with scale 0.
    const int alienNumbers[3] = {2, 14, 1};
    // AlianJumpAnimation puts an alien back at the same (485, 500) after its turn, so both places
    // must be changed together. The index i is also the one it uses to pick alien and shadow.
    for (int i = 0; i < 3; ++i) {
        const SkeletonPair alien = addSkeletonPair(*this, alienLook(alienNumbers[i], atPos(485, 500), {0, 0}, {0, 0}, 4, 3));
        aliens[i] = alien.body;
        alienShadows[i] = alien.shadow;
    }

    // The in-game panel, out of sight.
    createSettingPanel();
}

void FleshCard::buildSpaceScene() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    // Background.
    if (isIphone5) {
        auto back = eng::Sprite::create("2BG_Back_Part.png");
        back->setPosition(W / 2, H / 2);
        addChild(back, 0);
        auto front = eng::Sprite::create("2BG_Front_Part.png");
        front->setPosition(W / 2, H / 2);
        // Both parts have z 0 here, so the order of adding decides: the front covers the back, and
        // the stars and objects added later lie above both.
        addChild(front, 0);
    } else {
        auto back = eng::Sprite::create("1BG_Back_Part.png");
        back->setPosition(W / 2, H / 2);
        setScaledBy(*back, 1);
        addChild(back, 0);
        auto front = eng::Sprite::create("1BG_Front_Part.png");
        front->setPosition(W / 2, H / 2);
        setScaledBy(*front, 1);
        // With z 1 the front part also covers the stars and objects, which are added at 0.
        addChild(front, 1);
    }

    // Stars.
    const char* starFile = isIphone5 ? "2Star.png" : "1Star.png";
    auto star1 = eng::Sprite::create(starFile);
    // Items on the left subtract I5_Width and those on the right add it, so they spread towards
    // the edges of a wide display. Items near the middle, such as the second star, stay put.
    star1->setPosition(atPos(161 - I5_Width, 646));
    auto star2 = eng::Sprite::create(starFile);
    star2->setPosition(atPos(639, 726));
    if (!isIphone5) {
        setScaledBy(*star1, 1);
        setScaledBy(*star2, 1);
    }
    addChild(star1, 0);
    addChild(star2, 0);

    // Objects 1..9 (4 and 8 out of sight).
    const eng::Vec2 objects[9] = {
        atPos(505, 692),
        atPos(855 + I5_Width, 649),
        atPos(929 + I5_Width, 454),
        kOutOfSight,
        atPos(148 - I5_Width, 682),
        atPos(946 + I5_Width, 252),
        atPos(122 - I5_Width, 300),
        kOutOfSight,
        atPos(134 - I5_Width, 531),
    };
    // n names the picture and counts from 1, while the array counts from 0: picture 3 stands at
    // objects[2].
    for (int n = 1; n <= 9; ++n) {
        auto object = eng::Sprite::create(eng::formatv("FleshCard_Objact_%d.png", n));
        setUniformlyScaledBy(*object, 1);
        object->setPosition(objects[n - 1]);
        addChild(object, 0);
    }
}

// The ships wait at x 1500, and spaceshipAction returns them to the same x and heights (754, 688,
// 620), so its flight table must match these positions. Array index 0 to 2 stands for ships 1 to
// 3.
void FleshCard::buildSpaceships() {
    // Ship 1.
    auto ship1 = eng::Sprite::create("Space_Animation_1.png");
    // Rotation turns about the anchor, so the wobble swings the ship around a point near its lower
    // edge.
    ship1->setAnchorPoint({0.5f, 0.1f});
    setScaledBy(*ship1, 1);
    ship1->setPosition(atPos(1500, 754));
    auto beam1 = eng::Sprite::create("Space_Light.png");
    beam1->setPosition(170, 25);
    // The anchor at the top edge makes the beam grow downwards from the ship when it is scaled up
    // from 0.
    beam1->setAnchorPoint({0.5f, 1.0f});
    beam1->setScale(0);
    ship1->addChild(beam1, -1);
    spaceships[0] = ship1.get();
    beams[0] = beam1.get();
    addChild(ship1, 5);

    // Ship 2, an alien behind glass.
    auto ship2 = eng::Sprite::create("Space_2_Back_Part_Animation_1.png");
    ship2->setAnchorPoint({0.5f, 0.1f});
    setScaledBy(*ship2, 1);
    ship2->setPosition(atPos(1500, 688));
    addSkeletonPair(*ship2, alienLook(11, {147, 95}, {0.3f, 0.3f}, {0.31f, 0.31f}, 5, 4));
    auto glass = eng::Sprite::create("1Glass.png");
    glass->setPosition(146, 113);
    // The glass has the same z as the alien's body, so it must be added after it to lie in front.
    ship2->addChild(glass, 5);
    auto beam2 = eng::Sprite::create("Space_Light.png");
    beam2->setPosition(134, 25);
    beam2->setAnchorPoint({0.5f, 1.0f});
    beam2->setScale(0);
    ship2->addChild(beam2, -1);
    spaceships[1] = ship2.get();
    beams[1] = beam2.get();
    addChild(ship2, 5);

    // Ship 3, an alien in an open cockpit.
    auto ship3 = eng::Sprite::create("Space_3_Front_Part_Animation_1.png");
    ship3->setAnchorPoint({0.5f, 0.1f});
    setScaledBy(*ship3, 1);
    ship3->setPosition(atPos(1500, 620));
    // Negative z puts the alien behind the ship's own picture, which is the front part. The
    // cockpit at -2 lies behind the alien's body at -1.
    addSkeletonPair(*ship3, alienLook(10, {150, 125}, {0.4f, 0.4f}, {0.41f, 0.41f}, -1, -2));
    auto cockpit = eng::Sprite::create("Space_3_back_Part.png");
    cockpit->setPosition(158, 138);
    ship3->addChild(cockpit, -2);
    auto beam3 = eng::Sprite::create("Space_Light.png");
    beam3->setPosition(145, 25);
    beam3->setAnchorPoint({0.5f, 1.0f});
    beam3->setScale(0);
    ship3->addChild(beam3, -1);
    spaceships[2] = ship3.get();
    beams[2] = beam3.get();
    addChild(ship3, 5);
}

// Row i of frames must hold the pictures of spaceships[i]. The endless action runs beside the
// flight sequence on the same sprite, until stopActionsBeforeLeaving stops both.
void FleshCard::startShipAnimations() {
    const char* frames[3][2] = {
        {"Space_Animation_1.png", "Space_Animation_2.png"},
        {"Space_2_Back_Part_Animation_1.png", "Space_2_Back_Part_Animation_2.png"},
        {"Space_3_Front_Part_Animation_1.png", "Space_3_Front_Part_Animation_2.png"},
    };
    for (int i = 0; i < 3; ++i) {
        eng::Animation animation{{frames[i][0], frames[i][1]}, 0.2f, 1};
        spaceships[i]->runAction(eng::RepeatForever::create(eng::Animate::create(animation)));
    }
}

// --- the start ------------------------------------------------------------------------------------

void FleshCard::AfterLoading() {
    frameAfterLoading();
    // Takes back from the panel the I5_Width by which init moved the whole layer on a wide
    // display.
    if (auto* panel = settingPanel()) panel->setPositionX(panel->getPositionX() - I5_Width);
    // Both timers count from this moment. By the totals asserted above, the first ship starts at 7
    // s and the touch lock ends at 10.5 s, 3.5 s later.
    scheduleOnce<&FleshCard::spaceship1_action>(kFirstShipAfterLoading);
    scheduleOnce<&FleshCard::ResetSound>(kIntroAfterLoading);
    playInstructions();
}

// Leaves VocalPlay alone: a caller has to have it set and must schedule ResetSound for the end of
// the voice.
void FleshCard::playInstructions() {
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(kInstructionsDelay), SoundAction::create(kInstructions, kInstructionsVoice)}));
}

// Ends both the intro and a replay from the help button. A replay sets only VocalPlay, so paging
// stays possible during it while the voice button waits.
void FleshCard::ResetSound() {
    intro = false;
    VocalPlay = false;
}

void FleshCard::manageSND() { dogBusy = false; }

// --- words ----------------------------------------------------------------------------------------

void FleshCard::CheckWordType() {
    // The walk can cross into another word type, so type and index are both taken from its result.
    // Direction 0 goes forward, any other value backward.
    const Word w = nextIncludedWord({wordType, wordIndex}, direction == 0 ? WalkDirection::Forward : WalkDirection::Backward);
    wordType = w.type;
    wordIndex = w.index;
}

void FleshCard::Next_Word() {
    CheckWordType();
    lblChange_method();
}

// Shows the current word without moving on, so CheckWordType has to run first. Each call records
// the word as shown; all but the first also speak it, which records it as heard.
void FleshCard::lblChange_method() {
    var_touch_case = eng::store().getIntegerForKey(kKeyVarTouchCase, 0);
    const std::string text = wordText(wordType, wordIndex);
    wordLabel->setString(text);
    progress::learn::shown(kGame, {wordType, wordIndex});
    if (firstShow)
        firstShow = false;
    else
        sound_method();
    const size_t n = wordLength(text);
    // Up to 4 characters get size 145, 5 to 7 get 120 and longer words 85, so a word of length 5
    // is set at 120. The size has to be set before wrapText fits the word to the card.
    wordLabel->setFontSize(n <= 4 ? 145 : (n <= 7 ? 120 : 85));
    // A word wider than the card (a long translation) shrinks to fit it on one line.
    wrapText(*wordLabel, kCardTextWidth, 250);
}

// Reads wordType and wordIndex when it runs, so a call delayed by the voice button speaks the word
// current at that time.
void FleshCard::sound_method() {
    eng::audio().playEffect(wordSound(wordType, wordIndex));
    progress::learn::heard(kGame, {wordType, wordIndex});
}

// --- touches --------------------------------------------------------------------------------------

bool FleshCard::cardIdle() const { return card->getNumberOfRunningActions() == 0; }

// Slides the card out for 0.5 s, jumps it to the opposite side and slides it in for 0.5 s;
// direction 0 leaves to the left and returns from the right. During that second cardIdle is false
// and further paging is refused. The word changes on a separate timer, so kWordAfterPage must be
// kept in step with these moves.
void FleshCard::pageCard(int newDirection, eng::Sprite* button) {
    direction = newDirection;
    eng::audio().playEffect("tap button.mp3");
    // Runs on the scene rather than on the card: the two rounds take 1.4 s, and on the card they
    // would keep cardIdle false after the 1.0 s slide has ended.
    runAction(eng::Repeat::create(
        eng::Sequence::create({eng::DelayTime::create(0.1f), SoundAction::create("page turn.mp3", 0.6f)}), 2));
    button->runAction(eng::Sequence::create({eng::ScaleTo::create(0.1f, 0.9f * POSX(), 0.9f * POSY()),
                                             eng::ScaleTo::create(0.1f, 1.0f * POSX(), 1.0f * POSY())}));
    const float out = newDirection == 0 ? -500 : 1500;
    const float in = newDirection == 0 ? 1500 : -500;
    card->runAction(eng::Sequence::create({eng::MoveTo::create(0.5f, atPos(out, 360)), eng::Place::create(atPos(in, 360)),
                                           eng::MoveTo::create(0.5f, atPos(500, 360))}));
    scheduleOnce<&FleshCard::Next_Word>(kWordAfterPage);
}

// For each touch the first matching control wins, even when its guard then refuses the tap. The
// home button ends the handling of all remaining touches. Points are converted to this layer's
// space because the layer itself may be shifted.
void FleshCard::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());

        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }
        if (nextButton->getBoundingBox().containsPoint(p)) {
            if (cardIdle() && !intro) pageCard(0, nextButton);
        } else if (previousButton->getBoundingBox().containsPoint(p)) {
            if (cardIdle() && !intro) pageCard(1, previousButton);
        } else if (wordLabel->getBoundingBox().containsPoint(card->convertToNodeSpace(touch->getLocation()))) {
            // Neither intro nor VocalPlay blocks the word; only a moving card or its own 0.6 s
            // bounce does.
            if (cardIdle() && wordLabel->getNumberOfRunningActions() == 0) {
                sound_method();
                wordLabel->runAction(
                    eng::Sequence::create({eng::ScaleTo::create(0.3f, 0.9f), eng::ScaleTo::create(0.3f, 1.0f)}));
            }
        } else if (voiceButton->getBoundingBox().containsPoint(p)) {
            // VocalPlay keeps the word from being spoken over the instructions.
            if (cardIdle() && voiceButton->getNumberOfRunningActions() == 0 && !VocalPlay) {
                eng::audio().playEffect("tap button.mp3");
                scheduleOnce<&FleshCard::sound_method>(kWordAfterVoiceTap);
                voiceButton->runAction(eng::Sequence::create(
                    {eng::ScaleTo::create(0.3f, 0.9f * SCALEXY()), eng::ScaleTo::create(0.3f, 1.0f * SCALEXY())}));
            }
        } else if (helpButton()->getBoundingBox().containsPoint(p)) {
            if (!VocalPlay) {
                eng::audio().playEffect("tap button.mp3");
                // Refuses further help and voice taps until the ResetSound scheduled below.
                VocalPlay = true;
                helpButton()->runAction(eng::Sequence::create(
                    {eng::ScaleTo::create(0.1f, 0.9f * SCALEXY()), eng::ScaleTo::create(0.1f, 1.0f * SCALEXY())}));
                playInstructions();
                scheduleOnce<&FleshCard::ResetSound>(kHelpFreeAfterTap);
            }
        }

        // Stands outside the chain above, so a touch that hits a button can also reach the dog
        // where they overlap.
        if (!dogBusy && dog->getBoundingBox().containsPoint(p)) dogTapped();
    }
}

void FleshCard::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD("flashcards", "ccp(POSX*%2.0f,POSY*%2.0f)", p.x, p.y);
    }
}

// --- the dog --------------------------------------------------------------------------------------

void FleshCard::dogTapped() {
    // Set before the reaction starts, so further taps are ignored until manageSND, handed to
    // tapPuppy, clears it.
    dogBusy = true;
    tapPuppy<&FleshCard::DogRndAnimation, &FleshCard::manageSND>(*this, {dog, dogShadow}, 0, kDogMoveEvery);
}

// The mask keeps the index between 0 and 7 (13 gives 5), so kPuppyMoves needs at least eight
// entries.
void FleshCard::DogRndAnimation() { queuePuppyMove({dog, dogShadow}, kPuppyMoves[eng::random32() & 7]); }

// --- spaceships and aliens ----------------------------------------------------------------------------

void FleshCard::spaceship1_action() {
    // Each of these three methods starts its ship and schedules the next, so only one timer of the
    // round is pending at a time. A ship flies again after three intervals of kShipEvery, which
    // must be longer than its flight.
    spaceshipAction(0);
    scheduleOnce<&FleshCard::spaceship2_action>(kShipEvery);
}

void FleshCard::spaceship2_action() {
    spaceshipAction(1);
    scheduleOnce<&FleshCard::spaceship3_action>(kShipEvery);
}

void FleshCard::spaceship3_action() {
    spaceshipAction(2);
    scheduleOnce<&FleshCard::spaceship1_action>(kShipEvery);
}

void FleshCard::spaceshipAction(int ship) {
    struct Flight {
        float startY;
        eng::Vec2 stop;
        float leaveY;
        float inSeconds, outSeconds;
        unsigned wobbles;
    };
    // A wobble takes 1.2 s: four last 4.8 s and fit the 5 s flights, three last 3.6 s and fit the
    // 4 s entry. They outlast the 3 s exit, so ships 2 and 3 are put back at the start only after
    // 3.6 s.
    static const Flight kFlights[3] = {
        {754, {492, 554}, 754, 5.0f, 5.0f, 4},
        {688, {485, 488}, 688, 4.0f, 3.0f, 3},
        {620, {485, 420}, 620, 4.0f, 3.0f, 3},
    };
    const Flight& f = kFlights[ship];

    runAction(eng::Sequence::create({eng::DelayTime::create(1.0f), SoundAction::create("Ufo Entry.mp3", 4.0f)}));

    spaceships[ship]->runAction(eng::Sequence::create({
        eng::Spawn::create({eng::MoveTo::create(f.inSeconds, atPos(f.stop.x, f.stop.y)), wobble(f.wobbles)}),
        eng::DelayTime::create(4.0f),
        eng::Spawn::create({eng::MoveTo::create(f.outSeconds, atPos(-500, f.leaveY)),
                            SoundAction::create("Ufo Exit.mp3", 3.0f), wobble(f.wobbles)}),
        eng::Place::create(atPos(1500, f.startY)),
    }));

    // Runs in parallel with the flight and relies on its times. The ships stop after 5 or 4 s; the
    // beam opens from 5.1 to 5.6 s, releases the alien, stays for its 2 s drop and is closed at
    // 7.7 s. The earliest departure is at 8 s, so changes to the flight table must respect this.
    beams[ship]->runAction(eng::Sequence::create({
        eng::DelayTime::create(5.1f),
        eng::ScaleTo::create(0.5f, 1.0f),
        eng::CallFunc::create([this] { AlianJumpAnimation(); }),
        eng::DelayTime::create(2.0f),
        eng::ScaleTo::create(0.1f, 0.0f),
    }));
}

void FleshCard::AlianJumpAnimation() {
    eng::audio().playEffect("alien come out in Ufo.mp3");
    struct Turn {
        const char* sound;
        float drop;
        int next;
    };
    static const Turn kTurns[3] = {{"monster_3.mp3", 450, 2}, {"monster_14.mp3", 495, 3}, {"monster_1.mp3", 495, 1}};
    // The turn goes 1, 2, 3 and back to 1, independently of which ship called. A value outside
    // that range falls back to the first alien.
    const int i = (alienTurn >= 1 && alienTurn <= 3) ? alienTurn - 1 : 0;
    const Turn& t = kTurns[i];
    alienTurn = t.next;

    // The alien is shrunk to 0 before it is put back and faded in, so its opacity is restored
    // unseen, ready for the next turn.
    aliens[i]->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.01f, 0.5f * POSX(), 0.5f * POSY()),
        eng::MoveBy::create(2.0f, {0, -t.drop * POSY()}),
        eng::DelayTime::create(5.0f),
        eng::FadeOut::create(0.3f),
        eng::ScaleTo::create(0.1f, 0.0f),
        eng::Place::create(atPos(485, 500)),
        eng::FadeIn::create(0.01f),
    }));
    // Mirrors the alien's steps and also carries the sounds: four of 1 s each fit within the 5 s
    // wait, so they do not lengthen it. Its first scaling takes 0.1 s instead of 0.01 s, so the
    // shadow runs slightly behind.
    alienShadows[i]->runAction(eng::Sequence::create({
        eng::ScaleTo::create(0.1f, 0.51f * POSX(), 0.51f * POSY()),
        eng::MoveBy::create(2.0f, {0, -t.drop * POSY()}),
        eng::Spawn::create({eng::DelayTime::create(5.0f), eng::Repeat::create(SoundAction::create(t.sound, 1.0f), 4)}),
        eng::FadeOut::create(0.3f),
        eng::ScaleTo::create(0.1f, 0.0f),
        eng::Place::create(atPos(485, 500)),
        eng::FadeIn::create(0.01f),
    }));
}

// The ship and shadow sequences carry the exit and monster sounds, so stopping them cancels those
// not yet started. The pointers are set by buildLayout, which must have run before.
void FleshCard::stopActionsBeforeLeaving() {
    for (auto* ship : spaceships) ship->stopAllActions();
    for (auto* shadow : alienShadows) shadow->stopAllActions();
}
