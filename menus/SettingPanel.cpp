/*
 * Covers a screen with a loading picture and, once setSettingPanel is called, gives it a gear that
 * slides out home, music, effects and share buttons, with optional buttons to the neighbouring
 * games. Taps arrive in ActionOnSettingPanel, which sends them on by tag. Two locks work together:
 * the whole menu is switched by btnTouchEnableOff and BtnToucnEnableAOn, buttons 2 to 5 by
 * DisabledPanel and EnabledPanel. Delayed steps run on the panel's own timers, so they survive
 * when the screen's timers are dropped or paused.
 */
#include "menus/SettingPanel.hpp"

#include "bridge/NativeCallbacks.hpp"
#include "bridge/demoClass.hpp"
#include "engine/actions.hpp"
#include "engine/clipping.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"

namespace {

constexpr const char* kTag = "panel";

void playOtherButton() { eng::audio().playEffect("Other button.mp3"); }

}  // namespace

std::shared_ptr<SettingPanel> SettingPanel::create() { return eng::createNode<SettingPanel>(); }

SettingPanel* SettingPanel::addTo(eng::Node& screen, std::weak_ptr<SettingPanel>* global, int z) {
    auto panel = create();
    if (!panel) return nullptr;
    // Both the weak pointer and the raw one are taken before the panel is moved into the screen,
    // since `panel` is empty afterwards. The screen is then the owner, and the caller gets a plain
    // pointer that lives as long as the panel does.
    if (global) *global = panel;
    SettingPanel* raw = panel.get();
    screen.addChild(std::move(panel), z);
    return raw;
}

// Sets the panel's position before buildLoadingScreen, which adds a further shift to it on the
// iPhone 5.
bool SettingPanel::init() {
    sharing_ = false;
    demoClass::TESKPromotion_HideMoreButton();
    if (isIphone5) {
        if (My_ScreenSize.width > My_ScreenSize.height) {
            setPositionX(-44);
            // Added to the x of what stands at the right edge in setSettingPanel. The upright
            // layout needs no such correction, so it stays 0 there.
            rightOffset_ = 88;
        } else {
            setPositionY(88);
            rightOffset_ = 0;
        }
    }
    buildLoadingScreen();
    scheduleOnce<&SettingPanel::loading_screen_hide>(5.0f);
    return true;
}

void SettingPanel::buildLoadingScreen() {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;

    // 1. The loading layer.
    auto loading = eng::Layer::create();
    loadingLayer_ = loading.get();
    // The high z-order keeps the loading picture above the button menu, which is added to the same
    // panel without one.
    addChild(loading, 1000);

    // 2. The background: a menu item covering the screen, so it takes every touch while shown.
    std::shared_ptr<eng::MenuItemImage> background;
    if (isIphone5) {
        background = eng::MenuItemImage::create("Main_bg_iphone5.png", "Main_bg_iphone5.png");
        background->setPosition(W / 2, H / 2);
        // Moves the whole panel, later buttons included, and adds to the position from init
        // instead of replacing it.
        setPositionX(getPositionX() + I5_Width);
    } else {
        background = eng::MenuItemImage::create("Main_bg.png", "Main_bg.png");
        background->setPosition(W / 2, H / 2);
        setScaledBy(*background, 1);
    }
    backgroundItem_ = background.get();
    auto backgroundMenu = eng::Menu::create({background});
    backgroundMenu->setPosition(0, 0);
    backgroundMenu_ = backgroundMenu.get();
    loading->addChild(backgroundMenu);

    // 3. The rays.
    auto rays = eng::Sprite::create("Main_rays.png");
    rays->setPosition(atPos(530, 457));
    setScaledBy(*rays, 1);
    raysSprite_ = rays.get();
    loading->addChild(rays);

    // 4. The title, on a layer of its own above the loading layer.
    auto titleLayer = eng::Layer::create();
    titleLayer_ = titleLayer.get();
    addChild(titleLayer, 1001);
    auto title = eng::Sprite::create("Title.png");
    title->setPosition(atPos(521, 399));
    setScaledBy(*title, 1);
    titleSprite_ = title.get();
    titleLayer->addChild(title);

    // 5. The localised loading text.
    auto label = eng::Label::create(TeskMultiLanguageString("LoadingText"), "Arial Rounded MT Bold", 70);
    label->setPosition(atPos(550, 150));
    setScaledBy(*label, 1);
    label->setTextColor(eng::Color3B{255, 190, 65});
    loadingLabel_ = label.get();
    loading->addChild(label, 7);
}

