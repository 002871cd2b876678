/*
 * Builds the screen where a player slot is chosen and named, then leads on to the game selection,
 * back to the main screen or into the language popup. The build steps run in init, later layers on
 * top of earlier ones, and two timers finish the start: CreatEditBox makes the name boxes, and
 * AfterLoading wakes the back key and takes the loading panel away. Touches are tested against the
 * bounding boxes of the characters and the two buttons. The flag isMultiLanguagePopupOpen is
 * shared with the popup and decides whether touches, name boxes and the back key serve this screen
 * or the popup.
 */
#include "menus/Player_Selection_View.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridge/demoClass.hpp"
#include "effects/ParticleSetup.hpp"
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

constexpr const char* kTag = "Player_Selection_View";

// A gear's endless turn, at 0.6 of its own pace.
eng::ActionPtr turning(float seconds, float degrees) {
    // RotateBy is relative, so the repeats join without a jump, and the sign of the degrees sets
    // the direction. At speed 0.6 a turn given as 3.5 s takes 3.5 / 0.6, about 5.8 s.
    return eng::Speed::create(eng::RepeatForever::create(eng::RotateBy::create(seconds, degrees)), 0.6f);
}

// The title's pulse.
eng::ActionPtr pulsing() {
    // ScaleTo goes to absolute scales, so they have to carry the screen factor themselves, and
    // each round ends at s again without drifting. The three half-second steps make 1.5 s, which
    // at speed 0.6 last 2.5 s.
    const float s = SCALEXY();
    return eng::Speed::create(
        eng::RepeatForever::create(eng::EaseBackOut::create(eng::Sequence::create(
            {eng::ScaleTo::create(0.5f, s * 0.95f), eng::ScaleTo::create(0.5f, s), eng::ScaleTo::create(0.5f, s)}))),
        0.6f);
}

// "at (x + I5_Width, y)" (sign +1) or "at (x - I5_Width, y)" (sign -1): the shift is added after scaling.
eng::Vec2 atShifted(float x, float y, float sign) {
    return eng::Vec2(POSX() * x + sign * static_cast<float>(I5_Width), POSY() * y);
}

}  // namespace

std::shared_ptr<eng::Scene> Player_Selection_View::createScene() { return eng::sceneWith<Player_Selection_View>(); }

std::shared_ptr<Player_Selection_View> Player_Selection_View::create() {
    return eng::createNode<Player_Selection_View>();
}

// The build steps draw on top of one another, so their order is also the stacking order: gears at
// the back, then the name boxes and characters, the title and the buttons.
bool Player_Selection_View::init() {
    // 1, 2.
    Allowmul = false;
    beginScreen(*this, "Lumirrow_Player_Selection_View");

    // 3..6. The particle layer, the background, the promotion's more button hidden, the in-game
    // panel (its loading screen covers this screen until AfterLoading).
    background_ = startMenuScreen(*this, {.particles = &player_partCall,
                                          .background = "Player_Selection_BG.png",
                                          .wideBackground = "Player_Selection_BG_iphone.png",
                                          .panel = &selssetting});

    // 7..9.
    buildGears();
    // Fills characters_, which onTouchesBegan uses without a null check, so this has to happen
    // before the screen can take a touch.
    buildNameBoxes();
    buildTitle();
    buildButtons();

    // 10.
    startViewShrink();

    // 11.
    scheduleOnce<&Player_Selection_View::CreatEditBox>(3.0f);
    // Runs 2 s after CreatEditBox, so the name boxes already stand in their places when the
    // loading panel is removed.
    scheduleOnce<&Player_Selection_View::AfterLoading>(5.0f);
    return true;
}

