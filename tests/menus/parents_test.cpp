// The way into the parents' area: the settings screen's new button (clear of everything that
// screen lays out), the parent gate (a right answer opens the area, three wrong tries close it,
// random tapping passes at most 1 time in 100), and the area itself: charts and lists from the
// learning record, the adaptive switch, forgetting a player.
#include <gtest/gtest.h>

#include <random>

#include "engine/engine.hpp"
#include "menus/Parent_Gate.hpp"
#include "menus/Parents_Area.hpp"
#include "progress/AdaptiveChoice.hpp"
#include "progress/Recorder.hpp"
#include "shell/Globals.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "games/Screens.hpp"
#include "tests/progress/progress_fixture.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/screenshots.hpp"
#include "menus/Setting_Screen.hpp"

using eng::Vec2;

namespace {

using harness::Harness;

// These tests drive the settings screen, the gate and the parents' area through a harness with
// chosen display size and language, mostly by tapping real nodes and reading what the screens then
// show. openScreen puts a scene up without a fade and hands back its layer; openGate goes the way
// a user does, through the settings button. For the area, play first writes answers and play time
// into the learning record under a hand-moved clock, and only then is the screen opened, since its
// summary and charts are checked against those entries. Pointers to screens are borrowed from the
// running scene, so the tests fetch them again after each change of scene.
harness::Options optionsFor(int w, int h, const std::string& lang, progress_test::ClockHand* clock = nullptr) {
    harness::Options o;
    o.width = w;
    o.height = h;
    o.language = lang;
    // The lambda keeps only the pointer, so the clock hand has to outlive the harness built from
    // these options.
    if (clock) o.recordClock = [clock] { return clock->make(); };
    o.screenshots = clock != nullptr;  // the area's pictures
    return o;
}

// Swaps the scene without a transition and steps two frames so the new screen is running before it
// is searched for. The result is a borrowed pointer, null when no such screen is found, which
// callers check.
template <class Screen>
Screen* openScreen(Harness& h, std::shared_ptr<eng::Scene> scene) {
    eng::director().replaceScene(std::move(scene));
    h.frames(2);
    return h.find<Screen>();
}

// The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x =
// 100 and one starting at x = 100 give 100 < 100, which is false.
bool overlaps(const eng::Rect& a, const eng::Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() && b.getMinY() < a.getMaxY();
}

TEST(ParentsButton, CollidesWithNothingTheSettingsScreenLaysOut) {
    // The regular and the tall-phone display; English (with the case selector) and German.
    const struct {
        int w, h;
        const char* lang;
    } runs[] = {{1024, 768, "en"}, {1136, 640, "en"}, {1024, 768, "de"}, {2048, 1536, "fr"}};
    for (auto& run : runs) {
        // Display size and language are fixed when a harness is built, so each run gets its own.
        Harness h(optionsFor(run.w, run.h, run.lang));
        h.advance(1.0);
        auto* screen = openScreen<Setting_Screen>(h, Setting_Screen::createScene());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(h.isOnScreen(screen->parentsButton));
        ASSERT_TRUE(h.isOnScreen(screen->parentsLabel));
        for (int page = 1; page <= 6; ++page) {
            h.tap(screen->tabs[page - 1]);
            // Both pointers are cast to Node because a braced list needs a single element type.
            for (eng::Node* mine : {static_cast<eng::Node*>(screen->parentsButton), static_cast<eng::Node*>(screen->parentsLabel)}) {
                const eng::Rect box = Harness::worldBox(mine);
                h.forEachNode([&](eng::Node& n) {
                    // The button, its label and the button's own children belong together and may
                    // touch one another, so they are not compared.
                    if (&n == screen->parentsButton || &n == screen->parentsLabel || n.getParent() == screen->parentsButton)
                        return;
                    if (!dynamic_cast<eng::Sprite*>(&n) && !dynamic_cast<eng::Label*>(&n)) return;
                    if (&n == screen->getChildren().front().get()) return;  // the background
                    // Only nodes on screen count, which is why the check is repeated after tapping
                    // each of the six tabs.
                    if (!h.isOnScreen(&n)) return;
                    // A copy that is not const, since the reach of a word button is added to its
                    // width below; the 60 units grow with the window, so a width of 2048 makes
                    // them 120.
                    eng::Rect other = Harness::worldBox(&n);
                    // A word button reacts up to 60 units to the right of itself.
                    if (n.getParent() && n.getParent()->getParent() == screen && dynamic_cast<eng::Sprite*>(&n))
                        other.size.width += 60 * eng::director().getWinSize().width / 1024;
                    EXPECT_FALSE(overlaps(box, other)) << run.w << "x" << run.h << " " << run.lang << " page " << page;
                });
            }
        }
    }
}

class GateTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.advance(1.0);
        settings = openScreen<Setting_Screen>(h, Setting_Screen::createScene());
        ASSERT_NE(settings, nullptr);
    }
    // Taps the button of whichever screen `settings` points to, so that pointer must belong to the
    // settings screen now running. The 1.5 s let the change of scene finish before the gate is
    // looked up.
    Parent_Gate* openGate() {
        h.tap(settings->parentsButton);
        h.advance(1.5);
        EXPECT_EQ(h.sceneName(), "Parent_Gate");
        return h.find<Parent_Gate>();
    }
    Harness h;
    Setting_Screen* settings = nullptr;
};

