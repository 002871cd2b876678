// The two name boxes of the player selection screen: what a first start shows, a child typing a
// name (the font shrinks past six characters), the name stored when editing ends and shown again
// next time, and the boxes staying out of the language popup's way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editbox.hpp"
#include "engine/engine.hpp"
#include "menus/LanguageSelection.hpp"
#include "menus/Player_Selection_View.hpp"
#include "shell/Globals.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/menus/level_fixture.hpp"

using harness::Harness;
using menus_test::ScreenClock;

namespace {

// Fixture for the name boxes. The harness supplies store, input, time and recorded events, the
// clock counts seconds from the moment the screen opened, and `screen` points at the view under
// test. Derived fixtures change only the harness options, such as language or window size, and
// inherit the rest.
class PlayerNamesTest : public ::testing::Test {
protected:
    explicit PlayerNamesTest(harness::Options options = {}) : h(options), clock{h} {
        // Runs before a screen is opened, so globals such as Player1 hold what this test's own
        // store says and not what an earlier test left in them.
        initialiseStoreOrLoadPlayerState();
    }

    // Stops at 5.6 s: the loading panel is gone at 5.0 s and the spoken prompt has started at 5.5
    // s, so an effect recorded after this call comes from what the test does.
    Player_Selection_View* openReady() {
        screen = menus_test::openScreen<Player_Selection_View>(h, clock);
        clock.advanceTo(5.6);
        return screen;
    }
    // Taps box k and types, recording the font size after each character.
    std::vector<float> typeInto(int k, const std::string& text) {
        // The tap starts the editing. Characters then go in one at a time, because the size is
        // reset as the text grows and a single call would show only the last value; sizes[i]
        // belongs to a text of i + 1 characters.
        h.tap(screen->nameBox(k));
        std::vector<float> sizes;
        for (char c : text) {
            h.type(std::string(1, c));
            sizes.push_back(screen->nameBox(k)->getFontSize());
        }
        return sizes;
    }

    // Must stay above `clock`: members are initialised in the order of declaration, and the clock
    // is built on the harness.
    Harness h;
    ScreenClock clock;
    Player_Selection_View* screen = nullptr;
};

}  // namespace

TEST_F(PlayerNamesTest, BoxesAppearAfterThreeSecondsWithThePlaceholder) {
    screen = menus_test::openScreen<Player_Selection_View>(h, clock);
    // One frame before the three seconds at 60 frames a second. With the check at 3.0 this pins
    // the creation of the boxes to a single frame, and until then nameBox() has nothing to give.
    clock.advanceTo(3.0 - 1.0 / 60);
    EXPECT_EQ(h.find<eng::EditBox>(), nullptr);
    clock.advanceTo(3.0);
    ASSERT_NE(screen->nameBox(1), nullptr);
    ASSERT_NE(screen->nameBox(2), nullptr);

    // Holds just what differs between the two boxes; the values they share are written out in the
    // loop. Box 1 has a "done" return key, box 2 the default one.
    struct Expect {
        int k, tag;
        eng::Vec2 at;
        eng::EditBox::InputMode mode;
        eng::EditBox::KeyboardReturnType returnType;
    };
    for (const Expect& e : {Expect{1, 10, {315, 215}, eng::EditBox::InputMode::ANY, eng::EditBox::KeyboardReturnType::DONE},
                            Expect{2, 20, {730, 215}, eng::EditBox::InputMode::SINGLE_LINE,
                                   eng::EditBox::KeyboardReturnType::DEFAULT}}) {
        SCOPED_TRACE(e.k);
        eng::EditBox* box = screen->nameBox(e.k);
        EXPECT_EQ(box->getTag(), e.tag);
        EXPECT_EQ(box->getPosition(), e.at);
        EXPECT_FLOAT_EQ(box->getScaleX(), 1.13f);
        EXPECT_FLOAT_EQ(box->getScaleY(), 1.0f);
        EXPECT_EQ(box->getContentSize(), eng::Size(160, 45));
        EXPECT_EQ(box->getLocalZOrder(), 5);
        EXPECT_EQ(box->getInputMode(), e.mode);
        EXPECT_EQ(box->getReturnType(), e.returnType);
        EXPECT_EQ(box->getMaxLength(), 10);
        EXPECT_EQ(box->getFontName(), "Arial Rounded MT Bold");
        EXPECT_EQ(box->getFontColor(), eng::Color3B::BLACK);
        EXPECT_EQ(box->getText(), "");
        EXPECT_EQ(box->getPlaceHolder(), TeskMultiLanguageString("Your name"));
        EXPECT_EQ(box->getFontSize(), 27.0f);
        EXPECT_EQ(box->getPlaceholderFontSize(), 27.0f);
        EXPECT_TRUE(h.isOnScreen(box->getPlaceholderLabel()));
    }
}

