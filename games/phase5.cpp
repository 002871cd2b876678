/*
 * Runs a spelling game: a word is shown and spoken, then its letter pieces are dragged from a
 * scrambled row at the bottom into the pipes above. init builds the scene with touches off, and a
 * chain of timers leads to generate_lable, which draws a word and lays it out for its length. The
 * touch handlers move the piece in selectedPiece and placePiece fills a pipe. When placedCount
 * shows the word complete, liquid_animation1 runs the machine, then calls generate_lable again or
 * ends the game. Opacity and tag double as state: only a piece at 255 can be dragged, and a target
 * tagged 0 is filled.
 */
#include "games/phase5.hpp"

#include <algorithm>
#include <cmath>

#include "bridge/GoogleAnalytics.hpp"
#include "bridge/demoClass.hpp"
#include "effects/ParticleSetup.hpp"
#include "effects/Puppy.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "menus/ScoreDisplay.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordDraws.hpp"
#include "words/WordSelection.hpp"

// The header's prose timeline.
constexpr float kFirstWord = kAfterLoadingDelay + phase5::kInstructionsAfterStart + phase5::kFirstWordAfterInstructions;
// These checks tie the header's timeline to its constants: instructions at 5.1 s, first word drawn
// at 9.8 s, touches on at 14.8 s, which is 5.0 s after the draw. Changing one of the constants
// stops the build until the times here are changed too.
static_assert(sameTime(kAfterLoadingDelay + phase5::kInstructionsAfterStart, 5.1f));
static_assert(sameTime(kFirstWord, 9.8f));
static_assert(sameTime(kFirstWord + phase5::kWordShownAfterDraw + phase5::kWordHiddenAfterShown + phase5::kTouchesAfterHidden,
                       14.8f));

