#include "words/WordDraws.hpp"

#include <algorithm>
#include <array>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "shell/Globals.hpp"
#include "words/WordChoice.hpp"

namespace {

constexpr const char* kTag = "words";

// A rejection loop that has drawn this many numbers without an answer picks among the answers
// directly (a broken random source; with a real one this never happens: even with one answer in 92
// the chance is below 1e-400).
constexpr long kMaxRejections = 100'000;
// The fix-up pass may draw this many numbers in all before it completes the slots in order.
constexpr long kMaxFixUpNumbers = 100'000;
// Algorithm 7 likewise, in re-draws.
constexpr long kMaxOrderRedraws = 100'000;

// w := random 1..n until accept(w), taking at most `budget` numbers (the budget is reduced by the
// numbers taken). 0 when the budget ran out first.
int drawWithin(int n, const std::function<bool(int)>& accept, long& budget) {
    while (budget > 0) {
        --budget;
        int w = randomFromOne(n);
        if (accept(w)) return w;
    }
    return 0;
}

// w := random 1..n until accept(w). The caller has made sure that some w in 1..n is accepted.
int drawUntil(int n, const std::function<bool(int)>& accept) {
    long budget = kMaxRejections;
    if (int w = drawWithin(n, accept, budget)) return w;
    std::vector<int> answers;
    for (int w = 1; w <= n; ++w)
        if (accept(w)) answers.push_back(w);
    ENG_LOGW(kTag, "the random source gave no acceptable number out of %d in %ld draws; choosing directly", n,
             kMaxRejections);
    if (answers.empty()) return 1;
    return answers[static_cast<size_t>(randomBelow(static_cast<int>(answers.size())))];
}

bool anyIndex(int type, const std::function<bool(int)>& accept) {
    for (int w = 1; w <= wordCount(type); ++w)
        if (accept(w)) return true;
    return false;
}

// The type a word draw of `type` uses: the type itself when it has an included word; otherwise
// another switched-on type that has one (fallback 3); otherwise the type itself with the exclusion
// flags ignored (fallback 4, `anyWord`).
struct ResolvedType {
    int type;
    bool anyWord;
};

ResolvedType resolveType(int type, const WordPool& pool) {
    if (pool.includedCount(type) > 0) return {type, false};
    std::array<bool, kWordTypeCount + 1> usable{};
    bool anyUsable = false;
    for (int t = 1; t <= kWordTypeCount; ++t) {
        usable[t] = pool.typeOn(t) && pool.includedCount(t) > 0;
        anyUsable = anyUsable || usable[t];
    }
    if (anyUsable) {
        int t = drawUntil(kWordTypeCount, [&](int c) { return usable[c]; });
        ENG_LOGW(kTag, "word type %d has no included word for player %d; drawing from type %d instead", type,
                 pool.slot(), t);
        return {t, false};
    }
    int t = isWordType(type) ? type : 1;
    ENG_LOGW(kTag, "no switched-on word type has an included word for player %d; type %d ignores its exclusions",
             pool.slot(), t);
    return {t, true};
}

// The pool's chooser's pick among the indexes 1..count of `type` that `accept` takes; 0 when there
// is no chooser, no candidate, or it declines (the caller then draws as usual).
int chosenIndex(int type, const WordPool& pool, const std::function<bool(int)>& accept, bool distractor) {
    WordChooser* chooser = pool.chooser();
    if (!chooser || !isWordType(type)) return 0;
    std::vector<int> candidates;
    for (int w = 1; w <= wordCount(type); ++w)
        if (accept(w)) candidates.push_back(w);
    if (candidates.empty()) return 0;
    std::optional<int> pick = chooser->choose({pool.slot(), type, candidates, distractor});
    if (!pick) return 0;
    if (!std::binary_search(candidates.begin(), candidates.end(), *pick)) {
        eng::logOnce(eng::LogLevel::Warn, "words-chooser-outside", kTag,
                     "the word chooser picked a word the draw does not accept; drawing plainly");
        return 0;
    }
    return *pick;
}

// w := random 1..count until accept(w), unless the pool's chooser picks one of those words.
int drawOrChoose(int type, const WordPool& pool, const std::function<bool(int)>& accept, bool distractor) {
    if (int w = chosenIndex(type, pool, accept, distractor)) return w;
    return drawUntil(wordCount(type), accept);
}

Word drawResolved(int type, const WordPool& pool, const IndexRule& accept, bool distractor = false) {
    ResolvedType r = resolveType(type, pool);
    auto usable = [&](int w) { return r.anyWord || pool.included(r.type, w); };
    if (accept) {
        auto both = [&](int w) { return usable(w) && accept(w); };
        if (anyIndex(r.type, both)) return {r.type, drawOrChoose(r.type, pool, both, distractor)};
        ENG_LOGW(kTag, "every included word of type %d is already taken for player %d; allowing a repeat", r.type,
                 pool.slot());
    }
    return {r.type, drawOrChoose(r.type, pool, usable, distractor)};
}

int stepType(int type, int delta, const WordPool& pool) {
    for (int k = 1; k < kWordTypeCount; ++k) {
        int c = ((type - 1 + delta * k) % kWordTypeCount + kWordTypeCount) % kWordTypeCount + 1;
        if (pool.typeOn(c)) return c;
    }
    return type;
}

Word walkStep(Word w, WalkDirection direction, const WordPool& pool) {
    int type = isWordType(w.type) ? w.type : 1;
    if (direction == WalkDirection::Forward) {
        int index = w.index + 1;
        if (index > wordCount(type)) return {stepType(type, +1, pool), 1};
        return {type, index};
    }
    int index = w.index - 1;
    if (index < 1) {
        int t = stepType(type, -1, pool);
        return {t, wordCount(t)};
    }
    return {type, index};
}

FlagTable sharedTable(int (&cells)[300]) { return FlagTable(cells); }

}  // namespace

