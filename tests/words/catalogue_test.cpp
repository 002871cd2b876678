// The word catalogue: counts, keys, texts in their letter-case styles, recordings, and the flag
// tables of the per-player selection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/Languages.hpp"
#include "shell/MultiLanguage.hpp"
#include "tests/words/words_fixture.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

namespace {

TEST(WordCatalogue, CountsAndExcludableWordsPerType) {
    struct Row {
        int type, count, excludable;
    };
    for (Row r : {Row{1, 40, 24}, Row{2, 49, 33}, Row{3, 44, 28}, Row{4, 46, 30}, Row{5, 41, 25}, Row{6, 92, 76},
                  Row{0, 0, 0}, Row{7, 0, 0}, Row{-1, 0, 0}}) {
        EXPECT_EQ(wordCount(r.type), r.count) << "type " << r.type;
        EXPECT_EQ(maxExcludedWords(r.type), r.excludable) << "type " << r.type;
    }
    EXPECT_TRUE(isWord(6, 92));
    EXPECT_FALSE(isWord(6, 93));
    EXPECT_FALSE(isWord(1, 0));
}

TEST(WordCatalogue, KeysAndFileNamesNameExactlyOneWord) {
    EXPECT_EQ(wordKey(3, 12), "word312");
    EXPECT_EQ(wordSound(3, 12, kEnglish), "word3_12_13.mp3");
    EXPECT_EQ(wordSound(6, 92, 5), "word6_92_5.mp3");
    EXPECT_EQ(exclusionKey(1, 12, 0), "isLabel1120");
    EXPECT_EQ(exclusionKey(6, 92, 1), "isLabel6921");
    EXPECT_EQ(exclusionKey(1, 5, 0), "isLabel150");
    EXPECT_EQ(typeSwitchKey(3, 1), "yes_button_show31");
    EXPECT_EQ(switchCountKey(1), "tap_count1");
    EXPECT_EQ(excludedCountKey(4, 0), "tapCheck40");
}

TEST(WordCatalogue, WordSoundsFollowTheActiveLanguageExceptTheEnglishForm) {
    LanguageID = 5;
    EXPECT_EQ(wordSound(2, 7), "word2_7_5.mp3");
    EXPECT_EQ(wordSoundEnglish(2, 7), "word2_7_13.mp3");
}

// Style x stored text -> shown text. Only a-z change; everything else is kept byte for byte.
TEST(LetterCase, OnlyLettersAtoZChange) {
    struct Row {
        int style;
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {20, "and", "and"},
        {30, "and", "And"},
        {40, "and", "AND"},
        {40, "the", "THE"},
        {10, "and", "and"},        // held while a selector is dragged
        {0, "and", "and"},         // any other value
        {40, "don't", "DON'T"},    // punctuation kept
        {40, "a-z{}[]`~", "A-Z{}[]`~"},  // the bytes around a-z ('`', '{', '[') are not letters
        {40, "1st", "1ST"},
        {40, "B", "B"},            // already upper case
        {40, "\xC3\xA7" "a va", "\xC3\xA7" "A VA"},  // the bytes of a non-ASCII letter stay intact
        {30, "\xC3\xA9lan", "\xC3\xA9lan"},          // a first character outside a-z is kept
        {30, "1st", "1st"},
        {30, "", ""},
        {40, "", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(applyLetterCase(r.in, r.style), r.out) << r.style << " '" << r.in << "'";
}

TEST(LetterCase, AllCapitalsCanBeLimitedToTheFirstCharacters) {
    EXPECT_EQ(applyLetterCase("yourself", kCaseAllUpper, 5), "YOURSelf");
    EXPECT_EQ(applyLetterCase("the", kCaseAllUpper, 5), "THE");
}

// A resource folder holding a small string table: word11 is "and" in English and "und" in
// German (10); other languages hold "and".
class WordTextTest : public ::testing::Test {
protected:
    static std::string makePack() {
        std::string dir = harness::makeTempDir("lumirrow-words-pack");
        std::ofstream out(dir + "/" + kMultiLanguageFile);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
        auto entry = [&](const char* key, const char* english, const char* german) {
            out << "<key>" << key << "</key><array>";
            for (int n = 0; n < kLanguageCount; ++n)
                out << "<string>" << (n == 10 ? german : english) << "</string>";
            out << "</array>";
        };
        entry("word11", "and", "und");
        entry("word312", "the", "der");
        out << "</dict></plist>\n";
        return dir;
    }
    void SetUp() override {
        resetGlobalsForNewProcess();
        resetMultiLanguageCache();
    }
    void TearDown() override {
        resetMultiLanguageCache();
        std::filesystem::remove_all(pack);
    }
    void chooseLanguage(int n) {
        h.store().setBoolForKey("IsLocalAppLanguage", true);
        h.store().setIntegerForKey("MyMultiLanguageID", n);
    }

    std::string pack = makePack();
    harness::Harness h{harness::Options{.bootGame = false, .resources = pack}};
};

TEST_F(WordTextTest, EnglishShowsTheLetterCaseStyle) {
    struct Row {
        int style;
        const char* shown;
    };
    for (Row r : {Row{20, "and"}, Row{30, "And"}, Row{40, "AND"}, Row{10, "and"}}) {
        var_touch_case = r.style;
        EXPECT_EQ(wordText(1, 1), r.shown) << "style " << r.style;
        EXPECT_EQ(wordTextEnglish(1, 1), r.shown) << "style " << r.style;
    }
    EXPECT_EQ(LanguageID, kEnglish);
}

TEST_F(WordTextTest, OtherLanguagesShowTheTextAsStored) {
    chooseLanguage(10);
    for (int style : {20, 30, 40}) {
        var_touch_case = style;
        EXPECT_EQ(wordText(1, 1), "und") << "style " << style;
        EXPECT_EQ(wordText(3, 12), "der") << "style " << style;
        // The English entry, still without a letter-case style outside English.
        EXPECT_EQ(wordTextEnglish(1, 1), "and") << "style " << style;
    }
    EXPECT_EQ(LanguageID, 10);
}

// --- flag tables -------------------------------------------------------------------------------------

using FlagTables = WordsTest;

TEST_F(FlagTables, LoadingFillsIndexTimesTwoPlusSlotAndLeavesTheOtherSlot) {
    exclude(2, {1, 49}, 1);
    exclude(6, {92}, 1);
    exclude(6, {3}, 0);
    rndmObj_check_tag2[98] = 7;  // index 49 of slot 0: must survive the load for slot 1
    loadExclusionFlags(2, exclusionCopy(2), 1);
    loadExclusionFlags(6, exclusionCopy(6), 1);
    // The highest elements used: 99 of the 100-element copy of type 2, 185 of the 200 of type 6.
    EXPECT_EQ(rndmObj_check_tag2[99], 1);
    EXPECT_EQ(rndmObj_check_tag2[3], 1);
    EXPECT_EQ(rndmObj_check_tag2[5], 0);
    EXPECT_EQ(rndmObj_check_tag2[98], 7);
    EXPECT_EQ(rndmObj_check_tag6[185], 1);
    EXPECT_EQ(rndmObj_check_tag6[7], 0);  // index 3 is excluded for slot 0 only
}

TEST_F(FlagTables, TheActiveSlotAndAllTypesAtOnce) {
    lblvalue = 1;
    exclude(5, {41}, 1);
    loadExclusionFlags(5, FlagTable(RabdomWord_get));
    EXPECT_EQ(RabdomWord_get[41 * 2 + 1], 1);

    exclude(1, {40}, 0);
    exclude(4, {46}, 0);
    loadAllExclusionCopies(0);
    EXPECT_EQ(rndmObj_check_tag1[80], 1);
    EXPECT_EQ(rndmObj_check_tag4[92], 1);
    EXPECT_EQ(rndmObj_check_tag5[83], 0);  // slot 1's flag is not in slot 0's copy
}

TEST_F(FlagTables, ATableNeverReadsOrWritesPastItsEnd) {
    int cells[10] = {};
    FlagTable table(cells, 5);  // element index x 5 + slot, as some games keep their table
    table.set(1, 1, 1);
    EXPECT_EQ(cells[6], 1);
    table.set(2, 0, 1);  // element 10: outside
    table.set(0, 5, 1);  // a slot beyond the stride
    table.set(-1, 0, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(cells[i], i == 6 ? 1 : 0) << i;
    EXPECT_EQ(table.get(2, 0), 0);
    EXPECT_EQ(table.get(1, 1), 1);
    EXPECT_EQ(exclusionCopy(7).cells().size(), 0u);
    EXPECT_TRUE(excludedCounts(0).empty());
    EXPECT_EQ(excludedCounts(3).data(), tapCheck3);
}

TEST_F(FlagTables, PoolsReadTheSwitchesAndEitherTheStoreOrTheCopies) {
    switchOn({2, 7}, 1);
    exclude(2, {4}, 1);
    WordPool stored = WordPool::stored(1);
    EXPECT_TRUE(stored.typeOn(2));
    EXPECT_FALSE(stored.typeOn(7));  // "All Words" is a switch, not a list
    EXPECT_FALSE(stored.typeOn(1));
    EXPECT_TRUE(stored.excluded(2, 4));
    EXPECT_EQ(stored.includedCount(2), 48);

    WordPool copied = WordPool::copied(1);
    EXPECT_FALSE(copied.excluded(2, 4));  // not loaded yet
    loadAllExclusionCopies(1);
    EXPECT_TRUE(copied.excluded(2, 4));
    EXPECT_FALSE(WordPool::stored(0).anyTypeOn());
}

}  // namespace
