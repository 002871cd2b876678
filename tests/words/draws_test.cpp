// The word draws: type draws, the slot chain and its fix-up pass, random orders and the flash-card
// walk, with scripted and real random sources, and the fallbacks of draws that have no answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "tests/words/words_fixture.hpp"
#include "words/WordDraws.hpp"

namespace {

using Draws = WordsTest;

std::set<int> setOf(const std::vector<int>& v) { return {v.begin(), v.end()}; }

// Both ends are included, so range(1, 16) holds 16 numbers; `from` above `to` gives an empty list.
std::vector<int> range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

// --- type draws ----------------------------------------------------------------------------------------

TEST_F(Draws, TypeDrawsTakeNumbersUntilASwitchedOnType) {
    // A scripted number n draws type n mod 6 + 1, so {0, 2, 4} gives types 1, 3 and 5. The script
    // goes on as a seeded stream that keeps counting, so a draw that takes one number too many
    // shows in `consumed` instead of failing for lack of numbers.
    struct Row {
        std::initializer_list<int> on;
        bool continuing;
        int current;  // continuing form: the type the caller drew
        std::vector<uint32_t> script;
        int type;
        size_t consumed;
    };
    const Row rows[] = {
        {{1}, false, 0, {0}, 1, 1},
        {{2, 5}, false, 0, {0, 2, 4}, 5, 3},  // 1 and 3 are off
        {{6}, false, 0, {11}, 6, 1},          // 11 mod 6 + 1
        {{4}, true, 4, {}, 4, 0},             // already on: no number drawn
        {{2}, true, 1, {0, 1}, 2, 2},
        {{3}, true, 7, {2}, 3, 1},            // "All Words" is no word type
    };
    for (const Row& r : rows) {
        switchOn(r.on);
        script(r.script);
        WordPool pool = WordPool::stored(0);
        // The continuing form looks at the caller's type before it takes a number and keeps it
        // when it is switched on; the fresh form has no type to start from and must draw.
        int t = r.continuing ? drawTypeContinuing(r.current, pool) : drawTypeFresh(pool);
        EXPECT_EQ(t, r.type);
        EXPECT_EQ(consumed(), r.consumed);
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Draws, TypeDrawsGiveEverySwitchedOnTypeAnEqualShare) {
    realRandom();
    for (auto on : {std::vector<int>{1, 2, 3, 4, 5, 6}, std::vector<int>{1, 4, 6}}) {
        // The table is written directly, element type x 2 + slot 0, because switchOn takes an
        // initializer list and `on` is a vector. Clearing comes first, or the six types of the
        // first round would stay on in the second.
        for (int t = 1; t <= 7; ++t) yes_button_show[t * 2] = 0;
        for (int t : on) yes_button_show[t * 2] = 1;
        WordPool pool = WordPool::stored(0);
        std::map<int, int> seen;
        const int draws = 60000;
        for (int i = 0; i < draws; ++i) {
            ++seen[drawTypeFresh(pool)];
            // The starting type is random as well: the continuing form returns a switched-on type
            // unchanged, so a fixed start that is on would take the whole share. Both forms count
            // into the same map, hence the division by 2 x draws below.
            ++seen[drawTypeContinuing(randomFromOne(6), pool)];
        }
        // The map gains an entry for whatever type comes out, so a switched-off type would make it
        // larger than `on`.
        EXPECT_EQ(seen.size(), on.size());
        for (int t : on)
            EXPECT_NEAR(seen[t] / (2.0 * draws), 1.0 / static_cast<double>(on.size()), 0.01) << "type " << t;
    }
}

TEST_F(Draws, GameFormsSetTheSharedDrawTable) {
    switchOn({3});
    switchOn({5}, 1);
    // The game forms read the switches of the active slot. Here that is slot 1, where the numbers
    // 0 to 4 draw types 1 to 5 and stop at 5; reading slot 0 would have stopped at 3.
    lblvalue = 1;
    script({0, 1, 2, 3, 4});
    drawWordTypeFresh();
    EXPECT_EQ(RandomWord_type, 5);
    EXPECT_EQ(EndTheloop, 41);
    // Type 2 is off in slot 1, so it has to be redrawn. The distractor has its own type and word
    // count, which change apart from the pair used for the asked word.
    RandomWord_type_wrong = 2;
    drawDistractorTypeContinuing();
    EXPECT_EQ(RandomWord_type_wrong, 5);
    EXPECT_EQ(EndTheloop1, 41);
}

TEST_F(Draws, WithNoTypeSwitchedOnTheDrawGivesType1) {
    switchOn({});
    script({});
    EXPECT_EQ(drawTypeFresh(WordPool::stored(0)), 1);
    // The 4 handed in is switched off too, so it is not kept; both forms end at type 1 and log one
    // warning apiece.
    EXPECT_EQ(drawTypeContinuing(4, WordPool::stored(0)), 1);
    EXPECT_EQ(warnings.size(), 2u);
}

// --- the slot chain and the fix-up pass --------------------------------------------------------------

TEST_F(Draws, FirstRunSlotsAreType1AndTheFixUpLeavesDistinctWordsWithoutIndex1) {
    switchOn({1});
    SlotList slots(16);
    // Filling makes no attempt at variety: with one type on, the 16 slots come out as the same
    // word. The fix-up pass must therefore follow before the slots can be used as different words.
    fillSlots(slots);
    EXPECT_EQ(slots.counter, 16);
    EXPECT_EQ(setOf(slots.types), std::set<int>{1});
    EXPECT_EQ(setOf(slots.words), std::set<int>{1});  // the lowest included index everywhere
    EXPECT_EQ(RandomWord_type, 1);
    EXPECT_EQ(EndTheloop, 40);

    fixUpSlots(slots);
    EXPECT_EQ(setOf(slots.types), std::set<int>{1});
    std::set<int> words = setOf(slots.words);
    EXPECT_EQ(words.size(), 16u);
    // Index 1 counts as a slot still to be drawn, so the fix-up replaces it even where it is not
    // repeated. Of the 40 words that leaves 39 for 16 slots, enough to finish without a warning.
    EXPECT_FALSE(words.count(1));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Draws, TheScanTakesTheLowestIncludedIndexAndReadsItsFlags) {
    switchOn({2});
    exclude(2, {1, 2, 3});
    SlotList slots(1);
    fillSlots(slots);
    EXPECT_EQ(slots.word(0), (Word{2, 4}));
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(RabdomWord_getTemp[i * 2], 1) << i;
    // Element 8 is index 4 x 2 + slot 0: the word the scan settled on, with its flag clear.
    EXPECT_EQ(RabdomWord_getTemp[8], 0);
    EXPECT_EQ(firstIncludedWord(2, WordPool::stored(0)), 4);
}

TEST_F(Draws, SlotsOfSeveralTypesGetAFreshTypeEach) {
    switchOn({2, 6});
    exclude(6, {1});
    // Types drawn: 2 (after 1 and 3), 6, 6, 2.
    script({0, 7, 5, 11, 1});
    // Traced: 0 gives type 1, which is off, and 7 gives 2 for slot 0; then 5 and 11 both give 6,
    // and 1 gives 2. The five numbers all go to types, since the word index comes from a scan and
    // not from a draw. Type 6 starts at index 2 because its word 1 is excluded.
    SlotList slots(4);
    fillSlots(slots);
    EXPECT_EQ(slots.types, (std::vector<int>{2, 6, 6, 2}));
    EXPECT_EQ(slots.words, (std::vector<int>{1, 2, 2, 1}));
    EXPECT_EQ(consumed(), 5u);
    EXPECT_EQ(RandomWord_type, 2);
}

TEST_F(Draws, OneTypeWith17IncludedWordsFillsBingo) {
    switchOn({1});
    // 17 included words, index 1 among them: exactly the 16 others are left for the 16 slots.
    std::vector<int> keep = {1, 2, 4, 6, 8, 10, 13, 17, 19, 22, 25, 28, 31, 34, 36, 38, 40};
    keepOnly(1, keep);
    SlotList slots(16);
    fillSlots(slots);
    fixUpSlots(slots);
    // No script is needed: with 16 slots and 16 allowed words only one set is possible, whatever
    // order the numbers come in.
    std::set<int> expected(keep.begin() + 1, keep.end());
    EXPECT_EQ(setOf(slots.words), expected);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(Draws, SameIndexInDifferentTypesIsADifferentWord) {
    switchOn({1, 2});
    SlotList slots(2);
    slots.types = {1, 2};
    slots.words = {5, 5};
    // An empty script sets the count back to 0, so the check below shows that the pass took no
    // number at all. Slots are equal only when both type and index match.
    script({});
    fixUpSlots(slots);
    EXPECT_EQ(slots.words, (std::vector<int>{5, 5}));
    EXPECT_EQ(consumed(), 0u);
}

TEST_F(Draws, TheFixUpPassRedrawsIndex1AndOneOfTwoEqualSlots) {
    switchOn({1});
    exclude(1, {9});
    struct Row {
        std::vector<int> words;
        DuplicateRule rule;
        std::vector<uint32_t> script;
        std::vector<int> after;
    };
    // With type 1 a scripted n stands for index n + 1. In the third row 0, 8 and 1 give 1, 9 and
    // 2: the first two are refused and 2 is taken. The rule decides which of two equal slots
    // changes; the other keeps its word.
    const Row rows[] = {
        {{5, 5, 7}, DuplicateRule::RedrawEarlier, {9}, {10, 5, 7}},
        {{5, 5, 7}, DuplicateRule::RedrawLater, {9}, {5, 10, 7}},
        {{1, 5}, DuplicateRule::RedrawEarlier, {0, 8, 1}, {2, 5}},  // 1 again, then 9 is excluded
        {{5, 1}, DuplicateRule::RedrawLater, {4, 5}, {5, 6}},       // 5 would repeat slot 0
    };
    for (const Row& r : rows) {
        SlotList slots(static_cast<int>(r.words.size()));
        // Types and words are set by hand in place of fillSlots, which would give the slots one
        // and the same word.
        std::fill(slots.types.begin(), slots.types.end(), 1);
        slots.words = r.words;
        script(r.script);
        fixUpSlots(slots, r.rule);
        EXPECT_EQ(slots.words, r.after);
        EXPECT_EQ(consumed(), r.script.size());
    }
}

TEST_F(Draws, RedrawsCopyTheFlagsIntoTheGamesTable) {
    switchOn({1});
    exclude(1, {9});
    int lockTable[500] = {};
    FlagTable lock(lockTable, 5);  // element index x 5 + slot
    SlotList slots(2);
    slots.types = {1, 1};
    slots.words = {1, 5};
    // 8 draws index 9, which is excluded, and 9 draws index 10. The flag is copied for the refused
    // index as well as for the accepted one, so element 9 x 5 holds 1 afterwards.
    script({8, 9});
    fixUpSlots(slots, DuplicateRule::RedrawEarlier, &lock);
    EXPECT_EQ(slots.words, (std::vector<int>{10, 5}));
    EXPECT_EQ(lockTable[9 * 5], 1);
    EXPECT_EQ(lockTable[10 * 5], 0);

    // The script is used up, so the index now comes from the seeded stream; the checks hold the
    // rules (same type, no excluded word) and not a certain number.
    redrawSlot(slots, 1);
    EXPECT_EQ(slots.types[1], 1);
    EXPECT_NE(slots.words[1], 9);
}

// Draws that have no answer under the normal rules still end, with a logged fallback.
TEST_F(Draws, BingoWithTooFewWordsFallsBackInsteadOfHanging) {
    struct Row {
        const char* name;
        std::initializer_list<int> on;
        std::vector<int> keepType1;  // empty: every word of type 1 excluded
        bool distinct;               // still 16 different words
        bool index1Possible;
        int type;
    };
    // The first two rows follow from counting: without index 1, 16 included words leave 15 for 16
    // slots, and 10 words cannot fill 16 slots without repeats. In the last row index 1 is still
    // avoided, as 39 other words remain once the exclusions are ignored.
    const Row rows[] = {
        {"16 included, index 1 among them: index 1 allowed", {1}, range(1, 16), true, true, 1},
        {"10 included: repeats allowed", {1}, range(1, 10), false, true, 1},
        {"type 1 all excluded: another switched-on type", {1, 3}, {}, true, false, 3},
        {"nothing included anywhere: exclusions ignored", {1}, {}, true, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        switchOn(r.on);
        // This stores a flag for each word of type 1, kept or not, so nothing of the previous
        // row's exclusions remains.
        keepOnly(1, r.keepType1);
        // Cleared per row, so that each fallback has to log a warning of its own.
        warnings.clear();
        SlotList slots(16);
        fillSlots(slots);
        fixUpSlots(slots);
        EXPECT_EQ(setOf(slots.types), std::set<int>{r.type});
        std::set<int> words = setOf(slots.words);
        if (r.distinct) {
            EXPECT_EQ(words.size(), 16u);
        }
        if (!r.index1Possible) {
            EXPECT_FALSE(words.count(1));
        }
        // In the last row every word of type 1 carries the flag, so the exclusion check below
        // could not hold there.
        bool ignoresExclusions = r.keepType1.empty() && r.type == 1;
        for (int i = 0; i < 16; ++i) {
            EXPECT_TRUE(isWord(slots.types[i], slots.words[i]));
            if (!ignoresExclusions) {
                EXPECT_EQ(storedExclusionFlag(slots.types[i], slots.words[i], 0), 0) << i;
            }
        }
        EXPECT_FALSE(warnings.empty());
    }
}

TEST_F(Draws, AGamesOwnRuleGivesWayToARepeatWhenNothingElseIsLeft) {
    switchOn({1});
    // drawWordIndex draws from the type in this global, so it must be set first.
    RandomWord_type = 1;
    script({4, 5});
    // 41 elements let the word index 1 to 40 be used directly; element 0 stays unused.
    int used[41] = {};
    used[5] = 1;
    // Word 5 is used: the next number (6) decides.
    EXPECT_EQ(drawWordIndex([&](int w) { return used[w] == 0; }), 6);
    EXPECT_EQ(consumed(), 2u);
    EXPECT_TRUE(warnings.empty());

    // Now the rule refuses every word. The draw still returns a word of the type, breaking the
    // rule, and logs it once.
    std::fill(std::begin(used), std::end(used), 1);
    int w = drawWordIndex([&](int w) { return used[w] == 0; });
    EXPECT_TRUE(isWord(1, w));
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(Draws, AWordTypeWithoutIncludedWordsHandsTheDrawToAnother) {
    switchOn({2, 4});
    keepOnly(2, {});
    exclude(4, {7});
    RandomWord_type = 2;
    drawWordTypeContinuing();
    EXPECT_EQ(RandomWord_type, 2);  // switched on, so it stays
    // The type draw looks at the switches alone; that type 2 has no included words comes out only
    // here. The index draw then changes the type and its word count, so a caller must read
    // RandomWord_type after this call, not before.
    int w = drawWordIndex();
    EXPECT_EQ(RandomWord_type, 4);
    EXPECT_EQ(EndTheloop, 46);
    EXPECT_TRUE(isWord(4, w));
    EXPECT_NE(w, 7);
    EXPECT_EQ(RabdomWord_get[7 * 2], 1);  // the table holds the flags of the new type

    RandomWord_type_wrong = 2;
    // The caller's rule still applies after the change of type: index 3 is refused in type 4 too.
    int d = drawDistractorIndex([](int w) { return w != 3; });
    EXPECT_EQ(RandomWord_type_wrong, 4);
    EXPECT_EQ(EndTheloop1, 46);
    EXPECT_NE(d, 3);
    EXPECT_EQ(RabdomWord_get_wrong[7 * 2], 1);
}

TEST_F(Draws, ABrokenRandomSourceCannotHangTheDraws) {
    switchOn({2});
    exclude(2, {1});
    eng::setRandomSource([] { return 0u; });  // always index 1 and type 1
    EXPECT_EQ(drawTypeFresh(WordPool::stored(0)), 2);
    // Filling gives 2, 2, 2, as word 1 is excluded. A redraw from this source can only name index
    // 1, so the fix-up has to find the remaining words without it: one slot keeps 2 and the others
    // end on 3 and 4.
    SlotList slots(3);
    fillSlots(slots);
    fixUpSlots(slots);
    EXPECT_EQ(setOf(slots.words), (std::set<int>{2, 3, 4}));
    EXPECT_FALSE(warnings.empty());
}

// --- random orders ---------------------------------------------------------------------------------

TEST_F(Draws, RandomOrdersArePermutations) {
    script({0, 0, 1, 2});  // 0 0 1: the second 0 is drawn again and becomes 2
    EXPECT_EQ(randomOrder(3), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(consumed(), 4u);

    for (int n : {5, 6}) {
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            eng::setRandomSource(eng::seededRandomSource(seed));
            std::vector<int> order = randomOrder(n);
            // Sorted, a permutation is exactly 0 to n - 1; a missing or repeated number would show
            // at once.
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, range(0, n - 1)) << "n " << n << " seed " << seed;
        }
    }
    // This source offers 0 for ever, so the other five places can be filled only by a way that
    // does not wait for a new number.
    eng::setRandomSource([] { return 0u; });
    std::vector<int> order = randomOrder(6);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, range(0, 5));
    EXPECT_TRUE(randomOrder(0).empty());
    EXPECT_EQ(randomOrder(1), std::vector<int>{0});
}

// --- the flash-card walk ----------------------------------------------------------------------------

TEST_F(Draws, TheWalkPassesTypesAndExcludedWords) {
    struct Row {
        const char* name;
        std::initializer_list<int> on;
        std::vector<Word> excluded;
        Word from;
        WalkDirection direction;
        Word to;
    };
    using enum WalkDirection;
    const Row rows[] = {
        {"forward from the last noun to the next type", {1, 6}, {}, {6, 92}, Forward, {1, 1}},
        {"backward from word 1 with one type on", {1}, {}, {1, 1}, Backward, {1, 40}},
        {"forward over excluded words", {1}, {{1, 5}, {1, 6}}, {1, 4}, Forward, {1, 7}},
        {"backward over excluded words", {1}, {{1, 5}, {1, 6}}, {1, 7}, Backward, {1, 4}},
        {"forward from the last word of type 2", {2, 5}, {}, {2, 49}, Forward, {5, 1}},
        {"forward from the last word of type 5", {2, 5}, {}, {5, 41}, Forward, {2, 1}},
        {"backward from word 1 of type 2", {2, 5}, {}, {2, 1}, Backward, {5, 41}},
        {"the start: index 0 forward", {1}, {}, {1, 0}, Forward, {1, 1}},
        {"the start with word 1 excluded", {1}, {{1, 1}}, {1, 0}, Forward, {1, 2}},
        {"an excluded last word leads into the next type", {1, 6}, {{6, 92}}, {6, 91}, Forward, {1, 1}},
        {"an excluded first word leads back a type", {3, 4}, {{4, 1}}, {4, 2}, Backward, {3, 44}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The exclusions of a row live in the global copies, so they must go before the next one:
        // word {1, 1}, excluded in one row, is the expected result of the row after it.
        resetGlobalsForNewProcess();
        switchOn(r.on);
        // The walk reads the exclusion copies in memory, so the flags are set there and not in the
        // store.
        for (Word w : r.excluded) exclusionCopy(w.type).set(w.index, 0, 1);
        EXPECT_EQ(nextIncludedWord(r.from, r.direction), r.to);
    }
}

TEST_F(Draws, FortyStepsWalkRoundType1AndTheCopiesOfTheActiveSlotCount) {
    // Type 1 has 40 words and is the only type on, so 40 steps forward from word 1 pass its end
    // once and come back to word 1.
    switchOn({1});
    Word w{1, 1};
    for (int i = 0; i < 40; ++i) w = nextIncludedWord(w, WalkDirection::Forward);
    EXPECT_EQ(w, (Word{1, 1}));

    // Slot 1's copy excludes word 2; slot 0's walk does not see it.
    switchOn({1}, 1);
    exclusionCopy(1).set(2, 1, 1);
    EXPECT_EQ(nextIncludedWord({1, 1}, WalkDirection::Forward), (Word{1, 2}));
    // The same step now reads slot 1's switches and flags and passes over word 2.
    lblvalue = 1;
    EXPECT_EQ(nextIncludedWord({1, 1}, WalkDirection::Forward), (Word{1, 3}));
}

TEST_F(Draws, AWalkWithNothingIncludedEndsOnTheFirstStep) {
    switchOn({2});
    // With all 49 words excluded the walk has nowhere to stop, so it gives the plain neighbour
    // with a warning: 11 after 10, and 49 before 1, since the type wraps onto itself.
    for (int i = 1; i <= 49; ++i) exclusionCopy(2).set(i, 0, 1);
    EXPECT_EQ(nextIncludedWord({2, 10}, WalkDirection::Forward), (Word{2, 11}));
    EXPECT_EQ(nextIncludedWord({2, 1}, WalkDirection::Backward), (Word{2, 49}));
    EXPECT_EQ(warnings.size(), 2u);
}

}  // namespace
