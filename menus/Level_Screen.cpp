/*
 * Runs the game selection screen: game icons, word-group switches, a letter-case knob, and back
 * and language buttons. Timers build it in stages: init makes the buttons, AfterGEtValu loads the
 * stored switches, create_lower_panel shows them, and AfterLoading brings in the icons and moves
 * the buttons into view. Touches are tested against the bounding boxes of these sprites, whose raw
 * pointers are kept as members while the node tree holds the sprites. The switches live in
 * yes_button_show and tap_count, in the column picked by lblvalue, and changes are written to the
 * store at once.
 */
#include "menus/Level_Screen.hpp"

#include <cstdio>
#include <string>

#include "bridge/demoClass.hpp"
#include "effects/ParticleSetup.hpp"
#include "effects/SoundAction.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/MenuScreen.hpp"
#include "menus/SettingPanel.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"

namespace {

constexpr const char* kTag = "Level_Screen";
// An index in the numbering of LanguageID. Every other language uses the "Other" places below and
// has no letter-case selector.
constexpr int kEnglishLanguage = 13;

// Bottom centre of each game's icon, by game number 1..7.
constexpr eng::Vec2 kIconPlace[7] = {{267, 400}, {516, 400}, {760, 400}, {147, 133},
                                     {397, 133}, {641, 133}, {888, 133}};

// Word groups of the lower panel, switch t = 1..7 (7 = all words).
struct GroupPlace {
    // Looked up through TeskMultiLanguageString. The three "Grade" entries share a key because in
    // English the digit and suffix are separate labels; outside English their text is replaced by
    // kGradeKeys.
    const char* key;
    eng::Vec2 circleEnglish, labelEnglish, circleOther, labelOther;
};
constexpr GroupPlace kGroups[7] = {
    {"Pre-K", {173, 77}, {232, 77}, {129, 86}, {243, 87}},
    {"Kindergarden", {294, 77}, {403, 77}, {426, 86}, {543, 87}},
    {"Grade", {524, 77}, {626, 77}, {730, 86}, {830, 87}},
    {"Grade", {84, 32}, {196, 32}, {70, 30}, {180, 32}},
    {"Grade", {264, 32}, {369, 32}, {362, 30}, {470, 32}},
    {"Noun", {435, 32}, {500, 32}, {600, 30}, {685, 32}},
    {"All Words", {572, 32}, {657, 32}, {811, 30}, {900, 32}},
};
// Grade digits "1", "2", "3" and suffixes "st", "nd", "rd" of switches 3..5.
constexpr const char* kDigitText[3] = {"1", "2", "3"};
constexpr const char* kSuffixText[3] = {"st", "nd", "rd"};
// In English a grade is put together from three labels: for switch 3 the circle is at 524, the
// digit at 558, the suffix at 573 and the word at 626.
constexpr eng::Vec2 kDigitEnglish[3] = {{558, 79}, {119, 34}, {297, 34}};
// Outside English the digits themselves are not shown, but their x still decides where the grade
// labels start.
constexpr eng::Vec2 kDigitOther[3] = {{761, 90}, {104, 29}, {395, 29}};
constexpr eng::Vec2 kSuffixEnglish[3] = {{573, 75}, {139, 31}, {316, 31}};
constexpr eng::Vec2 kSuffixOther[3] = {{780, 87}, {131, 27}, {418, 27}};
// Outside English: the keys of the three grade labels, how far left of the digit's place a label
// starts and how wide it may be (the space up to the next circle).
constexpr const char* kGradeKeys[3] = {"Grade 1", "Grade 2", "Grade 3"};
// Switch 5 starts at 395 - 6 = 389 and may reach 389 + 180 = 569, short of the next circle at 600.
// A change to the lead, the width or the places needs this sum again.
constexpr float kGradeLabelLead = 6;
constexpr float kGradeLabelWidth = 180;
// The letter-case selector (English only).
constexpr const char* kCaseText[3] = {"ABC", "Abc", "abc"};
constexpr eng::Vec2 kCaseLabelEnglish[3] = {{782, 79}, {856, 79}, {932, 79}};

eng::Vec2 at(eng::Vec2 p) { return atPos(p.x, p.y); }

// Both numbers are single digits, so the keys stay distinct: switch 3 in column 1 is
// "yes_button_show31". Loading and saving share this function, and a changed format would no
// longer find the values already stored.
std::string switchKey(int t, int p) {
    char key[32];
    std::snprintf(key, sizeof key, "yes_button_show%d%d", t, p);
    return key;
}

std::string tapCountKey(int p) {
    char key[32];
    std::snprintf(key, sizeof key, "tap_count%d", p);
    return key;
}

// Needs at least one touch; the three touch handlers return early on an empty list before they
// call it.
eng::Vec2 firstTouchInLayer(const eng::Node& layer, const std::vector<eng::Touch*>& touches) {
    return layer.convertToNodeSpace(touches.front()->getLocation());
}

// The case knob's place for a letter-case value.
eng::Vec2 caseKnobPlace(int letterCase) {
    // 40, 30 and 20 are the left, middle and right stops, under "ABC", "Abc" and "abc". Any other
    // value, such as the 10 that marks a drag, falls back to the left end.
    switch (letterCase) {
        case 40: return atPos(785, 39);
        case 30: return atPos(856, 37);
        case 20: return atPos(928, 37);
        default: return atPos(786, 37);
    }
}

}  // namespace