void SettingPanel::loading_screen_hide() {
    // Scaled to nothing instead of removed, so the pointers to the two layers and the nodes on
    // them stay valid.
    loadingLayer_->setScale(0);
    titleLayer_->setScale(0);
}

// Makes the buttons for one of four layouts. In modes 0 and 1 the gear sits in the upper left
// corner, otherwise in the upper right. Modes 0 and 2 open as a column downwards, mode 1 as a row
// to the right and mode 3 as a row to the left. The buttons start closed at the gear's place, and
// toggleGear works with the mode_ and gearPlace_ stored here.
void SettingPanel::setSettingPanel(bool previous, bool next, int mode) {
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;

    // 1. Buttons 1..5, all resting at the gear's place.
    mode_ = mode;
    if (mode == 0 || mode == 1)
        gearPlace_ = {POSX() * 50, H - POSY() * 55};
    else
        gearPlace_ = {W - POSX() * 50 + rightOffset_, H - POSY() * 55};

    auto callback = [this](eng::MenuItem* item) { ActionOnSettingPanel(item); };
    std::vector<std::shared_ptr<eng::MenuItem>> items;
    for (int n = 1; n <= 5; ++n) {
        const std::string file = eng::formatv("Setting_%d_1.png", n);
        auto button = eng::MenuItemImage::create(file, file, callback);
        // The tags run on from the gear's: button 1 has kGearTag, button 5 has kGearTag + 4.
        // ActionOnSettingPanel tells the buttons apart by them alone.
        button->setTag(kGearTag + n - 1);
        setUniformlyScaledBy(*button, 1);
        button->setPosition(gearPlace_);
        buttons_[n - 1] = button.get();
        items.push_back(button);
    }

    // 2. The previous-game and next-game buttons, placed by the gear's size as shown.
    const eng::Vec2 G = gearPlace_;
    // The size on the screen, not that of the picture: a width of 100 at scale 0.5 counts as 50.
    // The gear therefore has to be created and scaled before this.
    const float w = buttons_[0]->getContentSize().width * buttons_[0]->getScaleX();
    const float h = buttons_[0]->getContentSize().height * buttons_[0]->getScaleY();
    if (previous) {
        auto button = eng::MenuItemImage::create("stting_Pre.png", "stting_Pre.png", callback);
        button->setTag(kPreviousTag);
        setUniformlyScaledBy(*button, 1);
        // The place depends on the way the panel opens. Mode 0 opens downwards, so the button
        // stands beside the gear; mode 1 opens sideways, so it stands below. In the other modes
        // the gear is on the right and the button goes to the left edge.
        switch (mode) {
            case 0: button->setPosition(G.x + w + POSX() * 10, G.y); break;
            case 1: button->setPosition(G.x, G.y - h - POSY() * 10); break;
            default: button->setPosition(POSX() * 50, G.y); break;
        }
        previous_ = button.get();
        items.push_back(button);
    }
    if (next) {
        auto button = eng::MenuItemImage::create("setting_next.png", "setting_next.png", callback);
        button->setTag(kNextTag);
        setUniformlyScaledBy(*button, 1);
        switch (mode) {
            case 0:
            case 1: button->setPosition(W - POSX() * 50 + rightOffset_, G.y); break;
            case 2: button->setPosition(G.x - w - POSX() * 10, G.y); break;
            default: button->setPosition(G.x, G.y - h - POSY() * 10); break;
        }
        next_ = button.get();
        items.push_back(button);
    }

    // 3. One menu for all of them. Buttons 2..5 come before the gear in drawing order so that
    // they slide out from behind it.
    auto menu = eng::Menu::create();
    // Index 0 is the gear because the loop above put it into the list first; adding another item
    // before it would lift the wrong button.
    for (size_t i = 0; i < items.size(); ++i) menu->addChild(items[i], i == 0 ? 1 : 0);
    menu->setPosition(0, 0);
    menu_ = menu.get();
    addChild(menu);

    // 4. The music and sound-effect switches as they stand.
    if (isBackground_SoundOn == 0) {
        eng::audio().setBackgroundMusicVolume(0.0f);
        buttons_[2]->setNormalImage("Setting_3_2.png");
    } else {
        eng::audio().setBackgroundMusicVolume(1.0f);
    }
    // Unlike the music above, only the picture is set here; the effects volume is left as it is.
    if (isEffect_SoundOn == 0) buttons_[3]->setNormalImage("Setting_4_2.png");

    // 5. Closed, and deaf for the first 5 s.
    DisabledPanel();
    hasNext_ = next;
    open_ = 0;
    btnTouchEnableOff();
    // These 5 s count from this call, while those of the loading picture count from init.
    scheduleOnce<&SettingPanel::BtnToucnEnableAOn>(5.0f);
}