// Stacks the machine from back to front: back gears, middle gears, the front part, then the front
// gears on top of it. Each set is added, placed, scaled and then set turning. Moving a block
// changes what covers what, because the nodes are added without a z-order of their own.
void Player_Selection_View::buildGears() {
    const eng::Size W = My_ScreenSize;
    // 7. Back gears: created, placed, set turning.
    for (auto& gear : backGears_) {
        auto sprite = eng::Sprite::create("Player_Selection_BG_Gear.png");
        // The layer owns the sprite once it is added; the array keeps only a plain pointer, which
        // is good for as long as the gear stays a child of this layer.
        gear = sprite.get();
        addChild(sprite);
    }
    backGears_[0]->setPosition(atPos(333, 79));
    backGears_[1]->setPosition(atPos(577, 138));
    backGears_[2]->setPosition(atShifted(787, 81, +1));
    backGears_[3]->setPosition(atShifted(959, 181, +1));
    backGears_[4]->setPosition(atPos(108, 121));
    backGears_[5]->setPosition(atShifted(204, 692, -1));
    backGears_[6]->setPosition(atShifted(867, 703, +1));
    for (auto* gear : backGears_) setUniformlyScaledBy(*gear, 1);
    backGears_[0]->runAction(turning(3.5f, -360));
    // Gears 2 and 3 turn against the other five back gears.
    backGears_[1]->runAction(turning(3.5f, -360));
    backGears_[2]->runAction(turning(3.5f, 360));
    backGears_[3]->runAction(turning(3.5f, 360));
    backGears_[4]->runAction(turning(3.5f, -360));
    backGears_[5]->runAction(turning(3.5f, -360));
    backGears_[6]->runAction(turning(3.5f, -360));

    // Middle gears: pictures 1, 2, 3, 4, 4.
    constexpr int kMiddlePicture[5] = {1, 2, 3, 4, 4};
    // The picture number comes from the table and not from the index: n = 3 and n = 4 both load
    // "Player_Selection_Gear_4.png", so two gears share one picture.
    for (int n = 0; n < 5; ++n) {
        char file[48];
        std::snprintf(file, sizeof file, "Player_Selection_Gear_%d.png", kMiddlePicture[n]);
        auto sprite = eng::Sprite::create(file);
        middleGears_[n] = sprite.get();
        addChild(sprite);
    }
    middleGears_[0]->setPosition(atShifted(933, 34, +1));
    middleGears_[1]->setPosition(atShifted(128, 46, -1));
    middleGears_[2]->setPosition(atPos(511, 134));
    middleGears_[3]->setPosition(atShifted(88, 682, -1));
    middleGears_[4]->setPosition(atShifted(845, 682, +1));
    for (auto* gear : middleGears_) setUniformlyScaledBy(*gear, 1);
    middleGears_[0]->runAction(turning(4.2f, -360));
    // The first middle gear turns one way, the other four the opposite way.
    for (int n = 1; n < 5; ++n) middleGears_[n]->runAction(turning(4.2f, 360));

    // Front part.
    if (isIphone5) {
        // The wide picture is shown at its own size; only the other one is fitted to the screen
        // with setScaledBy.
        auto front = eng::Sprite::create("Player_Selection_Front_Part_iphone.png");
        front->setPosition(W.width / 2, POSY() * 370);
        frontPart_ = front.get();
        addChild(front);
    } else {
        auto front = eng::Sprite::create("Player_Selection_Front_Part.png");
        front->setPosition(W.width / 2, POSY() * 370);
        setScaledBy(*front, 1);
        frontPart_ = front.get();
        addChild(front);
    }

    // Front gears: each added as it is made; the 3.0 s turns, started last, decide the angle seen.
    for (auto& gear : frontGears_) {
        auto sprite = eng::Sprite::create("Player_Selection_Front_Part_Gear.png");
        gear = sprite.get();
        addChild(sprite);
    }
    frontGears_[0]->setPosition(atPos(124, 435));
    frontGears_[1]->setPosition(atPos(544, 280));
    frontGears_[2]->setPosition(atPos(875, 260));
    frontGears_[3]->setPosition(atPos(937, 423));
    frontGears_[4]->setPosition(atPos(413, 500));
    frontGears_[5]->setPosition(atPos(-8, 240));
    setUniformlyScaledBy(*frontGears_[0], 1);
    setUniformlyScaledBy(*frontGears_[1], 0.8f);
    setUniformlyScaledBy(*frontGears_[2], 0.6f);
    setUniformlyScaledBy(*frontGears_[3], 0.8f);
    setUniformlyScaledBy(*frontGears_[4], 0.6f);
    setUniformlyScaledBy(*frontGears_[5], 0.6f);
    for (int n = 0; n < 6; ++n) frontGears_[n]->runAction(turning(4.0f, n < 2 ? -360 : 360));
    // At speed 0.6 a 3.0 s turn takes 5 s. Gears 0 and 1 turn against the other four, and the
    // direction test has to match the one in the line above.
    for (int n = 0; n < 6; ++n) frontGears_[n]->runAction(turning(3.0f, n < 2 ? -360 : 360));
}