namespace {

constexpr const char* kTag = "phase5";
// The game's name in the learning record (its class name).
constexpr const char* kGame = "phase5";
constexpr const char* kInstructions = "LET'S FEED THE DOG TO MAKE DOG FOOD BUILD THE WORDS BY DRAGGING THE LETTERS .mp3";
constexpr const char* kFont = "Arial Rounded MT Bold";

// Where the target pipes stand for a word of n letters, the pieces' horizontal scale factor, the
// scale of their letters, their vertical scale factor and the z-orders of the targets (the first,
// counting down) and of pipe 1. A word of one letter keeps the z-orders as they are (z 0 below).
struct LengthLayout {
    // Width factor shared by pieces and targets, so that a placed piece has the width of its pipe.
    // It falls from 2.35 for one letter to 0.33 for nine.
    float pieceScale;
    // Target centres from left to right, in the layout units that atPos converts. The row needs
    // one entry per letter, and its x values also serve as the places of the scrambled pieces
    // below.
    std::vector<eng::Vec2> slots;
    // Applied to the letter inside its piece, so it multiplies with the piece's own scale: for one
    // letter the width comes to about 2.35 * 0.5 = 1.18, for nine letters to about 0.33 * 1.1 =
    // 0.36.
    float letterScaleX, letterScaleY;
    float pieceVertical;
    // Target i gets this value minus i, so each pipe is drawn over its right neighbour: a
    // three-letter word gives 7, 6, 5.
    int firstTargetZ;  // 0: unchanged
    int pipe1Z;
};

// Row n - 1 belongs to words of n letters. The clamp sends 0 to the one-letter row and too long a
// word to the last row, so the lookup stays inside the table. The table is static, so the returned
// reference stays valid.
const LengthLayout& layoutFor(int n) {
    static const LengthLayout kLayouts[phase5::kLongestWord] = {
        {2.35f, {{500, 595}}, 0.5f, 0.8f, 1.0f, 0, 0},
        {1.45f, {{376, 595}, {736, 595}}, 0.7f, 0.7f, 1.0f, 7, 5},
        {0.99f, {{314, 595}, {558, 595}, {800, 595}}, 0.8f, 0.8f, 0.98f, 7, 4},
        {0.72f, {{285, 594}, {464, 594}, {643, 594}, {822, 593}}, 0.9f, 0.9f, 1.0f, 9, 5},
        {0.6f, {{270, 595}, {417, 595}, {565, 594}, {712, 594}, {858, 594}}, 0.9f, 0.9f, 1.0f, 9, 4},
        {0.5f, {{258, 596}, {382, 596}, {506, 595}, {629, 595}, {752, 594}, {870, 594}}, 1.16f, 1.0f, 0.9f, 9, 3},
        {0.42f,
         {{246, 597}, {350, 597}, {453, 597}, {557, 597}, {660, 597}, {764, 598}, {866, 597}},
         0.9f, 0.7f, 1.1f, 9, 2},
        {0.36f,
         {{240, 595}, {330, 595}, {420, 595}, {509, 595}, {599, 595}, {688, 595}, {779, 595}, {866, 595}},
         1.1f, 0.9f, 0.7f, 10, 2},
        {0.33f,
         {{235, 595}, {317, 595}, {398, 595}, {479, 596}, {561, 595}, {642, 596}, {724, 597}, {804, 596}, {886, 596}},
         1.1f, 0.9f, 0.7f, 11, 2},
    };
    return kLayouts[std::clamp(n, 1, phase5::kLongestWord) - 1];
}

// The two scrambles of each word length: slot by slot from left to right, the piece resting there.
struct Scramble {
    // The parity of a random number picks one of the two in lower_pipe_set_position. Each list
    // must hold every piece number from 0 to n - 1 once; a missing number would leave that piece
    // with its place from an earlier word.
    std::vector<int> odd, even;
};

// Read a row as slot to piece: {1, 0, 2} puts piece 1 in the left slot, piece 0 in the middle and
// piece 2 on the right, so the pieces of CAT lie as A, C, T.
const Scramble& scrambleFor(int n) {
    static const Scramble kScrambles[phase5::kLongestWord] = {
        {{0}, {0}},
        {{1, 0}, {0, 1}},
        {{1, 0, 2}, {1, 0, 2}},
        {{0, 3, 2, 1}, {2, 1, 3, 0}},
        {{3, 1, 4, 0, 2}, {4, 2, 0, 1, 3}},
        {{0, 5, 2, 4, 1, 3}, {5, 2, 0, 1, 4, 3}},
        {{3, 1, 4, 2, 6, 5, 0}, {6, 4, 2, 1, 0, 3, 5}},
        {{0, 7, 2, 5, 3, 4, 1, 6}, {7, 3, 4, 2, 5, 1, 6, 0}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    return kScrambles[std::clamp(n, 1, phase5::kLongestWord) - 1];
}

// The English text of a word as the string table holds it.
std::string englishWord(int type, int index) { return TeskMultiLanguageString1(wordKey(type, index)); }

// Counts bytes, which equals letters for plain English text. Empty text is refused as well,
// because a word needs at least one piece to be completed.
bool fitsThePieces(const std::string& text) {
    return !text.empty() && text.size() <= static_cast<size_t>(phase5::kLongestWord);
}

// Changes the opacity in one step inside a sequence, where FadeTo would pass through the values
// between. The callback holds a bare pointer; in each use here the node is the one running the
// sequence.
eng::FiniteActionPtr opacityAtOnce(eng::Node* node, uint8_t opacity) {
    return eng::CallFunc::create([node, opacity] { node->setOpacity(opacity); });
}

}  // namespace

phase5::phase5()
    : GameSceneFrame({.screenName = "Lumirrow_phase5",
                      .gameNumber = 5,
                      .panelGlobal = &p5_setting,
                      .panelPrevious = true,
                      .panelNext = true,
                      .panelMode = 2,
                      .panelZOrder = 100,
                      .backKeyOffOnLeaving = true}) {}

std::shared_ptr<eng::Scene> phase5::createScene() { return eng::sceneWith<phase5>(); }

std::shared_ptr<phase5> phase5::create() { return eng::createNode<phase5>(); }

// The order matters: the particles and the settings panel must exist before anything uses them,
// and the scene must be built before its buttons are moved and the puppy's timer starts. If either
// of the first two cannot be made, init fails before the scene is built.
bool phase5::init() {
    eng::audio().stopAllEffects();

    particles = ParticleSetup::addTo(*this, &p5_part_call);
    if (!particles) return false;
    if (!createSettingPanel()) return false;
    configurePanel();

    demoClass::TESKPromotion_ShowHomeScreenPopup(false);
    GoogleAnalytics::sendScreen(frameSettings().screenName);

    setKeypadEnabled(false);

    buildScene();
    // Moves the whole layer on the wide display. The builders answer this by subtracting I5_Width
    // from the x of what belongs at the left edge (score, home, help) and adding it for the voice
    // button at the right.
    if (isIphone5) setPositionX(getPositionX() + I5_Width);
    // Controls the wide display's shifts push past the right edge, pulled back inside.
    keepInsideScreen(*voiceButton);
    keepInsideScreen(*homeButton());
    startPuppyMoves(kDogMoveEvery);

    setTouchEnabled(false);
    beginWordRound();  // the game's ten words are one round of the word draws
    scheduleAfterLoading<&phase5::background_create>();
    startViewShrink();
    return true;
}

void phase5::configurePanel() {
    // Used without a null check, so this may run only after createSettingPanel has succeeded, as
    // in init.
    SettingPanel* panel = settingPanel();
    // The next-game button sits under the gear, the previous-game button a little lower.
    if (eng::MenuItemImage* next = panel->nextButton()) {
        const eng::Vec2 gear = panel->button(1) ? panel->button(1)->getPosition() : panel->gearPlace();
        next->setPosition(gear.x, gear.y - 100 * POSY());
    }
    if (eng::MenuItemImage* previous = panel->previousButton())
        previous->setPositionY(previous->getPositionY() - 50 * POSY());
}

// Nodes with the same z-order are drawn in the order they are added, so the sequence of these
// calls is part of the picture. The puppy is added before the pieces, the score and the buttons.
void phase5::buildScene() {
    buildMachine();
    buildWordWindow();

    // The puppy and its shadow, mirrored.
    const SkeletonPair dog = addPuppy(*this, {.at = atPos(1022, 181), .skin = "default"});
    puppy = dog.body;
    puppyShadow = dog.shadow;

    buildPieces();
    buildScore();
    buildVoiceAndStars();
    buildButtons();
    buildCompletion();
}

void phase5::buildMachine() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    // Background and machine panel.
    if (isIphone5) {
        auto back = eng::Sprite::create("p5_BG_Back_Part_iphone5.png");
        back->setPosition(W / 2, H / 2);
        // The shared pointer is local; after addChild the scene keeps the node alive and the
        // member is just a plain pointer to it. The other nodes built here follow the same
        // pattern.
        background = back.get();
        addChild(back, 0);
        auto panel = eng::Sprite::create("p5_Panel_iphone5.png");
        panel->setPosition(W / 2, H / 2);
        machinePanel = panel.get();
        addChild(panel, 0);
    } else {
        auto back = eng::Sprite::create("p5_BG_Back_Part_ipad.png");
        back->setPosition(W / 2, H / 2);
        setScaledBy(*back, 1);
        background = back.get();
        addChild(back, 1);
        auto panel = eng::Sprite::create("p5_Panle_ipad.png");
        panel->setPosition(W / 2, H / 2);
        setScaledBy(*panel, 1);
        machinePanel = panel.get();
        // The panel is at z 2 and the background at z 1. The gears are also at z 1 but are added
        // later, so in this layout they appear between the two.
        addChild(panel, 2);
    }

    // Gears (decoration only: nothing ever turns them).
    struct SmallGear {
        float x, y, scale;
    };
    const SmallGear small[10] = {{50, 690, 0.9f},  {339, 607, 0.8f}, {156, 491, 0.8f}, {298, 396, 0.5f},
                                 {238, 229, 0.7f}, {606, 665, 1.1f}, {547, 365, 1.1f}, {797, 464, 0.65f},
                                 {895, 677, 0.5f}, {907, 316, 0.7f}};
    for (int i = 0; i < 10; ++i) {
        auto gear = eng::Sprite::create("p5_Animation_Wheel_2.png");
        gear->setPosition(atPos(small[i].x, small[i].y));
        setScaledBy(*gear, small[i].scale);
        smallGears[i] = gear.get();
        addChild(gear, 1);
    }
    const eng::Vec2 large[5] = {{451, 525}, {379, 263}, {795, 607}, {737, 338}, {938, 510}};
    for (int i = 0; i < 5; ++i) {
        auto gear = eng::Sprite::create("p5_ANimation_Wheel_1.png");
        gear->setPosition(atPos(large[i].x, large[i].y));
        setScaledBy(*gear, 1);
        largeGears[i] = gear.get();
        addChild(gear, 1);
    }

    // Pipes 1..5.
    const eng::Vec2 pipePos[5] = {{1050, 601}, {555, 602}, {110, 577}, {110, 584}, {87, 310}};
    // The values leave room for the liquids: the pipe liquid at 13 lies between pipe 3 (12) and
    // pipe 4 (14), and the outlet liquid at 6 lies behind pipe 5 (11). Pipe 1 starts at 12 and is
    // moved back for each word of two or more letters by pipe_scale_and_pos.
    const int pipeZ[5] = {12, 12, 12, 14, 11};
    for (int i = 0; i < 5; ++i) {
        auto pipe = eng::Sprite::create(eng::formatv("p5_pipe%d.png", i + 1));
        pipe->setPosition(atPos(pipePos[i].x, pipePos[i].y));
        setScaledBy(*pipe, 1);
        pipes[i] = pipe.get();
        addChild(pipe, pipeZ[i]);
    }
}

void phase5::buildWordWindow() {
    // The word window with its liquid and the word.
    auto liquid = eng::Sprite::create("p5_Liqude_Animation_1.png");
    liquid->setPosition(atPos(554, 602));
    setScaledBy(*liquid, 1);
    liquid->setOpacity(0);
    windowLiquid = liquid.get();
    addChild(liquid, 4);
    auto window = eng::Sprite::create("p5_Retangle_Part.png");
    window->setPosition(atPos(548, 604));
    setScaledBy(*window, 1);
    window->setOpacity(0);
    wordWindow = window.get();
    addChild(window, 6);
    auto word = eng::Label::create("", kWordFont, 60);
    word->setTextColor(eng::Color3B::BLACK);
    word->setPosition(atPos(558, 604));
    setScaledBy(*word, 1);
    word->setOpacity(0);
    wordLabel = word.get();
    addChild(word, 7);

    // Pipe and outlet liquid, dog food.
    auto pipeFlow = eng::Sprite::create("p5_r_Liqude_Animation_0.png");
    pipeFlow->setPosition(atPos(111, 586));
    setScaledBy(*pipeFlow, 1);
    pipeLiquid = pipeFlow.get();
    addChild(pipeFlow, 13);
    auto outlet = eng::Sprite::create("p5_d_Liqude_Animation_0.png");
    outlet->setPosition(atPos(87, 310));
    setScaledBy(*outlet, 1);
    outletLiquid = outlet.get();
    addChild(outlet, 6);
    auto food = eng::Sprite::create("Dog_Food.png");
    // This place and the 0.5 scale below are also what the food's run in liquid_animation1 ends
    // on. That run sets no start of its own, so the two must agree or the first run would differ
    // from later ones.
    food->setPosition(atPos(86, 94));
    setScaledBy(*food, 0.5f);
    food->setOpacity(0);
    dogFood = food.get();
    addChild(food, 10);
}

void phase5::buildPieces() {
    // Letter pieces, each with its letter, and the target pipes, all out of sight.
    for (int i = 0; i < kPieces; ++i) {
        auto piece = eng::Sprite::create("p5_Pipe_On_Panel.png");
        piece->setPosition(kOutOfSight);
        setScaledBy(*piece, 1);
        pieces[i] = piece.get();
        addChild(piece, 5);
    }
    for (int i = 0; i < kPieces; ++i) {
        auto target = eng::Sprite::create("p5_Pipe_Front_Part.png");
        target->setPosition(kOutOfSight);
        setScaledBy(*target, 1);
        target->setOpacity(0);
        targets[i] = target.get();
        addChild(target, 5);
    }
    for (int i = 0; i < kPieces; ++i) {
        auto letter = eng::Label::create("", kWordFont, 80);
        letter->setTextColor(eng::Color3B::BLACK);
        letter->setPosition(155, 150);
        pieceLetters[i] = letter.get();
        // As a child the letter moves and scales with its piece, but it does not take over the
        // piece's opacity. placePiece depends on this when it hides the piece of a one-letter word
        // and leaves the letter showing.
        pieces[i]->addChild(letter, 7);
    }
}

void phase5::buildScore() {
    // Score: three boxes, the digits, the flying "+5" and the caption.
    const float boxX[3] = {27, 71, 115};
    for (int i = 0; i < 3; ++i) {
        auto box = eng::Sprite::create("p1_Score_Retangle.png");
        box->setPosition(atPos(boxX[i] - I5_Width, 739));
        setScaledBy(*box, 1);
        scoreBoxes[i] = box.get();
        addChild(box, 5);
    }
    auto digit = [this](float x) {
        auto label = createScoreDigit();
        label->setPosition(atPos(x - I5_Width, 738));
        setScaledBy(*label, 1);
        eng::Label* raw = label.get();
        addChild(label, 12);
        return raw;
    };
    // The labels run from right to left while scoreBoxes runs from left to right, so the ones
    // digit sits in scoreBoxes[2], where score_lable_change places its particles.
    onesLabel = digit(116);
    tensLabel = digit(70);
    hundredsLabel = digit(27);
    auto plus = createPlusFive(60);
    plus->setPosition(atPos(512 - I5_Width, 1100));
    setScaledBy(*plus, 1);
    plusFive = plus.get();
    addChild(plus, 12);
    auto caption = eng::Label::create(TeskMultiLanguageString("Score"), kFont, 45);
    caption->setTextColor(eng::Color3B::WHITE);
    caption->enableShadow({0, 0, 0, 150}, {4, 4});
    wrapText(*caption, 150, 0);
    caption->setPosition(atPos(212 - I5_Width, 739));
    setScaledBy(*caption, 1);
    scoreCaption = caption.get();
    addChild(caption, 7);
}

void phase5::buildVoiceAndStars() {
    // Voice button.
    auto voice = eng::Sprite::create("Voice_Buttons.png");
    voice->setPosition(atPos(974 + I5_Width, 83));
    setScaledBy(*voice, 1);
    voiceButton = voice.get();
    addChild(voice, 3);

    // Ten stars, filled from the right.
    const float starX[10] = {880, 839, 798, 761, 722, 682, 644, 602, 563, 525};
    const float starY[10] = {739, 740, 740, 740, 739, 740, 740, 741, 741, 741};
    for (int i = 0; i < kWordsPerGame; ++i) {
        auto star = eng::Sprite::create("p5_Star_Back.png");
        star->setPosition(atPos(starX[i], starY[i]));
        setScaledBy(*star, 1);
        stars[i] = star.get();
        addChild(star, 5);
    }
}

void phase5::buildButtons() {
    // Back (home) and help buttons.
    eng::Sprite* home = addHomeButton(1000);
    home->setPosition(atPos(40 - I5_Width, 665));
    home->setScale(0.8f * POSX(), 1.0f * POSY());
    eng::Sprite* help = addHelpButton(20);
    help->setPosition(atPos(141 - I5_Width, 665));
    setUniformlyScaledBy(*help, 1);

    // The hint hand.
    auto hand = eng::Sprite::create("Molvani Hand.png");
    hand->setPosition(atPos(49, -45));
    setScaledBy(*hand, 1);
    hand->setOpacity(0);
    hintHand = hand.get();
    addChild(hand, 20);
}

void phase5::buildCompletion() {
    // The completion popup, hidden by scale 0.
    auto popup = eng::Layer::create();
    popup->setPosition(0, 0);
    const struct {
        const char* file;
        float x, y;
    } popupParts[5] = {{"VoteView_BlackBGipad _1.png", 512, 384},
                       {"p1_transparent--mg.png", 543, 379},
                       {"p5_Level_Complate_Popup.png", 530, 393},
                       {"p5_YOU--ARE.png", 531, 454},
                       {"p5_THE-BEST!.png", 520, 364}};
    for (const auto& part : popupParts) {
        auto sprite = eng::Sprite::create(part.file);
        sprite->setPosition(atPos(part.x, part.y));
        setScaledBy(*sprite, 1);
        popup->addChild(sprite);
    }
    popup->setScale(0);
    completionPopup = popup.get();
    addChild(popup, 25);

    // The next button with its caption.
    auto next = eng::Sprite::create("Common_Next.png");
    next->setPosition(atPos(559, 142));
    setScaledBy(*next, 1);
    // The button is not part of the popup, so the popup's scale does not hide it; its opacity
    // does. onTouchesBegan also reads opacity 0 here as a sign that the game is still going on and
    // the puppy may be tapped.
    next->setOpacity(0);
    nextButton = next.get();
    addChild(next, 26);
    auto nextText = eng::Label::create(TeskMultiLanguageString("NEXT"), kFont, 30, eng::Size(550, 70));
    nextText->setTextColor(eng::Color3B{0, 0, 255});
    nextText->setPosition(next->getContentSize().width / 2, next->getContentSize().height / 2 - 15);
    wrapText(*nextText, kNextCaptionWidth, 70);  // a long word stays on the button
    nextText->setOpacity(0);
    nextLabel = nextText.get();
    next->addChild(nextText, 7);
}

// --- the start ------------------------------------------------------------------------------------

void phase5::background_create() {
    frameAfterLoading();
    if (SettingPanel* panel = settingPanel()) panel->setPositionX(panel->getPositionX() - I5_Width);
    scheduleOnce<&phase5::first_vocal>(kInstructionsAfterStart);
}

// Also called by the help button, to repeat the voice. The flag lets only the first call schedule
// a word; without it each help tap would replace the word being built.
void phase5::first_vocal() {
    eng::audio().playEffect(kInstructions, false);
    if (firstVocalPending == 1) {
        firstVocalPending = 0;
        scheduleOnce<&phase5::generate_lable>(kFirstWordAfterInstructions);
    }
}

// --- a word ---------------------------------------------------------------------------------------

void phase5::CheckType_lockOrNot5() { drawWordTypeContinuing(); }

// Leaves the chosen word in RandomWord_type, wordIndex and wordLabel. The type has to be settled
// by CheckType_lockOrNot5 before the index is drawn, because the test below looks up the text of
// each candidate under that type.
void phase5::drawWord() {
    RandomWord_type = randomFromOne(kWordTypeCount);
    CheckType_lockOrNot5();
    // Loads the type's exclusion flags into RabdomWord_get and draws an included index not used yet
    // in this game (under any type). Words the pieces cannot hold are passed over.
    wordIndex = drawWordIndex([this](int w) {
        // The range test comes first so that usedWord is not read outside its bounds; index 0 is
        // refused. Words are marked by index alone, so once word 12 of one type is used, word 12
        // of another type is passed over too.
        return w >= 1 && w < static_cast<int>(usedWord.size()) && usedWord[static_cast<size_t>(w)] == 0 &&
               fitsThePieces(englishWord(RandomWord_type, w));
    });

    std::string text = englishWord(RandomWord_type, wordIndex);
    ENG_LOGD(kTag, "Type =%d , nu Word=%d", RandomWord_type, wordIndex);
    if (text.empty()) {
        ENG_LOGW(kTag, "word %d of type %d has no text; showing its key", wordIndex, RandomWord_type);
        text = wordKey(RandomWord_type, wordIndex);
    }
    // This comes after the fallback to the key, so a long key is cut as well. generate_lable takes
    // the byte length as the number of pieces, and a longer text would run past the arrays of
    // pieces and targets.
    if (text.size() > static_cast<size_t>(kLongestWord)) {
        ENG_LOGW(kTag, "word %d of type %d (\"%s\") is longer than %d letters; using its first %d", wordIndex,
                 RandomWord_type, text.c_str(), kLongestWord, kLongestWord);
        text.resize(static_cast<size_t>(kLongestWord));
    }
    wordLabel->setString(text);

    // The letter-case style (English only). In capitals, word 32 of type 4 changes only in its
    // first five letters.
    if (LanguageID == kEnglish && var_touch_case == kCaseAllUpper && RandomWord_type == 4 && wordIndex == 32)
        wordLabel->setString(applyLetterCase(wordLabel->getString(), kCaseAllUpper, 5));
    else
        wordLabel->setString(shownLetterCase(wordLabel->getString()));
}

// Starts a word: clears the last one, draws and measures the new one, then works out slots and
// homes, which the animations below need. It is called by the timer from first_vocal and, for
// later words, at the end of the pipe's sequence in liquid_animation1. Touches stay off until
// set_touch.
void phase5::generate_lable() {
    voiceButton->setOpacity(255);
    placedCount = -1;
    setTouchEnabled(false);
    praiseVoice.setSoundFlag(1);
    // The machine sound plays in a loop from liquid_animation1 and would go on through the new
    // word if it were not stopped here.
    eng::audio().stopEffect(machineSoundId);
    pipeLiquid->setTexture("p5_r_Liqude_Animation_0.png");
    wordWindow->setOpacity(0);
    windowLiquid->setOpacity(0);
    outletLiquid->setOpacity(0);
    pipeLiquid->setOpacity(0);
    wordLabel->setOpacity(0);

    drawWord();

    // Read back from the label so that the pieces carry the letters in the case shown. The
    // letter's code becomes the tag that decides a match, so A (65) and a (97) count as different
    // letters.
    wordText = wordLabel->getString();
    wordLength = static_cast<int>(wordText.size());
    ENG_LOGD(kTag, "Word LEnght==%d", wordLength);
    pipe_scale_and_pos();
    lower_pipe_set_position();

    // Old actions are stopped first, or one left from the last word could still move a node.
    // Pieces start 900 below the slot row: from y 595 that is -305, under the screen, and they
    // rise to 95.
    for (int i = 0; i < kPieces; ++i) {
        pieces[i]->stopAllActions();
        pieces[i]->setPosition(homePos[i].x, homePos[i].y - 900 * POSY());
        targets[i]->stopAllActions();
        targets[i]->setPosition(kOutOfSight);
    }

    for (int i = 0; i < wordLength; ++i) {
        // Going through unsigned char keeps the tag from being negative. A letter's tag is also
        // different from 0, which placePiece uses to mark a filled pipe.
        const int c = static_cast<unsigned char>(wordText[static_cast<size_t>(i)]);
        eng::Sprite* target = targets[i];
        eng::Sprite* piece = pieces[i];
        target->setTag(c);
        target->setScaleX(pieceScale * POSX());
        target->setPosition(slotPos[i]);

        pieceLetters[i]->setString(eng::formatv("%c", c));
        pieceLetters[i]->setPosition(150, 90);
        // A loose piece is a fixed 0.06 narrower than its pipe: with POSX at 1, a three-letter
        // word gives 0.99 - 0.06 = 0.93. placePiece sets the full width again.
        piece->setScaleX(pieceScale * POSX() - 0.06f);
        // Opacity tells what a piece may do: 245 while it comes in, 255 loose and draggable, 254
        // placed, 250 when the word is complete. The touch handlers test for exactly 255, so the
        // small differences lock a piece with hardly any visible change.
        piece->setOpacity(245);
        piece->setTag(c);

        if (wordLength == 1) {
            pieceLetters[i]->setPosition(155, 90);
            piece->setTexture("single_pipe_new.png");
            // With one letter the target itself stays unseen and pipe 2 is shown in its place. The
            // target still accepts the piece, since onTouchesMoved looks at its tag and position
            // and not at its opacity.
            target->runAction(eng::Sequence::create({eng::DelayTime::create(3.8f), eng::FadeTo::create(0.5f, 0)}));
            pipes[1]->runAction(eng::Sequence::create({eng::DelayTime::create(3.8f), eng::FadeTo::create(0.5f, 255)}));
        } else {
            piece->setTexture("p5_Pipe_On_Panel.png");
            target->runAction(eng::Sequence::create({eng::DelayTime::create(3.8f), eng::FadeTo::create(0.5f, 255)}));
        }

        // Three waves: pieces 0, 3, 6 first, then 2, 5, 8, then 1, 4, 7.
        const float wave = static_cast<float>(3 - (i + 2) % 3) * 0.5f;
        // Piece 0 sets off at 3.5 + 0.5 = 4.0 s, piece 2 at 4.5 s and piece 1 at 5.0 s after the
        // draw. Touches also come on at 5.0 s, so the last wave is still moving then; the opacity
        // of 245 keeps it from being caught until the final step.
        piece->runAction(eng::Sequence::create({
            eng::DelayTime::create(3.5f),
            eng::DelayTime::create(wave),
            eng::EaseBackInOut::create(eng::MoveTo::create(0.5f, restingPlace(i))),
            SoundAction::create("Button entry.mp3", 0.26f),
            eng::DelayTime::create(0.3f),
            opacityAtOnce(piece, 255),
        }));
    }

    // The hint hand: from just right of piece 0's starting place up to the first target, for ever.
    hintHand->stopAllActions();
    hintHand->setScale(0.8f * SCALEXY());
    const eng::Vec2 start(homePos[0].x + 100 * POSX(), homePos[0].y - 900 * POSY());
    hintHand->setPosition(start);
    // The two actions run side by side. The hand already travels from the start, but on the first
    // word it stays transparent until 4.7 s have passed.
    hintHand->runAction(eng::Sequence::create({eng::DelayTime::create(4.7f), opacityAtOnce(hintHand, 255)}));
    hintHand->runAction(eng::RepeatForever::create(
        eng::Sequence::create({eng::MoveTo::create(1.0f, slotPos[0]), eng::Place::create(start)})));

    scheduleOnce<&phase5::main_lable_show>(kWordShownAfterDraw);
}

// Copies the layout for the word's length into pieceScale, slotPos, the letters and the z-orders.
// generate_lable reads pieceScale and slotPos right afterwards, so this must run before its loop.
void phase5::pipe_scale_and_pos() {
    const int n = std::clamp(wordLength, 1, kLongestWord);
    const LengthLayout& layout = layoutFor(n);
    pieceScale = layout.pieceScale;
    for (int i = 0; i < n; ++i) {
        slotPos[i] = atPos(layout.slots[static_cast<size_t>(i)].x, layout.slots[static_cast<size_t>(i)].y);
        pieceLetters[i]->setScale(layout.letterScaleX, layout.letterScaleY);
        pieces[i]->setScaleY(layout.pieceVertical * POSY());
        if (layout.firstTargetZ != 0) reorderChild(targets[i], layout.firstTargetZ - i);
    }
    if (layout.pipe1Z != 0) reorderChild(pipes[0], layout.pipe1Z);
}

// Fills homePos, the place in the upper row that each piece is tied to; restingPlace moves it down
// to where the piece really lies. It needs wordLength to be set for the new word.
void phase5::lower_pipe_set_position() {
    const int n = std::clamp(wordLength, 1, kLongestWord);
    const Scramble& scramble = scrambleFor(n);
    bool odd = false;
    if (n < kLongestWord) odd = (eng::random32() % 2) == 1;  // (a nine-letter word is never scrambled)
    const std::vector<int>& order = odd ? scramble.odd : scramble.even;
    if (n == 1) {
        homePos[0] = atPos(376, 595);
        return;
    }
    const LengthLayout& layout = layoutFor(n);
    for (int slot = 0; slot < n; ++slot) {
        const eng::Vec2 p = layout.slots[static_cast<size_t>(slot)];
        // The list goes from slot to piece and is turned round here. For four letters with {2, 1,
        // 3, 0}, piece 2 gets x 285, piece 1 gets 464, piece 3 gets 643 and piece 0 gets 822.
        homePos[static_cast<size_t>(order[static_cast<size_t>(slot)])] = atPos(p.x, p.y);
    }
}

// Used both for the way in and for sending a dropped piece back, so the two places agree. It lies
// 500 below the home: y 595 becomes 95. A single piece also moves 150 to the right, from x 376 to
// 526.
eng::Vec2 phase5::restingPlace(int piece) const {
    const eng::Vec2 home = homePos[static_cast<size_t>(piece)];
    if (wordLength == 1) return {homePos[0].x + 150 * POSX(), homePos[0].y - 500 * POSY()};
    return {home.x, home.y - 500 * POSY()};
}

void phase5::main_lable_show() {
    wordLabel->runAction(eng::Sequence::create(
        {eng::FadeTo::create(0.5f, 255), eng::DelayTime::create(2.1f), eng::FadeTo::create(0.5f, 0)}));
    // The id is kept so that the voice and help buttons can stop the word before they play
    // something else.
    wordSoundId = eng::audio().playEffect(currentWordSound(), false);
    // The game shows and says its words in English whatever the language.
    progress::learn::shown(kGame, {RandomWord_type, wordIndex}, kEnglish);
    progress::learn::heard(kGame, {RandomWord_type, wordIndex}, kEnglish);
    scheduleOnce<&phase5::main_lable_hide>(kWordHiddenAfterShown);
}

void phase5::main_lable_hide() {
    // Pipe 2 is drawn in front of the target pipes (z 12 against 11 at most), so it is cleared
    // from the row before dragging begins. liquid_animation1 fades it in again, and for a
    // one-letter word generate_lable does so earlier.
    pipes[1]->setOpacity(0);
    windowLiquid->setOpacity(0);
    scheduleOnce<&phase5::set_touch>(kTouchesAfterHidden);
}

void phase5::set_touch() { setTouchEnabled(true); }

std::string phase5::currentWordSound() const { return wordSoundEnglish(RandomWord_type, wordIndex); }

std::string phase5::letterSound(int piece) const {
    if (piece < 0 || piece >= wordLength) return {};
    const int c = static_cast<unsigned char>(wordText[static_cast<size_t>(piece)]);
    if (LanguageID == kEnglish && var_touch_case == kCaseAllUpper) {
        ENG_LOGD(kTag, "YEs 13 ");
        return eng::formatv("%c1.mp3", c);
    }
    if (LanguageID == kEnglish && var_touch_case == kCaseFirstUpper) {
        ENG_LOGD(kTag, piece == 0 ? "Not 13 And i==0" : "Not 13 And i!=0");
        // wordText already has its letter case, and capitals use the files with a 1 after the
        // letter: Cat gives C1.mp3, a.mp3 and t.mp3.
        return eng::formatv(piece == 0 ? "%c1.mp3" : "%c.mp3", c);
    }
    ENG_LOGD(kTag, "NO 13 ");
    return eng::formatv("%c.mp3", c);
}

// --- touches --------------------------------------------------------------------------------------

void phase5::showButtons(bool shown) {
    voiceButton->setVisible(shown);
    helpButton()->setVisible(shown);
}

// Ends on exactly sx, sy, so the caller must pass the node's normal scale or it would stay
// changed. The action lasts twice the given seconds, and the voice button uses that time to ignore
// further taps.
void phase5::pulse(eng::Node& node, float sx, float sy, float seconds) {
    node.runAction(eng::Sequence::create(
        {eng::ScaleTo::create(seconds, 1.2f * sx, 1.2f * sy), eng::ScaleTo::create(seconds, sx, sy)}));
}

void phase5::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());

        // Home is tested first and ends the handler, so a touch that leaves the game does not also
        // pick up a piece or start a sound.
        if (touchOnHomeButton(touch)) {
            homeButtonAction();
            return;
        }

        // Stops at wordLength because later entries can still hold the letters and tags of a
        // longer word. The loop goes on after a hit, so where two loose pieces overlap the one
        // with the higher number ends up selected.
        for (int i = 0; i < wordLength; ++i) {
            if (pieces[i]->getBoundingBox().containsPoint(p) && pieces[i]->getOpacity() == 255) pieceTouched(i);
            if (targets[i]->getBoundingBox().containsPoint(p) && targets[i]->getOpacity() == 255)
                eng::audio().playEffect("tap button.mp3");
        }

        // A running pulse means the last tap is still being answered. wordsDone is set to 10 at
        // the end of the game, which turns off this button and the help button although touches
        // come on again then.
        if (voiceButton->getBoundingBox().containsPoint(p) && voiceButton->getNumberOfRunningActions() == 0 &&
            wordsDone < 10) {
            eng::audio().stopEffect(wordSoundId);
            pulse(*voiceButton, POSX(), POSY(), 0.3f);
            wordSoundId = eng::audio().playEffect(currentWordSound(), false);
            progress::learn::heard(kGame, {RandomWord_type, wordIndex}, kEnglish);
        }

        eng::Sprite* help = helpButton();
        if (help->getBoundingBox().containsPoint(p) && help->getNumberOfRunningActions() == 0 && wordsDone < 10) {
            eng::audio().stopEffect(wordSoundId);
            // The closing fade changes nothing; it keeps the button busy for 4 s more.
            help->runAction(eng::Sequence::create({eng::ScaleTo::create(0.3f, 1.2f * SCALEXY()),
                                                   eng::ScaleTo::create(0.3f, SCALEXY()),
                                                   eng::FadeTo::create(4.0f, 255)}));
            first_vocal();
        }

        if (puppy->getBoundingBox().containsPoint(p) && dogReady == 1 && nextButton->getOpacity() == 0) puppyTapped();

        // The popup grows from 0 to 1.1 and settles at exactly 1.0, so the button answers only
        // once that has finished, about 1 s after the end begins.
        if (nextButton->getBoundingBox().containsPoint(p) && completionPopup->getScaleX() == 1.0f &&
            completionPopup->getScaleY() == 1.0f) {
            replayAfterTap();
            eng::audio().playEffect("tap button.mp3");
        }
    }
}