TEST_F(GateTest, TheRightNumbersOpenTheParentsArea) {
    Parent_Gate* gate = openGate();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->prompt->getString(), "Tap the numbers in this order:");
    auto c = gate->challenge();
    EXPECT_NE(c[0], c[1]);
    EXPECT_NE(c[1], c[2]);
    EXPECT_NE(c[0], c[2]);
    const char* names[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    // The challenge holds digits from 1 to 9 while the array starts at 0, hence the minus one: a 4
    // reads names[3], "four".
    EXPECT_EQ(gate->numbers->getString(),
              std::string(names[c[0] - 1]) + "  \xE2\x80\x93  " + names[c[1] - 1] + "  \xE2\x80\x93  " + names[c[2] - 1]);
    for (int d : c) h.tap(gate->key(d));
    EXPECT_TRUE(gate->isOpened());
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Parents_Area");
}

TEST_F(GateTest, ThreeWrongTriesCloseItAndTheCloseButtonToo) {
    Parent_Gate* gate = openGate();
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Read anew for each try, so the test holds whether or not the gate changes its numbers
        // after a miss. As the three digits differ, swapping the first two can never give the
        // right order: 4 7 2 is tapped as 7 4 2.
        auto c = gate->challenge();
        h.tap(gate->key(c[1]));  // the right numbers in the wrong order
        h.tap(gate->key(c[0]));
        h.tap(gate->key(c[2]));
        // The third miss leaves the gate, so the prompt and the emptied entry are checked only
        // after the first two.
        if (attempt < 2) {
            EXPECT_EQ(gate->failures(), attempt + 1);
            EXPECT_EQ(gate->prompt->getString(), "Not quite. Try again:");
            EXPECT_TRUE(gate->entered().empty());
        }
    }
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");

    // Closing the gate leads to a settings screen found afresh here; openGate would otherwise tap
    // through the pointer to the earlier one.
    settings = h.find<Setting_Screen>();
    gate = openGate();
    h.tap(gate->closeButton);
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
    settings = h.find<Setting_Screen>();
    openGate();
    h.back();
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
}

// A child tapping at random: mostly on the keys, now and then anywhere on the screen. Each attempt
// is a fresh gate tapped until it opens or closes.
TEST(Gate, RandomTappingPassesAtMostOnceInAHundred) {
    Harness h;
    h.advance(1.0);
    // The gate leads nowhere here, so no fade holds up the next attempt's gate.
    registerScreen(ScreenId::Parents_Area, [] { return std::shared_ptr<eng::Scene>(); });
    registerScreen(ScreenId::Setting_Screen, [] { return std::shared_ptr<eng::Scene>(); });
    // A fixed seed repeats the same taps on every run with the same standard library, so the
    // result does not vary by chance.
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> key(1, 9);
    std::uniform_real_distribution<float> unit(0, 1);
    const int attempts = 10000;
    int passed = 0;
    for (int a = 0; a < attempts; ++a) {
        auto scene = Parent_Gate::createScene();
        // `scene` is passed on by copy and stays in this scope, so the gate remains valid until
        // the attempt ends, even if the director lets go of it.
        auto* gate = dynamic_cast<Parent_Gate*>(scene->getChildren().front().get());
        openScreen<Parent_Gate>(h, scene);
        ASSERT_EQ(h.find<Parent_Gate>(), gate);
        // The cap of 200 taps keeps a gate that never finishes from hanging the test; the
        // assertion after the loop then reports it.
        for (int taps = 0; !gate->isDone() && taps < 200; ++taps) {
            // About 19 taps in 20 hit the middle of a random key, the rest fall anywhere on the
            // 1024 by 768 screen.
            Vec2 p = unit(rng) < 0.95f ? Harness::centerOf(gate->key(key(rng))) : Vec2(unit(rng) * 1024, unit(rng) * 768);
            h.tap(p);
        }
        ASSERT_TRUE(gate->isDone());
        passed += gate->isOpened();
    }
    // The registry is shared by all tests in the program, so the real screens are put back in
    // place of the empty ones.
    registerLumirrowScreens();
    // The limit is 100 passes in 10000. For scale, three blind picks from nine keys match a given
    // order once in 729, so three tries come to about 41 in 10000.
    EXPECT_LE(passed, attempts / 100);
    // Puts the count into the test report, so a drift towards the limit shows before the test
    // fails.
    RecordProperty("passed", passed);
}

class ParentsAreaTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.advance(1.0);
        // The stored names count from 1 and the slots from 0: "Player1" is slot 0 and "Player2"
        // slot 1.
        h.store().setStringForKey("Player1", "Anna");
        h.store().setStringForKey("Player2", "Ben");
        recorder = progress::learningRecord();
        ASSERT_NE(recorder, nullptr);
    }
    // Word (1, w) answered fast and right on three days: known; (1, 10) missed thrice; (2, 3)
    // missed once. Play time 12 minutes today and 5 two days ago.
    void play(int slot) {
        // The recorder calls below take no player, so the slot is chosen through this global. It
        // stays set afterwards, and tests that want the area to open on another player must set it
        // again.
        lblvalue = slot;
        // Three days back, then one forward at each pass of the loop, so the last pass falls on
        // the starting day. A second call for another slot therefore covers the same days.
        clock.state->at -= 3 * 86400.0;
        for (int day = 0; day < 3; ++day) {
            clock.nextDay();
            const uint64_t session = recorder->gameEntered("Phase_3");
            for (int w = 2; w <= 6; ++w) {
                recorder->asked("Phase_3", {1, w});
                recorder->answered("Phase_3", {1, w}, true);
            }
            recorder->asked("Phase_3", {1, 10});
            recorder->answered("Phase_3", {1, 10}, false, {1, 11});
            // Day 0 gets 300 s, day 1 nothing and day 2 gets 720 s. The time has to pass between
            // gameEntered and gameLeft to count as play time of this session.
            clock.pass(day == 2 ? 12 * 60 : day == 0 ? 5 * 60 : 0);
            recorder->gameLeft(session);
        }
        recorder->asked("Phase_3", {2, 3});
        recorder->answered("Phase_3", {2, 3}, false, {2, 4});
        // Finishes the record before a screen is opened on it.
        recorder->flush();
    }
    Parents_Area* open() {
        auto* area = openScreen<Parents_Area>(h, Parents_Area::createScene());
        EXPECT_NE(area, nullptr);
        return area;
    }

    // Must stay above the harness: the harness is built with this clock's address, and members are
    // destroyed in reverse order, so the clock goes last.
    progress_test::ClockHand clock;
    Harness h{optionsFor(1024, 768, "en", &clock)};
    progress::Recorder* recorder = nullptr;
};