// Works in four passes instead of one per player, so that both pictures of a kind lie under both
// pictures of the next kind. Panels and characters use the same two points, which centres each
// character on its panel. The index k is the player slot in each array. The boxes that take the
// text are not made here but by CreatEditBox, which lays them over these pictures.
void Player_Selection_View::buildNameBoxes() {
    // Name-box pictures, character panels, edit icons, characters.
    constexpr eng::Vec2 kNameBox[2] = {{291, 213}, {707, 213}};
    constexpr eng::Vec2 kPanel[2] = {{290, 400}, {705, 400}};
    constexpr eng::Vec2 kEditIcon[2] = {{196, 215}, {612, 215}};
    constexpr eng::Vec2 kCharacter[2] = {{290, 400}, {705, 400}};
    for (int k = 0; k < 2; ++k) {
        auto box = eng::Sprite::create("Player_Selection_User_Name_Box.png");
        box->setPosition(atPos(kNameBox[k].x, kNameBox[k].y));
        setScaledBy(*box, 1);
        nameBoxPictures_[k] = box.get();
        addChild(box);
    }
    for (int k = 0; k < 2; ++k) {
        auto panelSprite = eng::Sprite::create("Player_Selection_Character_Panel.png");
        panelSprite->setPosition(atPos(kPanel[k].x, kPanel[k].y));
        setUniformlyScaledBy(*panelSprite, 1);
        characterPanels_[k] = panelSprite.get();
        addChild(panelSprite);
    }
    for (int k = 0; k < 2; ++k) {
        auto icon = eng::Sprite::create("Player_Selection_Edite_Name_Icone.png");
        icon->setPosition(atPos(kEditIcon[k].x, kEditIcon[k].y));
        setUniformlyScaledBy(*icon, 1);
        editIcons_[k] = icon.get();
        addChild(icon);
    }
    for (int k = 0; k < 2; ++k) {
        char file[48];
        // The picture files count from 1 while the slots count from 0, so slot 0 shows character
        // 1.
        std::snprintf(file, sizeof file, "Player_Selection_Character_%d.png", k + 1);
        auto sprite = eng::Sprite::create(file);
        sprite->setPosition(atPos(kCharacter[k].x, kCharacter[k].y));
        setUniformlyScaledBy(*sprite, 1);
        characters_[k] = sprite.get();
        addChild(sprite);
    }
}

void Player_Selection_View::buildTitle() {
    // 8. The title, twice: a coloured copy under a white one 5 units higher.
    const std::string title = TeskMultiLanguageString("Select a Character");
    auto labelA = eng::Label::create(title, "Debussy", 60);
    labelA->setColor(eng::Color3B{237, 5, 233});
    // Both copies need the same wrapping limits as well as the same text; otherwise a long
    // translation could break differently in each and the coloured copy would no longer sit under
    // the white one.
    wrapText(*labelA, 550, 130);
    labelA->setPosition(atPos(470, 677));
    setUniformlyScaledBy(*labelA, 1);
    titleA_ = labelA.get();
    addChild(labelA);
    auto labelB = eng::Label::create(title, "Debussy", 60);
    wrapText(*labelB, 550, 130);
    labelB->setPosition(atPos(470, 682));
    setUniformlyScaledBy(*labelB, 1);
    titleB_ = labelB.get();
    addChild(labelB);
    titleB_->runAction(pulsing());
    // Both pulses start in the same step with the same timing, which keeps the two copies the same
    // size while they move.
    titleA_->runAction(pulsing());
}