// --- Algorithm 1 -----------------------------------------------------------------------------------

int randomBelow(int n) {
    if (n < 1) return 0;
    return static_cast<int>(eng::random32() % static_cast<uint32_t>(n));
}

int randomFromOne(int n) { return randomBelow(n) + 1; }

// --- Algorithms 2 and 3 ----------------------------------------------------------------------------

int drawTypeFresh(const WordPool& pool) {
    if (!pool.anyTypeOn()) {
        ENG_LOGW(kTag, "no word type is switched on for player %d; using type 1", pool.slot());
        return 1;
    }
    return drawUntil(kWordTypeCount, [&](int t) { return pool.typeOn(t); });
}

int drawTypeContinuing(int current, const WordPool& pool) {
    if (pool.typeOn(current)) return current;
    return drawTypeFresh(pool);
}

void drawWordTypeFresh() {
    RandomWord_type = drawTypeFresh(WordPool::stored(lblvalue));
    EndTheloop = wordCount(RandomWord_type);
}

void drawWordTypeContinuing() {
    RandomWord_type = drawTypeContinuing(RandomWord_type, WordPool::stored(lblvalue));
    EndTheloop = wordCount(RandomWord_type);
}

void drawDistractorTypeContinuing() {
    RandomWord_type_wrong = drawTypeContinuing(RandomWord_type_wrong, WordPool::stored(lblvalue));
    EndTheloop1 = wordCount(RandomWord_type_wrong);
}

// --- Slot games ------------------------------------------------------------------------------------

int firstIncludedWord(int type, const WordPool& pool) {
    for (int i = 1; i <= wordCount(type); ++i)
        if (!pool.excluded(type, i)) return i;
    return 0;
}

void drawSlotType(SlotList& slots, const WordPool& pool) {
    if (slots.counter < 0 || slots.counter >= slots.size()) return;
    slots.types[static_cast<size_t>(slots.counter)] = drawTypeFresh(pool);
}

bool takeFirstIncludedWord(SlotList& slots, const WordPool& pool) {
    if (slots.counter < 0 || slots.counter >= slots.size()) return false;
    auto k = static_cast<size_t>(slots.counter);
    int word = firstIncludedWord(slots.types[k], pool);
    if (word == 0) {
        ResolvedType r = resolveType(slots.types[k], pool);
        slots.types[k] = r.type;
        word = r.anyWord ? 1 : firstIncludedWord(r.type, pool);
    }
    slots.words[k] = word;
    ++slots.counter;
    return slots.counter < slots.size();
}

void fillSlots(SlotList& slots, const WordPool& pool) {
    if (WordChooser* chooser = pool.chooser()) chooser->beginRound(pool.slot());
    slots.counter = 0;
    do {
        drawSlotType(slots, pool);
    } while (takeFirstIncludedWord(slots, pool));
}

Word randomIncludedWord(int type, const WordPool& pool, const IndexRule& accept) {
    return drawResolved(type, pool, accept);
}

void redrawSlot(SlotList& slots, int slot, const WordPool& pool, const FlagTable* table) {
    if (slot < 0 || slot >= slots.size()) return;
    auto k = static_cast<size_t>(slot);
    if (table) pool.copyFlags(slots.types[k], *table);
    Word w = drawResolved(slots.types[k], pool, {}, slots.distractors);
    slots.types[k] = w.type;
    slots.words[k] = w.index;
}

