// Build the word, the words: which word is drawn, how it is shown (English text, letter-case
// style), the letter sounds, the layout of pieces and pipes for each word length and the scramble
// of the pieces, and what happens to words the ten pieces cannot hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/random.hpp"
#include "engine/resources.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/games/phase5_support.hpp"
#include "tests/support/game_helpers.hpp"

using namespace phase5_test;

namespace {

using harness::near;

// A random source for a stretch of a test; the harness's comes back afterwards.
class FixedRandom {
public:
    // Installs the constant source and keeps the one that setRandomSource hands back. Until the
    // object is destroyed every draw gives the same value, so a choice made by parity is settled
    // in advance.
    explicit FixedRandom(uint32_t value) : old_(eng::setRandomSource([value] { return value; })) {}
    ~FixedRandom() { eng::setRandomSource(old_); }

private:
    eng::RandomSource old_;
};

}  // namespace

// --- layout by word length -------------------------------------------------------------------------

TEST(Phase5Layout, PlacesTargetsAndScramblesPiecesForEveryWordLength) {
    // One game serves all the cases. No frame runs between the calls below, so the game's own
    // timeline cannot start a word and overwrite the layout being checked.
    harness::Harness h;
    phase5* game = openPhase5(h);
    ASSERT_TRUE(game);

    // Expected layout for one word length. odd and even map a slot to a piece, not a piece to a
    // slot: for length 4 the odd order {0, 3, 2, 1} says that slot 1 holds piece 3, so homePos[3]
    // must equal slotPos[1].
    struct Case {
        int n;
        float pieceScale;
        eng::Vec2 firstSlot, lastSlot;
        float pieceVertical;
        int firstTargetZ, pipe1Z;
        std::vector<int> odd, even;  // piece resting under each slot, left to right
    };
    // Length 1 has its own test below. For length 3 both orders are the same, and for length 9
    // both leave the pieces unscrambled, so the random number changes nothing there.
    const Case cases[] = {
        {2, 1.45f, {376, 595}, {736, 595}, 1.0f, 7, 5, {1, 0}, {0, 1}},
        {3, 0.99f, {314, 595}, {800, 595}, 0.98f, 7, 4, {1, 0, 2}, {1, 0, 2}},
        {4, 0.72f, {285, 594}, {822, 593}, 1.0f, 9, 5, {0, 3, 2, 1}, {2, 1, 3, 0}},
        {5, 0.6f, {270, 595}, {858, 594}, 1.0f, 9, 4, {3, 1, 4, 0, 2}, {4, 2, 0, 1, 3}},
        {6, 0.5f, {258, 596}, {870, 594}, 0.9f, 9, 3, {0, 5, 2, 4, 1, 3}, {5, 2, 0, 1, 4, 3}},
        {7, 0.42f, {246, 597}, {866, 597}, 1.1f, 9, 2, {3, 1, 4, 2, 6, 5, 0}, {6, 4, 2, 1, 0, 3, 5}},
        {8, 0.36f, {240, 595}, {866, 595}, 0.7f, 10, 2, {0, 7, 2, 5, 3, 4, 1, 6}, {7, 3, 4, 2, 5, 1, 6, 0}},
        {9, 0.33f, {235, 595}, {886, 596}, 0.7f, 11, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("word length " + std::to_string(c.n));
        // The length must be set before pipe_scale_and_pos, which lays out for it, and that call
        // must come before lower_pipe_set_position, whose result is compared with slotPos.
        game->wordLength = c.n;
        game->pipe_scale_and_pos();
        EXPECT_FLOAT_EQ(game->pieceScale, c.pieceScale);
        EXPECT_TRUE(near(game->slotPos[0], c.firstSlot));
        EXPECT_TRUE(near(game->slotPos[size_t(c.n - 1)], c.lastSlot));
        EXPECT_FLOAT_EQ(game->pieces[0]->getScaleY(), c.pieceVertical);
        // Each target lies one step below the one to its left, and pipe 1 one step below the last
        // target. With 9 letters the targets run from 11 down to 3 and pipe 1 has 2, so a changed
        // firstTargetZ also moves pipe1Z.
        for (int i = 0; i < c.n; ++i) EXPECT_EQ(game->targets[size_t(i)]->getLocalZOrder(), c.firstTargetZ - i);
        EXPECT_EQ(game->pipes[0]->getLocalZOrder(), c.pipe1Z);

        for (bool odd : {true, false}) {
            // 7 selects the odd order and 8 the even one. The object lives for one pass of the
            // loop, so the harness's source is back before the next pass.
            FixedRandom coin(odd ? 7 : 8);
            game->lower_pipe_set_position();
            const std::vector<int>& order = odd ? c.odd : c.even;
            for (int slot = 0; slot < c.n; ++slot) {
                const eng::Vec2 slotAt = game->slotPos[size_t(slot)];
                EXPECT_TRUE(near(game->homePos[size_t(order[size_t(slot)])], slotAt))
                    << (odd ? "odd" : "even") << ": slot " << slot << " holds piece " << order[size_t(slot)];
            }
        }
    }
}

// --- the word's text and sounds ----------------------------------------------------------------------

// The window and the pieces show the English word in the letter-case style (English only); a tap
// on a piece plays its letter, as a capital recording where the style shows a capital.
TEST(Phase5Letters, ShowTheEnglishWordInTheLetterCaseAndSoundTheLetters) {
    // sounds holds exactly three entries because the loop below taps pieces 0 to 2, so each word
    // listed here needs at least three letters.
    struct Case {
        const char* language;
        int style;
        std::pair<int, int> word;
        const char* shown;
        std::vector<std::string> sounds;  // of pieces 0, 1, 2
    };
    // Style 40 shows capitals throughout, 30 a capital first letter and 20 small letters. The
    // German and French rows ask for 40 and 30 yet expect small letters, and so the recordings
    // without the 1.
    const Case cases[] = {
        {"en", 40, {1, 2}, "AND", {"A1.mp3", "N1.mp3", "D1.mp3"}},
        {"en", 30, {1, 2}, "And", {"A1.mp3", "n.mp3", "d.mp3"}},
        {"en", 20, {1, 2}, "and", {"a.mp3", "n.mp3", "d.mp3"}},
        {"de", 40, {1, 2}, "and", {"a.mp3", "n.mp3", "d.mp3"}},
        {"fr", 30, {1, 2}, "and", {"a.mp3", "n.mp3", "d.mp3"}},
        {"en", 40, {4, 32}, "THEIR", {"T1.mp3", "H1.mp3", "E1.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ", style " + std::to_string(c.style) + ", " + c.shown);
        // The language is fixed when the harness is built, so each case needs a new harness and a
        // new game.
        harness::Harness h({.language = c.language});
        phase5* game = openPhase5(h, {.types = {c.word.first}, .only = {c.word}, .letterCase = c.style});
        ASSERT_TRUE(game);
        const double entered = h.time();
        advanceTo(h, entered, kFirstWord + 1.2);
        EXPECT_EQ(game->wordLabel->getString(), c.shown);
        EXPECT_EQ(game->wordText, c.shown);
        // The name is made of type, index and language number, with 13 for English. "THEIR", type
        // 4 and index 32, gives word4_32_13.mp3.
        const std::string recording = "word" + std::to_string(c.word.first) + "_" + std::to_string(c.word.second) + "_13.mp3";
        EXPECT_EQ(game->currentWordSound(), recording);
        EXPECT_TRUE(firstPlay(h, recording, entered)) << "the English recording, whatever the language";

        ASSERT_TRUE(waitForPieces(h, *game));
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(game->pieceLetters[size_t(p)]->getString(), std::string(1, c.shown[p]));
            // Half a frame ahead falls between the last frame and the next, so sounds already
            // played are left out and those of the coming tap are counted.
            const double since = h.time() + kFrame / 2;
            h.tap(game->pieces[size_t(p)]->getPosition());
            // The whole list is compared, so order matters and an extra sound fails as well: first
            // the tap sound, then the letter.
            EXPECT_EQ(h.effectsPlayed(since), (std::vector<std::string>{"tap button.mp3", c.sounds[size_t(p)]}))
                << "piece " << p;
            h.advance(0.6);
        }
    }
}

// An index once used in a game is not drawn again, even under another word type. (Every index but
// 5 and 7 counts as used from the start, so two words are enough to see it.)
TEST(Phase5Draw, AnIndexUsedOnceIsNotDrawnAgainUnderAnyType) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        harness::Harness h({.seed = seed});
        phase5* game = openPhase5(h, {.types = {1, 2}});
        ASSERT_TRUE(game);
        // This has to happen before the first word is drawn at kFirstWord. The flags are kept by
        // index alone, which leaves four candidates, 5 and 7 under each of the two types.
        for (size_t k = 1; k < game->usedWord.size(); ++k) game->usedWord[k] = (k == 5 || k == 7) ? 0 : 1;
        std::set<int> indexes;
        advanceTo(h, h.time(), kFirstWord + 0.1);
        for (int w = 0; w < 2; ++w) {
            ASSERT_TRUE(waitForPieces(h, *game));
            EXPECT_TRUE(RandomWord_type == 1 || RandomWord_type == 2);
            // Noted before the word is built, because wordIndex changes once the next word is
            // drawn.
            indexes.insert(game->wordIndex);
            buildWord(h, *game);
            EXPECT_EQ(game->usedWord[size_t(game->wordIndex)], 1);
            h.advance(1.0);
        }
        // A set drops duplicates: had index 5 come up under type 1 and then under type 2, it would
        // hold only {5} and the comparison would fail.
        EXPECT_EQ(indexes, (std::set<int>{5, 7})) << "index 5 (or 7) of the other type is not drawn second";
    }
}