class PlayerNamesGermanTest : public PlayerNamesTest {
protected:
    PlayerNamesGermanTest() : PlayerNamesTest({.language = "de"}) {}
};

// Only the size of the typed text starts at 20 here; the placeholder keeps the 27 points it has in
// the default language.
TEST_F(PlayerNamesGermanTest, OtherLanguagesStartEmptyBoxesWithTheSmallerFont) {
    openReady();
    EXPECT_EQ(screen->nameBox(1)->getPlaceHolder(), TeskMultiLanguageString("Your name"));
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 20.0f);
    EXPECT_EQ(screen->nameBox(1)->getPlaceholderFontSize(), 27.0f);
}

TEST_F(PlayerNamesTest, TypingANineLetterNameShrinksTheFontAndEndingStoresIt) {
    openReady();
    const double t0 = h.time();
    const auto sizes = typeInto(1, "Alexandra");
    EXPECT_EQ(h.effectsPlayed(t0), (std::vector<std::string>{"enter your name.mp3"}));
    // Up to six letters keep 27 points, then each further one takes a point off: 27 - (9 - 6) = 24
    // for the ninth. The prompt above sounds once for the whole name, not once for each letter.
    EXPECT_EQ(sizes, (std::vector<float>{27, 27, 27, 27, 27, 27, 26, 25, 24}));
    EXPECT_EQ(screen->nameBox(1)->getFontName(), "Arial Rounded MT Bold");
    // Typing alone writes nothing to the store; the name goes there when the editing ends.
    EXPECT_TRUE(h.eventsOf("store", t0).empty());

    // Deleting grows the font again down to seven characters; at six it keeps that last size.
    h.backspace();
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 25.0f);
    h.backspace();
    h.backspace();
    EXPECT_EQ(screen->nameBox(1)->getText(), "Alexan");
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 26.0f);
    // Brings the text back to all nine letters, which the checks of the stored name below rely on.
    h.type("dra");

    h.enter();  // the box's return key is "done": editing ends
    EXPECT_FALSE(screen->nameBox(1)->isEditing());
    EXPECT_EQ(h.store().getStringForKey("Player1"), "Alexandra");
    EXPECT_EQ(h.store().getStringForKey("Player2"), "");
    EXPECT_FALSE(h.eventsOf("flush", t0).empty());
    EXPECT_EQ(Player1, "");  // the global follows at the next start

    // The next time the screen opens it shows the name.
    h.restart();
    // Reloads the globals from the store, as a start does; this is what brings Player1 up to date.
    // The screen and clock from before the restart are not used again, so a new pair is made.
    initialiseStoreOrLoadPlayerState();
    ScreenClock again{h};
    auto* next = menus_test::openScreen<Player_Selection_View>(h, again);
    again.advanceTo(3.0);
    EXPECT_EQ(next->nameBox(1)->getText(), "Alexandra");
    EXPECT_EQ(Player1, "Alexandra");
    // A name read from the store is shown at the full 27 points even with nine letters: the
    // shrinking follows typing, not the length of the text at the start.
    EXPECT_EQ(next->nameBox(1)->getFontSize(), 27.0f);
    EXPECT_EQ(next->nameBox(2)->getText(), "");
}

// Ends the editing by a touch outside the box, where the test above used the return key; both ways
// have to store the name, and only under the key of the box that was edited.
TEST_F(PlayerNamesTest, SecondBoxStoresUnderPlayer2WhenATouchEndsTheEditing) {
    openReady();
    typeInto(2, "Sam");
    h.tap(eng::Vec2(512, 600));  // elsewhere
    EXPECT_FALSE(screen->nameBox(2)->isEditing());
    EXPECT_EQ(h.store().getStringForKey("Player2"), "Sam");
    EXPECT_EQ(h.store().getStringForKey("Player1"), "");
}

TEST_F(PlayerNamesTest, MaximumLengthLimitsTypingButAStoredLongerNameShowsAsStored) {
    // Written after the constructor has loaded the globals, so the box has to find the name in the
    // store when the screen opens.
    h.store().setStringForKey("Player2", "Maximilianus Augustus");
    h.store().flush();
    openReady();
    EXPECT_EQ(screen->nameBox(2)->getText(), "Maximilianus Augustus");
    typeInto(1, "Bartholomew Jones");
    // Of the 17 characters typed the first ten stay, and the size follows what was kept: 27 - (10
    // - 6) = 23.
    EXPECT_EQ(screen->nameBox(1)->getText(), "Bartholome");
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 23.0f);
}