void phase5::pieceTouched(int piece) {
    eng::audio().playEffect("tap button.mp3");
    // This index is the only link between the three touch handlers: onTouchesMoved drags the piece
    // and onTouchesEnded puts -1 back. It is one value for all fingers.
    selectedPiece = piece;
    helpButton()->setVisible(false);
    if (SettingPanel* panel = settingPanel()) panel->HideSettingPanel();
    // The first touch on a piece puts the hint hand away for good.
    hintHand->stopAllActions();
    // generate_lable restarts the hand's movement and opacity for each word but not its
    // visibility, which is why it stays hidden on later words.
    hintHand->setVisible(false);
    hintHand->setPosition(kOutOfSight);

    // At most one letter sound in kLetterSoundEvery.
    if (letterSoundReady != 1) return;
    letterSoundReady = 0;
    scheduleOnce<&phase5::word_sound_method>(kLetterSoundEvery);
    eng::audio().playEffect(letterSound(piece), false);
}

void phase5::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const int s = selectedPiece;
        // After placePiece the opacity is no longer 255, so further movement of the same finger
        // leaves the placed piece where it is.
        if (s < 0 || s >= wordLength || pieces[s]->getOpacity() != 255) return;
        eng::Sprite* piece = pieces[s];
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        // The piece floats 80 units above the finger, over everything else.
        if (piece->getLocalZOrder() != 20) reorderChild(piece, 20);
        piece->setPosition(p.x, p.y + 80 * POSY());
        showButtons(false);
        // Any empty target pipe with the same letter takes it as soon as it comes close enough;
        // one piece fills one pipe.
        for (int i = 0; i < wordLength; ++i) {
            // The distance is measured from the piece, not the finger. With POSY at 1 and a slot
            // at y 595, a finger at y 460 holds the piece at 540, which is 55 away and snaps in.
            // Filled pipes have tag 0 and match nothing, so in EGG either G piece can take either
            // G pipe.
            if (targets[i]->getTag() == piece->getTag() &&
                piece->getPosition().distance(targets[i]->getPosition()) < 80 * POSY()) {
                placePiece(s, i);
                break;
            }
        }
    }
}

