/*
 * Moves a slot's word choices between stored integers, flat in-memory arrays and the two callbacks
 * a WordPool asks. The key builders name the stored values, and the loaders copy per-word flags
 * from the store into a table. A pool from stored() asks the store at each flag query, while one
 * from copied() sees what the arrays hold, so those must be loaded for that slot first. Both take
 * their type switches from yes_button_show.
 */
#include "words/WordSelection.hpp"

#include <iterator>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "shell/Globals.hpp"
#include "words/WordChoice.hpp"

std::string typeSwitchKey(int type, int slot) { return eng::formatv("yes_button_show%d%d", type, slot); }

std::string switchCountKey(int slot) { return eng::formatv("tap_count%d", slot); }

std::string exclusionKey(int type, int index, int slot) {
    return eng::formatv("isLabel%d%d%d", type, index, slot);
}

std::string excludedCountKey(int type, int slot) { return eng::formatv("tapCheck%d%d", type, slot); }

int storedExclusionFlag(int type, int index, int slot) {
    return eng::store().getIntegerForKey(exclusionKey(type, index, slot), 0);
}

namespace {

// The slot must stay below the stride, or it would land on another word: with stride 2, index 3
// and slot 2 give cell 8, which belongs to index 4, slot 0. On failure `out` is left unchanged.
bool cellOf(std::span<int> cells, int stride, int index, int slot, size_t& out) {
    if (index < 0 || slot < 0 || slot >= stride) return false;
    size_t cell = static_cast<size_t>(index) * static_cast<size_t>(stride) + static_cast<size_t>(slot);
    if (cell >= cells.size()) return false;
    out = cell;
    return true;
}

}  // namespace

int FlagTable::get(int index, int slot) const {
    size_t cell = 0;
    return cellOf(cells_, stride_, index, slot, cell) ? cells_[cell] : 0;
}

void FlagTable::set(int index, int slot, int value) {
    size_t cell = 0;
    if (cellOf(cells_, stride_, index, slot, cell)) {
        cells_[cell] = value;
        return;
    }
    eng::logOnce(eng::LogLevel::Warn, eng::formatv("flag-table-%zu-%d-%d", cells_.size(), index, slot), "words",
                 eng::formatv("flag of index %d, slot %d lies outside a table of %zu elements; not written", index,
                              slot, cells_.size()));
}

// The returned table is a view, so set() on it writes straight into the global array.
FlagTable exclusionCopy(int type) {
    switch (type) {
        case 1: return FlagTable(rndmObj_check_tag1);
        case 2: return FlagTable(rndmObj_check_tag2);
        case 3: return FlagTable(rndmObj_check_tag3);
        case 4: return FlagTable(rndmObj_check_tag4);
        case 5: return FlagTable(rndmObj_check_tag5);
        case 6: return FlagTable(rndmObj_check_tag6);
        default: return FlagTable({});
    }
}

std::span<int> excludedCounts(int type) {
    switch (type) {
        case 1: return tapCheck1;
        case 2: return tapCheck2;
        case 3: return tapCheck3;
        case 4: return tapCheck4;
        case 5: return tapCheck5;
        case 6: return tapCheck6;
        default: return {};
    }
}

void loadExclusionFlags(int type, FlagTable table, int slot) {
    // Indexes start at 1, so the cells of index 0 keep their old values.
    for (int i = 1; i <= wordCount(type); ++i) table.set(i, slot, storedExclusionFlag(type, i, slot));
}

void loadExclusionFlags(int type, FlagTable table) { loadExclusionFlags(type, table, lblvalue); }

void loadAllExclusionCopies(int slot) {
    for (int t = 1; t <= kWordTypeCount; ++t) loadExclusionFlags(t, exclusionCopy(t), slot);
}

int typeSwitch(int type, int slot) {
    if (type < 1 || type > kAllWordsSwitch || slot < 0 || slot >= kPlayerSlots) return 0;
    // Type 3, slot 1 reads element 7.
    return yes_button_show[type * 2 + slot];
}

WordPool WordPool::stored(int slot) {
    // The slot is captured by value, so a later change of lblvalue does not redirect the pool. A
    // switch counts as on only when it is exactly 1.
    WordPool pool(slot, [slot](int t) { return typeSwitch(t, slot) == 1; },
                  [slot](int t, int i) { return storedExclusionFlag(t, i, slot); });
    // The chooser is fetched once, when the pool is built.
    pool.withChooser(wordChooser());
    return pool;
}

WordPool WordPool::copied(int slot) {
    // No chooser is attached, so draws from this pool stay plain.
    return WordPool(slot, [slot](int t) { return typeSwitch(t, slot) == 1; },
                    [slot](int t, int i) { return exclusionCopy(t).get(i, slot); });
}

bool WordPool::anyTypeOn() const {
    for (int t = 1; t <= kWordTypeCount; ++t)
        if (typeOn(t)) return true;
    return false;
}

int WordPool::includedCount(int type) const {
    int n = 0;
    for (int i = 1; i <= wordCount(type); ++i)
        if (!excluded(type, i)) ++n;
    return n;
}

void WordPool::copyFlags(int type, FlagTable table) const {
    // Flag values are copied unchanged, not reduced to 0 or 1.
    for (int i = 1; i <= wordCount(type); ++i) table.set(i, slot_, flag(type, i));
}
