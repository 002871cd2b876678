// The flash cards' words: the walk over the included words with the next and previous buttons, the
// silent first word, what is spoken, the blocked opening, and the font size by word length.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/Languages.hpp"
#include "tests/games/flashcard_support.hpp"
#include "words/WordCatalogue.hpp"

using flashcard_test::advanceTo;
using flashcard_test::count;
using flashcard_test::openFlashCards;
using flashcard_test::Selection;

namespace {

// One card of the walk, as the type and index the game holds in wordType and wordIndex. The
// defaulted comparison needs both to match, so word 1 of type 2 is not taken for word 1 of type 5.
struct Shown {
    int type, index;
    bool operator==(const Shown&) const = default;
};

// Lets a failed check print the card in words; without it gtest would fall back to dumping the
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << "word " << s.index << " of type " << s.type; }

// Takes a copy of the two fields as they are now, so it has to be called again after each page.
Shown shown(const FleshCard& game) { return {game.wordType, game.wordIndex}; }

// A tap on next (or previous) once the opening is over; returns once the new card is in.
void page(harness::Harness& h, FleshCard& game, bool next) {
    // One second covers the whole slide: the word changes 0.5 s after the tap and the card is back
    // in place at 1.0 s. With a shorter wait the next tap would meet a moving card and be ignored.
    h.tap(next ? game.nextButton : game.previousButton);
    h.advance(1.0);
}

// Opens the game and skips its opening, for tests that need the buttons to answer. Tests about the
// opening itself call openFlashCards directly instead.
class FlashCardPaging : public ::testing::Test {
protected:
    FleshCard* open(const Selection& selection) {
        FleshCard* game = openFlashCards(h, selection);
        // Read before the wait, so that 10.6 counts from the moment the game was opened; next,
        // previous, voice and help do nothing until 10.5 s.
        entered = h.time();
        advanceTo(h, entered, 10.6);  // past the opening instructions
        return game;
    }
    harness::Harness h;
    double entered = 0;
};

}  // namespace

TEST_F(FlashCardPaging, FortyNextsWithOnlyTypeOneComeBackToWordOne) {
    FleshCard* game = open({.types = {1}});
    ASSERT_EQ(shown(*game), (Shown{1, 1}));
    // Here n is the word expected after tap n - 1, so there are forty taps: the first leads to
    // word 2, the 39th to word 40, and the 40th (n = 41) wraps round to word 1.
    for (int n = 2; n <= 41; ++n) {
        // Taken before the tap, so that the count below covers this page's sounds alone.
        const double since = h.time();
        page(h, *game, true);
        const int expected = n <= 40 ? n : 1;
        ASSERT_EQ(shown(*game), (Shown{1, expected}));
        EXPECT_EQ(game->wordLabel->getString(), wordText(1, expected));
        EXPECT_EQ(count(h.effectsPlayed(since), wordSound(1, expected)), 1) << "every paged word is spoken";
    }
}

