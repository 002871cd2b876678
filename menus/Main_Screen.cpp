/*
 * Builds and runs the title screen. The init method lays out the background, clouds, buttons, two
 * skeleton characters and a title whose form depends on LanguageID, and it starts the timers that
 * drive everything afterwards. Touches then go through onTouchesBegan, which tests the title,
 * Play, language and settings in that order and stops at the first hit. The flags titleBusy,
 * playBlocked and isMultiLanguagePopupOpen decide which taps count, and one-shot timers clear the
 * first two. Leaving the screen goes through makeScreen and a one-second fade, while the language
 * popup is laid over this screen as a child.
 */
#include "menus/Main_Screen.hpp"

#include <cmath>
#include <string>

#include "bridge/demoClass.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/SettingPanel.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/StoredKeys.hpp"

using eng::Vec2;

namespace {

constexpr const char* kTag = "menus";

// The English title's pictures: nine letters that spell the game's name, and the word picture
// under them.
constexpr const char* kTitleLetterFormat = "title_letter_%d.png";
constexpr const char* kTitleWordFile = "title_word.png";

// The entry sound of a title piece: it starts when the action is reached and lasts `seconds`.
eng::FiniteActionPtr soundAction(const std::string& file, float seconds) { return SoundAction::create(file, seconds); }

// Scale-to in design factors: (s * POSX, s * POSY).
std::shared_ptr<eng::ScaleTo> scaleToScaled(float seconds, float s) {
    // The two axes scale separately, so s = 1 is the resting size of a title piece (POSX by POSY)
    // and 1.3 is 30 percent larger on both axes.
    return eng::ScaleTo::create(seconds, s * POSX(), s * POSY());
}

// Both points are in design coordinates and pass through atPos before use, so the table doesn't
// depend on the display size.
struct LetterEntry {
    Vec2 start;
    Vec2 final;
    // Seconds before the flight begins. The steps are 0.2 s, so the ninth letter leaves at 1.8 s
    // and, after a 1.0 s flight, lands at 2.8 s, just before the word picture starts at 3.0 s.
    float delay;
};

// Where each letter flies in from and lands, and when it starts.
constexpr LetterEntry kLetters[9] = {
    {{-100, 850}, {214, 403}, 0.2f}, {{-100, 850}, {319, 406}, 0.4f}, {{365, 1500}, {365, 459}, 0.6f},
    {{437, 1500}, {437, 439}, 0.8f}, {{508, 1500}, {508, 425}, 1.0f}, {{607, 1500}, {607, 420}, 1.2f},
    {{690, 1500}, {690, 442}, 1.4f}, {{766, 1500}, {766, 407}, 1.6f}, {{847, 1500}, {847, 393}, 1.8f},
};

// The modulo must equal the array length: with ten names, r = 13 gives index 3, "Left_side". When
// adding a name, change the array size, this modulo and the one in Boy_animation together, or the
// new entry is never picked.
const char* boyAnimation(uint32_t r) {
    static const char* const names[10] = {"Dance", "Down_cross_left_talk", "Happy", "Left_side", "Right_side",
                                          "Think", "cute_smile", "jump", "say_yes", "up"};
    return names[r % 10];
}

// This list differs from the boy's in names and order, so the same r can give another movement: 4
// is "clap_happy" here and "Right_side" there.
const char* girlAnimation(uint32_t r) {
    static const char* const names[10] = {"Dance", "Left_side", "Right_side", "Think", "clap_happy",
                                          "cute_smile", "idle", "jump", "say_yes", "up"};
    return names[r % 10];
}

}  // namespace

// Returns null for an ID without a picture, and multi_lang then falls back to a text label. ID 13
// also gives null here, but multi_lang handles it before asking.
const char* Main_Screen::titlePictureFor(int languageID) {
    switch (languageID) {
        case 2: return "title_Arabic.png";
        case 10: return "title_German.png";
        case 15: return "title_Spanish.png";
        case 19: return "title_French.png";
        case 21: return "title_Hindi.png";
        case 26: return "title_Japanese.png";
        case 29: return "title_Korean.png";
        case 34: return "title_Dutch.png";
        case 41: return "title_Russian.png";
        case 54: return "title_Chinese(Simplified).png";
        default: return nullptr;
    }
}

