#include "menus/Setting_Screen.hpp"

#include <algorithm>

#include "bridge/GoogleAnalytics.hpp"
#include "bridge/demoClass.hpp"
#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "menus/MenuScreen.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/StoredKeys.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

using namespace eng;

namespace {

constexpr const char* kRoundFont = "Arial Rounded MT Bold";
constexpr int kPopupZ = 10000000;

// The word grid of each page: columns filled from the top down.
struct GridLayout {
    std::vector<float> columnX;
    int rows;
    std::vector<float> topY;
    float step;
    float buttonScale;
};

const GridLayout& gridOf(int type) {
    static const GridLayout grids[6] = {
        {{60, 220, 380, 540, 700}, 9, {555, 555, 555, 555, 555}, 45, 1},
        {{60, 220, 380, 540, 700}, 10, {585, 585, 585, 585, 585}, 45, 1},
        {{60, 220, 380, 540, 700}, 9, {555, 555, 555, 555, 555}, 45, 1},
        {{60, 220, 380, 540, 700}, 10, {585, 585, 585, 585, 585}, 45, 1},
        {{60, 220, 380, 540, 700}, 9, {555, 555, 555, 555, 555}, 45, 1},
        {{44, 177, 318, 456, 592, 728, 863}, 14, {584, 584, 586, 586, 585, 585, 586}, 33, 0.9f},
    };
    return grids[type - 1];
}

// How far to the right of its button a word reacts: over the beginning of its label.
const std::vector<float>& reachOf(int type) {
    static const std::vector<float> reach[6] = {{25, 40}, {25, 50}, {25, 40, 60}, {25, 40, 60}, {25, 60}, {25, 60}};
    return reach[type - 1];
}

// The words of the list: drawn from just right of their button in a line this wide, in this size.
constexpr float kWordLineWidth = 150;
constexpr float kWordSize = 20;
// A word ends at least this far (design units) before the next column's buttons: closer, it reads
// as running into its neighbour's button.
constexpr float kWordClearance = 10;
// A longer word is set smaller, down to this size; below it a word is hard to read.
constexpr float kSmallestWordSize = 12;
// The list panel of the background picture: its frame lies this far inside the picture's edge
// (drawn 20 in, with a 6 wide stroke).
constexpr float kListPanelInset = 23;

const char* wordButtonPicture(int flag) { return flag != 0 ? "Text_Buttons_Red.png" : "Text_Buttons_Green.png"; }

std::shared_ptr<Label> whiteLabel(const std::string& text, float size) {
    auto l = Label::create(text, kRoundFont, size);
    l->setColor(Color3B::WHITE);
    return l;
}

}  // namespace

std::shared_ptr<Scene> Setting_Screen::createScene() { return sceneWith<Setting_Screen>(); }

std::shared_ptr<Setting_Screen> Setting_Screen::create() { return createNode<Setting_Screen>(); }

void Setting_Screen::preloadDict() {
    if (auto table = multiLanguageTable()) dict_ = *table;
}

std::string Setting_Screen::TeskMultiLanguageStr(const std::string& key) {
    settleLanguageID();
    return lookupMultiLanguage(dict_, key, LanguageID);
}