std::shared_ptr<eng::Scene> Level_Screen::createScene() { return eng::sceneWith<Level_Screen>(); }

std::shared_ptr<Level_Screen> Level_Screen::create() { return eng::createNode<Level_Screen>(); }

bool Level_Screen::init() {
    // 1.
    Allowmul = false;
    eng::audio().stopAllEffects();
    // The back key stays off until keyPadTouch, which AfterLoading schedules 0.7 s after itself,
    // about 5.7 s from here.
    setKeypadEnabled(false);
    // Touches can arrive before the lower panel and the icons exist, so the touch handlers test
    // those pointers for null.
    setTouchEnabled(true);

    // 2..5. The particle layer, the background, the promotion's more button hidden, the in-game
    // panel (its loading screen covers this screen until AfterLoading).
    background_ = startMenuScreen(*this, {.particles = &level_PartCall,
                                          .background = "Level_BG.png",
                                          .wideBackground = "Level_BG_Iphone_5.png",
                                          .panel = &lvlsetting});

    // 6.
    var_touch_case = eng::store().getIntegerForKey("var_touch_case");

    // 7. Snow.
    auto snow = eng::ParticleSystem::create("FlashcardMainScreenSnow.plist");
    snow->setScale(POSX(), POSY());
    snow->setPosition(atPos(256, 0));
    snow_ = snow.get();
    addChild(snow);

    // 8. Back button, out of sight on the left until it flies in.
    auto back = eng::Sprite::create("stting_Pre.png");
    back->setPosition(POSX() * -300 - static_cast<float>(I5_Width), POSY() * 713);
    setUniformlyScaledBy(*back, isIphone5 ? 1.2f : 1.0f);
    // Created here and not in a later stage, so the touch handler and the timers can use the two
    // buttons without a null check.
    backButton_ = back.get();
    addChild(back);

    // 9. Language button, at the same place.
    auto language = eng::Sprite::create("Main_multi.png");
    language->setPosition(POSX() * -300 - static_cast<float>(I5_Width), POSY() * 713);
    setUniformlyScaledBy(*language, isIphone5 ? 1.35f : 1.15f);
    languageButton_ = language.get();
    addChild(language);

    // 10.
    startViewShrink();

    // 11.
    scheduleOnce<&Level_Screen::AfterGEtValu>(1.5f);
    // The stages follow one another: stored values at 1.5 s, the lower panel at 1.8 s and the
    // icons at 5.0 s.
    scheduleOnce<&Level_Screen::AfterLoading>(5.0f);
    return true;
}