// --- words the pieces cannot hold -----------------------------------------------------------------

namespace {

// A string table in a folder searched before the pack: only the given English words (type 1).
class WordTable {
public:
    // Every key gets the same text 55 times, so the text found does not depend on which place in
    // the array is read. The texts go into the XML unescaped and must not contain markup
    // characters such as & or <.
    explicit WordTable(const std::map<std::string, std::string>& words) {
        dir_ = harness::makeTempDir("phase5-table");
        std::ofstream out(dir_ + "/MultiLanguage.plist");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (auto& [key, text] : words) {
            out << "<key>" << key << "</key><array>";
            for (int n = 0; n < 55; ++n) out << "<string>" << text << "</string>";
            out << "</array>\n";
        }
        out << "</dict></plist>\n";
        // Closing writes out the buffered text, so the table is complete on disk before anything
        // looks it up.
        out.close();
        auto& res = eng::resources();
        old_ = res.searchPaths();
        std::vector<std::string> paths{dir_};
        paths.insert(paths.end(), old_.begin(), old_.end());
        res.setSearchPaths(paths);
        // Without this, a table cached earlier would go on answering and the new file would not be
        // read.
        resetMultiLanguageCache();
    }
    // The old paths come back before the cache is emptied, so the next lookup reads the regular
    // table and not the one in the folder about to be deleted.
    ~WordTable() {
        eng::resources().setSearchPaths(old_);
        resetMultiLanguageCache();
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
    std::vector<std::string> old_;
};

}  // namespace

TEST(Phase5UnfitWords, WordsTheTenPiecesCannotHoldArePassedOverOrCut) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> table;
        std::initializer_list<std::pair<int, int>> only;
        const char* expected;
    };
    // In these keys 13 means type 1, index 3, and not the language number; word14 is index 4. The
    // twelve letters of the long word are cut to nine, one fewer than the ten pieces. The fallback
    // "word13" is itself built as a six-letter word, digits included.
    const Case cases[] = {
        {"a long word is passed over", {{"word13", "abcdefghijkl"}, {"word14", "big"}}, {{1, 3}, {1, 4}}, "big"},
        {"an empty word is passed over", {{"word13", ""}, {"word14", "big"}}, {{1, 3}, {1, 4}}, "big"},
        {"a long word with nothing else is cut to nine letters", {{"word13", "abcdefghijkl"}}, {{1, 3}}, "abcdefghi"},
        {"an empty word with nothing else shows its key", {{"word13", ""}}, {{1, 3}}, "word13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Harness h;
        // Created after the harness and before the game opens, so the game draws from this table.
        // It is also destroyed before the harness, while the search paths can still be put back.
        WordTable table(c.table);
        phase5* game = openPhase5(h, {.types = {1}, .only = c.only});
        ASSERT_TRUE(game);
        advanceTo(h, h.time(), kFirstWord + 0.1);
        EXPECT_EQ(game->wordText, c.expected);
        EXPECT_EQ(game->wordLength, int(std::string(c.expected).size()));
        ASSERT_TRUE(waitForPieces(h, *game));
        buildWord(h, *game);
        h.advance(0.6);
        // wordsDone reads 0, not 1, after one finished word, so it works as the index of the last
        // word done.
        EXPECT_EQ(game->wordsDone, 0) << "the word can be built";
    }
}