std::shared_ptr<eng::Scene> Main_Screen::createScene() { return eng::sceneWith<Main_Screen>(); }

std::shared_ptr<Main_Screen> Main_Screen::create() { return eng::createNode<Main_Screen>(); }

float Main_Screen::restScale() const { return (isIphone5 ? 1.2f : 1.0f) * SCALEXY(); }

bool Main_Screen::init() {
    // 1. The settings panel: its gear and buttons, top left; no loading screen here.
    SettingPanel* panel = SettingPanel::addTo(*this, &MainScreen_SettingPanel);
    panel->setSettingPanel(false, false, 0);
    panel->loading_screen_hide();

    // 2, 3, 4.
    initialiseStoreOrLoadPlayerState();
    // Stays true until Play is tapped, where onTouchesBegan clears it.
    MainPopup = true;
    eng::audio().stopBackgroundMusic();
    eng::audio().playBackgroundMusic("MAIN SCREEN.mp3", true);

    // 5, 6.
    titleBusy = true;
    // Keeps title taps out while the title is still entering: the last letter lands at 2.8 s and
    // the word picture reaches full size at 3.5 s, both before this 4.0 s mark.
    scheduleOnce<&Main_Screen::TitleComplate>(4.0f);
    playBlocked = true;
    scheduleOnce<&Main_Screen::DonePlay>(1.0f);
    scheduleOnce<&Main_Screen::setTouch>(2.0f);
    scheduleOnce<&Main_Screen::startVocal>(2.0f);
    // The back key stays off until keyPadTouch turns it on 3.0 s later.
    setKeypadEnabled(false);
    setTouchEnabled(true);

    // 7. Background; on the tall phone the wider picture, unscaled, and the whole screen moved right.
    background = addScreenBackground(*this, "Main_bg.png", "Main_bg_iphone5.png");
    // The panel's gear and the buttons that slide out of its place inside the screen where the
    // wide display's shifts push them past the edge (the tall phone held upright): the panel moves
    // by what the widest of them needs.
    eng::Vec2 shift;
    // Takes the largest shift on each axis, by size but with its sign kept, and moves the whole
    // panel once so that the buttons keep their spacing. Horizontal shifts of 12 and 30, for
    // example, move the panel by 30. A button that is null is passed over.
    for (int n = 1; n <= 5; ++n)
        if (eng::MenuItemImage* b = panel->button(n)) {
            const eng::Vec2 s = shiftIntoScreen(*b, this);
            if (std::fabs(s.x) > std::fabs(shift.x)) shift.x = s.x;
            if (std::fabs(s.y) > std::fabs(shift.y)) shift.y = s.y;
        }
    panel->setPosition(panel->getPosition() + shift);

    // 8. Rays, a turn every 15 s.
    auto r = eng::Sprite::create("Main_rays.png");
    r->setPosition(atPos(530, 457));
    setScaledBy(*r, 1);
    r->runAction(eng::RepeatForever::create(eng::RotateBy::create(15.0f, 360)));
    // The members keep plain pointers to the nodes, while addChild hands the node to the layer.
    // They stay usable only as long as the node remains in the tree.
    rays = r.get();
    addChild(r);

    // 9. Snow.
    auto s = eng::ParticleSystem::create("FlashcardMainScreenSnow.plist");
    setScaledBy(*s, 1);
    s->setPosition(atPos(256, 0));
    snow = s.get();
    addChild(s);

    // 10.
    Cloud_all();
    btn_all();

    // 11.
    startViewShrink();
    // One rock in btn_effect takes 2.0 s out and 2.0 s back, so this 4.0 s period starts the next
    // one as the last ends. A shorter period would make the turns overlap.
    schedule<&Main_Screen::btn_effect>(4.0f);

    // 12. The boy, mirrored, drops in after 0.5 s.
    auto b = eng::SkeletonAnimation::createWithJsonFile("boy.json", "boy.atlas");
    // The negative x scale does the mirroring; any later change of the boy's scale has to keep the
    // sign.
    b->setScale(-0.6f * POSX(), 0.6f * POSY());
    b->setAnimation(1, "Idle_Eb", true);
    b->setTimeScale(0.8f);
    b->setPosition(atPos(433, 1500));
    // The fall starts at 0.5 s and ends at 1.2 s; the girl's runs from 0.7 s to 1.4 s, so she
    // lands just after him.
    b->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.5f), eng::EaseBackOut::create(eng::MoveTo::create(0.7f, atPos(433, 433)))}));
    boy = b.get();
    addChild(b);

    // 13. The girl drops in after 0.7 s.
    auto g = eng::SkeletonAnimation::createWithJsonFile("girl.json", "girl.atlas");
    g->setScale(0.6f * POSX(), 0.6f * POSY());
    g->setAnimation(1, "idle_EB", true);
    g->setTimeScale(0.8f);
    g->setPosition(atPos(688, 1500));
    g->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.7f), eng::EaseBackOut::create(eng::MoveTo::create(0.7f, atPos(688, 468)))}));
    girl = g.get();
    addChild(g);

    // 14, 15, 16.
    schedule<&Main_Screen::Boy_animation>(7.0f);
    // With periods of 7 s and 8 s the two characters start a new movement at the same moment only
    // once every 56 s.
    schedule<&Main_Screen::Girl_animation>(8.0f);
    multi_lang();
    scheduleOnce<&Main_Screen::keyPadTouch>(3.0f);
    scheduleOnce<&Main_Screen::ShowCustomPopup>(1.0f);
    return true;
}