// Locks piece s into target i while the finger may still be down. The piece takes over the
// target's position, width and z-order, and the target is hidden behind it. Two timers follow: one
// for the praise and one to check whether the word is complete.
void phase5::placePiece(int s, int i) {
    eng::Sprite* piece = pieces[s];
    eng::Sprite* target = targets[i];
    target->setTag(0);
    eng::audio().playEffect("put sound.mp3");
    piece->setScale(pieceScale * POSX(), POSY());
    target->setOpacity(0);
    piece->setPosition(target->getPosition());
    reorderChild(piece, target->getLocalZOrder());
    placedCount += 1;
    particles->ResetParticle(false, {target->getPositionX(), target->getPositionY() + 30 * POSY()}, 0.002f);
    scheduleOnce<&phase5::appreciation>(kPraiseAfterPlace);
    scheduleOnce<&phase5::generate_lable_method_call>(kWordCheckAfterPlace);
    // Set with each placed letter, not when the word is drawn. The next draw comes only after the
    // word is complete, so the mark is in place by then.
    usedWord[static_cast<size_t>(wordIndex)] = 1;
    if (wordLength == 1) {
        // The piece goes; its letter stays, at the target.
        piece->setOpacity(0);
        pieceLetters[s]->setPosition(180, 90);
    } else {
        piece->setOpacity(254);
    }
}

