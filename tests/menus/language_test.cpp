// The language popup: its rows, choosing a language (stored, reported, and kept across restarts)
// and closing it without a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/log.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/VEScrollView.hpp"
#include "shell/Globals.hpp"
#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/game_helpers.hpp"

using eng::Vec2;

namespace {

using harness::platformMethods;

// The labels of a row, in the order they were added: code, then name.
std::vector<eng::Label*> labelsOf(eng::Node* row) {
    std::vector<eng::Label*> out;
    // Looks at direct children only and skips those that are not labels, such as a row's flag
    // sprite. The result keeps the order of the children, which lets callers take index 0 as the
    // code and 1 as the name.
    for (auto& c : row->getChildren())
        if (auto* l = dynamic_cast<eng::Label*>(c.get())) out.push_back(l);
    return out;
}

// Fixture for the popup over a running app. Each test gets a new harness, opens the popup with
// open() and then acts through taps and drags. The node tree is the popup's only lasting owner, so
// a pointer from open() is good only until the popup closes.
class LanguagePopupTest : public ::testing::Test {
protected:
    // German as the device language makes row 10 the active one, which the opening test relies on.
    harness::Harness h{{.language = "de"}};
    size_t firstEvent = 0;  // the first event of the popup's opening

    // Opens the popup over whatever screen is showing, the way the screens' language buttons do.
    LanguageSelection* open() {
        h.advance(2);
        // Taken after the start-up time and before the popup is created, so platform calls made by
        // earlier screens are not counted as the popup's own.
        firstEvent = h.events().all().size();
        auto popup = LanguageSelection::create();
        // The local shared pointer ends with this function and the root keeps the popup alive.
        // Returning a shared pointer would hold it after closing and defeat the tests' expired()
        // checks.
        LanguageSelection* raw = popup.get();
        h.root()->addChild(popup, 100);
        h.frames(1);
        return raw;
    }
    eng::Node* row(int i) { return h.findByTag(LanguageSelection::kFirstRowTag + i); }

    // Drags the list, a few units a frame as a finger does, until the row sits inside the window.
    void scrollIntoView(VEScrollView* view, eng::Node* target) {
        // The window is centred on y = 384. With a height of 568 it reaches from 100 to 668.
        const float top = 384 + view->getViewSize().height / 2, bottom = 384 - view->getViewSize().height / 2;
        const float half = target->getBoundingBox().size.height / 2;
        for (int attempt = 0; attempt < 40; ++attempt) {
            const float y = harness::Harness::centerOf(target).y;
            // The whole row has to be inside, not just its centre, so that a tap on the centre
            // lands well within the visible list.
            if (y - half > bottom && y + half < top) return;
            // A row below the middle needs an upward drag. For a centre at y = 50 the distance 334
            // is cut to 200, so the finger goes from 284 to 484 in 50 steps of 4 units. The cut
            // keeps the whole path inside the window.
            const float need = std::clamp(384 - y, -200.0f, 200.0f);
            std::vector<Vec2> path{Vec2(512, 384 - need / 2)};
            for (int s = 1; s <= 50; ++s) path.push_back(Vec2(512, 384 - need / 2 + need * s / 50));
            h.drag(path);
            // Lets the list come to rest before the row's position is measured again.
            h.advance(0.5);
        }
        FAIL() << "row never scrolled into the window";
    }
};

TEST_F(LanguagePopupTest, OpeningShowsFiftyFiveRowsOverTheScreenAndMarksThePopupOpen) {
    LanguageSelection* popup = open();
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    EXPECT_TRUE(Allowmul);
    std::vector<std::string> calls;
    for (size_t i = firstEvent; i < h.events().all().size(); ++i)
        if (h.events().all()[i].kind == "platform") calls.push_back(h.events().all()[i].method);
    // Compares the whole list, so a second platform call during opening fails too.
    EXPECT_EQ(calls, std::vector<std::string>{"mainScreenFalse"});

    ASSERT_NE(popup->background, nullptr);
    EXPECT_EQ(popup->background->getFileName(), "Complete_PopupBg.png");
    EXPECT_EQ(popup->background->getTag(), LanguageSelection::kBackgroundTag);
    EXPECT_EQ(popup->background->getPosition(), Vec2(512, 384));
    ASSERT_EQ(popup->background->getChildrenCount(), 1u);
    auto* box = popup->background->getChildren()[0].get();
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(box)->getFileName(), "PopUp_Box.png");
    EXPECT_EQ(box->getRotation(), 90);
    EXPECT_EQ(popup->closeButton->getFileName(), "PopUp_Close.png");
    EXPECT_EQ(popup->closeButton->getPosition(), Vec2(850, 680));
    EXPECT_EQ(popup->closeButton->getLocalZOrder(), 25);
    EXPECT_EQ(popup->closeButton->getTag(), LanguageSelection::kCloseTag);

