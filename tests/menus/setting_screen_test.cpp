// The settings screen driven the way a parent uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "tests/shell/string_table.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/log_capture.hpp"
#include "games/FleshCard.hpp"
#include "menus/Setting_Screen.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

using eng::Vec2;

namespace {

class SettingScreenTest : public ::testing::Test {
protected:
    void open(harness::Harness& hh) {
        hh.advance(1.0);  // past the splash
        eng::director().replaceScene(Setting_Screen::createScene());
        hh.frames(1);
        screen = hh.find<Setting_Screen>();
        ASSERT_NE(screen, nullptr);
    }
    void SetUp() override { open(h); }
    // The centre of word button i of the page shown.
    Vec2 word(int type, int i) const { return harness::Harness::centerOf(screen->wordButton(type, i)); }
    void tapTab(int k) { h.tap(screen->tabs[k - 1]); }
    int stored(const std::string& key) const { return h.store().getIntegerForKey(key, -1); }
    bool hasKey(const std::string& key) const { return h.store().hasKey(key); }

    harness::Harness h;
    Setting_Screen* screen = nullptr;
};

TEST_F(SettingScreenTest, FirstStartShowsEveryWordGreenAndTheDefaultName) {
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
    EXPECT_EQ(screen->nameLabel->getString(), "Player1");
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(screen->pageLayer(1)->getPosition(), Vec2(0, 0));
    for (int t = 2; t <= 6; ++t) EXPECT_EQ(screen->pageLayer(t)->getPosition(), Vec2(10000, 10000));
    for (int t = 1; t <= 6; ++t) {
        EXPECT_EQ(excludedCounts(t)[0], 0);
        for (int i = 1; i <= wordCount(t); ++i)
            ASSERT_EQ(screen->wordButton(t, i)->getFileName(), "Text_Buttons_Green.png") << t << "/" << i;
    }
    auto calls = h.platformCalls();
    int screens = 0;
    for (auto& c : calls)
        if (c.method == "sendScreen" && c.arg == "Lumirrow_Setting_Screen") ++screens;
    EXPECT_EQ(screens, 1);
    EXPECT_TRUE(h.store().getBoolForKey("isEffect_SoundOn"));
    EXPECT_FALSE(h.store().getBoolForKey("isBackground_SoundOn"));
}

// Each page allows count − 16 exclusions; the next one opens the popup silently and stores nothing.
TEST_F(SettingScreenTest, TheSixteenWordRuleOnEveryPage) {
    const int limits[7] = {0, 24, 33, 28, 30, 25, 76};
    for (int t = 1; t <= 6; ++t) {
        if (t > 1) tapTab(t);
        ASSERT_EQ(screen->currentPage(), t);
        for (int i = 1; i <= limits[t]; ++i) h.tap(word(t, i));
        EXPECT_EQ(stored(excludedCountKey(t, 0)), limits[t]) << "type " << t;
        EXPECT_EQ(stored(exclusionKey(t, limits[t], 0)), 1);
        double before = h.time() + harness::Harness::kFrame / 2;
        size_t storesBefore = h.eventsOf("store").size();
        h.tap(word(t, limits[t] + 1));
        EXPECT_TRUE(screen->isPopupOpen()) << "type " << t;
        EXPECT_TRUE(h.effectsPlayed(before).empty());
        EXPECT_EQ(h.eventsOf("store").size(), storesBefore + 1);  // only the touch end's "lblvalue"
        EXPECT_EQ(screen->wordButton(t, limits[t] + 1)->getFileName(), "Text_Buttons_Green.png");
        EXPECT_FALSE(hasKey(exclusionKey(t, limits[t] + 1, 0)));
        // A red word still turns green at the limit.
        h.tap(screen->closeButton);
        EXPECT_FALSE(screen->isPopupOpen());
        h.tap(word(t, 1));
        EXPECT_EQ(screen->wordButton(t, 1)->getFileName(), "Text_Buttons_Green.png");
        EXPECT_EQ(stored(exclusionKey(t, 1, 0)), 0);
        EXPECT_EQ(stored(excludedCountKey(t, 0)), limits[t] - 1);
    }
}

TEST_F(SettingScreenTest, WhileThePopupIsOpenOnlyCloseAndBackWork) {
    for (int i = 1; i <= 24; ++i) h.tap(word(1, i));
    h.tap(word(1, 25));
    ASSERT_TRUE(screen->isPopupOpen());
    int musicBefore = isBackground_SoundOn;
    h.tap(word(1, 1));
    tapTab(2);
    h.tap(screen->rightArrow);
    h.tap(screen->musicSwitch);
    h.tap(screen->homeButton);
    h.advance(2.5);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
    EXPECT_EQ(screen->currentPage(), 1);
    EXPECT_EQ(lblvalue, 0);
    EXPECT_EQ(isBackground_SoundOn, musicBefore);
    EXPECT_EQ(screen->wordButton(1, 1)->getFileName(), "Text_Buttons_Red.png");
    double before = h.time() + harness::Harness::kFrame / 2;
    h.tap(screen->closeButton);
    EXPECT_FALSE(screen->isPopupOpen());
    EXPECT_EQ(screen->popupLayer()->getScale(), 0.0f);
    EXPECT_EQ(h.effectsPlayed(before), (std::vector<std::string>{"Other button.mp3"}));
    // The back key leaves even with the popup open.
    h.tap(word(1, 25));
    ASSERT_TRUE(screen->isPopupOpen());
    h.back();
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(1.1);
    EXPECT_EQ(h.sceneName(), "Main_Screen");
}

TEST_F(SettingScreenTest, TheTwoSlotsNeverMix) {
    h.tap(word(1, 5));
    EXPECT_EQ(stored("isLabel150"), 1);
    EXPECT_FALSE(hasKey("isLabel151"));
    h.tap(screen->rightArrow);
    EXPECT_EQ(lblvalue, 1);
    EXPECT_EQ(screen->nameLabel->getString(), "Player2");
    EXPECT_EQ(screen->wordButton(1, 5)->getFileName(), "Text_Buttons_Green.png");  // slot 1's own colours
    EXPECT_EQ(stored("lblvalue"), 1);  // stored at the end of the touch
    h.tap(word(1, 6));
    EXPECT_EQ(stored("isLabel161"), 1);
    EXPECT_FALSE(hasKey("isLabel160"));
    EXPECT_EQ(stored("tapCheck11"), 1);
    EXPECT_EQ(stored("tapCheck10"), 1);
    h.tap(screen->leftArrow);
    EXPECT_EQ(lblvalue, 0);
    EXPECT_EQ(screen->wordButton(1, 5)->getFileName(), "Text_Buttons_Red.png");
    EXPECT_EQ(screen->wordButton(1, 6)->getFileName(), "Text_Buttons_Green.png");
}

TEST_F(SettingScreenTest, TheSlotChosenHereIsTheOneTheNextScreensLoad) {
    h.tap(screen->rightArrow);
    h.restart();
    open(h);
    EXPECT_EQ(lblvalue, 1);
    EXPECT_EQ(screen->nameLabel->getString(), "Player2");
}

TEST_F(SettingScreenTest, TheCaseKnobSnapsWhereItIsReleased) {
    struct Case {
        float releaseX;
        int style;
        float knobX;
    };
    const Case cases[] = {{960, 20, 980}, {900, 30, 843}, {750, 40, 706}};
    for (auto& c : cases) {
        Vec2 knob = harness::Harness::centerOf(screen->caseKnob);
        h.drag({knob, Vec2(c.releaseX, 39)});
        h.advance(0.2);
        EXPECT_EQ(var_touch_case, c.style) << c.releaseX;
        EXPECT_EQ(stored("var_touch_case"), c.style);
        EXPECT_NEAR(screen->caseKnob->getPositionX(), c.knobX, 0.01);
    }
    // While held, the knob follows the finger only strictly between 709 and 980.
    Vec2 knob = harness::Harness::centerOf(screen->caseKnob);
    h.touchDown(knob);
    h.frames(1);
    h.touchMove(Vec2(1000, 39));
    h.frames(1);
    EXPECT_NEAR(screen->caseKnob->getPositionX(), 706, 0.01);
    h.touchMove(Vec2(800, 50));
    h.frames(1);
    EXPECT_NEAR(screen->caseKnob->getPositionX(), 800, 0.01);
    EXPECT_NEAR(screen->caseKnob->getPositionY(), 39, 0.01);
    h.touchUp(Vec2(800, 50));
    h.frames(1);
    EXPECT_EQ(var_touch_case, 40);
}

TEST(SettingScreenLanguages, TheCaseSelectorIsAbsentInAnotherLanguage) {
    harness::Harness h({.language = "de"});
    h.advance(1.0);
    eng::director().replaceScene(Setting_Screen::createScene());
    h.frames(1);
    auto* screen = h.find<Setting_Screen>();
    ASSERT_NE(screen, nullptr);
    for (eng::Node* n : {static_cast<eng::Node*>(screen->casePanel), static_cast<eng::Node*>(screen->caseKnob),
                         static_cast<eng::Node*>(screen->caseLabels[0]), static_cast<eng::Node*>(screen->caseLabels[2])})
        EXPECT_EQ(n->getPosition(), Vec2(10000, 10000));
    int before = var_touch_case;
    h.drag({Vec2(845, 39), Vec2(960, 39)});
    EXPECT_EQ(var_touch_case, before);
}


// Outside English the grade tabs show the language's own grade labels, fitted to the tab, without
// the English digit and suffix; English keeps its digit, suffix and "Grade". The heading and every
// word of the list fit their places in either.
TEST(SettingScreenLanguages, GradeTabsSpeakTheLanguageAndTextsFit) {
    for (const char* language : {"en", "ar", "ru", "ja"}) {
        SCOPED_TRACE(language);
        harness::Harness h({.language = language});
        h.advance(1.0);
        eng::director().replaceScene(Setting_Screen::createScene());
        h.frames(1);
        auto* screen = h.find<Setting_Screen>();
        ASSERT_NE(screen, nullptr);
        const bool english = std::string(language) == "en";
        for (int k = 0; k < 3; ++k) {
            eng::Label* tab = screen->tabLabels[size_t(2 + k)];
            if (english) {
                EXPECT_EQ(tab->getString(), "Grade");
                EXPECT_TRUE(h.isOnScreen(screen->gradeNumbers[size_t(k)]));
            } else {
                EXPECT_EQ(tab->getString(), TeskMultiLanguageString("Grade " + std::to_string(k + 1)));
                EXPECT_LE(tab->getRenderedWidth(), 134.5f);
                EXPECT_FALSE(h.isOnScreen(screen->gradeNumbers[size_t(k)]));
                EXPECT_FALSE(h.isOnScreen(screen->gradeSuffixes[size_t(k)]));
            }
        }
        EXPECT_LE(screen->title->getRenderedWidth(), 300.5f) << screen->title->getString();
        for (auto* label : h.findAll<eng::Label>()) {
            if (label->getFontName() != kWordFont) continue;
            EXPECT_LE(label->getRenderedWidth(), 150.5f) << label->getString();
        }
    }
}
// Every word of every language, on every page and display class, stays in its place: it starts
// right of its own button, ends at least 10 units before the next column's buttons (the last
// column: before the list panel's frame and the screen's edge), is centred on its row and no
// taller than the row, is no smaller than size 12 and no wider than its 150 line. A word is set smaller than the list's 20 only when it would not fit at 20, and then
// in the largest whole size that fits — so the words that fitted before look exactly as before.
struct DisplaySize {
    const char* name;
    int width, height;
};

class SettingScreenWordPlaces : public ::testing::TestWithParam<DisplaySize> {};

TEST_P(SettingScreenWordPlaces, EveryWordOfEveryLanguageStaysInItsPlace) {
    constexpr float kClearance = 10, kListSize = 20, kSmallest = 12, kLine = 150, kPanelInset = 23, kSlack = 0.01f;
    for (std::string_view code : kLanguageCodes) {
        SCOPED_TRACE(std::string(code));
        harness::Harness h({.width = GetParam().width, .height = GetParam().height, .language = std::string(code)});
        h.advance(1.0);
        eng::director().replaceScene(Setting_Screen::createScene());
        h.frames(1);
        auto* screen = h.find<Setting_Screen>();
        ASSERT_NE(screen, nullptr);
        const eng::Sprite* background = h.findSprite(isIphone5 ? "SettingScreen_Background_Iphone5.png"
                                                                : "SettingScreen_Background_Ipad.png");
        ASSERT_NE(background, nullptr);
        const float panelEdge = harness::Harness::worldBox(background).getMaxX() - kPanelInset * background->getScaleX();
        const float lastEdge = std::min(eng::director().getWinSize().width, panelEdge) - kClearance * POSX();
        for (int t = 1; t <= kWordTypeCount; ++t) {
            h.tap(screen->tabs[size_t(t - 1)]);
            ASSERT_EQ(screen->currentPage(), t);
            const int count = wordCount(t);
            std::vector<eng::Rect> buttons;
            for (int i = 1; i <= count; ++i) buttons.push_back(harness::Harness::worldBox(screen->wordButton(t, i)));
            for (int i = 1; i <= count; ++i) {
                const eng::Rect own = buttons[size_t(i - 1)];
                // The nearest button right of this one, in its row or any other: the next column.
                float limit = lastEdge;
                // The rows of its column: its line stays between the ones above and below.
                float rowStep = 1e9f;
                for (const eng::Rect& b : buttons) {
                    if (b.getMinX() > own.getMaxX()) limit = std::min(limit, b.getMinX() - kClearance * POSX());
                    if (std::abs(b.getMidX() - own.getMidX()) < 1 && std::abs(b.getMidY() - own.getMidY()) > 1)
                        rowStep = std::min(rowStep, std::abs(b.getMidY() - own.getMidY()));
                }
                eng::Label* label = Setting_Screen::wordLabel(screen->wordButton(t, i));
                ASSERT_NE(label, nullptr);
                SCOPED_TRACE(label->getString());
                const eng::Size r = label->getRenderedSize();
                const eng::AffineTransform toWorld = label->getNodeToWorldTransform();
                const eng::Size line = label->getContentSize();
                const eng::Rect text = toWorld.applyRect(eng::Rect(0, (line.height - r.height) / 2, r.width, r.height));
                EXPECT_GE(text.getMinX(), own.getMaxX() - kSlack) << "type " << t << " word " << i;
                EXPECT_LE(text.getMaxX(), limit + kSlack) << "type " << t << " word " << i;
                EXPECT_NEAR(text.getMidY(), own.getMidY(), 0.5f);
                EXPECT_LE(text.size.height, rowStep);
                EXPECT_GE(label->getFontSize(), kSmallest);
                EXPECT_LE(r.width, kLine);
                if (label->getFontSize() < kListSize) {
                    const float wider = eng::Label::create(label->getString(), label->getFontName(), label->getFontSize() + 1)
                                            ->getRenderedWidth();
                    EXPECT_TRUE(text.getMinX() + wider * toWorld.a > limit - 0.05f || wider > kLine)
                        << "one size larger fits: type " << t << " word " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, SettingScreenWordPlaces,
                         ::testing::Values(DisplaySize{"tablet", 1024, 768}, DisplaySize{"phone", 960, 640},
                                           DisplaySize{"wide_phone", 1136, 640}),
                         [](const ::testing::TestParamInfo<DisplaySize>& info) { return std::string(info.param.name); });

// A string table with a word too long for any place (a damaged or careless translation): the word
// is set in the smallest size, one warning names it, the other words keep their size, and the
// screen goes on working.
TEST(SettingScreenLanguages, AWordTooLongForItsPlaceIsSetSmallestAndLogged) {
    auto data = eng::Resources().readStringArrayDict(harness::packDir() + "/MultiLanguage.plist");
    std::map<std::string, std::vector<std::string>> table(data.begin(), data.end());
    const std::string tooLong = "Supercalifragilisticexpialidocious";
    ASSERT_GT(table["word11"].size(), size_t(kEnglish));
    table["word11"][size_t(kEnglish)] = tooLong;
    harness::TempFolder folder{harness::makeTempDir("lumirrow-long-word")};
    shelltest::writeFile(folder.path + "/MultiLanguage.plist", shelltest::stringTableXml(table));

    LogCapture log;
    harness::Harness h({.overlays = {folder.path}});
    h.advance(1.0);
    eng::director().replaceScene(Setting_Screen::createScene());
    h.frames(1);
    auto* screen = h.find<Setting_Screen>();
    ASSERT_NE(screen, nullptr);
    eng::Label* word = Setting_Screen::wordLabel(screen->wordButton(1, 1));
    ASSERT_EQ(word->getString(), tooLong);
    EXPECT_EQ(word->getFontSize(), 12.0f);
    int warnings = 0;
    for (const auto& line : log.lines())
        if (line.level == eng::LogLevel::Warn && line.text.find(tooLong) != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
    for (int i = 2; i <= wordCount(1); ++i) EXPECT_EQ(Setting_Screen::wordLabel(screen->wordButton(1, i))->getFontSize(), 20.0f);
    h.tap(screen->wordButton(1, 1));
    EXPECT_EQ(screen->wordButton(1, 1)->getFileName(), "Text_Buttons_Red.png");
}

// A touch a little right of a button, on the start of its label, flips the word: up to 40 units for
// type 1, 50 for type 2, 60 for type 3.
TEST_F(SettingScreenTest, TouchesOnTheStartOfALabelFlipTheWord) {
    struct Case {
        int type;
        float beyond;  // units right of the button's right edge
        bool flips;
    };
    const Case cases[] = {{1, 35, true}, {1, 55, false}, {2, 45, true}, {2, 58, false}, {3, 58, true}, {3, 70, false}};
    for (auto& c : cases) {
        tapTab(c.type);
        eng::Sprite* b = screen->wordButton(c.type, 3);
        eng::Rect box = harness::Harness::worldBox(b);
        std::string before = b->getFileName();
        h.tap(Vec2(box.getMaxX() + c.beyond, box.getMidY()));
        EXPECT_EQ(b->getFileName() != before, c.flips) << "type " << c.type << " +" << c.beyond;
        if (b->getFileName() != before) h.tap(Vec2(box.getMidX(), box.getMidY()));  // back to green
    }
}

TEST_F(SettingScreenTest, SwitchTapsSoundBeforeTheVolumeChanges) {
    double t0 = h.time() + harness::Harness::kFrame / 2;
    h.tap(screen->effectsSwitch);
    h.tap(screen->effectsSwitch);
    h.tap(screen->musicSwitch);
    std::vector<std::string> order;
    for (auto& e : h.events().all()) {
        if (e.t < t0) continue;
        if (e.kind == "effect" && e.op == "play") order.push_back("tap");
        if (e.kind == "volume") order.push_back(e.target + "=" + std::to_string(int(e.value)));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"tap", "effects=0", "tap", "effects=1", "tap", "music=1"}));
    EXPECT_EQ(isEffect_SoundOn, 1);
    EXPECT_EQ(isBackground_SoundOn, 1);
    EXPECT_EQ(screen->musicSwitch->getFileName(), "Setting_Sound_Buttons_On.png");
    EXPECT_EQ(screen->effectsSwitch->getFileName(), "Common_Mic_on.png");
}

TEST_F(SettingScreenTest, TheBackKeyWorksOnlyFromThreeSeconds) {
    h.back();
    EXPECT_FALSE(eng::director().isInTransition());
    h.advance(3.0);
    h.back();
    EXPECT_TRUE(eng::director().isInTransition());
}

TEST_F(SettingScreenTest, HomeSquashesAndFadesForTwoSeconds) {
    double t0 = h.time() + harness::Harness::kFrame / 2;
    h.tap(screen->homeButton);
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"Other button.mp3"}));
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(1.9);
    EXPECT_TRUE(eng::director().isInTransition());
    h.advance(0.2);
    EXPECT_FALSE(eng::director().isInTransition());
    EXPECT_EQ(h.sceneName(), "Main_Screen");
}

}  // namespace

namespace {

// Words excluded on the settings screen never reach the flash cards.
TEST_F(SettingScreenTest, AWordExcludedHereIsNeverShownByTheFlashCards) {
    const int excluded[] = {1, 2, 7, 40};
    for (int i : excluded) h.tap(word(1, i));
    h.advance(3.0);
    eng::director().replaceScene(makeGameScreen(6));
    h.frames(1);
    auto* cards = h.find<FleshCard>();
    ASSERT_NE(cards, nullptr);
    std::vector<int> shown{cards->wordIndex};
    for (int step = 0; step < 45; ++step) {  // more than a whole round of type 1
        cards->Next_Word();
        shown.push_back(cards->wordIndex);
    }
    for (int i : shown) {
        EXPECT_EQ(std::count(std::begin(excluded), std::end(excluded), i), 0) << "word " << i << " was shown";
    }
    EXPECT_EQ(shown.front(), 3);  // the first included word
}

}  // namespace