void phase5::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    for (eng::Touch* touch : touches) {
        const eng::Vec2 p = convertToNodeSpace(touch->getLocation());
        ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f))", p.x / POSX(), p.y / POSY());
        if (SettingPanel* panel = settingPanel()) panel->ShowSettingPanel();
        showButtons(true);
        const int s = selectedPiece;
        if (s >= 0 && s < wordLength && pieces[s]->getOpacity() == 255) {
            // Let go close to an empty pipe of another letter: a wrong drop.
            for (int i = 0; i < wordLength; ++i)
                if (targets[i]->getTag() != 0 && targets[i]->getTag() != pieces[s]->getTag() &&
                    pieces[s]->getPosition().distance(targets[i]->getPosition()) < 80 * POSY()) {
                    // Only recorded; the piece simply goes back. Close slots can both be in reach:
                    // between x 235 and 317 in a nine-letter word a piece at 276 is 41 from each,
                    // and the break makes this one wrong drop instead of two.
                    progress::learn::wrongDrop(kGame, {RandomWord_type, wordIndex}, kEnglish);
                    break;
                }
            pieces[s]->setPosition(restingPlace(s));
            reorderChild(pieces[s], 5);
        }
        // A lifted finger holds no piece, placed or not; a later drag must start on a piece.
        selectedPiece = -1;
    }
}