// --- one-shots --------------------------------------------------------------------------------------

void Main_Screen::TitleComplate() { titleBusy = false; }
void Main_Screen::DonePlay() { playBlocked = false; }
void Main_Screen::setTouch() { setTouchEnabled(true); }
void Main_Screen::keyPadTouch() { setKeypadEnabled(true); }
void Main_Screen::startVocal() { eng::audio().playEffect("Lumirrow.mp3"); }

// Runs once, 1.0 s after init. The back key repeats the same two calls when it closes the language
// popup, because opening that popup hides the button.
void Main_Screen::ShowCustomPopup() {
    demoClass::TESKPromotion_ShowMoreButton();
    demoClass::TESKPromotion_ShowHomeScreenPopup(true);
}

// --- building ---------------------------------------------------------------------------------------

void Main_Screen::Cloud_all() {
    struct Cloud {
        const char* file;
        Vec2 start;
        float delay;
        float seconds;
    };
    // All three cross the same distance, from x = -755 to 2000 in design units, so the time sets
    // the speed: about 138 units per second for 20 s and about 184 for 15 s.
    const Cloud table[3] = {
        {"Main_cloud1.png", {-755, 134}, 0.5f, 20.0f},
        {"Main_cloud2.png", {-755, 672}, 0.8f, 20.0f},
        {"Main_cloud1.png", {-755, 40}, 0.5f, 15.0f},
    };
    for (int i = 0; i < 3; ++i) {
        const Cloud& c = table[i];
        auto cloud = eng::Sprite::create(c.file);
        setScaledBy(*cloud, 1);
        const Vec2 start = atPos(c.start.x, c.start.y);
        cloud->setPosition(start);
        const Vec2 target = atPos(2000, c.start.y) + Vec2(0, static_cast<float>(I5_Height));
        // Place puts the cloud back at its start without a visible return flight. The delay is
        // inside the repeated sequence, so it recurs on every lap: the first cloud's lap takes 0.5
        // + 20 = 20.5 s.
        cloud->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::DelayTime::create(c.delay), eng::MoveTo::create(c.seconds, target), eng::Place::create(start)})));
        clouds[i] = cloud.get();
        addChild(cloud);
    }
}

