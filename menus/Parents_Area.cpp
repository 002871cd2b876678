/*
 * Shows one player's learning record as charts and lists, and lets an adult switch players, turn
 * adaptive practice on or off, or erase the record. init builds the fixed parts once and then
 * calls showSlot, which fills summary_ and rebuilds everything under content_ through the draw
 * methods. Those draw from summary_, so another player or an erased record appears only after a
 * new showSlot. While confirmOpen_ is set, touches and the back key go to the confirmation;
 * leaving_ makes the screen leave only once.
 */
#include "menus/Parents_Area.hpp"

#include <algorithm>
#include <cmath>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "progress/AdaptiveChoice.hpp"
#include "progress/Recorder.hpp"
#include "progress/ReportTexts.hpp"
#include "menus/MenuScreen.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/StoredKeys.hpp"
#include "words/WordCatalogue.hpp"

using namespace eng;

namespace {

constexpr const char* kRoundFont = "Arial Rounded MT Bold";
constexpr const char* kBar = "Parents_Bar.png";
constexpr float kBarPicture = 8;  // Parents_Bar.png is 8 x 8
constexpr int kConfirmZ = 10000000;

const Color3B kInk{60, 40, 30}, kMuted{130, 120, 115}, kGrid{225, 222, 218};
const Color3B kKnown{67, 160, 71}, kLearning{250, 153, 13}, kNew{215, 215, 215}, kLine{41, 107, 204};

// A round step for an axis reaching `top` with about four lines.
float axisStep(float top) {
    // The logarithm below needs a value above zero.
    if (top <= 0) return 1;
    // Takes the smallest of 1, 2, 5 and 10 times a power of ten that is not below a quarter of
    // `top`. For 130 the quarter is 32.5 and mag is 10, so the step is 50.
    float raw = top / 4, mag = std::pow(10.0f, std::floor(std::log10(raw)));
    // Never below 1, because the axis labels are cut to whole numbers: for 2 the rounded step
    // would be 0.5, and lines at 0.5 and 1.5 would get the labels 0 and 1.
    for (float f : {1.0f, 2.0f, 5.0f, 10.0f})
        if (raw <= f * mag) return std::max(1.0f, f * mag);
    // Reached only if rounding in the logarithm leaves mag slightly too small.
    return std::max(1.0f, 10 * mag);
}

}  // namespace

std::shared_ptr<Scene> Parents_Area::createScene() { return sceneWith<Parents_Area>(); }

std::shared_ptr<Parents_Area> Parents_Area::create() { return createNode<Parents_Area>(); }