bool Setting_Screen::init() {
    // 1. The screen's own string table; a fresh texture cache.
    preloadDict();
    textures().removeAll();

    // 2.
    currentPage_ = 1;
    popupOpen_ = false;
    setKeypadEnabled(false);
    demoClass::TESKPromotion_ShowHomeScreenPopup(false);
    GoogleAnalytics::sendScreen("Lumirrow_Setting_Screen");
    setTouchEnabled(true);

    // 3. The 16-word popup lies above everything and starts at scale 0.
    auto popup = Layer::create();
    popup->setScale(0);
    addChild(popup, kPopupZ);
    popupLayer_ = popup.get();

    // 4. The excluded-word counts of both slots.
    for (int p = 0; p < kPlayerSlots; ++p)
        for (int t = 1; t <= kWordTypeCount; ++t) excludedCounts(t)[p] = store().getIntegerForKey(excludedCountKey(t, p));

    // 5. Background; the popup's backdrop.
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    background_ = addScreenBackground(*this, "SettingScreen_Background_Ipad.png", "SettingScreen_Background_Iphone5.png");
    auto back = Sprite::create(isIphone5 ? "Transparent_Background_I_Phone_Size .png" : "Transparent_Background_I_Pad_Size.png");
    back->setPosition(W / 2, H / 2);
    if (!isIphone5) setScaledBy(*back, 1);
    back->setOpacity(200);
    popupLayer_->addChild(back);
    backdrop = back.get();

    // 6. Copies of the two sound switches (nothing reads them back).
    store().setBoolForKey(kKeyIsBackgroundSoundOn, isBackground_SoundOn != 0);
    store().flush();
    store().setBoolForKey(kKeyIsEffectSoundOn, isEffect_SoundOn != 0);
    store().flush();

    // 7. Player switcher, top bar, tabs, case panel.
    buildTopBar();

    // 8. The stored player state.
    var_touch = store().getIntegerForKey(kKeyVarTouch);
    var_touch_case = store().getIntegerForKey(kKeyVarTouchCase);
    lblvalue = storedPlayerSlot();
    Player1 = store().getStringForKey(kKeyPlayer1);
    Player2 = store().getStringForKey(kKeyPlayer2);

    // 9. The case knob: in English at the stored style (a style it has no place for leaves it at the
    // layer's origin), elsewhere out of sight.
    const bool english = LanguageID == kEnglish;
    auto knob = Sprite::create("Setting_Front_Button.png");
    if (english) {
        const eng::Vec2 shift(caseShift_, 0);
        if (var_touch_case == 20) knob->setPosition(atPos(980, 39) + shift);
        else if (var_touch_case == 30) knob->setPosition(atPos(843, 39) + shift);
        else if (var_touch_case == 40) knob->setPosition(atPos(709, 39) + shift);
    } else {
        knob->setPosition(kOutOfSight);
    }
    setScaledBy(*knob, 1);
    addChild(knob);
    caseKnob = knob.get();

    // 10. Sound switches, the five bottom labels, the name label.
    buildBottomBar();

    // 11. One page of word buttons per type; pages 2..6 out of sight.
    for (int t = 1; t <= kWordTypeCount; ++t) buildPage(t);

    // 12. The popup's picture, message and close button.
    buildPopupContent();
    buildParentsButton();

    // 13. The back key from 3.0 s on; the view shrink.
    scheduleOnce<&Setting_Screen::keyPadTouch>(3.0f);
    startViewShrink();
    return true;

}