// --- button taps ----------------------------------------------------------------------------------

bool SettingPanel::idle() const { return buttons_[4] && buttons_[4]->getNumberOfRunningActions() == 0; }

// Reckons with the scale at rest, not the current one, because a tap or the pulse of the next
// button may have a button shrunk at that moment and the distances would come out too short.
float SettingPanel::restHeight(const eng::Node& n) const { return n.getContentSize().height * SCALEXY(); }
float SettingPanel::restWidth(const eng::Node& n) const { return n.getContentSize().width * SCALEXY(); }

void SettingPanel::ActionOnSettingPanel(eng::MenuItem* item) {
    // Nothing reacts while the language popup is open or before setSettingPanel has made the menu.
    if (isMultiLanguagePopupOpen || !item || !menu_) return;

    item->runAction(eng::Sequence::create({eng::ScaleTo::create(0.1f, 0.9f * POSX(), 0.9f * POSY()),
                                           eng::ScaleTo::create(0.1f, SCALEXY())}));

    switch (item->getTag()) {
        case kGearTag:
            // idle looks at the last button only, which stands for all four because they slide
            // together for the same time. A tap during the slide is dropped.
            if (idle()) toggleGear();
            break;
        case kHomeTag:
            if (idle()) homeTapped();
            break;
        case kMusicTag:
            if (idle()) musicTapped();
            break;
        case kEffectsTag:
            if (idle()) effectsTapped();
            break;
        case kShareTag:
            // idle cannot serve here: the tap animation started above already runs on this very
            // button, so it would never be idle. The sharing_ flag blocks repeated taps instead.
            if (!sharing_) shareTapped();
            break;
        case kPreviousTag:
            gameTapped<&SettingPanel::PreView>(previous_);
            break;
        case kNextTag:
            gameTapped<&SettingPanel::NextView>(next_);
            break;
        default: break;
    }
}

