// The word selection of the two player slots: which word types are switched on, which single words
// are excluded, how many of each type are excluded; the stored keys of all of it and the in-memory
// flag tables the screens and games fill from the store.
//
// Stored keys (integers; a missing key reads as 0):
//   "yes_button_show%d%d" (type 1..7, slot)   1 = the type is switched on for the slot
//   "tap_count%d" (slot)                        how many of the seven switches are on
//   "isLabel%d%d%d" (type, index, slot)         1 = the word is excluded from every game
//   "tapCheck1%d" .. "tapCheck6%d" (slot)       excluded words of type 1..6
// Type and slot are single digits, so every key names exactly one word: type 1, index 12, slot 0
// give "isLabel1120"; type 6, index 92, slot 1 give "isLabel6921".
//
// In memory, per-word tables are laid out as element index x stride + slot (stride 2 for the
// shared tables), and the switches as yes_button_show[type x 2 + slot].
#pragma once

#include <functional>
#include <span>
#include <string>

#include "words/WordCatalogue.hpp"

class WordChooser;

inline constexpr int kPlayerSlots = 2;

std::string typeSwitchKey(int type, int slot);
std::string switchCountKey(int slot);
std::string exclusionKey(int type, int index, int slot);
std::string excludedCountKey(int type, int slot);

// The stored exclusion flag of a word for a slot (0 when never stored).
int storedExclusionFlag(int type, int index, int slot);

// A per-word table of flags, element index x stride + slot. Reads outside the table give 0 and
// writes outside it are dropped (with one log line), so a bad index can never reach past it.
class FlagTable {
public:
    FlagTable(std::span<int> cells, int stride = kPlayerSlots) : cells_(cells), stride_(stride) {}
    int get(int index, int slot) const;
    void set(int index, int slot, int value);
    std::span<int> cells() const { return cells_; }
    int stride() const { return stride_; }

private:
    std::span<int> cells_;
    int stride_;
};

// The in-memory copy rndmObj_check_tag1 .. rndmObj_check_tag6 of a type's flags (an empty table
// for a type outside 1..6).
FlagTable exclusionCopy(int type);
// tapCheck1 .. tapCheck6: the excluded count of a type, per slot (an empty span outside 1..6).
std::span<int> excludedCounts(int type);

// For every index 1..count of the type: reads the stored flag of (type, index, slot) into
// element index x stride + slot of the table.
void loadExclusionFlags(int type, FlagTable table, int slot);
// The same for the active slot lblvalue.
void loadExclusionFlags(int type, FlagTable table);
// Fills the copies rndmObj_check_tag1 .. 6 of every type for the slot from the store.
void loadAllExclusionCopies(int slot);

// The in-memory switch yes_button_show[type x 2 + slot] (0 for a type or slot out of range).
int typeSwitch(int type, int slot);

// What one player slot may draw from: which types are on and which words are excluded. The draws
// take a pool instead of reading the globals, so they can be run on any source of switches and
// flags.
class WordPool {
public:
    using TypeOn = std::function<bool(int type)>;
    using Flag = std::function<int(int type, int index)>;

    WordPool(int slot, TypeOn typeOn, Flag flag) : slot_(slot), typeOn_(std::move(typeOn)), flag_(std::move(flag)) {}

    // Switches from yes_button_show, exclusion flags from the store ("isLabel%d%d%d"), and the
    // installed word chooser (WordChoice.hpp), if any.
    static WordPool stored(int slot);
    // Switches from yes_button_show, exclusion flags from the copies rndmObj_check_tag1 .. 6.
    static WordPool copied(int slot);

    // The player slot the pool belongs to (the slot element of the flag tables it fills).
    int slot() const { return slot_; }
    // Only types 1..6 can be on; switch 7 is never consulted.
    bool typeOn(int type) const { return isWordType(type) && typeOn_(type); }
    bool anyTypeOn() const;
    // The exclusion flag as stored; any value other than 0 excludes the word.
    int flag(int type, int index) const { return flag_(type, index); }
    bool excluded(int type, int index) const { return flag_(type, index) != 0; }
    bool included(int type, int index) const { return isWord(type, index) && !excluded(type, index); }
    int includedCount(int type) const;
    // Copies the type's flags for indexes 1..count into element index x stride + slot() of a table.
    void copyFlags(int type, FlagTable table) const;

    // The chooser the draws offer their acceptable words to (null: plain random draws).
    WordChooser* chooser() const { return chooser_; }
    WordPool& withChooser(WordChooser* chooser) {
        chooser_ = chooser;
        return *this;
    }

private:
    int slot_;
    TypeOn typeOn_;
    Flag flag_;
    WordChooser* chooser_ = nullptr;
};