// Copies both columns of switches and their counts from the store. Switch t of column p sits at t
// * 2 + p, so switch 3 of column 1 is entry 7 and the loop fills entries 2 to 15. The panel is
// scheduled from here, because showTick reads these values while it is being built.
void Level_Screen::AfterGEtValu() {
    auto& store = eng::store();
    for (int p = 0; p <= 1; ++p) {
        for (int t = 1; t <= 7; ++t) yes_button_show[t * 2 + p] = store.getIntegerForKey(switchKey(t, p));
        tap_count[p] = store.getIntegerForKey(tapCountKey(p));
    }
    scheduleOnce<&Level_Screen::create_lower_panel>(0.3f);
}

// Creates the sprites and labels first and places them afterwards, when the language decides
// between two sets of coordinates. The z-orders stack the parts: panel, track and knob at 1,
// circles, digits and case labels at 2, tick marks and group labels at 3.
void Level_Screen::create_lower_panel() {
    // 1. The panel.
    auto panel = eng::Sprite::create("level_popup.png");
    setScaledBy(*panel, 1);
    panel->setPosition(atPos(520, 2));
    panel_ = panel.get();
    addChild(panel, 1);

    // 2. Case track and knob.
    auto track = eng::Sprite::create("level_progressbar.png");
    setScaledBy(*track, 1);
    caseTrack_ = track.get();
    addChild(track, 1);
    auto knob = eng::Sprite::create("level_progressbar1.png");
    setScaledBy(*knob, 1);
    caseKnob_ = knob.get();
    addChild(knob, 1);

    // 3. Circles, tick marks and group labels.
    for (int t = 1; t <= 7; ++t) {
        auto circle = eng::Sprite::create("level_circle.png");
        setScaledBy(*circle, 1);
        circles_[t - 1] = circle.get();
        addChild(circle, 2);

        auto tick = eng::Sprite::create("level_tickmark.png");
        setScaledBy(*tick, 1);
        ticks_[t - 1] = tick.get();
        addChild(tick, 3);
        // Must come after ticks_ is filled, since showTick does nothing for a null entry.
        showTick(t);

        auto label = eng::Label::create("", "Impact", 30);
        setScaledBy(*label, 1);
        label->setColor(eng::Color3B::BLACK);
        groupLabels_[t - 1] = label.get();
        addChild(label, 3);
    }

    // 4. Texts of the group labels.
    for (int t = 1; t <= 7; ++t) {
        eng::Label& label = *groupLabels_[t - 1];
        label.setString(TeskMultiLanguageString(kGroups[t - 1].key));
        // Switch 2 gets more room for its text: in English its label is centred 403 - 294 = 109
        // units from its circle, against 59 for switch 1.
        if (t == 2) wrapText(label, 140, 75);
        else wrapText(label, 120, 75);
    }

    // 5. Grade digits and suffixes, case labels.
    auto makeLabel = [this](const char* text, float size) {
        auto label = eng::Label::create(text, "Impact", size);
        label->setColor(eng::Color3B::BLACK);
        setScaledBy(*label, 1);
        // The raw pointer stays valid after the local shared pointer is gone, because addChild
        // hands the label to the layer.
        eng::Label* raw = label.get();
        addChild(label, 2);
        return raw;
    };
    for (int i = 0; i < 3; ++i) gradeDigits_[i] = makeLabel(kDigitText[i], 30);
    for (int i = 0; i < 3; ++i) gradeSuffixes_[i] = makeLabel(kSuffixText[i], 25);
    for (int i = 0; i < 3; ++i) caseLabels_[i] = makeLabel(kCaseText[i], 30);

    // 6. Places for the active language.
    const bool english = LanguageID == kEnglishLanguage;
    for (int t = 1; t <= 7; ++t) {
        const GroupPlace& g = kGroups[t - 1];
        circles_[t - 1]->setPosition(at(english ? g.circleEnglish : g.circleOther));
        groupLabels_[t - 1]->setPosition(at(english ? g.labelEnglish : g.labelOther));
    }
    for (int i = 0; i < 3; ++i) {
        gradeDigits_[i]->setPosition(at(english ? kDigitEnglish[i] : kDigitOther[i]));
        gradeSuffixes_[i]->setPosition(at(english ? kSuffixEnglish[i] : kSuffixOther[i]));
        // The case labels, track and knob are still created outside English and only moved away,
        // so the pointers are set in every language.
        caseLabels_[i]->setPosition(at(english ? kCaseLabelEnglish[i] : kOutOfSight));
    }
    if (english) {
        caseTrack_->setPosition(atPos(856, 39));
        caseKnob_->setPosition(caseKnobPlace(var_touch_case));
    } else {
        caseTrack_->setPosition(at(kOutOfSight));
        caseKnob_->setPosition(at(kOutOfSight));
    }

    // 7. Each tick mark on its circle.
    for (int t = 1; t <= 7; ++t) ticks_[t - 1]->setPosition(circles_[t - 1]->getPosition());

    // 8. Outside English a grade is one label in the language's own words ("1. Klasse", "CP",
    // "الصف الأول"): the English digit and suffix before the word for "grade" would read
    // "1st Klasse". The label starts where the digit stands and keeps clear of the next circle.
    if (!english) {
        for (int i = 0; i < 3; ++i) {
            // Index 2 + i is switch 3 + i, so i = 0 is the label of switch 3, the first grade.
            eng::Label& label = *groupLabels_[2 + i];
            label.setString(TeskMultiLanguageString(kGradeKeys[i]));
            // Step 4 has already wrapped this label for a different text, so the fitting starts
            // again from the full size of 30.
            label.setFontSize(30);
            wrapText(label, kGradeLabelWidth, 75);
            // With the anchor at the left edge, x is where the text begins, whatever its length:
            // 761 - 6 = 755 for switch 3.
            label.setAnchorPoint({0, 0.5f});
            label.setPosition(at({kDigitOther[i].x - kGradeLabelLead, kGroups[2 + i].labelOther.y}));
            gradeDigits_[i]->setPosition(at(kOutOfSight));
            gradeSuffixes_[i]->setPosition(at(kOutOfSight));
        }
    }
}