void fixUpSlots(SlotList& slots, const WordPool& pool, DuplicateRule rule, const FlagTable* table) {
    // What the pass insists on, per type; relaxed by the fallbacks when the type's words run short.
    struct TypeRule {
        bool allowIndex1 = false;
        bool allowRepeat = false;
        bool anyWord = false;  // exclusions ignored (no switched-on type has an included word)
    };
    std::array<TypeRule, kWordTypeCount + 1> rules{};
    const int n = slots.size();
    auto type = [&](int i) -> int& { return slots.types[static_cast<size_t>(i)]; };
    auto word = [&](int i) -> int& { return slots.words[static_cast<size_t>(i)]; };
    auto usable = [&](int t, int w) { return isWord(t, w) && (rules[t].anyWord || pool.included(t, w)); };

    // Slots whose type offers no included word move to another type first (fallbacks 3 and 4).
    std::array<int, kWordTypeCount + 1> included{};
    for (int t = 1; t <= kWordTypeCount; ++t) included[t] = pool.includedCount(t);
    for (int i = 0; i < n; ++i) {
        if (isWordType(type(i)) && included[type(i)] > 0) continue;
        ResolvedType r = resolveType(type(i), pool);
        if (r.anyWord) rules[r.type].anyWord = true;
        if (r.type != type(i)) {
            type(i) = r.type;
            word(i) = 0;
        }
    }

    // Enough different words for the slots of each type? Otherwise allow index 1, then repeats.
    for (int t = 1; t <= kWordTypeCount; ++t) {
        int holders = 0;
        for (int i = 0; i < n; ++i) holders += type(i) == t;
        if (holders == 0) continue;
        int all = 0;
        for (int w = 1; w <= wordCount(t); ++w) all += usable(t, w);
        int withoutIndex1 = all - (usable(t, 1) ? 1 : 0);
        if (holders <= withoutIndex1) continue;
        rules[t].allowIndex1 = true;
        if (holders <= all) {
            ENG_LOGW(kTag, "%d slots of type %d but only %d included words besides index 1 for player %d; allowing index 1",
                     holders, t, withoutIndex1, pool.slot());
            continue;
        }
        rules[t].allowRepeat = true;
        ENG_LOGW(kTag, "%d slots of type %d but only %d included words for player %d; allowing repeated words", holders,
                 t, all, pool.slot());
        // Spread the slots over the words there are instead of leaving them all on one.
        for (int i = 0; i < n; ++i)
            if (type(i) == t) word(i) = drawUntil(wordCount(t), [&](int w) { return usable(t, w); });
    }

    auto holdsSameWord = [&](int i, int j) { return type(j) == type(i) && word(j) == word(i); };
    auto isBad = [&](int i) {
        const TypeRule& r = rules[type(i)];
        if (!usable(type(i), word(i))) return true;
        if (!r.allowIndex1 && word(i) == 1) return true;
        if (r.allowRepeat) return false;
        if (rule == DuplicateRule::RedrawEarlier) {
            for (int j = i + 1; j < n; ++j)
                if (holdsSameWord(i, j)) return true;
        } else {
            for (int j = 0; j < i; ++j)
                if (holdsSameWord(i, j)) return true;
        }
        return false;
    };

    long budget = kMaxFixUpNumbers;
    for (;;) {
        int bad = -1;
        for (int i = 0; i < n && bad < 0; ++i)
            if (isBad(i)) bad = i;
        if (bad < 0) return;
        int t = type(bad);
        if (table) pool.copyFlags(t, *table);
        // A chooser is offered only the words that leave the slot good: usable, not index 1 (unless
        // allowed), held by no other slot (unless repeats are allowed).
        int w = chosenIndex(t, pool, [&](int c) {
            if (!usable(t, c) || (c == 1 && !rules[t].allowIndex1)) return false;
            if (rules[t].allowRepeat) return true;
            for (int j = 0; j < n; ++j)
                if (j != bad && type(j) == t && word(j) == c) return false;
            return true;
        }, slots.distractors);
        if (w == 0) w = drawWithin(wordCount(t), [&](int w) { return usable(t, w); }, budget);
        if (w == 0) break;
        word(bad) = w;
    }

    // A broken random source: complete the slots in order with the lowest word that fits.
    ENG_LOGW(kTag, "the fix-up pass found no answer in %ld random numbers; completing the slots in order",
             kMaxFixUpNumbers);
    for (int i = 0; i < n; ++i) {
        if (!isBad(i)) continue;
        int t = type(i);
        for (int w = 1; w <= wordCount(t); ++w) {
            if (!usable(t, w) || (w == 1 && !rules[t].allowIndex1)) continue;
            bool taken = false;
            for (int j = 0; j < n && !rules[t].allowRepeat; ++j) taken = taken || (j != i && type(j) == t && word(j) == w);
            if (taken) continue;
            word(i) = w;
            break;
        }
    }
}