void phase5::word_sound_method() { letterSoundReady = 1; }

void phase5::sound_flag_method() { praiseVoice.setSoundFlag(1); }

void phase5::dog_anim_manage_method() { dogReady = 1; }

// --- a placement and a completed word ---------------------------------------------------------------

void phase5::appreciation() {
    if (SettingPanel* panel = settingPanel()) panel->ShowSettingPanel();
    showButtons(true);
    // Re-armed by the voice's own sound_flag_method timer 1.6 s later.
    praiseVoice.praise(*this);
}

// Runs after each placement but goes on only for the last letter. placedCount starts at -1, so the
// three letters of CAT bring it to 0, 1 and 2, and 2 equals wordLength - 1.
void phase5::generate_lable_method_call() {
    if (placedCount != wordLength - 1) return;

    showButtons(true);
    for (eng::Sprite* piece : pieces) piece->setOpacity(wordLength == 1 ? 0 : 250);
    voiceButton->setOpacity(0);

    wordsDone += 1;
    progress::learn::wordBuilt(kGame, {RandomWord_type, wordIndex}, kEnglish);
    if (wordsDone >= 0 && wordsDone < kWordsPerGame) {
        eng::Sprite* star = stars[static_cast<size_t>(wordsDone)];
        star->setTexture("p5_Star.png");
        pulse(*star, POSX(), POSY(), 0.2f);
    }

    plusFive->setString("+5");
    flyPlusFiveIn(*plusFive, eng::ScaleTo::create(0.4f, 1.2f * POSX(), 1.2f * POSY()), eng::MoveTo::create(1.0f, atPos(512, 500)),
                  0.5f, [this] { incremntScore(); });

    // Back at -1 the count cannot equal wordLength - 1, so another check that is still pending
    // cannot count the same word twice.
    placedCount = -1;
    setTouchEnabled(false);
    scheduleOnce<&phase5::liquid_animation1>(kMachineAfterWord);
}