    VEScrollView* view = popup->scrollView;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDirection(), VEScrollView::kVertical);
    EXPECT_EQ(view->getPosition(), Vec2(512, 384));
    EXPECT_EQ(view->getViewSize(), eng::Size(600, 568));
    EXPECT_EQ(view->getLocalZOrder(), 20);
    ASSERT_EQ(view->getAllCells().size(), 55u);

    const eng::StringArrayDict names = eng::resources().readStringArrayDict(kLanguageNameFile);
    // The text a row should show: the table's entry, or the language code when the array is
    // missing or too short.
    auto entry = [&](const char* array, int i) {
        auto it = names.find(array);
        return it != names.end() && i < int(it->second.size()) ? it->second[i] : std::string(kLanguageCodes[i]);
    };
    // Samples the first and last rows and two between them. Row 10 must stay out, because the
    // active row has a different colour from the one expected here.
    for (int i : {0, 13, 19, 54}) {
        SCOPED_TRACE(i);
        auto* r = dynamic_cast<eng::Sprite*>(view->getAllCells()[i].get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getTag(), 10000 + i);
        EXPECT_EQ(r->getFileName(), "RoundBox.png");
        EXPECT_EQ(r->getColor(), (eng::Color3B{27, 181, 247}));
        const float w = r->getContentSize().width, hgt = r->getContentSize().height;
        auto* flag = dynamic_cast<eng::Sprite*>(r->getChildren()[0].get());
        ASSERT_NE(flag, nullptr);
        // Flag pictures count from 1 and rows from 0, so row 54 shows FlagNo_55.png.
        EXPECT_EQ(flag->getFileName(), "FlagNo_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(flag->getPosition(), Vec2(w / 7.5f, hgt / 2));
        EXPECT_FLOAT_EQ(flag->getScale(), 0.7f);
        auto labels = labelsOf(r);
        ASSERT_EQ(labels.size(), 2u);
        EXPECT_EQ(labels[0]->getString(), entry("LanguageCode", i));
        EXPECT_EQ(labels[0]->getFontName(), "Arial Bold");
        EXPECT_EQ(labels[0]->getPosition(), Vec2(w / 3.8f, hgt / 2));
        EXPECT_EQ(labels[1]->getString(), entry("Name", i));
        EXPECT_EQ(labels[1]->getFontName(), "Arial");
        EXPECT_EQ(labels[1]->getPosition(), Vec2(w / 1.8f, hgt / 2));
        EXPECT_EQ(labels[1]->getColor(), eng::Color3B::BLACK);
    }
    // The rows follow each other down; the active language (German) is marked and in the middle
    // of the window.
    EXPECT_NEAR(harness::Harness::worldBox(row(1)).getMaxY(), harness::Harness::worldBox(row(0)).getMinY(), 1e-3);
    EXPECT_EQ(dynamic_cast<eng::Sprite*>(row(10))->getColor(), LanguageSelection::kCurrentRowColor);
    EXPECT_NEAR(harness::Harness::centerOf(row(10)).y, 384, 1e-3);
}