void Setting_Screen::buildTopBar() {
    const float I5 = float(I5_Width);
    PlayerSwitcher bar = addPlayerSwitcher(*this);
    leftArrow = bar.leftArrow;
    rightArrow = bar.rightArrow;
    nameBox = bar.nameBox;

    const Vec2 gearAt[2] = {{424, 711}, {838, 711}};
    for (int g = 0; g < 2; ++g) {
        auto gear = Sprite::create("Setting_Gear.png");
        gear->setPosition(atPos(gearAt[g].x, gearAt[g].y));
        setUniformlyScaledBy(*gear, 1);
        addChild(gear);
        gear->runAction(Speed::create(RepeatForever::create(RotateBy::create(3.5f, 360)), 0.6f));
        gears[g] = gear.get();
    }

    auto heading = Label::create(TeskMultiLanguageStr("SETTINGS"), kRoundFont, 60);
    heading->setColor(Color3B::RED);
    heading->setPosition(atPos(634, 709));
    setScaledBy(*heading, 1);
    // The heading fits between the two gears on either side of it.
    wrapText(*heading, 300, 80);
    addChild(heading);
    title = heading.get();

    auto home = Sprite::create("Setting_home.png");
    home->setPosition(atPos(971 + I5, 715));
    setScaledBy(*home, 1);
    addChild(home);
    homeButton = home.get();
    keepInsideScreen(*homeButton);

    const Vec2 tabAt[6] = {{116, 641}, {274, 641}, {430, 643}, {590, 640}, {747, 641}, {905, 642}};
    const Vec2 tabLabelAt[6] = {{118, 641}, {271, 640}, {444, 641}, {611, 640}, {765, 640}, {903, 643}};
    const char* tabKeys[6] = {"Pre-K", "Grade K", "Grade", "Grade", "Grade", "Noun"};
    for (int k = 0; k < 6; ++k) {
        auto tab = Sprite::create(k == 0 ? "Setting_Grade_Box_Red.png" : "Setting_Grade_Box_Green.png");
        tab->setPosition(atPos(tabAt[k].x, tabAt[k].y));
        setScaledBy(*tab, 1);
        addChild(tab);
        tabs[k] = tab.get();
        auto label = whiteLabel(TeskMultiLanguageStr(tabKeys[k]), 30);
        wrapText(*label, 100, 75);
        label->setPosition(atPos(tabLabelAt[k].x, tabLabelAt[k].y));
        setScaledBy(*label, 1);
        addChild(label);
        tabLabels[k] = label.get();
    }
    const Vec2 numberAt[3] = {{375, 642}, {537, 640}, {693, 640}};
    const Vec2 suffixAt[3] = {{387, 648}, {556, 646}, {710, 647}};
    const char* numbers[3] = {"1", "2", "3"};
    const char* suffixes[3] = {"st", "nd", "rd"};
    for (int k = 0; k < 3; ++k) {
        auto number = whiteLabel(numbers[k], 30);
        number->setPosition(atPos(numberAt[k].x, numberAt[k].y));
        setScaledBy(*number, 1);
        addChild(number);
        gradeNumbers[k] = number.get();
        auto suffix = whiteLabel(suffixes[k], 18);
        suffix->setPosition(atPos(suffixAt[k].x, suffixAt[k].y));
        setScaledBy(*suffix, 1);
        addChild(suffix);
        gradeSuffixes[k] = suffix.get();
    }

    const bool english = LanguageID == kEnglish;
    // Outside English each grade tab shows the language's own grade label ("1. Klasse", "CP"),
    // centred on the tab and fitted to it, instead of the English digit and suffix.
    if (!english) {
        const char* gradeKeys[3] = {"Grade 1", "Grade 2", "Grade 3"};
        for (int k = 0; k < 3; ++k) {
            Label& label = *tabLabels[2 + k];
            label.setString(TeskMultiLanguageStr(gradeKeys[k]));
            label.setFontSize(30);
            wrapText(label, 134, 75);
            label.setPosition(atPos(tabAt[2 + k].x, tabAt[2 + k].y));
            gradeNumbers[k]->setPosition(10000, 10000);
            gradeSuffixes[k]->setPosition(10000, 10000);
        }
    }
    auto panel = Sprite::create("Setting_Down_Panel-Back_Part.png");
    panel->setPosition(english ? atPos(845, 39) : kOutOfSight);
    setScaledBy(*panel, 1);
    addChild(panel);
    casePanel = panel.get();
    if (english) caseShift_ = keepInsideScreen(*casePanel).x;
}