// --- one letter and three letters ---------------------------------------------------------------------

TEST(Phase5OneLetter, ThePieceFillsPipeTwoAndLeavesItsLetterBehind) {
    harness::Harness h;
    phase5* game = openPhase5(h, {.types = {1}, .only = {{1, 1}}});  // "a", index 1
    ASSERT_TRUE(game);
    const double entered = h.time();
    advanceTo(h, entered, kFirstWord + 0.1);
    ASSERT_EQ(game->wordText, "a");
    EXPECT_EQ(game->wordIndex, 1) << "index 1 can be drawn";
    ASSERT_TRUE(waitForPieces(h, *game));
    eng::Sprite* piece = game->pieces[0];
    EXPECT_EQ(piece->getFileName(), "single_pipe_new.png");
    EXPECT_TRUE(near(piece->getPosition(), {526, 95}));
    EXPECT_TRUE(near(game->pieceLetters[0]->getPosition(), {155, 90}));
    EXPECT_FLOAT_EQ(piece->getScaleX(), 2.35f - 0.06f);
    // Though invisible, the target still sets where the piece must go: dragPieceTo aims from its
    // position, and the drop below relies on that.
    EXPECT_EQ(game->targets[0]->getOpacity(), 0) << "its target pipe stays invisible";
    EXPECT_EQ(game->pipes[1]->getOpacity(), 255) << "pipe 2 shows instead";
    EXPECT_TRUE(near(game->targets[0]->getPosition(), {500, 595}));

    // The finger stops 80 * POSY() below the target at (500, 595), since the piece floats that far
    // above it.
    dragPieceTo(h, *game, 0, 0);
    EXPECT_EQ(piece->getOpacity(), 0) << "the piece vanishes";
    // On placement the letter moves 25 units to the right, from x 155 to 180, and keeps its own
    // opacity of 255 while the piece goes to 0.
    EXPECT_TRUE(near(game->pieceLetters[0]->getPosition(), {180, 90}));
    EXPECT_TRUE(near(piece->getPosition(), {500, 595}));
    EXPECT_EQ(game->pieceLetters[0]->getOpacity(), 255);
    EXPECT_TRUE(h.isOnScreen(game->pieceLetters[0])) << "its letter stays visible at the target";
    h.advance(0.6);
    EXPECT_EQ(game->wordsDone, 0);
    EXPECT_EQ(game->stars[0]->getFileName(), "p5_Star.png");
}

TEST(Phase5ThreeLetters, PiecesAlwaysRestMiddleLeftRight) {
    // Two seeds are enough to show that chance plays no part, as both orders for three letters are
    // {1, 0, 2}.
    for (uint64_t seed : {1u, 2u}) {
        harness::Harness h({.seed = seed});
        phase5* game = openPhase5(h, {.types = {1}, .only = {{1, 2}}});  // "and"
        ASSERT_TRUE(game);
        advanceTo(h, h.time(), kFirstWord + 0.1);
        ASSERT_TRUE(waitForPieces(h, *game));
        // The x values are those of the slots for length 3, where slot 0 at 314 belongs to piece 1
        // and slot 2 at 800 to piece 2. The resting pieces lie 500 units below the slots, at y 95
        // instead of 595.
        EXPECT_TRUE(near(game->pieces[0]->getPosition(), {558, 95})) << "middle";
        EXPECT_TRUE(near(game->pieces[1]->getPosition(), {314, 95})) << "left";
        EXPECT_TRUE(near(game->pieces[2]->getPosition(), {800, 95})) << "right";
    }
}