// The popup opens scrolled to the active language, as far as the list can scroll: the first rows
// stay at the window's top, the last ones at its bottom. Only that row is marked.
TEST(LanguagePopupScroll, OpensAtTheActiveLanguage) {
    struct Case {
        const char* device;
        int row;
        const char* where;  // "top", "middle", "bottom"
    };
    // Each case pairs a device language with the row it should open at, and starts its own harness
    // because the language is taken from the device at start-up.
    for (const Case& c : {Case{"ad", 0, "top"}, Case{"af", 1, "top"}, Case{"en", 13, "middle"},
                          Case{"ru", 41, "middle"}, Case{"zh", 54, "bottom"}}) {
        SCOPED_TRACE(c.device);
        harness::Harness h({.language = c.device});
        h.advance(2);
        auto popup = LanguageSelection::create();
        h.root()->addChild(popup, 100);
        h.frames(1);
        const auto& cells = popup->scrollView->getAllCells();
        // Goes through all rows, so a second marked row fails as surely as a missing mark.
        for (int i = 0; i < kLanguageCount; ++i)
            EXPECT_EQ(dynamic_cast<eng::Sprite*>(cells[size_t(i)].get())->getColor(),
                      i == c.row ? LanguageSelection::kCurrentRowColor : LanguageSelection::kRowColor)
                << "row " << i;
        const eng::Rect box = harness::Harness::worldBox(cells[size_t(c.row)].get());
        const float top = 384 + popup->scrollView->getViewSize().height / 2;
        const float bottom = 384 - popup->scrollView->getViewSize().height / 2;
        EXPECT_GE(box.getMinY(), bottom - 1e-3f);
        EXPECT_LE(box.getMaxY(), top + 1e-3f);
        const std::string where = c.where;
        if (where == "top") {
            // Checks row 0 rather than the active row: for "af" the active row is 1, yet the list
            // can go no further than row 0 at the window's top.
            EXPECT_NEAR(harness::Harness::worldBox(cells[0].get()).getMaxY(), top, 1e-3);
        } else if (where == "middle") {
            EXPECT_NEAR(harness::Harness::centerOf(cells[size_t(c.row)].get()).y, 384, 1e-3);
        } else {
            // The end of the list is allowed a whole unit of difference, unlike the 1e-3 of the
            // other two cases.
            EXPECT_NEAR(box.getMinY(), bottom, 1);
        }
    }
}

struct ChoiceCase {
    int row;
};

// Joins the popup fixture with the parameter interface, so a TEST_P body can use both open() and
// GetParam().
class LanguageChoiceTest : public LanguagePopupTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LanguageChoiceTest, ChoosingARowStoresAndReportsTheLanguageAndItSurvivesARestart) {
    const int n = GetParam().row;
    LanguageSelection* popup = open();
    VEScrollView* view = popup->scrollView;
    // A weak pointer watches the popup without keeping it alive, so it expires once the tree lets
    // go.
    std::weak_ptr<eng::Node> weak = popup->weak_from_this();
    scrollIntoView(view, row(n));
    // The drags that scrolled the list must not have counted as choosing a row.
    ASSERT_FALSE(weak.expired());

    // Kept only to compare addresses after the tap; the old root may be gone by then, so it must
    // not be dereferenced.
    const eng::Node* screen = h.root();
    // The event queries below start at t. The extra 0.001 s skips what the last frame logged but
    // is far shorter than a frame, so the tap's own events are included.
    const double t = h.time() + 0.001;  // after the last frame
    h.tap(row(n));
    EXPECT_TRUE(weak.expired()) << "the popup is removed";
    EXPECT_EQ(LanguageID, n);
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_EQ(h.effectsPlayed(t), std::vector<std::string>{"Other button.mp3"});
    EXPECT_TRUE(h.store().getBoolForKey("IsLocalAppLanguage"));
    EXPECT_EQ(h.store().getIntegerForKey("MyMultiLanguageID"), n);
    auto stores = h.eventsOf("store", t);
    // Exactly two writes, the flag before the id, and further down two flushes.
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0].key, "IsLocalAppLanguage");
    EXPECT_EQ(stores[1].key, "MyMultiLanguageID");
    EXPECT_EQ(h.eventsOf("flush", t).size(), 2u);
    auto calls = h.platformCalls(t);
    ASSERT_FALSE(calls.empty());
    // Only the first call is pinned, with the id as text, such as "19". Calls that follow it are
    // left open.
    EXPECT_EQ(calls[0].method, "call_multilang");
    EXPECT_EQ(calls[0].arg, std::to_string(n));
    // A new main screen, built in the new language, replaces the screen at once.
    EXPECT_EQ(h.sceneName(), "Main_Screen");
    EXPECT_NE(h.root(), screen);

    // A new process on the same data, with the device still in German: the choice wins.
    h.restart();
    h.advance(1);
    EXPECT_EQ(LanguageID, n);
}

// Row 0 tests that a stored id of 0 counts as a choice: taken for "nothing stored", it would bring
// back German, row 10, after the restart. The generated names, such as Row19, must be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Rows, LanguageChoiceTest, ::testing::Values(ChoiceCase{19}, ChoiceCase{2}, ChoiceCase{0}),
                         [](const auto& info) { return "Row" + std::to_string(info.param.row); });