void Player_Selection_View::buildButtons() {
    // 9. Home and language buttons.
    auto home = eng::Sprite::create("home.png");
    home->setPosition(atShifted(60, 700, -1));
    // The tap animations in onTouchesBegan end on these same factors, 1.0 or 1.2 here and 1.15 or
    // 1.35 for the language button. Change them in both places, or a button keeps a different size
    // after its first tap.
    setUniformlyScaledBy(*home, isIphone5 ? 1.2f : 1.0f);
    homeButton_ = home.get();
    addChild(home);
    auto language = eng::Sprite::create("Main_multi.png");
    language->setPosition(atShifted(170, 700, -1));
    setUniformlyScaledBy(*language, isIphone5 ? 1.35f : 1.15f);
    languageButton_ = language.get();
    addChild(language);
}

void Player_Selection_View::CreatEditBox() {
    // 1.
    Player1 = eng::store().getStringForKey("Player1");
    Player2 = eng::store().getStringForKey("Player2");

    // 2., 3. The two name boxes.
    struct BoxSetup {
        eng::Vec2 at;
        eng::EditBox::InputMode mode;
        int tag;
        eng::EditBox::KeyboardReturnType returnType;
        const std::string& name;
    };
    // The tags are what editBoxEditingDidEnd goes by to pick the storage key: 10 for the first
    // player, 20 for the second. Each entry refers to the name string without copying it, so both
    // names have to be loaded before this table is used.
    const BoxSetup boxes[2] = {
        {{315, 215}, eng::EditBox::InputMode::ANY, 10, eng::EditBox::KeyboardReturnType::DONE, Player1},
        {{730, 215}, eng::EditBox::InputMode::SINGLE_LINE, 20, eng::EditBox::KeyboardReturnType::DEFAULT, Player2},
    };
    for (int k = 0; k < 2; ++k) {
        const BoxSetup& b = boxes[k];
        auto box = eng::EditBox::create(eng::Size(160, 45), eng::Scale9Sprite::create("textbox_img.png", {12, 12, 16, 16}));
        box->setPosition(atPos(b.at.x, b.at.y));
        box->setScale(POSX() * 1.13f, POSY());
        box->setFontColor(eng::Color3B::BLACK);
        box->setInputMode(b.mode);
        box->setDelegate(this);
        box->setTag(b.tag);
        box->setFont("Arial Rounded MT Bold", 27);
        box->setReturnType(b.returnType);
        box->setMaxLength(10);
        nameBoxes_[k] = box.get();
        // The z-order 5 lifts the box above the pictures of the screen, yet leaves it below the
        // language popup at 100 and the particle burst at 500.
        addChild(box, 5);
        // An empty name shows the translated prompt instead. The prompt is not set as text, so it
        // cannot be stored as the player's name.
        if (b.name.empty()) {
            box->setPlaceHolder(TeskMultiLanguageString("Your name"));
            box->setPlaceholderFont("Arial Rounded MT Bold", 27);
            if (LanguageID != 13) box->setFontSize(20);
        } else {
            box->setText(b.name);
        }
    }

    // 4.
    baseFontSize_ = 27.0f;
    // Started only now because the callback uses both entries of nameBoxes_ without a null check,
    // and they are null until the loop above has run.
    schedule<&Player_Selection_View::keepNameBoxesUnderThePopup>();
}

// Follows the popup's flag by polling, so it makes no difference whether the popup closed itself
// or the back key closed it. The isPaused tests make it act only when the state changes, not on
// every call.
void Player_Selection_View::keepNameBoxesUnderThePopup() {
    for (eng::EditBox* box : nameBoxes_) {
        if (isMultiLanguagePopupOpen && !box->isPaused()) box->pause();
        else if (!isMultiLanguagePopupOpen && box->isPaused()) box->resume();
    }
}

float Player_Selection_View::nameFontSize(float baseFontSize, size_t characters) {
    // With base 27, ten characters give 27 - (10 - 6) = 23, which is the smallest size a box with
    // a maximum length of 10 asks for. The count becomes a float before the subtraction, since an
    // unsigned count below six would wrap round to a huge number. Such a short count would give a
    // size above the base; editBoxTextChanged calls this only past six characters.
    const float size = std::trunc(baseFontSize - (static_cast<float>(characters) - 6.0f));
    return std::max(size, 1.0f);
}