bool Parents_Area::init() {
    setTouchEnabled(true);
    setKeypadEnabled(true);
    const float W = My_ScreenSize.width, H = My_ScreenSize.height;
    const float I5 = float(I5_Width);
    addScreenBackground(*this, "SettingScreen_Background_Ipad.png", "SettingScreen_Background_Iphone5.png");

    // The top bar: the player switcher, the title, home.
    PlayerSwitcher bar = addPlayerSwitcher(*this);
    leftArrow = bar.leftArrow;
    rightArrow = bar.rightArrow;
    auto name = Label::create("", kRoundFont, 30, Size(180, 50), TextHAlign::Center, TextVAlign::Center);
    name->setColor(Color3B::BLACK);
    name->setPosition(atPos(186 - I5, 718));
    setUniformlyScaledBy(*name, 1);
    addChild(name);
    nameLabel = name.get();

    auto heading = Label::create(TeskMultiLanguageString("Progress"), kRoundFont, 60);
    heading->setColor(Color3B::RED);
    wrapText(*heading, 480, 70);
    heading->setPosition(atPos(640, 709));
    setScaledBy(*heading, 1);
    addChild(heading);
    title = heading.get();

    auto home = Sprite::create("Setting_home.png");
    home->setPosition(atPos(971 + I5, 715));
    setScaledBy(*home, 1);
    addChild(home);
    homeButton = home.get();

    // The bottom bar: the adaptive switch and "forget this player".
    auto adaptive = Label::create(TeskMultiLanguageString("Adaptive practice"), kRoundFont, 26);
    adaptive->setColor(Color3B::WHITE);
    wrapText(*adaptive, 240, 60);
    adaptive->setPosition(atPos(150 - I5, 94));
    setScaledBy(*adaptive, 1);
    addChild(adaptive);
    adaptiveLabel = adaptive.get();
    auto toggle = Sprite::create("Parents_Switch_Off.png");
    toggle->setPosition(atPos(150 - I5, 42));
    setScaledBy(*toggle, 1);
    addChild(toggle);
    adaptiveSwitch = toggle.get();

    auto forget = Sprite::create("Parents_Forget.png");
    forget->setPosition(atPos(850, 52));
    setScaledBy(*forget, 1);
    auto forgetText = Label::create(TeskMultiLanguageString("Forget this player"), kRoundFont, 24);
    forgetText->setColor(Color3B::WHITE);
    wrapText(*forgetText, 220, 60);
    // The caption is a child of the button, so its position is in the button picture's own units
    // and it scales along with the button.
    forgetText->setPosition(forget->getContentSize().width / 2, forget->getContentSize().height / 2 + 1);
    forget->addChild(forgetText);
    addChild(forget);
    forgetButton = forget.get();
    forgetLabel = forgetText.get();

    // A layer of its own for all that depends on the player: showSlot can empty it without
    // touching the bars and buttons.
    auto content = Layer::create();
    addChild(content);
    content_ = content.get();

    // The confirmation of "forget this player", above everything.
    auto confirm = Layer::create();
    // Scale 0 hides the layer but does not change its buttons' own boxes, so onTouchesBegan has to
    // go by confirmOpen_ and not by what is visible.
    confirm->setScale(0);
    addChild(confirm, kConfirmZ);
    confirmLayer = confirm.get();
    auto backdrop = Sprite::create(isIphone5 ? "Transparent_Background_I_Phone_Size .png" : "Transparent_Background_I_Pad_Size.png");
    backdrop->setPosition(W / 2, H / 2);
    if (!isIphone5) setScaledBy(*backdrop, 1);
    backdrop->setOpacity(200);
    confirmLayer->addChild(backdrop);
    auto picture = Sprite::create("Popup_Group.png");
    picture->setPosition(W / 2, H / 2);
    setUniformlyScaledBy(*picture, 1);
    confirmLayer->addChild(picture);
    auto message = Label::create(TeskMultiLanguageString("Forget everything recorded for this player?"), kRoundFont, 40,
                                 Size(600, 150), TextHAlign::Center, TextVAlign::Top);
    message->setColor(Color3B{110, 50, 20});
    message->setPosition(atPos(512, 395));
    setScaledBy(*message, 1);
    confirmLayer->addChild(message);
    confirmMessage = message.get();
    const std::pair<const char*, const char*> answers[2] = {{"Parents_Yes.png", "Yes"}, {"Parents_No.png", "No"}};
    // Yes stands at 400 and No at 624, each 112 from the middle at 512.
    for (int k = 0; k < 2; ++k) {
        auto button = Sprite::create(answers[k].first);
        button->setPosition(atPos(k == 0 ? 400 : 624, 262));
        setUniformlyScaledBy(*button, 1);
        auto caption = Label::create(TeskMultiLanguageString(answers[k].second), kRoundFont, 30);
        caption->setColor(Color3B::WHITE);
        wrapText(*caption, 160, 50);
        caption->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2 + 1);
        button->addChild(caption);
        confirmLayer->addChild(button);
        (k == 0 ? yesButton : noButton) = button.get();
    }

    // Any value other than 1 selects player 0, so slot_ is always 0 or 1 here. This has to come
    // after the name label, the switch and content_ exist, since showSlot uses them all.
    showSlot(lblvalue == 1 ? 1 : 0);
    scheduleScaleMyView();
    ScaleMyView_Init();
    return true;
}

