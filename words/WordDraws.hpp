// The random word draws every game uses. Each algorithm is written once, here; the games name them
// by their own routine names through thin members (the map is given with each algorithm below).
//
// Two layers:
// - the draws proper take a WordPool (the type switches and exclusion flags of one player slot)
//   and touch no global;
// - the game-facing forms without a pool work for the active slot lblvalue, read the stored flags,
//   and keep the shared draw table up to date (RandomWord_type, EndTheloop, RandomWord_type_wrong,
//   EndTheloop1, RabdomWord_get, RabdomWord_get_wrong, RabdomWord_getTemp), as the games expect.
//
// Random numbers: every choice takes eng::random32() modulo n (plus 1 for 1-based choices). In the
// normal case each draw consumes exactly the numbers its loop asks for, so a scripted source gives
// the same words in every run.
//
// A word chooser (WordChoice.hpp, adaptive practice) may pick among the words a draw accepts; the
// pure draws ask the pool's chooser, the game-facing ones the installed one. Without a chooser, or
// when it declines, every draw is exactly the plain one.
//
// When a draw cannot be satisfied. The settings screen keeps at least 16 included words per type and
// the game selection screen keeps a type switched on, but a damaged store or an odd combination can
// leave a draw without an answer; a plain "repeat until" would then never end. Every draw first
// checks that an answer exists and otherwise relaxes its rules one step at a time, logging a
// warning once for that draw:
//   1. index 1 becomes allowed (the fix-up pass);
//   2. a repeat becomes allowed: a word another slot already holds, or one the game has used;
//   3. another switched-on type that has included words takes the place of the slot's type;
//   4. when no switched-on type has any included word, the exclusion flags are ignored.
// A type draw with no type 1..6 switched on gives type 1. As a last guard against a broken random
// source, a rejection loop that has not found an answer after 100 000 numbers picks directly
// among the answers.
#pragma once

#include <functional>
#include <vector>

#include "words/WordCatalogue.hpp"
#include "words/WordSelection.hpp"

// --- Algorithm 1: random numbers -------------------------------------------------------------------

// eng::random32() mod n; 0 (and no number drawn) when n < 1.
int randomBelow(int n);
// randomBelow(n) + 1.
int randomFromOne(int n);

// --- Algorithms 2 and 3: the word type ------------------------------------------------------------

// Fresh form: t := random 1..6 until t is switched on. A uniform choice among the switched-on types.
// Games: GearView::CheckWordType, Phase_3::CheckType_lockOrNot3, Phase_4::CheckType_lockOrNot,
// Phase_7::CheckType_lockOrNot7 (with the slot chain of Algorithm 4).
int drawTypeFresh(const WordPool& pool);
// Continuing form: keeps `current` if it is switched on, else replaces it by random 1..6 until it
// is. The caller has drawn `current` as random 1..6 itself.
// Games: phase1::CheckType_lockOrNot, phase1::CheckType_lockOrNot_Wrong, phase5::CheckType_lockOrNot5.
int drawTypeContinuing(int current, const WordPool& pool);

// Game-facing: RandomWord_type := drawTypeFresh, EndTheloop := its count.
void drawWordTypeFresh();
// Game-facing: RandomWord_type := drawTypeContinuing(RandomWord_type), EndTheloop := its count.
void drawWordTypeContinuing();
// Game-facing: the distractor form on RandomWord_type_wrong and EndTheloop1.
void drawDistractorTypeContinuing();

// --- Slot games: Algorithms 2, 4, 5 and 6 over a list of slots ------------------------------------

// The words of a slot game: slot i holds word (types[i], words[i]); `counter` is the slot the next
// type draw fills.
struct SlotList {
    explicit SlotList(int slots = 0) : types(static_cast<size_t>(slots), 0), words(static_cast<size_t>(slots), 0) {}
    std::vector<int> types;
    std::vector<int> words;
    int counter = 0;
    // Words shown beside the asked one (listen and tap's doors): a word chooser treats them as such.
    bool distractors = false;

    int size() const { return static_cast<int>(types.size()); }
    Word word(int i) const { return {types[static_cast<size_t>(i)], words[static_cast<size_t>(i)]}; }
};

// Algorithm 4, one scan: the lowest included index of the type; 0 when the type has none.
int firstIncludedWord(int type, const WordPool& pool);

