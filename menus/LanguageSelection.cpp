/*
 * Builds the popup from a background, a close button and a scroll view with one row per language,
 * then waits for a choice. A row's tag carries its language index, so a tap reaches
 * scrollTouchHandler as a cell and is turned back into a language there. That path stores the
 * language and replaces the scene, while onTouchesEnded handles the close button and leaves the
 * language alone. Both ways out clear isMultiLanguagePopupOpen, which init sets and the screen
 * underneath checks.
 */
#include "menus/LanguageSelection.hpp"

#include <algorithm>
#include <string>

#include "bridge/demoClass.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "menus/VEScrollView.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/StoredKeys.hpp"

namespace {

constexpr const char* kTag = "menus";

// Entry `i` of one array of the language-name table. A table that lacks the array or is too short
// (a missing or damaged file) shows the language's two-letter code instead, logged once per array.
std::string languageNameEntry(const eng::StringArrayDict& table, const char* array, int i) {
    auto it = table.find(array);
    // The size test is made for each entry: with 40 names in the array, i = 39 still gets its name
    // and i = 40 gets its code.
    if (it != table.end() && i < static_cast<int>(it->second.size())) return it->second[i];
    eng::logOnce(eng::LogLevel::Warn, std::string("language-names:") + array, kTag,
                 std::string(kLanguageNameFile) + " has no full \"" + array +
                     "\" array: the popup shows language codes instead");
    return std::string(kLanguageCodes[i]);
}

}  // namespace

std::shared_ptr<LanguageSelection> LanguageSelection::create() { return eng::createNode<LanguageSelection>(); }

bool LanguageSelection::init() {
    const float W = My_ScreenSize.width;
    const float H = My_ScreenSize.height;

    Allowmul = true;
    demoClass::TESKPromotion_ShowHomeScreenPopup(false);
    setTouchEnabled(true);
    isMultiLanguagePopupOpen = true;

    auto bg = eng::Sprite::create("Complete_PopupBg.png");
    fillScreen(*bg);
    background = bg.get();
    addChild(bg, 0, kBackgroundTag);

    auto box = eng::Sprite::create("PopUp_Box.png");
    // The box is a child of the background, so its place is half the background's content size and
    // not half the screen.
    box->setPosition(background->getContentSize().width / 2, background->getContentSize().height / 2);
    box->setRotation(90);
    background->addChild(box);

    auto close = eng::Sprite::create("PopUp_Close.png");
    // The close button hangs on the layer itself, because onTouchesEnded compares its box with a
    // point in layer coordinates.
    close->setPosition(atPos(850, 680));
    setUniformlyScaledBy(*close, 1);
    closeButton = close.get();
    addChild(close, 25, kCloseTag);

    auto scroll = VEScrollView::create();
    scroll->setPosition(W / 2, H / 2);
    // Centred on the screen and 200 units shorter than it, the list leaves 100 units free above
    // and below.
    scroll->setViewSize(eng::Size(POSX() * 600, H - POSY() * 200));
    scroll->setDirection(VEScrollView::kVertical);
    scroll->setCallback(this, &LanguageSelection::scrollTouchHandler);
    scrollView = scroll.get();

    settleLanguageID();
    // Read only after settleLanguageID(), since the marked row and the opening scroll position
    // both follow from it.
    const int current = LanguageID;
    eng::Sprite* currentRow = nullptr;
    const eng::StringArrayDict names = eng::resources().readStringArrayDict(kLanguageNameFile);
    for (int i = 0; i < kLanguageCount; ++i) {
        auto row = eng::Sprite::create("RoundBox.png");
        setScaledBy(*row, 1);
        row->setColor(i == current ? kCurrentRowColor : kRowColor);
        if (i == current) currentRow = row.get();
        // The tag is the only link from a row to its language: row 13 gets 10013, and
        // scrollTouchHandler subtracts kFirstRowTag again.
        row->setTag(kFirstRowTag + i);
        eng::Sprite* cell = row.get();
        scrollView->addCell(row);

        const float w = cell->getContentSize().width;
        const float h = cell->getContentSize().height;

        // Flag files count from 1, so language 0 shows FlagNo_1.png.
        auto flag = eng::Sprite::create(eng::formatv("FlagNo_%d.png", i + 1));
        // The columns are fractions of the row's width: in a row 600 wide the flag, code and name
        // are centred at 80, about 158 and about 333.
        flag->setPosition(w / 7.5f, h / 2);
        setUniformlyScaledBy(*flag, 0.7f);
        cell->addChild(flag);

        auto code = eng::Label::create(languageNameEntry(names, "LanguageCode", i), "Arial Bold", 30);
        code->setPosition(w / 3.8f, h / 2);
        code->setTextColor(eng::Color3B::BLACK);
        cell->addChild(code);

        auto name = eng::Label::create(languageNameEntry(names, "Name", i), "Arial", 30);
        name->setPosition(w / 1.8f, h / 2);
        name->setTextColor(eng::Color3B::BLACK);
        cell->addChild(name);
    }

    addChild(scroll, 20);
    // Done after the loop because the scroll range depends on the full content height. If no row
    // matches the language, the list keeps its initial offset.
    if (currentRow) showRow(*currentRow);
    return true;
}