void SettingPanel::toggleGear() {
    const eng::Vec2 G = gearPlace_;
    buttons_[1]->stopAllActions();
    if (hasNext_ && Selected_Level != 7 && next_) next_->setScale(SCALEXY());
    playOtherButton();

    if (open_) {
        // In modes 1 and 3 the slide ends after 1 s but the buttons wake after 2 s, so the gear
        // can be tapped in between. Without this, the pending call would enable buttons that are
        // already on their way back.
        unschedule<&SettingPanel::EnabledPanel>();
        open_ = 0;
        for (int n = 2; n <= 5; ++n) {
            auto* b = buttons_[n - 1];
            b->stopAllActions();
            // The buttons end up behind the gear and must not take taps there.
            b->setEnabled(false);
            b->runAction(eng::MoveTo::create(1.0f, G));
        }
        if (mode_ == 2 && next_) next_->runAction(eng::MoveTo::create(1.0f, {G.x, G.y - POSY() * 100}));
        return;
    }

    open_ = 1;
    DisabledPanel();
    // The buttons stay disabled at least until the 1 s slide is over.
    const float delay = (mode_ == 0 || mode_ == 2) ? 1.0f : 2.0f;
    scheduleOnce<&SettingPanel::EnabledPanel>(delay);
    // Button j + 1 goes j steps away from the gear. With a rest height of 80 in mode 0, the home
    // button stops 80 below the gear and the share button 320 below it.
    for (int j = 1; j <= 4; ++j) {
        auto* b = buttons_[j];
        b->stopAllActions();
        eng::Vec2 to;
        switch (mode_) {
            case 1: to = {G.x + j * restWidth(*b), G.y}; break;
            case 3: to = {G.x - j * restWidth(*b), G.y}; break;
            default: to = {G.x, G.y - j * restHeight(*b)}; break;
        }
        b->runAction(eng::EaseBackOut::create(eng::MoveTo::create(1.0f, to)));
    }
    // In mode 2 the next button moves to the end of the column: the four buttons take steps 1 to 4
    // and it takes step 5, or 5.1 on the iPhone 5.
    if (mode_ == 2 && next_) {
        const float steps = isIphone5 ? 5.1f : 5.0f;
        next_->runAction(
            eng::EaseBackOut::create(eng::MoveTo::create(1.0f, {G.x, G.y - steps * restHeight(*next_)})));
    }
}

void SettingPanel::homeTapped() {
    DisabledPanel();
    // Comes before the click sound, which would otherwise be cut off too.
    eng::audio().stopAllEffects();
    playOtherButton();
    if (auto* s = screen()) {
        // Stops the game's own timers and actions, so nothing in it goes on during the 0.3 s wait
        // and the fade. Redirect is scheduled on the panel and so is not dropped with them.
        s->unscheduleAllCallbacks();
        s->stopAllActions();
        if (leaving_) leaving_();
    }
    scheduleOnce<&SettingPanel::Redirect>(0.3f);
}

void SettingPanel::musicTapped() {
    if (isBackground_SoundOn == 1) {
        // The music is only turned down, not stopped. The switch is kept outside the panel, and
        // setSettingPanel reads it again when a panel gets its buttons.
        isBackground_SoundOn = 0;
        eng::audio().setBackgroundMusicVolume(0.0f);
        playOtherButton();
        buttons_[2]->setNormalImage("Setting_3_2.png");
    } else {
        isBackground_SoundOn = 1;
        playOtherButton();
        eng::audio().setBackgroundMusicVolume(1.0f);
        buttons_[2]->setNormalImage("Setting_3_1.png");
    }
}

void SettingPanel::effectsTapped() {
    if (isEffect_SoundOn == 1) {
        isEffect_SoundOn = 0;
        buttons_[3]->setNormalImage("Setting_4_2.png");
        eng::audio().setEffectsVolume(0.0f);
    } else {
        isEffect_SoundOn = 1;
        buttons_[3]->setNormalImage("Setting_4_1.png");
        eng::audio().setEffectsVolume(1.0f);
        // Played after the volume is up again, so the click is heard. Switching off plays no
        // click.
        playOtherButton();
    }
}

// Go is PreView or NextView, handed over as a template argument because scheduleOnce takes its
// method that way. The change waits 0.3 s, with the menu and the button locked so that no second
// tap gets in before it.
template <auto Go>
void SettingPanel::gameTapped(eng::MenuItemImage* button) {
    btnTouchEnableOff();
    if (button) button->setEnabled(false);
    eng::audio().stopAllEffects();
    playOtherButton();
    DisabledPanel();
    VocalPlay = true;
    scheduleOnce<Go>(0.3f);
}

// --- share ----------------------------------------------------------------------------------------