// Shows or hides the tick of switch t, counted from 1, from the column lblvalue selects. It
// changes only the display, so yes_button_show has to be updated first, as setOn does in
// switchTapped.
void Level_Screen::showTick(int t) {
    if (eng::Sprite* tick = ticks_[t - 1]) tick->setVisible(yes_button_show[t * 2 + lblvalue] != 0);
}

// Ends the loading phase. It creates the icons, schedules what follows and removes the loading
// panel last, once everything behind it has been set up. Counted from here, the more button is
// shown at 0.5 s, the back key works at 0.7 s, the two buttons reach their places at 2.0 s and
// setTouch runs at 3.0 s.
void Level_Screen::AfterLoading() {
    // 1.
    eng::audio().setEffectsVolume(isEffect_SoundOn == 1 ? 1.0f : 0.0f);
    // 2.
    scheduleOnce<&Level_Screen::showmorelvl>(0.5f);
    // 3.
    CreateLevel();
    // 4.
    scheduleOnce<&Level_Screen::setTouch>(3.0f);

    // 5., 6. The two buttons fly in, spinning, to their places (pulled back inside the screen where
    // the wide display's shifts and larger buttons push them past the edge).
    const float inset = static_cast<float>(I5_Width);
    // shiftIntoScreen is given only the node, so the button is put at its resting place for the
    // measurement and then back at its start, from which the flight begins. A place at x = 20 with
    // a shift of 8 comes out as 28.
    auto restInside = [](eng::Node& button, eng::Vec2 place) {
        const eng::Vec2 start = button.getPosition();
        button.setPosition(place);
        place = place + shiftIntoScreen(button);
        button.setPosition(start);
        return place;
    };
    backButton_->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.5f),
         eng::EaseBackOut::create(
             eng::MoveTo::create(0.5f, restInside(*backButton_, {POSX() * 60 - inset, POSY() * 710})))}));
    backButton_->runAction(
        eng::Sequence::create({eng::RotateBy::create(0.3f, 360), eng::RotateBy::create(0.3f, 360)}));
    languageButton_->runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.5f),
         eng::EaseBackOut::create(
             eng::MoveTo::create(0.5f, restInside(*languageButton_, {POSX() * 170 - inset, POSY() * 710})))}));
    languageButton_->runAction(
        eng::Sequence::create({eng::RotateBy::create(0.3f, 360), eng::RotateBy::create(0.3f, 360)}));

    // 7.
    eng::audio().stopBackgroundMusic();
    eng::audio().playBackgroundMusic("LEVEL SCREEN.mp3", true);

    // 8.
    schedule<&Level_Screen::IdealBtnEffect>(4.0f);
    scheduleOnce<&Level_Screen::showMoreapp>(0.5f);
    scheduleOnce<&Level_Screen::keyPadTouch>(0.7f);

    // 9. The loading panel goes.
    if (auto panel = lvlsetting.lock()) panel->removeFromParent();
}