void Player_Selection_View::editBoxEditingDidBegin(eng::EditBox* editBox) {
    // While the popup is open, neither the font nor the running sounds are touched.
    if (isMultiLanguagePopupOpen) return;
    if (isIphone || isIphone5) editBox->setFontSize(10);
    eng::audio().stopAllEffects();
    eng::audio().playEffect("enter your name.mp3");
}

void Player_Selection_View::editBoxTextChanged(eng::EditBox* editBox, const std::string& text) {
    if (isIphone || isIphone5) {
        editBox->setFontSize(10);
        editBox->setPlaceholderFontSize(10);
    }
    // Long names shrink so they stay inside the box. Counted in characters, so a name in a script
    // of several bytes a letter shrinks like any other.
    const size_t characters = eng::EditBox::characterCount(text);
    if (characters > 6) editBox->setFont("Arial Rounded MT Bold", nameFontSize(baseFontSize_, characters));
}

// Stores the name once editing is over, not at each keystroke. The box's tag decides the key, and
// a box with another tag stores nothing. An emptied box stores an empty name, so the next
// CreatEditBox shows the prompt again.
void Player_Selection_View::editBoxEditingDidEnd(eng::EditBox* editBox) {
    const std::string& text = editBox->getText();
    if (editBox->getTag() == 10) eng::store().setStringForKey("Player1", text);
    else if (editBox->getTag() == 20) eng::store().setStringForKey("Player2", text);
    eng::store().flush();
    ENG_LOGD(kTag, "End EditBox Text => %s", text.c_str());
}

void Player_Selection_View::editBoxReturn(eng::EditBox* editBox) {
    ENG_LOGD(kTag, "EditBox Text => %s", editBox->getText().c_str());
}

void Player_Selection_View::AfterLoading() {
    // 1.
    setKeypadEnabled(true);
    // The volume is set anew from the switch because SettingPanel::goToGame turns it down to 0
    // whatever the switch says.
    eng::audio().setEffectsVolume(isEffect_SoundOn == 1 ? 1.0f : 0.0f);
    // 2.
    schedule<&Player_Selection_View::IdealBtnEffectp>(4.0f);
    scheduleOnce<&Player_Selection_View::start_vocal>(0.5f);
    // selssetting is a weak pointer: if the panel is already gone, lock gives null and nothing
    // happens. Removing the panel takes its loading picture with it.
    if (auto panel = selssetting.lock()) panel->removeFromParent();
}

void Player_Selection_View::start_vocal() {
    // Brings back the promotion button that SettingPanel::init hid for the time of loading.
    demoClass::TESKPromotion_ShowMoreButton();
    eng::audio().playEffect("CHOOSE YOUR FAVORITE CHARACTER.mp3");
}

void Player_Selection_View::IdealBtnEffectp() {
    // The angles are absolute, so each wiggle ends upright. Its two halves of 2 s fill exactly the
    // 4 s between two calls from the schedule in AfterLoading.
    homeButton_->runAction(eng::Sequence::create({eng::RotateTo::create(2.0f, 15), eng::RotateTo::create(2.0f, 0)}));
    languageButton_->runAction(
        eng::Sequence::create({eng::RotateTo::create(2.0f, -15), eng::RotateTo::create(2.0f, 0)}));
}

void Player_Selection_View::LEvelScreen() {
    if (auto scene = makeScreen(ScreenId::Level_Screen)) eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
}

void Player_Selection_View::keyPadTouch() { setKeypadEnabled(true); }