TEST_F(ParentsAreaTest, ShowsThePlayersChartsAndLists) {
    play(0);
    lblvalue = 0;
    Parents_Area* area = open();
    EXPECT_EQ(area->shownSlot(), 0);
    EXPECT_EQ(area->nameLabel->getString(), "Anna");
    const auto& s = area->summary();
    EXPECT_EQ(s.known, 5);
    // The two words being learned are (1, 10), missed on each of three days, and (2, 3), missed
    // once.
    EXPECT_EQ(s.learning, 2);
    // Pre-K: 5 known, 1 learning, 34 new, as three pieces of one bar of 265 units.
    const auto& pre = area->groupBars()[0];
    auto width = [](eng::Sprite* b) { return Harness::worldBox(b).size.width; };
    // The three widths are 33.125, 6.625 and 225.25 units and add up to the full 265, so the
    // pieces leave no gap and do not overlap.
    EXPECT_NEAR(width(pre[0]), 265.0f * 5 / 40, 0.01);
    EXPECT_NEAR(width(pre[1]), 265.0f * 1 / 40, 0.01);
    EXPECT_NEAR(width(pre[2]), 265.0f * 34 / 40, 0.01);
    // The second group has 49 words, and (2, 3) is the one being learned there: 265 / 49 is about
    // 5.4 units.
    EXPECT_NEAR(width(area->groupBars()[1][1]), 265.0f / 49, 0.01);
    EXPECT_EQ(area->lineSegments().size(), 29u);
    // The 14 columns are days with today last, so index 13 is today and index 11 two days ago.
    ASSERT_EQ(area->minuteColumns().size(), 14u);
    EXPECT_GT(Harness::worldBox(area->minuteColumns()[13]).size.height,
              Harness::worldBox(area->minuteColumns()[11]).size.height);  // 12 minutes today, 5 two days ago
    EXPECT_DOUBLE_EQ(s.minutesByDay[13], 12);
    EXPECT_DOUBLE_EQ(s.minutesByDay[11], 5);
    ASSERT_EQ(area->hardestLabels().size(), 2u);
    // Three misses put (1, 10) ahead of (2, 3), which was missed once. The five words answered
    // right do not appear in the list at all.
    EXPECT_EQ(area->hardestLabels()[0]->getString(), TeskMultiLanguageString(wordKey(1, 10)));
    EXPECT_EQ(s.hardest[0].word, (Word{1, 10}));
    EXPECT_TRUE(area->dueLabels().empty());  // known today: due tomorrow

    // A day later the five known words are due.
    clock.nextDay();
    // Opened again as a new screen, so its lists are worked out for the new date; the earlier
    // pointer is replaced with it.
    area = open();
    EXPECT_EQ(area->dueLabels().size(), 5u);
}

// The legend keeps to the left column in every language with screen texts of its own.
TEST(ParentsAreaLayout, TheLegendEndsBeforeTheRightColumn) {
    for (const char* lang : {"en", "de", "es", "fr", "pt", "el", "ta", "ja"}) {
        Harness h(optionsFor(1024, 768, lang));
        h.advance(1.0);
        auto* area = openScreen<Parents_Area>(h, Parents_Area::createScene());
        ASSERT_NE(area, nullptr);
        const eng::Rect last = Harness::worldBox(area->legendLabels()[2]);
        EXPECT_LT(last.getMaxX(), 530) << lang;
        EXPECT_GT(Harness::worldBox(area->legendLabels()[0]).getMinX(), 300) << lang;
        // A legend could be made to fit by shrinking its letters, so the font size has a lower
        // bound too.
        EXPECT_GE(area->legendLabels()[0]->getFontSize(), 9) << lang;
    }
}

TEST_F(ParentsAreaTest, TheArrowsShowTheOtherPlayer) {
    play(1);
    // play(1) left the global at slot 1; the area has to open on slot 0 for the arrows to have
    // somewhere to go.
    lblvalue = 0;
    Parents_Area* area = open();
    EXPECT_EQ(area->summary().known, 0);
    h.tap(area->rightArrow);
    EXPECT_EQ(area->shownSlot(), 1);
    EXPECT_EQ(area->nameLabel->getString(), "Ben");
    EXPECT_EQ(area->summary().known, 5);
    h.tap(area->leftArrow);
    EXPECT_EQ(area->shownSlot(), 0);
}

TEST_F(ParentsAreaTest, TheAdaptiveSwitchIsStoredPerPlayer) {
    Parents_Area* area = open();
    EXPECT_EQ(area->adaptiveSwitch->getFileName(), "Parents_Switch_Off.png");
    h.tap(area->adaptiveSwitch);
    EXPECT_TRUE(progress::adaptivePracticeOn(0));
    // The other player is asked as well, since one switch shared by both would pass the check
    // above.
    EXPECT_FALSE(progress::adaptivePracticeOn(1));
    EXPECT_EQ(area->adaptiveSwitch->getFileName(), "Parents_Switch_On.png");
    h.tap(area->rightArrow);
    EXPECT_EQ(area->adaptiveSwitch->getFileName(), "Parents_Switch_Off.png");
    // After the restart only the stored value is asked for; `area` belongs to the earlier run and
    // is not used again.
    h.restart();
    EXPECT_TRUE(progress::adaptivePracticeOn(0));
}