// Gives each icon two independent actions, the entry and the endless idle movement, which are
// timed so that they do not overlap. icons_ is filled here, so until this has run the touch
// handler passes over the icons.
void Level_Screen::CreateLevel() {
    const float s = SCALEXY();
    for (int i = 1; i <= 7; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "Level_%d.png", i);
        auto icon = eng::Sprite::create(file);
        icon->setScale(POSX() * 0.56f, POSY() * 0.56f);
        // The origin is the bottom centre, as the places in kIconPlace expect. It is set before
        // shiftIntoScreen measures the icon, because the anchor moves its box.
        icon->setAnchorPoint({0.5f, 0});
        icons_[i - 1] = icon.get();
        addChild(icon, 45);
        // The icon's place, pulled back inside the screen where the wide display's shifts push it out.
        icon->setPosition(at(kIconPlace[i - 1]));
        const eng::Vec2 place = icon->getPosition() + shiftIntoScreen(*icon);
        // The start is 1100 units below the final place: icon 1 goes from y = -700 to 400 when no
        // shift is needed. With a delay of i * 0.2 s and 1.5 s of movement, icon 1 arrives at 1.7
        // s and icon 7 at 2.9 s.
        icon->setPosition(place.x, place.y - POSY() * 1100);

        // Entry: one after another from below.
        icon->runAction(eng::Sequence::create(
            {eng::DelayTime::create(i * 0.2f), eng::EaseBackInOut::create(eng::MoveTo::create(1.5f, place))}));

        // Idle: every 10 s a double hop with a wobble and two pulses.
        auto pulse = eng::Sequence::create(
            {eng::ScaleTo::create(0.4f, s * 0.57f), eng::DelayTime::create(0.1f), eng::ScaleTo::create(0.4f, s * 0.56f)});
        // The parts of the Spawn run together and it lasts as long as the longest: two pulses of
        // 0.9 s make 1.8 s, against 1.0 s for the hop and the wobble. A full round therefore takes
        // 11.8 s. The hop has no offset, the wobble returns to 0 degrees and the pulse to 0.56, so
        // repeated rounds do not drift.
        auto idle = eng::Sequence::create(
            {eng::DelayTime::create(10.0f),
             eng::Spawn::create({eng::JumpBy::create(1.0f, {0, 0}, POSX() * 10, 2),
                                 eng::Sequence::create({eng::RotateTo::create(0.25f, -5), eng::RotateTo::create(0.5f, 5),
                                                        eng::RotateTo::create(0.25f, 0)}),
                                 eng::Repeat::create(pulse, 2)})});
        // The extra delay of i seconds staggers the icons: icon 1 first hops after 11 s and icon 7
        // after 17 s. Both are well past the entry, which also moves the icon and would otherwise
        // compete with the hop. At 11.8 s a round, the repeat count lasts for decades.
        icon->runAction(eng::Sequence::create(
            {eng::DelayTime::create(static_cast<float>(i)), eng::Repeat::create(idle, 99999999)}));
    }

    // The entry sounds, one per icon.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(1.0f),
         eng::Repeat::create(SoundAction::create("Button entry.mp3", 0.23f), 7)}));
}