void Setting_Screen::buildBottomBar() {
    const float I5 = float(I5_Width);
    const bool english = LanguageID == kEnglish;
    auto music = Sprite::create(isBackground_SoundOn == 1 ? "Setting_Sound_Buttons_On.png" : "Setting_Sound_Buttons_Off.png");
    music->setPosition(atPos(100 - I5, 42));
    setScaledBy(*music, 1);
    addChild(music);
    musicSwitch = music.get();

    auto effects = Sprite::create(isEffect_SoundOn == 1 ? "Common_Mic_on.png" : "Common_Mic_off.png");
    effects->setPosition(atPos(235 - I5, 38));
    setScaledBy(*effects, 1);
    addChild(effects);
    effectsSwitch = effects.get();

    auto musicText = whiteLabel("", 30);
    auto effectsText = whiteLabel("", 30);
    std::shared_ptr<Label> caseTexts[3] = {whiteLabel("", 30), whiteLabel("", 30), whiteLabel("", 30)};
    musicText->setString(TeskMultiLanguageStr("MUSIC"));
    wrapText(*musicText, 120, 75);
    musicText->setPosition(atPos(100 - I5, 94));
    effectsText->setString(TeskMultiLanguageStr("EFFECTS"));
    wrapText(*effectsText, 120, 75);
    effectsText->setPosition(atPos(250 - I5, 94));
    const char* caseKeys[3] = {"ABC", "Abc", "abc"};
    const float caseX[3] = {716, 842, 969};
    for (int k = 0; k < 3; ++k) {
        caseTexts[k]->setString(TeskMultiLanguageStr(caseKeys[k]));
        caseTexts[k]->setPosition(english ? atPos(caseX[k], 94) + Vec2(caseShift_, 0) : kOutOfSight);
    }
    for (auto* l : {musicText.get(), effectsText.get(), caseTexts[0].get(), caseTexts[1].get(), caseTexts[2].get()})
        setScaledBy(*l, 1);
    addChild(musicText);
    addChild(effectsText);
    for (auto& l : caseTexts) addChild(l);
    musicLabel = musicText.get();
    effectsLabel = effectsText.get();
    for (int k = 0; k < 3; ++k) caseLabels[k] = caseTexts[k].get();

    auto name = Label::create("", kRoundFont, 30, Size(180, 50), TextHAlign::Center, TextVAlign::Center);
    name->setColor(Color3B::BLACK);
    name->setPosition(atPos(186 - I5, 718));
    setUniformlyScaledBy(*name, 1);
    addChild(name);
    nameLabel = name.get();
    showSlotName();
}

void Setting_Screen::buildPopupContent() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    auto picture = Sprite::create("Popup_Group.png");
    picture->setPosition(W / 2, H / 2);
    setUniformlyScaledBy(*picture, 1);
    popupLayer_->addChild(picture);
    popupPicture = picture.get();

    // The text starts at the top of its box, just under the warning sign.
    auto message = Label::create(TeskMultiLanguageStr("Game requires at least 16 selected words!"), kRoundFont, 50,
                                 Size(600, 400), TextHAlign::Center, TextVAlign::Top);
    wrapText(*message, 650, 180);
    // Dark text: the popup picture is light inside, and white glyphs would vanish on it.
    message->setColor(Color3B{110, 50, 20});
    message->setPosition(atPos(540, 250));
    setScaledBy(*message, 1);
    popupLayer_->addChild(message);
    popupMessage = message.get();

    auto close = Sprite::create("Close_Buttons.png");
    close->setPosition(atPos(860, 480));
    setUniformlyScaledBy(*close, 1);
    popupLayer_->addChild(close);
    closeButton = close.get();
}

// The way to the parents' area (behind its gate), in the bottom bar's free middle.
void Setting_Screen::buildParentsButton() {
    auto parents = Sprite::create("Parents_Button.png");
    parents->setPosition(atPos(430, 40));
    setScaledBy(*parents, 1);
    addChild(parents);
    parentsButton = parents.get();
    auto parentsText = whiteLabel(TeskMultiLanguageStr("PARENTS"), 30);
    wrapText(*parentsText, 170, 75);
    parentsText->setPosition(atPos(430, 94));
    setScaledBy(*parentsText, 1);
    addChild(parentsText);
    parentsLabel = parentsText.get();
}