// Makes `slot` the shown player and redraws the page from the record. It is also the way to
// refresh after a change to the same player. The global lblvalue stays as it is, so switching here
// does not write it.
void Parents_Area::showSlot(int slot) {
    slot_ = slot;
    nameLabel->setString(progress::playerName(slot));
    wrapText(*nameLabel, 180, 10);
    adaptiveSwitch->setTexture(progress::adaptivePracticeOn(slot) ? "Parents_Switch_On.png" : "Parents_Switch_Off.png");

    summary_ = progress::PlayerSummary{};
    if (progress::Recorder* r = progress::learningRecord()) {
        const int today = r->today();
        r->withRecord([&](progress::LearningRecord& record) {
            summary_ = progress::summarize(record, slot, today, r->settings(), LanguageID);
        });
    } else {
        // Without a recorder the same summary is made from empty lists, so the draw methods need
        // no case of their own for it.
        summary_ = progress::summarize(std::vector<progress::Event>{}, std::vector<progress::Session>{}, slot, 0, {}, LanguageID);
    }

    // The lists cleared below hold raw pointers to these children, so they must be emptied along
    // with them or they would point to destroyed nodes. legendLabels_ needs no reset, as
    // drawGroups overwrites its three entries.
    content_->removeAllChildren();
    for (auto& g : groupBars_) g = {};
    lineSegments_.clear();
    minuteColumns_.clear();
    hardestLabels_.clear();
    dueLabels_.clear();
    drawGroups();
    drawKnownLine();
    drawMinutes();
    drawLists();
}

// Draws a filled rectangle with its lower left corner at x, y in design units. Without a parent it
// goes to content_, and so disappears at the next showSlot.
Sprite* Parents_Area::bar(float x, float y, float w, float h, Color3B color, Node* parent) {
    auto s = Sprite::create(kBar);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(atPos(x, y));
    // The scale is the wanted size over the picture's size: with POSX() at 1, a width of 200 gives
    // 200 / 8 = 25. Negative sizes count as 0, so a bar is never mirrored.
    s->setScale(std::max(0.0f, w) * POSX() / kBarPicture, std::max(0.0f, h) * POSY() / kBarPicture);
    s->setColor(color);
    (parent ? parent : content_)->addChild(s);
    return s.get();
}

// The anchor decides which point of the text lies on x, y: {0, 0.5} starts there, {1, 0.5} ends
// there, which lines up numbers on the right. A null font means kRoundFont, and a fitWidth of 0
// leaves the text unfitted.
Label* Parents_Area::text(const std::string& s, float x, float y, float size, Color3B color, Vec2 anchor,
                          const char* font, float fitWidth) {
    auto l = Label::create(s, font ? font : kRoundFont, size);
    l->setColor(color);
    l->setAnchorPoint(anchor);
    if (fitWidth > 0) wrapText(*l, fitWidth, 10);
    l->setPosition(atPos(x, y));
    setScaledBy(*l, 1);
    content_->addChild(l);
    return l.get();
}