// Rocks the two buttons in opposite directions. Out and back takes 2.0 + 2.0 = 4.0 s, the interval
// at which AfterLoading schedules it, and RotateTo aims at fixed angles, so no tilt builds up.
void Level_Screen::IdealBtnEffect() {
    backButton_->runAction(eng::Sequence::create({eng::RotateTo::create(2.0f, 15), eng::RotateTo::create(2.0f, 0)}));
    languageButton_->runAction(
        eng::Sequence::create({eng::RotateTo::create(2.0f, -15), eng::RotateTo::create(2.0f, 0)}));
}

// The delayed half of a tap on the back button, run 0.5 s later so that its animation can be seen.
// If no scene can be made, this screen simply stays, and the setTouch timer of the same tap turns
// touches on again.
void Level_Screen::Home_Redirect() {
    eng::audio().stopAllEffects();
    if (auto scene = makeScreen(ScreenId::Player_Selection_View))
        eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
}

// Needed after the language popup was closed with the back key, which clears only the open flag.
// The next touch on this screen schedules this call, and the game icons respond again 2.0 s later.
void Level_Screen::Allowmultidoen() { Allowmul = false; }

// Ends the short touch locks. Each tap that switches touches off also schedules this, with a delay
// to suit its animation, from 0.3 s for a word-group switch to 1.5 s for the language button.
void Level_Screen::setTouch() { setTouchEnabled(true); }

void Level_Screen::keyPadTouch() { setKeypadEnabled(true); }

void Level_Screen::showmorelvl() { demoClass::TESKPromotion_ShowMoreButton(); }

void Level_Screen::showMoreapp() { demoClass::TESKPromotion_ShowMoreButton(); }