void Setting_Screen::buildPage(int type) {
    // The page is laid out in place and put out of sight afterwards when it is not the first.
    auto page = Layer::create();
    addChild(page);
    pages_[type - 1] = page.get();

    const GridLayout& grid = gridOf(type);
    FlagTable flags = exclusionCopy(type);
    auto& buttons = buttons_[type - 1];
    for (int i = 1; i <= wordCount(type); ++i) {
        flags.set(i, lblvalue, storedExclusionFlag(type, i, lblvalue));
        auto button = Sprite::create(wordButtonPicture(flags.get(i, lblvalue)));
        auto label = Label::create(TeskMultiLanguageStr(wordKey(type, i)), kWordFont, kWordSize, Size(kWordLineWidth, 40),
                                   TextHAlign::Left, TextVAlign::Center);
        label->setColor(Color3B::BLACK);
        label->setTag(i);
        Size b = button->getContentSize();
        label->setPosition(b.width / 2 + 95, b.height / 2);
        button->addChild(label);
        page->addChild(button);
        buttons.push_back(button.get());
    }
    for (int i = 1; i <= wordCount(type); ++i) {
        int column = (i - 1) / grid.rows, row = (i - 1) % grid.rows;
        Sprite* button = buttons[i - 1];
        button->setPosition(atPos(grid.columnX[column], grid.topY[column] - grid.step * float(row)));
        setUniformlyScaledBy(*button, grid.buttonScale);
    }
    fitWords(type);
    if (type != 1) page->setPosition(kOutOfSight);
}

float Setting_Screen::listRightEdge() const {
    float edge = convertToNodeSpace(Vec2(My_ScreenSize.width, 0)).x;
    if (background_) edge = std::min(edge, background_->getBoundingBox().getMaxX() - kListPanelInset * background_->getScaleX());
    return edge;
}

void Setting_Screen::fitWords(int type) {
    // Every word fits its line and ends kWordClearance before the buttons of the next column (the
    // last column: before the list panel's frame). A word that does so at its size keeps it; a
    // longer one (a long translation) is set smaller.
    const GridLayout& grid = gridOf(type);
    const auto& buttons = buttons_[type - 1];
    const int columns = (int(buttons.size()) + grid.rows - 1) / grid.rows;
    const float lastEdge = listRightEdge();
    for (size_t k = 0; k < buttons.size(); ++k) {
        Sprite* button = buttons[k];
        Label* label = wordLabel(button);
        if (!label) continue;
        const int column = int(k) / grid.rows;
        const float limit = column + 1 < columns ? buttons[size_t((column + 1) * grid.rows)]->getBoundingBox().getMinX() : lastEdge;
        const float start = button->getNodeToParentTransform().applyRect(label->getBoundingBox()).getMinX();
        const float room = std::min(kWordLineWidth, (limit - kWordClearance * POSX() - start) / button->getScaleX());
        if (!shrinkToFit(*label, room, kSmallestWordSize))
            ENG_LOGW("Setting_Screen", "word %d of type %d (\"%s\") is wider than its place even in size %.0f", int(k) + 1,
                     type, label->getString().c_str(), double(kSmallestWordSize));
    }
}

Label* Setting_Screen::wordLabel(const Sprite* button) {
    if (!button) return nullptr;
    for (const auto& child : button->getChildren())
        if (auto* label = dynamic_cast<Label*>(child.get())) return label;
    return nullptr;
}

Sprite* Setting_Screen::wordButton(int type, int index) const {
    if (!isWordType(type) || index < 1 || index > int(buttons_[type - 1].size())) return nullptr;
    return buttons_[type - 1][index - 1];
}

void Setting_Screen::keyPadTouch() { setKeypadEnabled(true); }

void Setting_Screen::showSlotName() {
    const std::string& name = lblvalue == 0 ? Player1 : Player2;
    nameLabel->setString(name.empty() ? (lblvalue == 0 ? "Player1" : "Player2") : name);
    wrapText(*nameLabel, 180, 10);
}