void drawSlotType(SlotList& slots) {
    drawSlotType(slots, WordPool::stored(lblvalue));
    if (slots.counter >= 0 && slots.counter < slots.size()) {
        RandomWord_type = slots.types[static_cast<size_t>(slots.counter)];
        EndTheloop = wordCount(RandomWord_type);
    }
}

bool takeFirstIncludedWord(SlotList& slots) {
    if (slots.counter < 0 || slots.counter >= slots.size()) return false;
    auto k = static_cast<size_t>(slots.counter);
    // The scan reads the flags it looks at into the scratch table, up to the first included word.
    FlagTable scratch = sharedTable(RabdomWord_getTemp);
    for (int i = 1; i <= wordCount(slots.types[k]); ++i) {
        int f = storedExclusionFlag(slots.types[k], i, lblvalue);
        scratch.set(i, lblvalue, f);
        if (f == 0) break;
    }
    bool more = takeFirstIncludedWord(slots, WordPool::stored(lblvalue));
    RandomWord_type = slots.types[k];
    EndTheloop = wordCount(RandomWord_type);
    return more;
}

void fillSlots(SlotList& slots) {
    beginWordRound();
    slots.counter = 0;
    do {
        drawSlotType(slots);
    } while (takeFirstIncludedWord(slots));
}

void redrawSlot(SlotList& slots, int slot, const FlagTable* table) {
    redrawSlot(slots, slot, WordPool::stored(lblvalue), table);
}

void beginWordRound() {
    if (WordChooser* chooser = wordChooser()) chooser->beginRound(lblvalue);
}

void fixUpSlots(SlotList& slots, DuplicateRule rule, const FlagTable* table) {
    fixUpSlots(slots, WordPool::stored(lblvalue), rule, table);
}

namespace {

int drawIndexOnTable(int& type, int& count, int (&flags)[300], const IndexRule& accept, bool distractor) {
    WordPool pool = WordPool::stored(lblvalue);
    pool.copyFlags(type, sharedTable(flags));
    Word w = drawResolved(type, pool, accept, distractor);
    if (w.type != type) {
        type = w.type;
        pool.copyFlags(type, sharedTable(flags));
    }
    count = wordCount(type);
    return w.index;
}

}  // namespace

int drawWordIndex(const IndexRule& accept) {
    return drawIndexOnTable(RandomWord_type, EndTheloop, RabdomWord_get, accept, false);
}

int drawDistractorIndex(const IndexRule& accept) {
    return drawIndexOnTable(RandomWord_type_wrong, EndTheloop1, RabdomWord_get_wrong, accept, true);
}

// --- Algorithm 7 -------------------------------------------------------------------------------------

std::vector<int> randomOrder(int n) {
    if (n < 1) return {};
    std::vector<int> order(static_cast<size_t>(n));
    for (int& v : order) v = randomBelow(n);
    long redraws = 0;
    bool clean = false;
    while (!clean && redraws < kMaxOrderRedraws) {
        clean = true;
        for (size_t i = 0; i < order.size() && clean; ++i)
            for (size_t j = i + 1; j < order.size(); ++j)
                if (order[j] == order[i]) {
                    order[j] = randomBelow(n);
                    ++redraws;
                    clean = false;
                    break;
                }
    }
    if (clean) return order;
    // A broken random source: later copies of a value take the values still missing.
    ENG_LOGW(kTag, "no order of %d positions after %ld re-draws; completing it in order", n, kMaxOrderRedraws);
    std::vector<bool> seen(order.size(), false);
    std::vector<size_t> repeats;
    for (size_t i = 0; i < order.size(); ++i) {
        if (seen[static_cast<size_t>(order[i])]) repeats.push_back(i);
        seen[static_cast<size_t>(order[i])] = true;
    }
    size_t next = 0;
    for (size_t i : repeats) {
        while (seen[next]) ++next;
        order[i] = static_cast<int>(next);
        seen[next] = true;
    }
    return order;
}

// --- Algorithm 8 -------------------------------------------------------------------------------------

Word nextIncludedWord(Word from, WalkDirection direction, const WordPool& pool) {
    const Word first = walkStep(from, direction, pool);
    // Enough steps to pass every word of every type once.
    int limit = 0;
    for (int t = 1; t <= kWordTypeCount; ++t) limit += wordCount(t);
    Word w = first;
    for (int steps = 0; steps <= limit; ++steps) {
        if (!pool.excluded(w.type, w.index)) return w;
        w = walkStep(w, direction, pool);
    }
    ENG_LOGW(kTag, "every word the walk reaches is excluded for player %d; showing word %d of type %d", pool.slot(),
             first.index, first.type);
    return first;
}

Word nextIncludedWord(Word from, WalkDirection direction) {
    return nextIncludedWord(from, direction, WordPool::copied(lblvalue));
}