// Taps act when the finger goes down, not when it lifts. The point is checked against each group
// of controls in turn, without leaving after a hit, so a control that must exclude a later one
// needs its own guard, as Allowmul does for the icons. The open popup stops everything here except
// the recording of the point.
void Level_Screen::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    touchPoint_ = firstTouchInLayer(*this, touches);
    if (isMultiLanguagePopupOpen) return;
    const eng::Vec2 p = touchPoint_;
    const float s = SCALEXY();

    // 1.
    if (Allowmul) scheduleOnce<&Level_Screen::Allowmultidoen>(2.0f);

    // 2. Back button.
    if (backButton_->getBoundingBox().containsPoint(p)) {
        demoClass::TESKPromotion_HideMoreButton();
        setTouchEnabled(false);
        eng::audio().stopAllEffects();
        eng::audio().playEffect("Other button.mp3");
        scheduleOnce<&Level_Screen::setTouch>(1.0f);
        // Either branch ends at the scale init gave the button, 1.0 or 1.2 times s, because the
        // touch test uses its bounding box. The language button below does the same with 1.15 and
        // 1.35.
        if (!isIphone5) {
            backButton_->runAction(eng::EaseBackOut::create(
                eng::Sequence::create({eng::ScaleTo::create(0.1f, s * 1.1f), eng::ScaleTo::create(0.1f, s)})));
        } else {
            backButton_->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.2f, s * 0.9f), eng::ScaleTo::create(0.2f, s * 1.2f)}));
        }
        // Drops a pending showmorelvl, which would bring back the more button just hidden above.
        unschedule<&Level_Screen::showmorelvl>();
        scheduleOnce<&Level_Screen::Home_Redirect>(0.5f);
    }

    // 3. Language button.
    if (languageButton_->getBoundingBox().containsPoint(p)) {
        setTouchEnabled(false);
        eng::audio().stopAllEffects();
        eng::audio().playEffect("Other button.mp3");
        scheduleOnce<&Level_Screen::setTouch>(1.5f);
        if (!isIphone5) {
            languageButton_->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.1f, s), eng::ScaleTo::create(0.1f, s * 1.15f)}));
        } else {
            languageButton_->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.1f, s * 1.1f), eng::ScaleTo::create(0.1f, s * 1.35f)}));
        }
        demoClass::TESKPromotion_HideMoreButton();
        // Creating the popup runs its init, which sets isMultiLanguagePopupOpen and Allowmul. The
        // icon loop below sees Allowmul at once, so the touch that opens the popup cannot also
        // start a game.
        auto popup = LanguageSelection::create();
        // Kept so that onKeyBackClicked can remove the popup; by then it may already have removed
        // itself, which is why lock() is tested there.
        lang = popup;
        addChild(popup, 100);
    }

    // 4. Game icons.
    for (int i = 1; i <= 7; ++i) {
        eng::Sprite* icon = icons_[i - 1];
        // An icon is null until CreateLevel has run.
        if (!icon || !icon->getBoundingBox().containsPoint(p) || Allowmul) continue;
        auto squash = eng::Sequence::create({eng::ScaleTo::create(0.1f, s * 0.46f), eng::ScaleTo::create(0.1f, s * 0.56f)});
        if (!hasGameScreen(i)) {
            // A game that is not in this build yet: the icon answers, nothing starts.
            icon->runAction(squash);
            eng::audio().playEffect("tap button.mp3");
            ENG_LOGI(kTag, "game %d is not available yet", i);
            continue;
        }
        unschedule<&Level_Screen::showmorelvl>();
        setTouchEnabled(false);
        scheduleOnce<&Level_Screen::setTouch>(1.0f);
        eng::audio().stopAllEffects();
        icon->runAction(squash);
        demoClass::TESKPromotion_HideMoreButton();
        // Set before makeGameScreen, so that the number is already right while the new scene is
        // being built.
        Selected_Level = i;
        eng::audio().playEffect("tap button.mp3");
        // The icon's position is its bottom edge, so the burst is raised by 80 units to start on
        // the picture.
        if (auto burst = level_PartCall.lock())
            burst->ResetParticle(false, {icon->getPositionX(), icon->getPositionY() + POSY() * 80}, 0);
        // When no scene comes back the player stays here, and the setTouch timer above ends the
        // touch lock after 1.0 s.
        if (auto scene = makeGameScreen(i)) eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
    }

    // 5. Word-group switches.
    for (int t = 1; t <= 7; ++t) {
        eng::Sprite* circle = circles_[t - 1];
        if (!circle || !circle->getBoundingBox().containsPoint(p)) continue;
        eng::audio().playEffect("tap button.mp3");
        // The lock of 0.3 s keeps a quick second tap from flipping the switch straight back.
        setTouchEnabled(false);
        scheduleOnce<&Level_Screen::setTouch>(0.3f);
        switchTapped(t);
    }

    // 6. Case knob.
    if (caseKnob_ && caseKnob_->getBoundingBox().containsPoint(p)) {
        eng::audio().playEffect("tap button.mp3");
        // 10 means that the knob is being dragged. It is never stored: onTouchesEnded replaces it
        // with 20, 30 or 40 before saving.
        var_touch_case = 10;
    }
}