void Main_Screen::btn_all() {
    // Each flies in to its place; a button on the screen already (the language and settings
    // buttons) comes to rest inside it where the wide display's larger buttons would reach past
    // the edge.
    auto enter = [](eng::Node& n, float delay, Vec2 target) {
        // Having a parent is what selects the correction, so the order of addChild and enter
        // matters. The language and settings buttons are added first and are corrected; Play is
        // added after its enter call and keeps its target unchanged.
        if (n.getParent()) {
            const Vec2 start = n.getPosition();
            // The node is put at its target just long enough to measure how far it would stick out
            // there, then returned to its start before any frame is drawn, so the flight still
            // begins off screen.
            n.setPosition(target);
            target = target + shiftIntoScreen(n);
            n.setPosition(start);
        }
        n.runAction(eng::Sequence::create(
            {eng::DelayTime::create(delay), eng::EaseBackOut::create(eng::MoveTo::create(0.8f, target))}));
    };

    auto multi = eng::Sprite::create("Main_multi.png");
    setUniformlyScaledBy(*multi, 1);
    multi->setPosition(atPos(-62, 714));
    if (isIphone5) setUniformlyScaledBy(*multi, 1.2f);
    languageButton = multi.get();
    addChild(multi);
    // With POSX = 1 and I5_Width = 0 this rests at x = 162 before any correction. A larger
    // I5_Width moves this button left and the settings button right, towards their own edges.
    enter(*multi, 0.6f, Vec2(POSX() * 62 + 100 - static_cast<float>(I5_Width), POSY() * 714));

    auto play = eng::Sprite::create("Main_play.png");
    setUniformlyScaledBy(*play, 1);
    play->setPosition(atPos(521, -100));
    enter(*play, 1.2f, atPos(521, 148));
    playButton = play.get();
    addChild(play, 1);

    auto setting = eng::Sprite::create("main_setting_button.png");
    setUniformlyScaledBy(*setting, 1);
    setting->setPosition(atPos(1300, 712));
    if (isIphone5) setUniformlyScaledBy(*setting, 1.2f);
    settingsButton = setting.get();
    addChild(setting);
    enter(*setting, 0.6f, Vec2(POSX() * 865 + static_cast<float>(I5_Width), POSY() * 714));
}

// Sets up exactly one kind of title: animated letters for ID 13, a picture where titlePictureFor
// has one, otherwise translated text. The pointers of the other kinds are not set here, and
// onTouchesBegan relies on that to tell which title was tapped.
void Main_Screen::multi_lang() {
    if (LanguageID == 13) {
        Title_all();
        schedule<&Main_Screen::card_layer>(2.0f);
        return;
    }
    if (const char* picture = titlePictureFor(LanguageID)) {
        auto p = eng::Sprite::create(picture);
        p->setPosition(atPos(509, 401));
        p->setScale(0);
        // The turn and the growth from zero run together for 0.5 s, so the picture spins into
        // place and ends upright after a full 360 degrees.
        p->runAction(eng::Spawn::create({eng::RotateBy::create(0.5f, 360), scaleToScaled(0.5f, 1)}));
        titlePicture = p.get();
        addChild(p, 20);
        return;
    }
    auto label = eng::Label::create(TeskMultiLanguageString("Lumirrow"), "Arial", 50);
    label->setPosition(atPos(538, 425));
    label->setTextColor(eng::Color3B::BLACK);
    wrapText(*label, 650, 100);
    label->setScale(0);
    label->runAction(scaleToScaled(0.5f, 1));
    titleLabel = label.get();
    addChild(label, 20);
}