void phase5::incremntScore() {
    flyPlusFiveIntoScore(*plusFive, eng::ScaleTo::create(0.4f, 0.5f * POSX(), 0.5f * POSY()),
                         eng::MoveTo::create(0.6f, atPos(104, 740 + I5_Height)), atPos(385, 1100 + I5_Height));
    // The stored score goes up here, while the digits follow kScoreTextAfterFlight later in
    // score_lable_change. A game of ten words adds 50 points.
    score += 5;
    splitDigits(score, scoreDigits);
    scheduleOnce<&phase5::score_lable_change>(kScoreTextAfterFlight);
}

void phase5::score_lable_change() {
    showDigits(*hundredsLabel, *tensLabel, *onesLabel, scoreDigits);
    particles->ResetParticle(false, scoreBoxes[2]->getPosition(), 0.05f);
}

// Plays the machine for a completed word. The sequences on the different nodes run at the same
// time, but only the one on pipeLiquid carries the game on: its last step calls generate_lable or
// level_complete_method.
void phase5::liquid_animation1() {
    wordSoundId = eng::audio().playEffect(currentWordSound(), false);

    pipes[1]->runAction(eng::FadeTo::create(0.5f, 255));
    windowLiquid->runAction(eng::FadeTo::create(0.5f, 255));
    wordWindow->runAction(eng::FadeTo::create(0.2f, 255));
    wordLabel->runAction(eng::FadeTo::create(0.2f, 255));

    for (eng::Sprite* piece : pieces) piece->setOpacity(254);
    for (int i = 0; i < wordLength; ++i) {
        // The placed pieces have the z-orders of their targets, up to 11, and would cover the word
        // label at 7, so they go before the whole word is shown in the window.
        pieces[i]->setPosition(kOutOfSight);
        pieces[i]->setScaleX(POSX());
        targets[i]->setPosition(kOutOfSight);
        targets[i]->setScaleX(POSX());
    }

    windowLiquid->runAction(eng::Sequence::create({
        eng::FadeTo::create(0.5f, 255),
        eng::Animate::create({{"p5_Liqude_Animation_1.png", "p5_Liqude_Animation_2.png"}, 0.3f, 4}),
    }));

    // This sound loops until its id is stopped, by generate_lable for the next word or by
    // level_complete_method at the end.
    machineSoundId = eng::audio().playEffect("Machine sound.mp3", true);

    std::vector<std::string> pipeFrames, outletFrames;
    for (int f = 0; f <= 6; ++f) {
        pipeFrames.push_back(eng::formatv("p5_r_Liqude_Animation_%d.png", f));
        outletFrames.push_back(eng::formatv("p5_d_Liqude_Animation_%d.png", f));
    }
    std::vector<eng::FiniteActionPtr> flow = {
        eng::DelayTime::create(0.5f),
        eng::FadeTo::create(0.5f, 255),
        eng::Animate::create({pipeFrames, 0.3f, 1}),
    };
    // wordsDone is also the index of the last star lit, so 9 means the tenth word. The callback
    // then raises it to 10, the value at which the voice and help buttons stop answering.
    if (wordsDone == kWordsPerGame - 1) {
        flow.push_back(eng::CallFunc::create([this] {
            wordsDone = kWordsPerGame;
            voiceButton->setVisible(false);
        }));
        flow.push_back(eng::DelayTime::create(1.5f));
        flow.push_back(eng::CallFunc::create([this] { level_complete_method(); }));
    } else {
        flow.push_back(eng::DelayTime::create(2.0f));
        flow.push_back(eng::CallFunc::create([this] { generate_lable(); }));
    }
    pipeLiquid->runAction(eng::Sequence::create(std::move(flow)));

    outletLiquid->runAction(eng::Sequence::create({
        eng::DelayTime::create(0.7f),
        opacityAtOnce(outletLiquid, 255),
        eng::Animate::create({outletFrames, 0.3f, 1}),
    }));

    // The food's run takes 2.5 + 0.5 + 4 * 0.3 = 4.2 s, then it is hidden and put back at the
    // outlet ready for the next word.
    dogFood->runAction(eng::Sequence::create({
        eng::DelayTime::create(2.5f),
        opacityAtOnce(dogFood, 255),
        eng::MoveTo::create(0.5f, atPos(533, 440)),
        eng::ScaleTo::create(0.3f, 0.6f * POSX(), 0.6f * POSY()),
        eng::ScaleTo::create(0.3f, 0.5f * POSX(), 0.5f * POSY()),
        eng::ScaleTo::create(0.3f, 0.6f * POSX(), 0.6f * POSY()),
        eng::ScaleTo::create(0.3f, 0.5f * POSX(), 0.5f * POSY()),
        opacityAtOnce(dogFood, 0),
        eng::Place::create(atPos(86, 94)),
    }));

    setTouchEnabled(false);
}