// Algorithm 2 for slot `counter`: records a freshly drawn type there. Nothing when the list is full.
void drawSlotType(SlotList& slots, const WordPool& pool);
// Algorithm 4 for slot `counter`: gives it the lowest included index of its type and advances the
// counter. Returns true while slots remain to be filled (the caller then draws the next type).
// A type without included words gives way to another switched-on type (fallback 3, 4).
bool takeFirstIncludedWord(SlotList& slots, const WordPool& pool);
// The chain of the two above from slot 0 until every slot is filled: each slot gets a freshly drawn
// type and the lowest included index of that type.
// Games: GearView::CheckWordType + GetRandomValueOfUnlock2, Phase_3::CheckType_lockOrNot3 +
// GetRandomValueOfUnlock3, Phase_4::CheckType_lockOrNot + GetRandomValueOfUnlock,
// Phase_7::CheckType_lockOrNot7 + GetRandomValueOfUnlock7.
void fillSlots(SlotList& slots, const WordPool& pool);

// Algorithm 5: w := random 1..count until w is included (and `accept(w)` when given, a game's own
// rule such as "not used yet"). The result may be of another type only through fallback 3.
// Games: the draws of phase1's right word and distractors, phase5's word of a round.
using IndexRule = std::function<bool(int index)>;
Word randomIncludedWord(int type, const WordPool& pool, const IndexRule& accept = {});
// Algorithm 5 for one slot of a list; the slot keeps its type. When `table` is given, the type's
// exclusion flags are loaded into it first, as the games keep them.
// Games: random_array_set(int) of GearView, phase1, Phase_3, Phase_4; Phase_7::CardArraySort_chanegNew.
void redrawSlot(SlotList& slots, int slot, const WordPool& pool, const FlagTable* table = nullptr);

// Which of two slots holding the same word is drawn again by the fix-up pass.
enum class DuplicateRule {
    RedrawEarlier,  // slot i is drawn again when a later slot holds its word (the last keeps it)
    RedrawLater,    // slot i is drawn again when an earlier slot holds its word (the first keeps it)
};

// Algorithm 6, the fix-up pass: repeated until a whole pass changes nothing; in slot order, a slot
// holding index 1 is drawn again (Algorithm 5), and so is a slot holding the same word as another
// (by `rule`). Afterwards no slot holds index 1 and no two slots hold the same word (words of
// different types are different words). Runs as a loop, never recursively. When the slots' types
// offer too few words, the fallbacks relax the rules per type (index 1, then repeats).
// Games: random_array_check of GearView, phase1 (RedrawLater), Phase_3, Phase_4;
// Phase_7::CardArraySort.
void fixUpSlots(SlotList& slots, const WordPool& pool, DuplicateRule rule = DuplicateRule::RedrawEarlier,
                const FlagTable* table = nullptr);

// Game-facing forms for lblvalue with the stored flags. fillSlots and its two steps also set
// RandomWord_type and EndTheloop to the type drawn last, and the scan reads the flags it looks at
// into RabdomWord_getTemp.
void drawSlotType(SlotList& slots);
bool takeFirstIncludedWord(SlotList& slots);
void fillSlots(SlotList& slots);
void redrawSlot(SlotList& slots, int slot, const FlagTable* table = nullptr);
void fixUpSlots(SlotList& slots, DuplicateRule rule = DuplicateRule::RedrawEarlier, const FlagTable* table = nullptr);

// Game-facing: a game that draws its words one by one (listen and tap, build the word) starts a new
// set of them; the word chooser, if any, plans its mix per set. fillSlots does this itself.
void beginWordRound();

// Game-facing Algorithm 5 on the shared draw table: loads the flags of RandomWord_type into
// RabdomWord_get and draws an included index that `accept` takes. Should a fallback change the
// type, RandomWord_type, EndTheloop and RabdomWord_get follow it.
int drawWordIndex(const IndexRule& accept = {});
// The same for the distractor type: RandomWord_type_wrong, EndTheloop1, RabdomWord_get_wrong.
int drawDistractorIndex(const IndexRule& accept = {});

// --- Algorithm 7: random order ----------------------------------------------------------------------

// Every position gets random 0..n-1; then, for each position i and each later j holding the same
// value, j gets a new number and the check starts again. A permutation of 0..n-1.
// Games: Phase_4::random_array_set1 + random_array_check1 (n = 5), Phase_7::random_array_set +
// random_array_check (n = 6).
std::vector<int> randomOrder(int n);

// --- Algorithm 8: the flash-card walk -----------------------------------------------------------------

enum class WalkDirection { Forward = 0, Backward = 1 };

// One step from (type, index), then further steps in the same direction while the word is excluded.
// Forward past the last word goes to word 1 of the next switched-on type in the cycle 1..6 (the same
// type when no other is on); backward before word 1 goes to the last word of the previous
// switched-on type. When every word the walk can reach is excluded it returns the first step.
// Games: FleshCard::Next_Word and FleshCard::CheckWordType.
Word nextIncludedWord(Word from, WalkDirection direction, const WordPool& pool);
// Game-facing: for lblvalue, with the switches yes_button_show and the copies rndmObj_check_tag1..6.
Word nextIncludedWord(Word from, WalkDirection direction);
