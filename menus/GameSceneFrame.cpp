#include "menus/GameSceneFrame.hpp"

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "menus/MenuScreen.hpp"
#include "menus/SettingPanel.hpp"
#include "progress/Recorder.hpp"
#include "shell/Globals.hpp"
#include "shell/ScreenDirectory.hpp"

void GameSceneFrame::beginGameScene() { beginScreen(*this, settings_.screenName); }

void GameSceneFrame::onEnter() {
    ScreenLayer::onEnter();
    learnSession_ = progress::learn::gameEntered(eng::nodeClassName(*this));
}

void GameSceneFrame::onExit() {
    progress::learn::gameLeft(learnSession_);
    ScreenLayer::onExit();
}

SettingPanel* GameSceneFrame::createSettingPanel() {
    SettingPanel* panel = SettingPanel::addTo(*this, settings_.panelGlobal, settings_.panelZOrder);
    if (!panel) return nullptr;
    panel->setSettingPanel(settings_.panelPrevious, settings_.panelNext, settings_.panelMode);
    panel->setPosition(kPanelOutOfSightX, kPanelOutOfSightY);
    // The panel is the frame's child: it never outlives the frame it calls.
    panel->setLeavingCallback([this] { stopActionsBeforeLeaving(); });
    panel_ = panel;
    return panel_;
}

eng::Sprite* GameSceneFrame::addHomeButton(int zOrder) {
    auto home = eng::Sprite::create("Setting_2_1.png");
    home_ = home.get();
    addChild(home, zOrder);
    return home_;
}

eng::Sprite* GameSceneFrame::addHelpButton(int zOrder) {
    auto help = eng::Sprite::create("Common_help.png");
    help_ = help.get();
    addChild(help, zOrder);
    return help_;
}

void GameSceneFrame::keyPadTouch() { setKeypadEnabled(true); }

void GameSceneFrame::frameAfterLoading() {
    keyPadTouch();
    eng::audio().setEffectsVolume(isEffect_SoundOn == 1 ? 1.0f : 0.0f);
}

void GameSceneFrame::AfterLoading() { frameAfterLoading(); }

bool GameSceneFrame::touchOnHomeButton(const eng::Touch* touch) const {
    if (!home_ || !touch) return false;
    return home_->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}

void GameSceneFrame::stopWholeScene() {
    eng::Node* root = this;
    while (root->getParent()) root = root->getParent();
    // The sounds of a game are timers and actions of every kind of node (the flash cards' ships and
    // alien shadows, the gears' bursts, the doors): all of them stop, or they play on the next
    // screen. A stopping action may change the tree, so each node's children are copied first.
    auto stop = [](auto& self, eng::Node& node) -> void {
        node.unscheduleAllCallbacks();
        node.stopAllActions();
        const auto children = node.getChildren();
        for (const auto& child : children) self(self, *child);
    };
    stop(stop, *root);
}

void GameSceneFrame::homeButtonAction() {
    stopWholeScene();
    eng::audio().stopAllEffects();
    eng::audio().playEffect("tap button.mp3");
    setTouchEnabled(false);
    scheduleOnce<&GameSceneFrame::Redirect>(1.0f);
}

void GameSceneFrame::Redirect() {
    auto scene = makeScreen(ScreenId::Level_Screen);
    if (!scene) return;  // the directory has logged it
    eng::director().replaceScene(scene, eng::FadeTransition{1.0f});
}

void GameSceneFrame::onKeyBackClicked() {
    stopWholeScene();
    eng::audio().stopAllEffects();
    if (settings_.backKeyOffOnLeaving) setKeypadEnabled(false);
    Redirect();
}

void GameSceneFrame::replayAfterTap() {
    eng::audio().stopAllEffects();
    setTouchEnabled(false);
    if (panel_) panel_->btnTouchEnableOff();
    scheduleOnce<&GameSceneFrame::ReplayeViwe>(0.3f);
}

void GameSceneFrame::ReplayeViwe() {
    auto scene = makeGameScreen(settings_.gameNumber);
    if (!scene) return;  // the directory has logged it
    eng::director().replaceScene(scene, eng::FadeTransition{1.5f});
}