TEST_F(PlayerNamesTest, NamesInOtherScriptsShrinkByLetters) {
    openReady();
    h.tap(screen->nameBox(1));
    h.type("Анастасия");  // nine letters, two bytes each
    EXPECT_EQ(screen->nameBox(1)->getText(), "Анастасия");
    // Counted in letters this is 27 - (9 - 6) = 24; counted in its 18 bytes it would be 15.
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 24.0f);
}

TEST(PlayerNameFont, ShrinksOnePointPerCharacterPastSixAndNeverVanishes) {
    struct Case {
        float base;
        size_t characters;
        float size;
    };
    // The size is base - (characters - 6), cut to a whole number and held at 1 or more: 27 with 32
    // characters gives exactly 1, 60 characters would give -27 and stay at 1, and 27.5 with 8
    // characters gives 25.5, cut to 25.
    for (const Case& c : {Case{27, 7, 26}, Case{27, 10, 23}, Case{27, 32, 1}, Case{27, 60, 1}, Case{27.5f, 8, 25}}) {
        SCOPED_TRACE(c.characters);
        EXPECT_EQ(Player_Selection_View::nameFontSize(c.base, c.characters), c.size);
    }
}

TEST_F(PlayerNamesTest, ARowOfThePopupOverANameBoxIsChosenAndTheBoxStaysClosed) {
    openReady();
    h.tap(screen->languageButton());
    h.advance(0.5);
    auto* popup = h.find<LanguageSelection>();
    ASSERT_NE(popup, nullptr);
    // The centre of the box is taken first, then the rows are searched for the one that covers it,
    // so the test does not depend on which language lies there. A tag without a node is skipped.
    const eng::Vec2 p = harness::Harness::centerOf(screen->nameBox(1));
    int row = -1;
    for (int i = 0; i < 55 && row < 0; ++i) {
        eng::Node* cell = h.findByTag(LanguageSelection::kFirstRowTag + i);
        if (cell && harness::Harness::worldBox(cell).containsPoint(p)) row = i;
    }
    ASSERT_GE(row, 0) << "no row of the list lies over the first name box";
    const double t0 = h.time();
    h.tap(p);
    // The index of the row is the language's number. The tap must reach the row alone: the box
    // below would answer with its spoken prompt, and the choice leads back to the main screen.
    EXPECT_EQ(LanguageID, row);
    for (auto& f : h.effectsPlayed(t0)) EXPECT_NE(f, "enter your name.mp3");
    h.frames(1);
    EXPECT_EQ(h.sceneName(), "Main_Screen");
}

TEST_F(PlayerNamesTest, EditingBegunWhileThePopupIsOpenIsSilent) {
    openReady();
    isMultiLanguagePopupOpen = true;
    const double t0 = h.time();
    // Starts the editing directly and not by a tap, since a paused box would not take the touch
    // and the silence would prove nothing.
    screen->nameBox(1)->beginEditing();
    h.frames(1);
    EXPECT_TRUE(h.effectsPlayed(t0).empty());
    // And the boxes take no touch while the flag is up.
    EXPECT_TRUE(screen->nameBox(2)->isPaused());
    isMultiLanguagePopupOpen = false;
    // The boxes follow the flag from frame to frame, so one frame has to pass before the change
    // shows in isPaused().
    h.frames(1);
    EXPECT_FALSE(screen->nameBox(2)->isPaused());
}

class PlayerNamesSmallPhoneTest : public PlayerNamesTest {
protected:
    PlayerNamesSmallPhoneTest() : PlayerNamesTest({.width = 960, .height = 640}) {}
};

TEST_F(PlayerNamesSmallPhoneTest, SmallPhonesUseTheSmallFontUntilTheNameGetsLong) {
    ASSERT_TRUE(isIphone);
    openReady();
    h.tap(screen->nameBox(1));
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 10.0f);
    h.type("Tom");
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 10.0f);
    EXPECT_EQ(screen->nameBox(1)->getPlaceholderFontSize(), 10.0f);
    h.type("mieboy");
    // The long name leaves the small font and is sized from 27, not from 10: nine letters give 27
    // - 3 = 24. Up to six letters the starting size of 10 stands.
    EXPECT_EQ(screen->nameBox(1)->getFontSize(), 24.0f);
}
