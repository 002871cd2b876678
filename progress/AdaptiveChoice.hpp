// Adaptive practice: which of the words a draw accepts comes up, by what the child knows.
//
// Off by default, per player slot (the parents' area switches it; stored under
// "adaptivePractice%d" with the slot). Off, the draws are exactly the plain ones. On, the draws
// still decide everything they always decide — the word types, the slots and their counts, the
// exclusions, their rules against index 1 and repeats — and offer the acceptable words to the
// chooser below, which picks among them:
//
//   - about `knownShare` (70 %) of the words of a round are known words, the rest learning, due or
//     new: pick k of a round (k = 0, 1, ...) is not-known while fewer than
//     ceil((1 - knownShare) * (k + 1)) of the round's picks were, so every round starts with one;
//   - not-known picks take, in this order: a word being learned that was missed the last time it
//     was asked, then any other word being learned (the one answered longest ago first, so the
//     words being learned come back round after round until they are known), a due word (the
//     longest overdue first), a new word — new words are brought in only while fewer than
//     `learningSetSize` words are struggling (being learned and missed the last time; a word
//     brought in and not asked yet counts too), and one brought in is offered again until it has
//     been asked;
//   - known picks are random among the known words that are not due;
//   - a word already picked in the round is taken again only when nothing else is acceptable;
//   - listen and tap's distractor doors take known words where they can;
//   - a child with no known word yet (in the language in use) gets the plain draws.
// When the wanted kind of word is not among the candidates, the next kind is taken; when nothing
// fits, the draw is left to its plain random choice.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "progress/Mastery.hpp"
#include "words/WordCatalogue.hpp"
#include "words/WordChoice.hpp"

namespace progress {

struct AdaptiveSettings {
    double knownShare = 0.70;
    int learningSetSize = 4;
};

// The stored switch of a slot: "adaptivePractice0", "adaptivePractice1".
std::string adaptiveKey(int slot);
bool adaptivePracticeOn(int slot);
// Stores the switch and flushes the store.
void setAdaptivePractice(int slot, bool on);

// One candidate as the planner sees it.
struct CandidateStatus {
    int index = 0;
    Mastery state = Mastery::New;
    bool due = false;
    int dueDay = 0;
    long lastSeq = -1;      // order of its latest answer (-1: never answered)
    bool introduced = false;  // a new word the planner brought in earlier
    bool struggling = false;  // being learned and missed the last time it was asked
};

// The choice itself, free of the record and the store (tests drive it directly).
class AdaptivePlanner {
public:
    explicit AdaptivePlanner(AdaptiveSettings settings = {}) : settings_(settings) {}

    void beginRound();
    // Picks one candidate index; `learningCount` is how many words of the language are struggling
    // (introduced new ones included); `random(n)` gives 0..n-1.
    std::optional<int> choose(int type, const std::vector<CandidateStatus>& candidates, bool distractor,
                              int learningCount, const std::function<int(int)>& random);

    // Whether the next asked pick should be a not-known word.
    bool wantsNotKnown() const;
    int picks() const { return picks_; }
    int notKnownPicks() const { return notKnownPicks_; }
    // New words brought in (type, index) that have not been asked yet.
    const std::set<std::pair<int, int>>& introduced() const { return introduced_; }
    void forgetIntroduced() { introduced_.clear(); }
    void dropIntroduced(int type, int index) { introduced_.erase({type, index}); }
    const AdaptiveSettings& settings() const { return settings_; }

private:
    AdaptiveSettings settings_;
    int picks_ = 0;
    int notKnownPicks_ = 0;
    std::set<std::pair<int, int>> picked_;
    std::set<std::pair<int, int>> introduced_;
};

// The chooser the draws consult: the stored switch, the running recorder's mastery book, the
// active language and the game's random source.
class AdaptiveChooser final : public WordChooser {
public:
    explicit AdaptiveChooser(AdaptiveSettings settings = {});
    void beginRound(int slot) override;
    std::optional<int> choose(const WordChoiceRequest& request) override;
    AdaptivePlanner& planner(int slot) { return planners_[slot == 1 ? 1 : 0]; }

private:
    std::array<AdaptivePlanner, 2> planners_;
};

// Installs (or removes) the adaptive chooser for the game-facing draws.
void installAdaptiveChoice(AdaptiveSettings settings = {});
void uninstallAdaptiveChoice();

}  // namespace progress