void Setting_Screen::changerUserSetting() {
    int t = currentPage_;
    FlagTable flags = exclusionCopy(t);
    for (int i = 1; i <= wordCount(t); ++i) {
        flags.set(i, lblvalue, storedExclusionFlag(t, i, lblvalue));
        buttons_[t - 1][i - 1]->setTexture(wordButtonPicture(flags.get(i, lblvalue)));
    }
}

Vec2 Setting_Screen::touchPoint(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

bool Setting_Screen::wordHit(int type, Sprite* button, Vec2 p) const {
    Rect box = button->getBoundingBox();
    if (box.containsPoint(p)) return true;
    for (float d : reachOf(type))
        if (box.containsPoint(Vec2(p.x - d * POSX(), p.y))) return true;
    return false;
}

void Setting_Screen::flipWord(int t, int i) {
    FlagTable flags = exclusionCopy(t);
    int& excluded = excludedCounts(t)[lblvalue];
    Sprite* button = buttons_[t - 1][i - 1];
    if (flags.get(i, lblvalue) == 0) {
        if (excluded < maxExcludedWords(t)) {
            audio().playEffect("tap button.mp3");
            excluded += 1;
            store().setIntegerForKey(excludedCountKey(t, lblvalue), excluded);
            store().flush();
            flags.set(i, lblvalue, 1);
            store().setIntegerForKey(exclusionKey(t, i, lblvalue), 1);
            store().flush();
            button->setTexture("Text_Buttons_Red.png");
        } else {
            // At least 16 words of every type stay included: say so, change nothing.
            popupOpen_ = true;
            popupLayer_->setScale(1.0f);
        }
    } else {
        audio().playEffect("tap button.mp3");
        excluded -= 1;
        store().setIntegerForKey(excludedCountKey(t, lblvalue), excluded);
        store().flush();
        flags.set(i, lblvalue, 0);
        store().setIntegerForKey(exclusionKey(t, i, lblvalue), 0);
        store().flush();
        button->setTexture("Text_Buttons_Green.png");
    }
}

void Setting_Screen::squash(Node* node, float factor) {
    node->runAction(Sequence::create({ScaleTo::create(0.1f, SCALEXY() * factor), ScaleTo::create(0.1f, SCALEXY())}));
}

void Setting_Screen::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    touch_ = touchPoint(touches.front());
    const Vec2 p = touch_;

    if (!popupOpen_) {
        // Player arrows: either one switches to the other slot.
        Sprite* arrow = rightArrow->getBoundingBox().containsPoint(p)  ? rightArrow
                        : leftArrow->getBoundingBox().containsPoint(p) ? leftArrow
                                                                       : nullptr;
        if (arrow) {
            audio().playEffect("tap button.mp3");
            squash(arrow, 1.05f);
            lblvalue = lblvalue == 0 ? 1 : 0;
            showSlotName();
            changerUserSetting();
        }

        // Tabs.
        for (int k = 1; k <= 6; ++k) {
            if (!tabs[k - 1]->getBoundingBox().containsPoint(p)) continue;
            audio().playEffect("tap button.mp3");
            currentPage_ = k;
            for (int j = 1; j <= 6; ++j) {
                tabs[j - 1]->setTexture(j == k ? "Setting_Grade_Box_Red.png" : "Setting_Grade_Box_Green.png");
                pages_[j - 1]->setPosition(j == k ? Vec2(0, 0) : kOutOfSight);
            }
            changerUserSetting();
            break;
        }

        // Switches and the case knob. The tap sounds before the volume changes.
        if (musicSwitch->getBoundingBox().containsPoint(p)) {
            audio().playEffect("tap button.mp3");
            if (isBackground_SoundOn == 1) {
                isBackground_SoundOn = 0;
                audio().setBackgroundMusicVolume(0);
                musicSwitch->setTexture("Setting_Sound_Buttons_Off.png");
            } else {
                isBackground_SoundOn = 1;
                audio().setBackgroundMusicVolume(1.0f);
                musicSwitch->setTexture("Setting_Sound_Buttons_On.png");
            }
        } else if (effectsSwitch->getBoundingBox().containsPoint(p)) {
            audio().playEffect("tap button.mp3");
            if (isEffect_SoundOn == 1) {
                isEffect_SoundOn = 0;
                audio().setEffectsVolume(0);
                effectsSwitch->setTexture("Common_Mic_off.png");
            } else {
                isEffect_SoundOn = 1;
                audio().setEffectsVolume(1.0f);
                effectsSwitch->setTexture("Common_Mic_on.png");
            }
        } else if (caseKnob->getBoundingBox().containsPoint(p)) {
            audio().playEffect("tap button.mp3");
            var_touch_case = 10;  // held until the touch ends
        }

        // Words of the page shown; the buttons do not overlap, but every hit is taken.
        const int t = currentPage_;
        for (int i = 1; i <= wordCount(t); ++i) {
            if (wordHit(t, buttons_[t - 1][i - 1], p)) flipWord(t, i);
        }
    }

    // The popup's close button.
    if (popupLayer_->getScale() == 1.0f && closeButton->getBoundingBox().containsPoint(p)) {
        squash(closeButton, 1.1f);
        audio().playEffect("Other button.mp3");
        popupOpen_ = false;
        popupLayer_->setScale(0);
        return;
    }

    if (!popupOpen_ && parentsButton->getBoundingBox().containsPoint(p)) {
        setTouchEnabled(false);
        audio().playEffect("Other button.mp3");
        squash(parentsButton, 1.1f);
        if (auto gate = makeScreen(ScreenId::Parent_Gate)) director().replaceScene(gate, FadeTransition{1.0f});
        return;
    }

    // Home: back to the main screen with a long fade while the button squashes.
    if (!popupOpen_ && homeButton->getBoundingBox().containsPoint(p)) {
        setTouchEnabled(false);
        audio().stopAllEffects();
        audio().playEffect("Other button.mp3");
        homeButton->runAction(Sequence::create({ScaleTo::create(0.1f, SCALEXY() * 1.2f), ScaleTo::create(0.1f, POSX(), POSY() * 1.2f),
                                                ScaleTo::create(0.1f, POSX() * 1.2f, POSY()), ScaleTo::create(0.1f, POSX(), POSY() * 1.2f),
                                                ScaleTo::create(0.1f, SCALEXY())}));
        if (auto main = makeScreen(ScreenId::Main_Screen)) director().replaceScene(main, FadeTransition{2.0f});
    }
}