// Flips switch t and keeps three rules, given a consistent start: the count equals the number of
// switches that are on, switch 7 is on exactly when 1 to 6 are, and at least one switch stays on.
// A count of 6 therefore occurs only in passing, as the sign that switch 7 has to follow. The
// steps below test the count after the previous step has changed it, so their order matters.
void Level_Screen::switchTapped(int t) {
    const int p = lblvalue;
    auto& store = eng::store();
    bool changed = false;
    auto setOn = [&](int k, int value) {
        // A reference into the column in use, so the array, the store and the tick mark change
        // together. An unchanged value returns early, and a tap that alters nothing causes no
        // flush.
        int& on = yes_button_show[k * 2 + p];
        if (on == value) return;
        on = value;
        store.setIntegerForKey(switchKey(k, p), value);
        showTick(k);
        changed = true;
    };
    auto setCount = [&](int value) {
        if (tap_count[p] == value) return;
        tap_count[p] = value;
        store.setIntegerForKey(tapCountKey(p), value);
        changed = true;
    };
    auto on = [&](int k) { return yes_button_show[k * 2 + p]; };

    if (on(t) == 0) {
        setCount(tap_count[p] + 1);
        // Turning on "all words" sets the count to 7 directly, so the test for 6 below fails and
        // its else branch finds switch t already on.
        if (t == 7) {
            setCount(7);
            for (int k = 1; k <= 7; ++k) setOn(k, 1);
        }
        // The last missing group was turned on: with five on, the count goes from 5 to 6 and then
        // to 7, because switch 7 comes on as well.
        if (tap_count[p] == 6) {
            setCount(7);
            setOn(t, 1);
            setOn(7, 1);
        } else {
            setOn(t, 1);
        }
    } else if (on(t) == 1) {
        // Turning off "all words" leaves switch 1 on as the one remaining group. The count of 1
        // then keeps both tests below from acting.
        if (t == 7) {
            setCount(1);
            for (int k = 2; k <= 7; ++k) setOn(k, 0);
        }
        // With a count of 1 this is skipped, so a tap on the only switch that is on changes
        // nothing.
        if (tap_count[p] > 1) {
            setCount(tap_count[p] - 1);
            setOn(t, 0);
        }
        // One group was taken out of the full set: a tap on switch 3 brings the count from 7 to 6,
        // then switch 7 goes off too and five remain, 1, 2, 4, 5 and 6.
        if (tap_count[p] == 6) {
            setCount(5);
            setOn(t, 0);
            setOn(7, 0);
        }
    }
    // One flush for the whole tap, so the stored switches and their count always agree.
    if (changed) store.flush();
}

void Level_Screen::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    touchPoint_ = firstTouchInLayer(*this, touches);
    if (var_touch_case != 10 || !caseKnob_) return;
    const float x = touchPoint_.x;
    // The knob follows the finger sideways only, at a fixed height. Beyond either end of the track
    // it waits at its last place instead of leaving the track.
    if (x > POSX() * 782 && x < POSX() * 930) caseKnob_->setPosition(x, POSY() * 37);
}

void Level_Screen::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    touchPoint_ = firstTouchInLayer(*this, touches);
    if (var_touch_case != 10 || !caseKnob_) return;
    // The finger decides, not the knob, so a release far to the right of the track still picks the
    // right stop. The limits 824 and 890 lie near the middles between the stops at 785, 856 and
    // 928: a release at 850 gives 30, one at 900 gives 20.
    const float x = touchPoint_.x;
    eng::Vec2 to;
    if (x > POSX() * 890) {
        to = atPos(928, 37);
        var_touch_case = 20;
    } else if (x > POSX() * 824) {
        to = atPos(856, 37);
        var_touch_case = 30;
    } else {
        to = atPos(785, 37);
        var_touch_case = 40;
    }
    caseKnob_->runAction(eng::MoveTo::create(0.1f, to));
    // init reads this key on the next visit, and caseKnobPlace then puts the knob at the same
    // stop.
    eng::store().setIntegerForKey("var_touch_case", var_touch_case);
    eng::store().flush();
}

// The first press only closes an open language popup and returns, so the back key stays on for the
// next one. Without a popup it leaves at once, without the 0.5 s wait of the back button.
void Level_Screen::onKeyBackClicked() {
    if (isMultiLanguagePopupOpen) {
        isMultiLanguagePopupOpen = false;
        if (auto popup = lang.lock()) popup->removeFromParent();
        demoClass::TESKPromotion_ShowMoreButton();
        return;
    }
    demoClass::TESKPromotion_HideMoreButton();
    // Switched off before the fade, so that a second press cannot start another scene change.
    setKeypadEnabled(false);
    eng::audio().stopAllEffects();
    if (auto scene = makeScreen(ScreenId::Player_Selection_View))
        eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
}