TEST(FlashCardWalk, WalksAcrossTypesAndPastExcludedWordsInBothDirections) {
    struct Case {
        const char* name;
        Selection selection;
        Shown from;
        bool next;
        Shown to;
    };
    // Each row gives a selection, a starting card, a direction and the card that must follow. The
    // rows cross the ends of the types, where the last words are 40 for type 1, 49 for type 2, 41
    // for type 5 and 92 for type 6. Types left out of the selection are passed over: after word 49
    // of type 2 comes word 1 of type 5.
    const Case cases[] = {
        {"previous on word 1 of type 1", {.types = {1}}, {1, 1}, false, {1, 40}},
        {"next from the last word of type 2", {.types = {2, 5}}, {2, 49}, true, {5, 1}},
        {"next from the last word of type 5", {.types = {2, 5}}, {5, 41}, true, {2, 1}},
        {"previous from word 1 of type 5", {.types = {2, 5}}, {5, 1}, false, {2, 49}},
        {"previous from word 1 of type 2", {.types = {2, 5}}, {2, 1}, false, {5, 41}},
        {"next over excluded words", {.types = {1}, .excluded = {{1, 2}, {1, 3}}}, {1, 1}, true, {1, 4}},
        {"previous over excluded words", {.types = {1}, .excluded = {{1, 3}, {1, 2}}}, {1, 4}, false, {1, 1}},
        {"previous over an excluded last word", {.types = {1, 6}, .excluded = {{1, 40}, {1, 39}}}, {6, 1}, false,
         {1, 38}},
        {"next from the last noun with types 1 and 6", {.types = {1, 6}}, {6, 92}, true, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A game of its own for each row, so that the card reached in one row is not the start of
        // the next.
        harness::Harness fresh;
        FleshCard* game = openFlashCards(fresh, c.selection);
        advanceTo(fresh, fresh.time(), 10.6);
        // Writing the fields puts the walk at its start without dozens of taps. The label does not
        // follow this write, so only the position after the page is compared.
        game->wordType = c.from.type;
        game->wordIndex = c.from.index;
        page(fresh, *game, c.next);
        EXPECT_EQ(shown(*game), c.to);
    }
}

TEST_F(FlashCardPaging, AnExcludedWordIsNeverShown) {
    // The excluded words sit where a walk could slip: the first word, two neighbours in the middle
    // and the last word.
    FleshCard* game = open({.types = {1}, .excluded = {{1, 1}, {1, 7}, {1, 8}, {1, 40}}});
    EXPECT_EQ(shown(*game), (Shown{1, 2})) << "the first word shown is the first included one";
    for (int n = 0; n < 40; ++n) {
        // One step back, then two forward, over and over. The first tap goes back from word 2 past
        // 1 and 40 to 39, the second goes forward over the same gap to 2, and later taps cross 7
        // and 8.
        page(h, *game, n % 3 != 0);
        const Shown s = shown(*game);
        EXPECT_TRUE(s.index != 1 && s.index != 7 && s.index != 8 && s.index != 40) << s;
    }
}

TEST(FlashCardOpening, TheFirstWordIsShownWithoutBeingSpoken) {
    harness::Harness fresh;
    FleshCard* game = openFlashCards(fresh, {.types = {3}});
    EXPECT_EQ(shown(*game), (Shown{3, 1}));
    EXPECT_EQ(game->wordLabel->getString(), wordText(3, 1));
    // The whole opening has to pass before counting, since a late playback would be missed by an
    // earlier look.
    fresh.advance(10.6);
    EXPECT_EQ(count(fresh.effectsPlayed(), wordSound(3, 1)), 0);

    // The next word is heard, which shows that the silence belongs to the first word and not to a
    // missing recording of sounds.
    page(fresh, *game, true);
    EXPECT_EQ(count(fresh.effectsPlayed(), wordSound(3, 2)), 1);
}

// During the opening (until 10.5 s) next, previous, voice and help do nothing; the word on the card
// can be tapped and spoken from the start.
TEST(FlashCardOpening, NothingPagesDuringTheOpeningButTheWordSpeaks) {
    harness::Harness fresh;
    FleshCard* game = openFlashCards(fresh);
    const double entered = fresh.time();

    advanceTo(fresh, entered, 1.5);  // the fade is over
    double since = fresh.time();
    fresh.tap(game->wordLabel);
    EXPECT_EQ(count(fresh.effectsPlayed(since), wordSound(1, 1)), 1);

    struct Try {
        double at;
        eng::Node* node;
    };
    // Times are seconds after entering and must rise, with more than the 0.3 s spent after each
    // tap between them. The closest pair, 9.6 and 10.1, leaves 0.2 s.
    const Try tries[] = {{2.0, game->nextButton},   {6.0, game->previousButton}, {8.0, game->voiceButton},
                         {9.0, game->helpButton()}, {9.6, game->nextButton},       {10.1, game->voiceButton}};
    for (const Try& t : tries) {
        advanceTo(fresh, entered, t.at);
        // Stops the test if the clock has already run past the planned moment, because the tap
        // would then test another time than the one named.
        ASSERT_LT(fresh.time() - entered, t.at + 0.01);
        since = fresh.time();
        fresh.tap(t.node);
        fresh.advance(0.3);
        EXPECT_EQ(shown(*game), (Shown{1, 1})) << "at " << t.at << " s";
        EXPECT_EQ(count(fresh.effectsPlayed(since), "tap button.mp3"), 0) << "at " << t.at << " s";
        // A new word would come only 0.5 s after a tap, later than this look at 0.3 s, so the
        // check on the word alone could miss a slide that has just begun. Running actions on the
        // card give it away at once.
        EXPECT_EQ(game->card->getNumberOfRunningActions(), 0u);
    }

    advanceTo(fresh, entered, 10.5);
    EXPECT_FALSE(game->intro);
    EXPECT_FALSE(VocalPlay);
    page(fresh, *game, true);
    EXPECT_EQ(shown(*game), (Shown{1, 2}));
}

TEST_F(FlashCardPaging, PagingSlidesTheCardAndTurnsThePageTwice) {
    FleshCard* game = open({.types = {1}});
    const double since = h.time();
    h.tap(game->nextButton);
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 1);
    h.advance(0.5);
    // Halfway through, the card has left on one side and stands on the other, ready to come in;
    // the word is changed at this point, out of view.
    EXPECT_NEAR(game->card->getPositionX(), 1500, 1) << "out to the left, in from the right";
    EXPECT_EQ(shown(*game), (Shown{1, 2})) << "the new word comes 0.5 s after the tap";
    h.advance(0.5);
    EXPECT_NEAR(game->card->getPositionX(), 500, 0.5);
    // Another half second before counting, so that both page sounds of this one tap are in the
    // record.
    h.advance(0.5);
    EXPECT_EQ(count(h.effectsPlayed(since), "page turn.mp3"), 2);

    // A tap while the card moves is ignored.
    h.tap(game->previousButton);
    h.advance(0.3);
    h.tap(game->previousButton);
    h.advance(1.0);
    // The first tap led from word 2 back to word 1. Had the second been accepted as well, the walk
    // would have wrapped round to word 40.
    EXPECT_EQ(shown(*game), (Shown{1, 1}));
}