void SettingPanel::shareTapped() {
    btnTouchEnableOff();
    // Stays set until sharemanage clears it 3 s later, whether or not the picture could be saved.
    sharing_ = true;
    playOtherButton();
    eng::textures().removeAll();

    const bool saved = saveSharePicture();
    scheduleOnce<&SettingPanel::sharemanage>(3.0f);
    if (!saved) {
        // Nothing to share: the screen is not paused and no share sheet opens for a picture that
        // does not exist; the menu comes back with sharemanage as usual.
        ENG_LOGE(kTag, "share: the screen picture could not be saved; nothing is shared");
        return;
    }

    pauseScreen();
    eng::audio().pauseAllEffects();
    isShareDoen = false;
    // Asks again and again whether the share is over; ChangeLabelSelector ends this timer itself.
    schedule<&SettingPanel::ChangeLabelSelector>();
    demoClass::Open_Share_Sheet();
}

// Draws the screen without this panel into a picture and writes it to the writable folder. Returns
// false when the panel has no screen, when the run draws no pixels, or when drawing or writing
// fails; shareTapped then opens no share sheet.
bool SettingPanel::saveSharePicture() {
    eng::Node* s = screen();
    if (!s) {
        ENG_LOGE(kTag, "share: the panel lies on no screen");
        return false;
    }
    if (!eng::Engine::get().renderer().drawsPixels()) {
        // A black picture is no picture of the screen: nothing is shared.
        ENG_LOGE(kTag, "share: this run draws no pixels, so the screen cannot be pictured");
        return false;
    }
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    int width = int(W), height = int(H);
    eng::Vec2 origin(0, 0);  // the picture is centred at (W / 2, H / 2)
    if (isIphone5) {
        if (W > H) {
            // The extra 88 is split evenly by moving the origin by 44. With W = 1024 the picture
            // is 1112 wide and reaches from -44 to 1068, so its centre stays at 512.
            width += 88;
            origin.x = -44;
        } else {
            height += 88;
            origin.y = -44;
        }
    }

    auto picture = eng::RenderTexture::create(width, height);
    // The screen is drawn at scale 1 and may have another at this moment, so the old scale is
    // kept. Scale and visibility are put back before the result is tested, so a failed drawing
    // leaves no trace on the screen.
    const float sx = s->getScaleX(), sy = s->getScaleY();
    s->setScale(1.0f);
    setVisible(false);
    const bool drawn = picture->renderNode(*s, origin);
    setVisible(true);
    s->setScale(sx, sy);
    if (!drawn) return false;

    const std::string path = eng::Engine::get().writablePath() + kShareFileName;
    if (!picture->saveToFile(path)) {
        ENG_LOGE(kTag, "share: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

void SettingPanel::pauseScreen() {
    // The panel itself stays awake: its own timers (sharemanage, ChangeLabelSelector) end the
    // share, and a paused panel would never run them.
    eng::Node* s = screen();
    if (!s) return;
    s->pause();
    // Goes through the children one by one so that this panel can be left out.
    for (auto& child : s->getChildren())
        if (child.get() != this) child->pause();
}

// Has to reach the same nodes as pauseScreen, or part of the game would stay frozen after a share.
void SettingPanel::resumeScreen() {
    eng::Node* s = screen();
    if (!s) return;
    s->resume();
    for (auto& child : s->getChildren())
        if (child.get() != this) child->resume();
}

// Frees the menu after a fixed time, independent of the share sheet. The screen itself resumes
// only when ChangeLabelSelector sees that the share is over.
void SettingPanel::sharemanage() {
    BtnToucnEnableAOn();
    sharing_ = false;
}

void SettingPanel::ChangeLabelSelector() {
    if (!takeShareDone()) return;
    resumeScreen();
    eng::audio().resumeAllEffects();
    unschedule<&SettingPanel::ChangeLabelSelector>();
}

// --- operations the screens call ------------------------------------------------------------------

void SettingPanel::OpenSettingPanel() {
    if (!menu_) return;
    const eng::Vec2 G = gearPlace_;
    buttons_[1]->stopAllActions();
    // In this one case the panel opens by itself, with the previous button as the fifth in the
    // column. The same steps as in toggleGear are needed: mark it open, lock the buttons, wake
    // them when the slide ends.
    if (mode_ == 0 && Selected_Level == 7) {
        open_ = 1;
        DisabledPanel();
        scheduleOnce<&SettingPanel::EnabledPanel>(1.0f);
        eng::MenuItemImage* column[5] = {buttons_[1], buttons_[2], buttons_[3], buttons_[4], previous_};
        for (int j = 1; j <= 5; ++j) {
            auto* b = column[j - 1];
            // previous_ is null when setSettingPanel was called without a previous button.
            if (!b) continue;
            b->runAction(eng::EaseBackOut::create(eng::MoveTo::create(1.0f, {G.x, G.y - j * restHeight(*b)})));
        }
    }
    // Game 7 has no successor in nextGame, so its next button gets no inviting pulse.
    if (hasNext_ && Selected_Level != 7 && next_) {
        next_->runAction(eng::RepeatForever::create(eng::Sequence::create(
            {eng::ScaleTo::create(0.3f, 0.9f * SCALEXY()), eng::ScaleTo::create(0.3f, SCALEXY())})));
    }
}

void SettingPanel::ShowSettingPanel() {
    if (menu_) menu_->setVisible(true);
}

void SettingPanel::HideSettingPanel() {
    if (menu_) menu_->setVisible(false);
}

void SettingPanel::EnabledPanel() {
    for (int n = 2; n <= 5; ++n)
        if (buttons_[n - 1]) buttons_[n - 1]->setEnabled(true);
}

// Leaves out button 1, the gear, so the panel can still be opened. The null checks allow a call
// before setSettingPanel has made the buttons.
void SettingPanel::DisabledPanel() {
    for (int n = 2; n <= 5; ++n)
        if (buttons_[n - 1]) buttons_[n - 1]->setEnabled(false);
}

void SettingPanel::BtnToucnEnableAOn() {
    if (menu_) menu_->setEnabled(true);
}

// Locks everything at once, the gear and the previous and next buttons included, where
// DisabledPanel locks only buttons 2 to 5.
void SettingPanel::btnTouchEnableOff() {
    if (menu_) menu_->setEnabled(false);
}

void SettingPanel::Redirect() {
    auto scene = makeScreen(ScreenId::Level_Screen);
    if (!scene) return;  // the directory has logged it
    eng::director().replaceScene(scene, eng::FadeTransition{1.5f});
}

// --- previous and next game -----------------------------------------------------------------------

int SettingPanel::previousGame(int selectedLevel) {
    // Game 2 leads to 1 and game 7 to 6. Game 1 and numbers out of range give 0, which goToGame
    // takes as nowhere to go.
    return (selectedLevel >= 2 && selectedLevel <= 7) ? selectedLevel - 1 : 0;
}

int SettingPanel::nextGame(int selectedLevel) {
    return (selectedLevel >= 1 && selectedLevel <= 6) ? selectedLevel + 1 : 0;
}

void SettingPanel::PreView() { goToGame(previousGame(Selected_Level)); }

void SettingPanel::NextView() { goToGame(nextGame(Selected_Level)); }

// Both checks come before anything is stopped, so a refused change leaves the running game
// untouched.
void SettingPanel::goToGame(int target) {
    if (target == 0) return;
    if (!hasGameScreen(target)) {
        // A game this build does not have: the running game goes on as it was.
        ENG_LOGW(kTag, "game %d is not available; staying in game %d", target, Selected_Level);
        return;
    }
    if (auto* s = screen()) {
        s->unscheduleAllCallbacks();
        s->stopAllActions();
    }
    eng::audio().setEffectsVolume(0.0f);
    // Runs while Selected_Level still holds the old game, so the callback can tell which game is
    // being left.
    if (leaving_ && screen()) leaving_();
    Selected_Level = target;
    auto scene = makeGameScreen(target);
    if (!scene) return;  // the directory has logged it
    eng::director().replaceScene(scene, eng::FadeTransition{1.5f});
}