// One closing situation: the value MainPopup has when the button is tapped, and the exact platform
// calls expected in order. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores.
struct CloseCase {
    const char* name;
    bool mainPopup;
    std::vector<std::string> calls;
};

class LanguageCloseTest : public LanguagePopupTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LanguageCloseTest, TheCloseButtonChangesNothingAndGivesThePromotionBack) {
    const CloseCase& c = GetParam();
    const int before = LanguageID;
    LanguageSelection* popup = open();
    // Set after open(), so nothing done while starting or opening can overwrite the value the tap
    // will see.
    MainPopup = c.mainPopup;
    std::weak_ptr<eng::Node> weak = popup->weak_from_this();
    const double t = h.time() + 0.001;  // after the last frame
    h.tap(popup->closeButton);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(isMultiLanguagePopupOpen);
    EXPECT_FALSE(Allowmul);
    EXPECT_EQ(LanguageID, before);
    EXPECT_TRUE(h.eventsOf("store", t).empty());
    // The missing key shows that no language was stored at any time in this run, not merely since
    // the tap.
    EXPECT_FALSE(h.store().hasKey("MyMultiLanguageID"));
    EXPECT_EQ(h.effectsPlayed(t), std::vector<std::string>{"Other button.mp3"});
    // The order counts too: over the main screen, mainScreenTrue has to come before showMore.
    EXPECT_EQ(platformMethods(h, t), c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, LanguageCloseTest,
                         ::testing::Values(CloseCase{"OverTheMainScreen", true, {"mainScreenTrue", "showMore"}},
                                           CloseCase{"ElsewhereOrAfterPlay", false, {"showMore"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguagePopupTest, TouchesThatOnlyBeginOrMoveOnThePopupDoNothing) {
    LanguageSelection* popup = open();
    std::weak_ptr<eng::Node> weak = popup->weak_from_this();
    const double t = h.time() + 0.001;  // after the last frame
    // Begins on the close button but ends elsewhere; then a drag outside the list.
    h.drag({harness::Harness::centerOf(popup->closeButton), Vec2(900, 300)});
    // The list is 600 wide around x = 512, from 212 to 812, so a drag at x = 100 stays outside it.
    h.drag({Vec2(100, 300), Vec2(100, 600)});
    h.advance(1);
    EXPECT_FALSE(weak.expired());
    EXPECT_TRUE(isMultiLanguagePopupOpen);
    auto played = h.effectsPlayed(t);
    // Only the button sound is ruled out; other effects may play during the second that passes.
    EXPECT_EQ(std::count(played.begin(), played.end(), "Other button.mp3"), 0);
}

TEST(LanguagePopupTable, AMissingLanguageNameTableShowsTheCodes) {
    // An empty folder stands in for the resources, so the name table cannot be found. The inner
    // block ends the harness before the folder is deleted at the bottom.
    const std::string empty = harness::makeTempDir();
    {
        harness::Harness h({.resources = empty});
        std::vector<std::string> warnings;
        // Collects messages of level Warn and above. The sink refers to the local vector, so the
        // old one has to be put back before this block ends.
        auto old = eng::setLogSink([&](eng::LogLevel level, const std::string&, const std::string& text) {
            if (level >= eng::LogLevel::Warn) warnings.push_back(text);
        });
        // Messages logged only once per process may have been used up by an earlier test; the
        // reset lets the warning appear again here.
        eng::resetLogOnce();
        h.advance(1);
        auto popup = LanguageSelection::create();
        h.root()->addChild(popup, 100);
        // Creating the popup is what reads the table, so the warning has been caught by now.
        eng::setLogSink(old);

        auto labels = labelsOf(popup->scrollView->getAllCells()[10].get());
        ASSERT_EQ(labels.size(), 2u);
        // With no table both labels fall back to the code of row 10, so code and name read the
        // same.
        EXPECT_EQ(labels[0]->getString(), "de");
        EXPECT_EQ(labels[1]->getString(), "de");
        // Looks for the file name within the text, so the rest of the wording and other warnings
        // do not matter.
        EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
            return w.find("LanguageName.plist") != std::string::npos;
        }));
    }
    std::filesystem::remove_all(empty);
}

}  // namespace