void Setting_Screen::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    touch_ = touchPoint(touches.front());
    if (var_touch_case != 10) return;
    if (touch_.x > 709 * POSX() + caseShift_ && touch_.x < 980 * POSX() + caseShift_)
        caseKnob->setPosition(touch_.x, 39 * POSY());
}

void Setting_Screen::onTouchesEnded(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        touch_ = touchPoint(touch);
        // The slot last edited is the one the games use.
        store().setIntegerForKey(kKeyLblvalue, lblvalue);
        store().flush();
        if (var_touch_case == 10) {
            int style;
            float knobX;
            if (touch_.x > 948 * POSX() + caseShift_) {
                style = 20;
                knobX = 980;
            } else if (touch_.x > 808 * POSX() + caseShift_) {
                style = 30;
                knobX = 843;
            } else {
                style = 40;
                knobX = 706;
            }
            caseKnob->runAction(MoveTo::create(0.1f, atPos(knobX, 39) + Vec2(caseShift_, 0)));
            var_touch_case = style;
            store().setIntegerForKey(kKeyVarTouchCase, var_touch_case);
            store().flush();
        }
        ENG_LOGD("Setting_Screen", "ccp(POSX*%2.0f,POSY*%2.0f)", touch_.x, touch_.y);
    }
}

void Setting_Screen::onKeyBackClicked() {
    setKeypadEnabled(false);
    audio().stopAllEffects();
    if (auto main = makeScreen(ScreenId::Main_Screen)) director().replaceScene(main, FadeTransition{1.0f});
}