// Panel, letters and word all hang on one layer so that card_layer can squeeze and lift them as a
// single piece, while Title_Tap still pulses each letter on its own.
void Main_Screen::Title_all() {
    auto layer = eng::Layer::create();
    titleLayer = layer.get();
    addChild(layer);

    // The panel behind the letters pops up first, then the letters fly in one by one.
    auto panel = eng::Sprite::create("popup.png");
    panel->setPosition(atPos(521, 399));
    panel->setScale(0);
    panel->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f),
                                            eng::EaseBackOut::create(scaleToScaled(0.5f, 1)),
                                            soundAction("alphabet entry.mp3", 0.23f)}));
    titlePanel = panel.get();
    titleLayer->addChild(panel);

    for (int i = 0; i < 9; ++i) {
        const LetterEntry& e = kLetters[i];
        // The files are numbered from 1, so index 0 loads title_letter_1.png and index 8 loads
        // title_letter_9.png.
        auto letter = eng::Sprite::create(eng::formatv(kTitleLetterFormat, i + 1));
        setScaledBy(*letter, 1);
        letter->setPosition(atPos(e.start.x, e.start.y));
        const float sound = i == 8 ? 0.1f : 0.23f;
        // After the delay, the turn, the sound and the flight start together. The sequence lasts
        // as long as its longest part, the 1.0 s flight, while the turn is over after 0.3 s.
        letter->runAction(eng::Sequence::create(
            {eng::DelayTime::create(e.delay),
             eng::Spawn::create({eng::RotateBy::create(0.3f, 360), soundAction("alphabet entry.mp3", sound),
                                 eng::EaseBackOut::create(eng::MoveTo::create(1.0f, atPos(e.final.x, e.final.y)))})}));
        titleLetters[i] = letter.get();
        titleLayer->addChild(letter, 1);
    }

    auto word = eng::Sprite::create(kTitleWordFile);
    word->setPosition(atPos(530, 329));
    word->setScale(0);
    word->runAction(eng::Sequence::create({eng::DelayTime::create(3.0f),
                                           eng::EaseBackOut::create(scaleToScaled(0.5f, 1)),
                                           soundAction("alphabet entry.mp3", 0.23f)}));
    titleWord = word.get();
    titleLayer->addChild(word, 1);
}

// --- animations -------------------------------------------------------------------------------------

void Main_Screen::card_layer() {
    if (!titleLayer) return;
    // Scheduled every 2.0 s, yet each run lasts 4.0 s: 2.0 s of waiting, 0.8 s of squeezing, a 0.2
    // s pause and a 1.0 s jump. The wait of one run covers the movement of the run before it, so
    // two runs never move the layer at once. Keep the wait equal to the period if either changes.
    titleLayer->runAction(eng::Sequence::create({eng::DelayTime::create(2.0f), eng::ScaleTo::create(0.2f, 0.9f),
                                                 eng::ScaleTo::create(0.2f, 1.0f), eng::ScaleTo::create(0.2f, 0.9f),
                                                 eng::ScaleTo::create(0.2f, 1.0f), eng::DelayTime::create(0.2f),
                                                 eng::JumpBy::create(1.0f, Vec2(0, 0), 10, 3)}));
}

void Main_Screen::Title_Tap() {
    eng::audio().playEffect("Lumirrow.mp3");
    auto pulse = [](eng::Node* n, float delay) {
        if (!n) return;
        n->runAction(eng::Sequence::create(
            {eng::DelayTime::create(delay), scaleToScaled(0.2f, 1.3f), scaleToScaled(0.2f, 1.0f)}));
    };
    // The pulses run along the name like a wave: the first letter starts at 0.2 s, the ninth at
    // 1.0 s, and the word follows at 1.3 s and ends at 1.7 s.
    for (int i = 0; i < 9; ++i) pulse(titleLetters[i], 0.2f + 0.1f * i);
    pulse(titleWord, 1.3f);
}

// Each swing ends at an absolute angle of 0, so repeated rocks don't add up to a lasting tilt.
void Main_Screen::btn_effect() {
    auto rock = [](eng::Node* n, float angle) {
        if (n) n->runAction(eng::Sequence::create({eng::RotateTo::create(2.0f, angle), eng::RotateTo::create(2.0f, 0)}));
    };
    rock(languageButton, -15);
    rock(playButton, -15);
    rock(settingsButton, 15);
}