void Parents_Area::drawGroups() {
    text(TeskMultiLanguageString("Words per group"), 40, 590, 24, kInk, {0, 0.5f}, nullptr, 240);
    // The legend on the title's line, from x 290 to the right column's title at 530: the three
    // entries as wide as their texts, one smaller font for all when they need more room.
    const std::pair<const char*, Color3B> legend[3] = {{"Known", kKnown}, {"Learning", kLearning}, {"New", kNew}};
    constexpr float kLegendLeft = 290, kLegendRoom = 230, kSwatch = 16, kGap = 12, kLegendFont = 15;
    Label* labels[3] = {};
    float textWidth = 0;
    for (int k = 0; k < 3; ++k) {
        // Created at x 0 only to be measured; the second loop places the labels once the common
        // font size is known.
        labels[k] = text(TeskMultiLanguageString(legend[k].first), 0, 590, kLegendFont, kMuted);
        textWidth += labels[k]->getRenderedWidth();
    }
    // Swatches and gaps take 3 * 16 + 2 * 12 = 72 of the 230, which leaves 158 for the texts.
    // Texts 200 wide give a fit of 0.79, and 15 * 0.79 = 11.85 is cut to font size 11.
    const float fixed = 3 * kSwatch + 2 * kGap;
    const float fit = std::min(1.0f, (kLegendRoom - fixed) / std::max(1.0f, textWidth));
    float x = kLegendLeft;
    for (int k = 0; k < 3; ++k) {
        // The 12 high square from 584 is centred on the text line at 590; the other 4 of kSwatch
        // are the space before the label.
        bar(x, 584, 12, 12, legend[k].second);
        labels[k]->setFontSize(std::floor(kLegendFont * fit));
        labels[k]->setPosition(atPos(x + kSwatch, 590));
        // The width is read again here because the font size has just changed.
        x += kSwatch + labels[k]->getRenderedWidth() + kGap;
        legendLabels_[static_cast<size_t>(k)] = labels[k];
    }
    for (int t = 1; t <= kWordTypeCount; ++t) {
        // Groups are numbered from 1 but stored from 0, hence the t - 1. Each row is 27 below the
        // last.
        const float y = 556 - 27 * float(t - 1);
        const progress::GroupCounts& g = summary_.groups[static_cast<size_t>(t - 1)];
        text(progress::groupLabel(t), 40, y, 18, kInk, {0, 0.5f}, nullptr, 108);
        // At least 1, so that a group without words does not divide by zero. With 20 words, of
        // which 5 known, 10 learning and 5 new, the parts are 66.25, 132.5 and 66.25 wide and fill
        // the 265.
        const float total = float(std::max(1, wordCount(t))), barW = 265;
        float x = 155;
        const std::pair<int, Color3B> parts[3] = {{g.known, kKnown}, {g.learning, kLearning}, {g.fresh, kNew}};
        for (int k = 0; k < 3; ++k) {
            const float w = barW * float(parts[k].first) / total;
            // A part with a count of 0 still gets a sprite of width 0, so each entry of groupBars_
            // is set after drawing.
            groupBars_[static_cast<size_t>(t - 1)][static_cast<size_t>(k)] = bar(x, y - 9, w, 18, parts[k].second);
            x += w;
        }
        text(std::to_string(g.known) + " / " + std::to_string(wordCount(t)), 490, y, 16, kMuted, {1, 0.5f});
    }
}

void Parents_Area::drawKnownLine() {
    text(TeskMultiLanguageString("Words known, last 30 days"), 40, 385, 24, kInk, {0, 0.5f}, nullptr, 450);
    const auto& v = summary_.knownByDay;
    const float px = 85, py = 170, pw = 395, ph = 180;
    // max_element on an empty list returns its end, which must not be read.
    const float maxV = v.empty() ? 0 : float(*std::max_element(v.begin(), v.end()));
    // The axis reaches at least 4 and ends on a whole step. A maximum of 37 gives step 10 and top
    // 40, so five grid lines. As top is never 0, the divisions by it below are defined.
    const float step = axisStep(std::max(4.0f, maxV)), top = std::max(step, std::ceil(std::max(4.0f, maxV) / step) * step);
    // The small margin keeps the top line even if the repeated addition ends slightly above `top`.
    for (float value = 0; value <= top + 0.01f; value += step) {
        const float y = py + ph * value / top;
        bar(px, y - 0.5f, pw, 1, kGrid);
        text(std::to_string(int(value)), px - 8, y, 14, kMuted, {1, 0.5f});
    }
    const int n = static_cast<int>(v.size());
    // Spreads the days from edge to edge: 30 days are 395 / 29, about 13.6, apart. A single day
    // goes to the middle, which also avoids dividing by n - 1 = 0. With top 40, a value of 37 lies
    // at 170 + 180 * 37 / 40 = 336.5.
    auto at = [&](int i) { return Vec2(px + (n <= 1 ? pw / 2 : pw * float(i) / float(n - 1)), py + ph * float(v[static_cast<size_t>(i)]) / top); };
    for (int i = 1; i < n; ++i) {
        const Vec2 a = at(i - 1), b = at(i);
        // Length and angle are worked out in screen units: where POSX() and POSY() differ, an
        // angle from design units would miss the next point.
        const float dx = (b.x - a.x) * POSX(), dy = (b.y - a.y) * POSY();
        auto s = Sprite::create(kBar);
        // Anchored at the middle of its left end, the segment turns about point a.
        s->setAnchorPoint(Vec2(0, 0.5f));
        s->setPosition(atPos(a.x, a.y));
        // The extra 1.5 makes each segment run slightly past its end, which closes the joint with
        // the next one.
        s->setScale((std::hypot(dx, dy) + 1.5f * POSX()) / kBarPicture, 3 * POSY() / kBarPicture);
        // atan2 counts anticlockwise from the x axis; the minus sign turns that into the clockwise
        // degrees of setRotation.
        s->setRotation(-std::atan2(dy, dx) * 180.0f / float(M_PI));
        s->setColor(kLine);
        content_->addChild(s);
        lineSegments_.push_back(s.get());
    }
    if (n > 0) text(std::to_string(v.back()), at(n - 1).x, at(n - 1).y + 16, 16, kLine, {1, 0.5f});
    // The list ends today, so with 30 entries the first day is today - 29. substr(5) drops the
    // first five characters and would throw on a shorter text.
    text(progress::dayText(summary_.today - n + 1).substr(5), px, py - 16, 13, kMuted, {0, 0.5f});
    text(progress::dayText(summary_.today).substr(5), px + pw, py - 16, 13, kMuted, {1, 0.5f});
}

