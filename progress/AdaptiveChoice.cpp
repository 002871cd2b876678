/*
 * Decides which acceptable word a draw gets, from what the mastery book says about each candidate.
 * AdaptiveChooser::choose is the entry point: it gives up early unless a recorder runs, the slot's
 * switch is on and the language has a known word. Otherwise it turns the candidate indices into
 * CandidateStatus values and hands them to the slot's AdaptivePlanner. The planner keeps the
 * round's counts and picked words, which beginRound resets, and the introduced words, which
 * outlive rounds. An empty optional at either level leaves the choice to the caller.
 */
#include "progress/AdaptiveChoice.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "progress/Recorder.hpp"
#include "shell/Globals.hpp"
#include "words/WordDraws.hpp"

namespace progress {

std::string adaptiveKey(int slot) { return eng::formatv("adaptivePractice%d", slot); }

// Only slots 0 and 1 have a switch; another slot, or a call without an engine, reads as off. A
// stored value other than 1 also counts as off.
bool adaptivePracticeOn(int slot) {
    if (!eng::Engine::exists() || (slot != 0 && slot != 1)) return false;
    return eng::store().getIntegerForKey(adaptiveKey(slot)) == 1;
}

void setAdaptivePractice(int slot, bool on) {
    if (!eng::Engine::exists() || (slot != 0 && slot != 1)) return;
    eng::store().setIntegerForKey(adaptiveKey(slot), on ? 1 : 0);
    eng::store().flush();
}

// --- AdaptivePlanner ------------------------------------------------------------------------------

void AdaptivePlanner::beginRound() {
    // introduced_ is deliberately not cleared here: a new word brought in but not yet asked has to
    // stay on offer in later rounds.
    picks_ = 0;
    notKnownPicks_ = 0;
    picked_.clear();
}

// With a known share of 0.70, the targets for picks 0 to 9 are 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, so
// picks 0, 3 and 6 ask for a not-known word. The 1e-9 absorbs rounding: 1.0 - 0.70 is slightly
// above 0.3, and ten times that would otherwise round up to 4.
bool AdaptivePlanner::wantsNotKnown() const {
    const double share = std::clamp(1.0 - settings_.knownShare, 0.0, 1.0);
    const int target = static_cast<int>(std::ceil(share * (picks_ + 1) - 1e-9));
    return notKnownPicks_ < target;
}

std::optional<int> AdaptivePlanner::choose(int type, const std::vector<CandidateStatus>& all, bool distractor,
                                           int learningCount, const std::function<int(int)>& random) {
    if (all.empty()) return std::nullopt;
    // Words not yet picked in this round, unless every candidate was.
    std::vector<const CandidateStatus*> fresh;
    for (auto& c : all)
        if (!picked_.count({type, c.index})) fresh.push_back(&c);
    if (fresh.empty())
        for (auto& c : all) fresh.push_back(&c);

    // A learning word goes to its own group even if it is also due; due only separates words that
    // are neither learning nor new.
    std::vector<const CandidateStatus*> learning, due, introducedNew, otherNew, known;
    for (auto* c : fresh) {
        if (c->state == Mastery::Learning) learning.push_back(c);
        else if (c->state == Mastery::New) (c->introduced ? introducedNew : otherNew).push_back(c);
        else if (c->due) due.push_back(c);
        else known.push_back(c);
    }
    // Needs a non-empty list, so each caller tests for that first.
    auto randomOf = [&](const std::vector<const CandidateStatus*>& v) { return v[static_cast<size_t>(random(static_cast<int>(v.size())))]; };

    auto notKnownPick = [&]() -> const CandidateStatus* {
        if (!learning.empty())
            return *std::min_element(learning.begin(), learning.end(), [](auto* a, auto* b) {
                if (a->struggling != b->struggling) return a->struggling;
                return a->lastSeq < b->lastSeq;
            });
        // The smallest dueDay lies furthest back, hence the longest overdue.
        if (!due.empty())
            return *std::min_element(due.begin(), due.end(), [](auto* a, auto* b) { return a->dueDay < b->dueDay; });
        // Introduced words are tried before the limit below, because they are already part of
        // learningCount and would otherwise block themselves once the set is full.
        if (!introducedNew.empty()) return randomOf(introducedNew);
        if (!otherNew.empty() && learningCount < settings_.learningSetSize) return randomOf(otherNew);
        return nullptr;
    };

    const CandidateStatus* pick = nullptr;
    bool notKnown = false;
    // Distractors leave picks_ and notKnownPicks_ alone, so they do not shift the round's share,
    // but they do enter picked_ and are avoided later in the round.
    if (distractor) {
        if (!known.empty()) pick = randomOf(known);
        else if (!due.empty()) pick = randomOf(due);
        if (!pick) return std::nullopt;
    } else {
        if (wantsNotKnown()) {
            pick = notKnownPick();
            notKnown = pick != nullptr;
        }
        if (!pick && !known.empty()) pick = randomOf(known);
        // No known word is available, so a not-known one is taken even if the share did not ask
        // for it. It still counts in notKnownPicks_, which makes the following picks lean towards
        // known words.
        if (!pick) {
            pick = notKnownPick();
            notKnown = pick != nullptr;
        }
        // Only new words beyond the learning set are left: the plain draw decides.
        if (!pick) return std::nullopt;
        ++picks_;
        notKnownPicks_ += notKnown;
        if (pick->state == Mastery::New) introduced_.insert({type, pick->index});
    }
    picked_.insert({type, pick->index});
    return pick->index;
}

// --- AdaptiveChooser ------------------------------------------------------------------------------

AdaptiveChooser::AdaptiveChooser(AdaptiveSettings settings) : planners_{AdaptivePlanner(settings), AdaptivePlanner(settings)} {}

void AdaptiveChooser::beginRound(int slot) { planner(slot).beginRound(); }

std::optional<int> AdaptiveChooser::choose(const WordChoiceRequest& request) {
    Recorder* recorder = learningRecord();
    if (!recorder || !adaptivePracticeOn(request.slot)) return std::nullopt;
    const MasteryBook& book = recorder->mastery(request.slot);
    const int lang = LanguageID;
    if (book.knownCount(lang) == 0) return std::nullopt;
    AdaptivePlanner& plan = planner(request.slot);

    // Introduced words that have been asked meanwhile are learning (or known) now.
    std::vector<std::pair<int, int>> asked;
    // Collected first and dropped afterwards, since erasing from the set while looping over it
    // would invalidate the loop's iterator.
    for (auto& [t, i] : plan.introduced())
        if (auto* m = book.find(lang, t, i); m && m->asked > 0) asked.push_back({t, i});
    for (auto& [t, i] : asked) plan.dropIntroduced(t, i);

    // Two introduced words not asked yet plus one learning word with run 0 give 3, which still
    // allows a new word when the set size is 4.
    int struggling = static_cast<int>(plan.introduced().size());
    for (auto& [key, m] : book.words()) struggling += key.lang == lang && m.state() == Mastery::Learning && m.run == 0;

    const int today = recorder->today();
    std::vector<CandidateStatus> statuses;
    statuses.reserve(request.candidates.size());
    for (int index : request.candidates) {
        CandidateStatus s;
        s.index = index;
        // A word without an entry in the book keeps the defaults: new, not due, never answered.
        if (const WordMastery* m = book.find(lang, request.type, index)) {
            s.state = m->state();
            s.due = m->due(today);
            s.dueDay = m->dueDay;
            s.lastSeq = m->lastSeq;
            s.struggling = s.state == Mastery::Learning && m->run == 0;
        }
        s.introduced = plan.introduced().count({request.type, index}) > 0;
        statuses.push_back(s);
    }
    return plan.choose(request.type, statuses, request.distractor, struggling, [](int n) { return randomBelow(n); });
}

void installAdaptiveChoice(AdaptiveSettings settings) { setWordChooser(std::make_shared<AdaptiveChooser>(settings)); }

void uninstallAdaptiveChoice() { setWordChooser(nullptr); }

}  // namespace progress