void Player_Selection_View::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    // Only the first touch counts. It is converted to this layer's coordinates because the
    // bounding boxes of its children are given in them.
    touchPoint_ = convertToNodeSpace(touches.front()->getLocation());
    if (isMultiLanguagePopupOpen) return;
    const eng::Vec2 p = touchPoint_;
    const float s = SCALEXY();

    // 1. A character: that player plays.
    for (int k = 1; k <= 2; ++k) {
        eng::Sprite* who = characters_[k - 1];
        if (!who->getBoundingBox().containsPoint(p)) continue;
        // Characters are numbered 1 and 2 here, slots 0 and 1: a tap on the second character sets
        // lblvalue to 1. It is set before the change of screen is scheduled, so the choice stands
        // when the next screen is made.
        lblvalue = k - 1;
        eng::audio().playEffect("particle.mp3");
        auto burst = eng::ParticleSystem::create("ToolCompleteParticle.plist");
        burst->setPosition(who->getPosition());
        addChild(burst, 500);
        demoClass::TESKPromotion_HideMoreButton();
        // Touches go off at once, so a second tap cannot choose the other player or schedule
        // another change during the 0.2 s in which the burst and the sound begin.
        setTouchEnabled(false);
        scheduleOnce<&Player_Selection_View::LEvelScreen>(0.2f);
    }

    // 2. Home button.
    if (homeButton_->getBoundingBox().containsPoint(p)) {
        demoClass::TESKPromotion_HideMoreButton();
        if (!isIphone5) {
            homeButton_->runAction(eng::EaseBackOut::create(
                eng::Sequence::create({eng::ScaleTo::create(0.1f, s * 1.1f), eng::ScaleTo::create(0.1f, s)})));
        } else {
            homeButton_->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.2f, s * 0.9f), eng::ScaleTo::create(0.2f, s * 1.2f)}));
        }
        // Keeps further taps from starting a second change of screen while this one fades.
        setTouchEnabled(false);
        eng::audio().playEffect("Other button.mp3");
        if (auto scene = makeScreen(ScreenId::Main_Screen)) eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
    } else if (languageButton_->getBoundingBox().containsPoint(p)) {
        // 3. Language button: the popup.
        setTouchEnabled(false);
        eng::audio().stopAllEffects();
        eng::audio().playEffect("Other button.mp3");
        // Touches stay off for 1.5 s so that a quick second tap cannot add another popup; this
        // named timer turns them on again.
        scheduleOnce("setTouch", [this](float) { setTouchEnabled(true); }, 1.5f);
        if (!isIphone5) {
            languageButton_->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.1f, s), eng::ScaleTo::create(0.1f, s * 1.15f)}));
        } else {
            languageButton_->runAction(
                eng::Sequence::create({eng::ScaleTo::create(0.1f, s * 1.1f), eng::ScaleTo::create(0.1f, s * 1.35f)}));
        }
        demoClass::TESKPromotion_HideMoreButton();
        auto popup = LanguageSelection::create();
        // Remembered so that onKeyBackClicked can find the popup and remove it.
        lang1 = popup;
        addChild(popup, 100);
    }
}

void Player_Selection_View::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    if (touches.empty()) return;
    touchPoint_ = convertToNodeSpace(touches.front()->getLocation());
}

void Player_Selection_View::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    if (!touches.empty()) touchPoint_ = convertToNodeSpace(touches.front()->getLocation());
    ENG_LOGD(kTag, "ccp(POSX*%2.0f,POSY*%2.0f)", touchPoint_.x, touchPoint_.y);
}

void Player_Selection_View::onKeyBackClicked() {
    if (isMultiLanguagePopupOpen) {
        // The first press closes only the popup. Clearing the flag lets keepNameBoxesUnderThePopup
        // wake the name boxes again, and the promotion button hidden when the popup opened comes
        // back.
        isMultiLanguagePopupOpen = false;
        if (auto popup = lang1.lock()) popup->removeFromParent();
        demoClass::TESKPromotion_ShowMoreButton();
        return;
    }
    // The back key works from AfterLoading on, half a second before start_vocal is due. Without
    // this, a press in that gap could still bring up the promotion button and the spoken prompt
    // while the screen is leaving.
    unschedule<&Player_Selection_View::start_vocal>();
    demoClass::TESKPromotion_HideMoreButton();
    // A second press during the fade must not start another change of screen.
    setKeypadEnabled(false);
    eng::audio().stopAllEffects();
    if (auto scene = makeScreen(ScreenId::Main_Screen)) eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
}