void Parents_Area::drawMinutes() {
    text(TeskMultiLanguageString("Minutes played, last 14 days"), 530, 590, 24, kInk, {0, 0.5f}, nullptr, 450);
    const auto& v = summary_.minutesByDay;
    const float px = 575, py = 440, pw = 410, ph = 120;
    const float maxV = v.empty() ? 0 : float(*std::max_element(v.begin(), v.end()));
    // At least 5 minutes high: an empty fortnight gives step 2 and top 6, with lines at 0, 2, 4
    // and 6.
    const float step = axisStep(std::max(5.0f, maxV)), top = std::max(step, std::ceil(std::max(5.0f, maxV) / step) * step);
    for (float value = 0; value <= top + 0.01f; value += step) {
        const float y = py + ph * value / top;
        bar(px, y - 0.5f, pw, 1, kGrid);
        text(std::to_string(int(value)), px - 8, y, 14, kMuted, {1, 0.5f});
    }
    // Each day gets an equal share of the width: 14 days get about 29.3 each, with a column of
    // 20.5 and 4.4 free on both sides. At least 1 is used as the divisor, for an empty list.
    const float slot = pw / float(std::max<size_t>(1, v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        minuteColumns_.push_back(bar(px + slot * float(i) + slot * 0.15f, py, slot * 0.7f, ph * float(v[i]) / top, kLine));
    const int n = static_cast<int>(v.size());
    // Half a share in from each edge, so the two dates stand centred under the first and last
    // columns.
    text(progress::dayText(summary_.today - n + 1).substr(5), px + slot / 2, py - 16, 13, kMuted, {0.5f, 0.5f});
    text(progress::dayText(summary_.today).substr(5), px + pw - slot / 2, py - 16, 13, kMuted, {0.5f, 0.5f});
}

void Parents_Area::drawLists() {
    // Gives the word in the summary's language, or its bare key when there is no language table.
    auto wordOf = [&](Word w) {
        auto table = multiLanguageTable();
        return table ? lookupMultiLanguage(*table, wordKey(w.type, w.index), summary_.lang) : wordKey(w.type, w.index);
    };
    text(TeskMultiLanguageString("Hardest words"), 530, 385, 24, kInk, {0, 0.5f}, nullptr, 225);
    text(TeskMultiLanguageString("Due for review today"), 770, 385, 24, kInk, {0, 0.5f}, nullptr, 225);
    if (summary_.hardest.empty()) text(TeskMultiLanguageString("Nothing yet"), 530, 352, 18, kMuted);
    if (summary_.dueToday.empty()) text(TeskMultiLanguageString("Nothing yet"), 770, 352, 18, kMuted);
    // Rows 21 apart in 17 point: scripts with tall glyphs (Japanese, Thai) stay apart.
    constexpr float kRow = 21, kWordSize = 17;
    for (size_t i = 0; i < summary_.hardest.size(); ++i) {
        const float y = 352 - kRow * float(i);
        hardestLabels_.push_back(text(wordOf(summary_.hardest[i].word), 530, y, kWordSize, kInk, {0, 0.5f}, kWordFont, 160));
        text(std::to_string(summary_.hardest[i].misses), 745, y, 15, kMuted, {1, 0.5f});
    }
    constexpr size_t kDueRows = 10;
    // Ten rows at most, the last of them given up for the count when there are more. Ten words are
    // all shown; eleven give nine words and "+ 2".
    const size_t shown = summary_.dueToday.size() > kDueRows ? kDueRows - 1 : summary_.dueToday.size();
    for (size_t i = 0; i < shown; ++i)
        dueLabels_.push_back(
            text(wordOf(summary_.dueToday[i].word), 770, 352 - kRow * float(i), kWordSize, kInk, {0, 0.5f}, kWordFont, 215));
    if (shown < summary_.dueToday.size())
        text("+ " + std::to_string(summary_.dueToday.size() - shown), 770, 352 - kRow * float(shown), 16, kMuted);
}

void Parents_Area::squash(Node* node) {
    node->runAction(Sequence::create({ScaleTo::create(0.1f, node->getScaleX() * 1.05f, node->getScaleY() * 1.05f),
                                      ScaleTo::create(0.1f, node->getScaleX(), node->getScaleY())}));
}

// Flag and scale change together, so the popup takes input exactly while it is visible.
void Parents_Area::openConfirm(bool open) {
    confirmOpen_ = open;
    confirmLayer->setScale(open ? 1.0f : 0.0f);
}

// The flag lets only the first call through, so a second touch or back key during the fade cannot
// replace the scene again.
void Parents_Area::leave() {
    if (leaving_) return;
    leaving_ = true;
    setTouchEnabled(false);
    setKeypadEnabled(false);
    audio().playEffect("Other button.mp3");
    if (auto settings = makeScreen(ScreenId::Setting_Screen)) director().replaceScene(settings, FadeTransition{1.0f});
}

void Parents_Area::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty() || leaving_) return;
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    // While the popup is open every touch ends in this block, even one beside both buttons, so
    // nothing behind it can be pressed.
    if (confirmOpen_) {
        if (yesButton->getBoundingBox().containsPoint(p)) {
            audio().playEffect("tap button.mp3");
            // The record is erased before showSlot reads it again; in the other order the old
            // charts would stay on the page.
            if (progress::Recorder* r = progress::learningRecord()) r->forget(slot_);
            openConfirm(false);
            showSlot(slot_);
        } else if (noButton->getBoundingBox().containsPoint(p)) {
            audio().playEffect("Other button.mp3");
            openConfirm(false);
        }
        return;
    }
    // With two players, previous and next both lead to the other one.
    if (rightArrow->getBoundingBox().containsPoint(p) || leftArrow->getBoundingBox().containsPoint(p)) {
        audio().playEffect("tap button.mp3");
        showSlot(slot_ == 0 ? 1 : 0);
    } else if (adaptiveSwitch->getBoundingBox().containsPoint(p)) {
        audio().playEffect("tap button.mp3");
        // Reads the stored setting afresh and stores its opposite. Only the switch's picture is
        // changed, so the page is not rebuilt.
        const bool on = !progress::adaptivePracticeOn(slot_);
        progress::setAdaptivePractice(slot_, on);
        adaptiveSwitch->setTexture(on ? "Parents_Switch_On.png" : "Parents_Switch_Off.png");
    } else if (forgetButton->getBoundingBox().containsPoint(p)) {
        audio().playEffect("tap button.mp3");
        openConfirm(true);
    } else if (homeButton->getBoundingBox().containsPoint(p)) {
        leave();
    }
}

void Parents_Area::onKeyBackClicked() {
    // The back key first closes an open confirmation, with the same effect as No; only the next
    // press leaves the screen.
    if (confirmOpen_) {
        openConfirm(false);
        return;
    }
    leave();
}