void phase5::level_complete_method() {
    pipeLiquid->setTexture("p5_r_Liqude_Animation_0.png");
    outletLiquid->setTexture("p5_r_Liqude_Animation_0.png");  // (the empty first frame, as the pipe's)
    wordWindow->setOpacity(0);
    wordLabel->setOpacity(0);
    pipes[1]->setOpacity(255);
    windowLiquid->setOpacity(0);
    voiceButton->setVisible(false);

    completionPopup->runAction(eng::Sequence::create({eng::ScaleTo::create(0.5f, 1.1f), eng::ScaleTo::create(0.5f, 1.0f)}));
    eng::audio().playEffect("YOU ARE GENIUS.mp3", false);

    nextButton->setOpacity(255);
    nextLabel->setOpacity(255);
    nextButton->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(0.4f, 1.8f * POSX(), 1.8f * POSY()), eng::ScaleTo::create(0.4f, 2.0f * POSX(), 2.0f * POSY())})));

    eng::audio().stopEffect(machineSoundId);
    particles->ResetParticle(true, atPos(512, 384), 1.2f);

    if (SettingPanel* panel = settingPanel())
        if (eng::MenuItemImage* next = panel->nextButton())
            next->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(0.5f, 1.1f * SCALEXY()), eng::ScaleTo::create(0.5f, SCALEXY())})));

    // Touches are needed again for the NEXT button. The rest of the game stays quiet through its
    // own tests: the pieces are at 254, wordsDone is 10, and the visible NEXT button blocks the
    // puppy.
    setTouchEnabled(true);
}

// --- the puppy ------------------------------------------------------------------------------------

void phase5::startPuppyMoves(float interval) {
    schedule<&phase5::DogRndAnimation>(interval);
}

// Runs on the repeating timer and is also handed to tapPuppy. Stopping the old actions first makes
// the new move replace the last one, and handling body and shadow as a pair keeps them in step.
void phase5::DogRndAnimation() {
    const SkeletonPair dog{puppy, puppyShadow};
    dog.stopAllActions();
    // The random index is 0 to 7, so kPuppyMoves must have at least eight entries.
    queuePuppyMove(dog, kPuppyMoves[static_cast<size_t>(randomBelow(8))]);
}

void phase5::puppyTapped() {
    // Further taps on the puppy are ignored until dog_anim_manage_method, passed to tapPuppy
    // below, sets this back to 1.
    dogReady = 0;
    tapPuppy<&phase5::DogRndAnimation, &phase5::dog_anim_manage_method>(*this, {puppy, puppyShadow}, 1, kDogMoveAfterTap);
}