TEST_F(FlashCardPaging, VoiceAndHelpButtonsAfterTheOpening) {
    FleshCard* game = open({.types = {1}});
    double since = h.time();
    h.tap(game->voiceButton);
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 1);
    // The click comes with the tap, but the word follows a little later: not yet played here,
    // played once 0.15 s on.
    EXPECT_EQ(count(h.effectsPlayed(since), wordSound(1, 1)), 0);
    h.advance(0.15);
    EXPECT_EQ(count(h.effectsPlayed(since), wordSound(1, 1)), 1);

    h.advance(1.0);
    since = h.time();
    h.tap(game->helpButton());
    const double helped = h.time();
    EXPECT_TRUE(VocalPlay);
    h.advance(0.5);
    EXPECT_EQ(count(h.effectsPlayed(since), "TO LEARN NEW WORDS TAP ON THE CARDS AND HEAR PROPERLY .mp3"), 1);
    h.tap(game->voiceButton);  // blocked while the instructions play
    h.advance(1.0);
    // The single click is that of the help button, which lies after `since`; a second one would
    // mean that the voice button had answered.
    EXPECT_EQ(count(h.effectsPlayed(since), "tap button.mp3"), 1);
    // Stops one frame short of 5.3 s and then steps a single frame, which pins the end of the
    // block to that frame.
    advanceTo(h, helped, 5.3 - 1.0 / 60);
    EXPECT_TRUE(VocalPlay);
    h.frames(1);
    EXPECT_FALSE(VocalPlay) << "5.3 s after the help tap";
}

// The font size follows the byte length of the shown word: up to 4: 145, 5 to 7: 120, 8 and more:
// 85. A small string table of our own gives words of known lengths.
TEST(FlashCardFont, SizeFollowsTheLengthOfTheWord) {
    const std::string dir = harness::makeTempDir("flashcard-words");
    // Lengths 4, 5, 7, 8 and 1 lie on both sides of each limit, so a limit moved by one changes a
    // size expected below.
    const char* words[] = {"four", "fives", "sevenxx", "eightxxx", "a"};
    {
        // The stream lives in a block of its own: its end closes the file, so the text is fully
        // written before the game reads it.
        std::ofstream plist(dir + "/MultiLanguage.plist");
        plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (int i = 0; i < 5; ++i) {
            // The key is "word", the type and the index run together: i = 0 gives word11, the
            // first word of type 1, and i = 4 gives word15.
            plist << "<key>word1" << i + 1 << "</key><array>";
            // The same word for every language, so the result does not depend on which language is
            // chosen.
            for (int l = 0; l < kLanguageCount; ++l) plist << "<string>" << words[i] << "</string>";
            plist << "</array>\n";
        }
        plist << "</dict></plist>\n";
    }
    const int sizes[] = {145, 120, 120, 85, 145};
    {
        // The harness ends with this block, before the folder it reads from is deleted.
        harness::Harness h({.resources = dir});
        FleshCard* game = openFlashCards(h, {.letterCase = 20});
        h.advance(10.6);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(words[i]);
            EXPECT_EQ(game->wordLabel->getString(), words[i]);
            EXPECT_EQ(game->wordLabel->getFontSize(), sizes[i]);
            // Paging comes after the checks, so the first word is measured too; where the fifth
            // page leads is not checked.
            page(h, *game, true);
        }
    }
    std::filesystem::remove_all(dir);
}