void LanguageSelection::showRow(eng::Node& row) {
    // The window is centred on the content's origin; the content offset moves the column up. A
    // row at content height y is in the middle of the window at offset -y, kept within the range
    // the list can scroll.
    const float range =
        std::max(0.0f, scrollView->getScrollContentSize().height - scrollView->getViewSize().height);
    // With content 3000 high and a window of 600 the range is 2400: a row at y = -1000 gives
    // offset 1000, one at -2900 stops at 2400. The maximum with 0 above keeps the clamp's bounds
    // in order for a list shorter than its window.
    const float offset = std::clamp(-row.getPositionY(), 0.0f, range);
    scrollView->setContentOffset(eng::Vec2(scrollView->getContentOffset().x, offset));
}

void LanguageSelection::scrollTouchHandler(eng::Node* cell) {
    if (!cell) return;
    // Removing the popup below releases it; keep it alive until this handler returns.
    auto self = shared_from_this();
    const int tag = cell->getTag();
    const int n = tag - kFirstRowTag;
    if (n < 0 || n >= kLanguageCount) {
        ENG_LOGW(kTag, "scrollTouchHandler: a cell with tag %d is not a language row", tag);
        return;
    }
    ENG_LOGD(kTag, "scrollTouchHandler %d", tag);
    eng::audio().playEffect("Other button.mp3");
    // Set before the calls below and before the new main screen is made, so that they run with the
    // chosen language.
    LanguageID = n;
    useLanguageFolder();
    isMultiLanguagePopupOpen = false;
    eng::store().setBoolForKey(kKeyIsLocalAppLanguage, true);
    eng::store().flush();
    eng::store().setIntegerForKey(kKeyMyMultiLanguageID, n);
    eng::store().flush();
    demoClass::My_LanguageCodeIs(LanguageID);
    removeFromParent();
    if (auto next = makeScreen(ScreenId::Main_Screen)) eng::director().replaceScene(next);
}

void LanguageSelection::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    if (touches.empty() || !closeButton) return;
    const eng::Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    if (!closeButton->getBoundingBox().containsPoint(p)) return;
    auto self = shared_from_this();
    eng::audio().playEffect("Other button.mp3");
    // Level_Screen skips its game icons while Allowmul is set, so it is cleared together with the
    // open flag.
    Allowmul = false;
    isMultiLanguagePopupOpen = false;
    if (MainPopup) demoClass::TESKPromotion_ShowHomeScreenPopup(true);
    removeFromParent();
    demoClass::TESKPromotion_ShowMoreButton();
}