TEST_F(ParentsAreaTest, ForgettingAPlayerAsksFirstAndDeletesOnlyThatPlayer) {
    play(0);
    play(1);
    lblvalue = 0;
    Parents_Area* area = open();
    h.tap(area->forgetButton);
    EXPECT_TRUE(area->isConfirmOpen());
    h.tap(area->noButton);
    EXPECT_FALSE(area->isConfirmOpen());
    // Answering no must leave the record as it was, so the five known words are still counted.
    EXPECT_EQ(area->summary().known, 5);
    h.tap(area->forgetButton);
    h.tap(area->yesButton);
    EXPECT_FALSE(area->isConfirmOpen());
    EXPECT_EQ(area->summary().known, 0);
    EXPECT_EQ(area->summary().events, 0);
    // Looks into the record itself, because the screen's summary could read zero while the events
    // were still there.
    recorder->withRecord([](progress::LearningRecord& r) {
        EXPECT_EQ(r.eventCount(0), 0);
        EXPECT_GT(r.eventCount(1), 0);
    });
    h.tap(area->rightArrow);
    EXPECT_EQ(area->summary().known, 5);
}

TEST_F(ParentsAreaTest, HomeAndBackLeadToTheSettingsScreen) {
    Parents_Area* area = open();
    h.tap(area->homeButton);
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
    area = open();
    h.tap(area->forgetButton);
    h.back();  // closes the confirmation first
    EXPECT_FALSE(area->isConfirmOpen());
    h.back();
    h.advance(1.5);
    EXPECT_EQ(h.sceneName(), "Setting_Screen");
}

// Three weeks of play: a few words more each day, some missed now and then, ten to twenty
// minutes a day.
class ParentsAreaScreenshots : public ParentsAreaTest {};

TEST_F(ParentsAreaScreenshots, ThreeWeeksOfPlay) {
    lblvalue = 0;
    clock.state->at -= 21 * 86400.0;
    for (int day = 0; day < 21; ++day) {
        clock.nextDay();
        const uint64_t session = recorder->gameEntered("Phase_3");
        // The range grows by two words a day, from 2 to 4 on day 0 up to 2 to 40 on day 18, and
        // stays there for the last days.
        for (int w = 2; w <= 4 + 2 * day && w <= 40; ++w) {
            // Spreads the running number over three groups without using a word twice: 2 gives (1,
            // 3), 19 gives (1, 20), 20 gives (2, 6) and 40 gives (3, 11).
            recorder->asked("Phase_3", {1 + w / 20, 1 + w % 20 + (w / 20) * 5});
            // A word is missed when the remainder is 0, so once in any 11 days in a row: word 3 on
            // day 1 gives 21 + 1 = 22 and is missed.
            recorder->answered("Phase_3", {1 + w / 20, 1 + w % 20 + (w / 20) * 5}, (w * 7 + day) % 11 != 0);
        }
        // The remainder runs from 0 to 10, so a session lasts 10 to 20 minutes: 10, 15, 20 and 14
        // on the first four days.
        clock.pass(60.0 * (10 + (day * 5) % 11));
        recorder->gameLeft(session);
    }
    clock.nextDay();
    Parents_Area* area = open();
    // Makes sure there is enough known material for the picture to show filled charts.
    ASSERT_GT(area->summary().known, 10);
    harness::saveScreenshotAs(h, "parents_area.png");
    // Leaves the confirmation open, so the second picture shows it over the area.
    h.tap(area->forgetButton);
    harness::saveScreenshotAs(h, "parents_area_forget.png");
}

TEST(ParentsScreenshots, TheGate) {
    harness::Options o = optionsFor(1024, 768, "en");
    // optionsFor turns pictures on only when it is given a clock, so they are switched on by hand
    // here and for the German run below.
    o.screenshots = true;
    Harness h(o);
    h.advance(1.0);
    openScreen<Setting_Screen>(h, Setting_Screen::createScene());
    harness::saveScreenshotAs(h, "settings_parents_button.png");
    openScreen<Parent_Gate>(h, Parent_Gate::createScene());
    harness::saveScreenshotAs(h, "parent_gate.png");
    harness::Options de = optionsFor(1024, 768, "de");
    de.screenshots = true;
    Harness g(de);
    g.advance(1.0);
    openScreen<Parent_Gate>(g, Parent_Gate::createScene());
    harness::saveScreenshotAs(g, "parent_gate_de.png");
}

}  // namespace