void Main_Screen::Boy_animation() {
    const uint32_t r = eng::random32() % 10;
    // Clears what the last movement left in the pose before a new one starts on track 1, the track
    // that also carries the idle loop.
    boy->setToSetupPose();
    boy->setAnimation(1, boyAnimation(r), false);
    // Queued behind the one-shot movement, so the boy goes back to idling once it ends instead of
    // holding its last pose.
    boy->addAnimation(1, "Idle_Eb", true);
}

void Main_Screen::Girl_animation() {
    const uint32_t r = eng::random32() % 10;
    girl->setToSetupPose();
    girl->setAnimation(1, girlAnimation(r), false);
    girl->addAnimation(1, "idle_EB", true);
}

// If makeScreen gives nothing, the current screen simply stays.
void Main_Screen::NextLevel() {
    if (auto next = makeScreen(ScreenId::Player_Selection_View)) eng::director().replaceScene(next, eng::FadeTransition{1.0f});
}

// --- input ------------------------------------------------------------------------------------------

void Main_Screen::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    const Vec2 location = touches.front()->getLocation();
    // The buttons and the text or picture title are direct children of this layer, so they are
    // tested against this point. The letter panel sits inside titleLayer, which moves and scales,
    // so its test converts the raw location separately.
    touchPoint = convertToNodeSpace(location);
    // While the language popup is open, this screen's own buttons beneath it must not react.
    if (isMultiLanguagePopupOpen) return;

    // 1. The English title panel.
    if (titlePanel && !titleBusy && titlePanel->getBoundingBox().containsPoint(titleLayer->convertToNodeSpace(location))) {
        titleBusy = true;
        scheduleOnce<&Main_Screen::TitleComplate>(3.0f);
        scheduleOnce<&Main_Screen::setTouch>(3.0f);
        // The pulses run on the letters and the word, not on the layer, so stopping the layer's
        // actions just below doesn't cut them short.
        Title_Tap();
        // Stopping the squeeze or the jump half-way would leave the title shrunk or lifted for good
        // (each new jump starts where the last one stopped): put it back to rest first.
        titleLayer->stopAllActions();
        titleLayer->setScale(1.0f);
        titleLayer->setPosition(0, 0);
        // Every run of card_layer begins with a 2.0 s wait, so the layer can't move again before
        // the pulses end at 1.7 s.
        schedule<&Main_Screen::card_layer>(2.0f);
        return;
    }

    // 2. The title text, or else the title picture.
    eng::Node* title = titleLabel ? static_cast<eng::Node*>(titleLabel) : titlePicture;
    if (title && !titleBusy && title->getBoundingBox().containsPoint(touchPoint)) {
        titleBusy = true;
        scheduleOnce<&Main_Screen::TitleComplate>(3.0f);
        eng::audio().playEffect("Lumirrow.mp3");
        scheduleOnce<&Main_Screen::setTouch>(1.0f);
        // A squash, a stretch and a small hop, 0.9 s in all and well inside the 3.0 s for which
        // titleBusy blocks another tap. The last step returns to exactly (POSX, POSY), so repeated
        // taps don't change the size.
        title->runAction(eng::Sequence::create(
            {eng::DelayTime::create(0.1f), eng::ScaleTo::create(0.2f, 1.2f * POSX(), 0.9f * POSY()),
             eng::ScaleTo::create(0.2f, 0.85f * POSX(), POSY()), eng::JumpBy::create(0.2f, Vec2(0, 0), POSY() * 25, 1),
             eng::ScaleTo::create(0.2f, POSX(), POSY())}));
        return;
    }

    // 3. Play.
    if (playButton->getBoundingBox().containsPoint(touchPoint) && !playBlocked) {
        MainPopup = false;
        demoClass::TESKPromotion_HideMoreButton();
        // Cancels the promotion if it is still pending, so that it can't appear over the
        // departure.
        unschedule<&Main_Screen::ShowCustomPopup>();
        eng::audio().stopAllEffects();
        playButton->stopAllActions();
        auto burst = eng::ParticleSystem::create("ToolCompleteParticle.plist");
        burst->setPosition(playButton->getPosition());
        addChild(burst, 500);
        eng::audio().playEffect("particle.mp3");
        setTouchEnabled(false);
        scheduleOnce<&Main_Screen::setTouch>(1.0f);
        // The running rock was stopped above; this keeps a new one from starting and fighting with
        // the turns below.
        unschedule<&Main_Screen::btn_effect>();
        const float s = SCALEXY();
        playButton->runAction(eng::Sequence::create(
            {eng::ScaleTo::create(0.1f, 1.2f * s), eng::ScaleTo::create(0.1f, POSX(), 1.2f * POSY()),
             eng::ScaleTo::create(0.1f, 1.2f * POSX(), POSY()), eng::ScaleTo::create(0.1f, POSX(), 1.2f * POSY()),
             eng::ScaleTo::create(0.1f, s)}));
        // Runs beside the scaling sequence, since one changes position and angle and the other
        // only scale. The turns are absolute and end at 0, which also removes any tilt left by the
        // interrupted rock.
        playButton->runAction(eng::Spawn::create(
            {eng::JumpBy::create(1.0f, Vec2(0, 0), POSX() * 15, 1),
             eng::Sequence::create({eng::RotateTo::create(0.2f, -10), eng::RotateTo::create(0.4f, 10),
                                    eng::RotateTo::create(0.2f, 0)})}));
        // Touches are off for 1.0 s, so a second tap can't land in the 0.3 s before NextLevel
        // runs. The rest of the button's animation plays on into the fade.
        scheduleOnce<&Main_Screen::NextLevel>(0.3f);
        return;
    }

    // 4. Language: the popup over this screen.
    if (languageButton->getBoundingBox().containsPoint(touchPoint)) {
        setTouchEnabled(false);
        eng::audio().stopAllEffects();
        eng::audio().playEffect("Other button.mp3");
        scheduleOnce<&Main_Screen::setTouch>(1.5f);
        languageButton->runAction(
            eng::Sequence::create({eng::ScaleTo::create(0.2f, 0.9f * SCALEXY()), eng::ScaleTo::create(0.2f, restScale())}));
        demoClass::TESKPromotion_HideMoreButton();
        auto popup = LanguageSelection::create();
        // Kept as a weak reference: the layer owns the popup as its child, and onKeyBackClicked
        // can find out whether it still exists. Depth 100 puts it above the title at 20.
        lang2 = popup;
        addChild(popup, 100);
        return;
    }

    // 5. Settings.
    if (settingsButton->getBoundingBox().containsPoint(touchPoint)) {
        demoClass::TESKPromotion_HideMoreButton();
        setTouchEnabled(false);
        // Matters when makeScreen returns nothing: this screen then stays and accepts touches
        // again after 4.0 s.
        scheduleOnce<&Main_Screen::setTouch>(4.0f);
        eng::audio().stopAllEffects();
        eng::audio().playEffect("Other button.mp3");
        settingsButton->runAction(
            eng::Sequence::create({eng::ScaleTo::create(0.2f, 0.9f * SCALEXY()), eng::ScaleTo::create(0.2f, restScale())}));
        if (auto next = makeScreen(ScreenId::Setting_Screen)) eng::director().replaceScene(next, eng::FadeTransition{1.0f});
    }
}

void Main_Screen::onKeyBackClicked() {
    if (isMultiLanguagePopupOpen) {
        // The flag has to be cleared along with removing the popup, because onTouchesBegan ignores
        // every touch while it is set. If the popup has already gone, lock gives null and only the
        // flag and the promotion are restored.
        isMultiLanguagePopupOpen = false;
        if (auto popup = lang2.lock()) popup->removeFromParent();
        demoClass::TESKPromotion_ShowMoreButton();
        demoClass::TESKPromotion_ShowHomeScreenPopup(true);
        return;
    }
    ENG_LOGD(kTag, "Open Web View......");
    demoClass::getInstance();
    ENG_LOGD(kTag, "Back Key Click");
}
