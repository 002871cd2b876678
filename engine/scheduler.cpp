/*
 * Advances the actions, per-frame updates and timers of nodes held in two lists of weak
 * references, so registration does not keep a node alive. The step methods share forEachLive,
 * which visits the live nodes and compacts the list as it goes. A flag in the node's internals
 * mirrors its place in each list and must change together with it. beginFrame has to run before a
 * frame's steps: its stamp decides what is too new to advance, and its time dates the timers.
 */
#include "engine/scheduler.hpp"

#include <algorithm>

#include "engine/action.hpp"

namespace eng {

// A flag left set would make another scheduler's addActionNode or addTimerNode return early, and a
// surviving node would stand still there.
Scheduler::~Scheduler() {
    for (auto& w : actionNodes_)
        if (auto n = w.lock()) n->internals().inActionList = false;
    for (auto& w : timerNodes_)
        if (auto n = w.lock()) n->internals().inTimerList = false;
}

// The flag keeps a node to one entry without searching the list. The node must be owned by a
// shared_ptr, or the weak reference is empty and the next walk drops it.
void Scheduler::addActionNode(Node& node) {
    auto& in = node.internals();
    if (in.inActionList) return;
    in.inActionList = true;
    actionNodes_.push_back(node.weak_from_this());
}

void Scheduler::addTimerNode(Node& node) {
    auto& in = node.internals();
    if (in.inTimerList) return;
    in.inTimerList = true;
    timerNodes_.push_back(node.weak_from_this());
}

// Calls f(node) for every node of the list that still exists, in registration order, and drops
// the entries of nodes that are gone or that f reports as having nothing left (returns false).
// Nodes registered while walking are kept for the next frame.
template <class F>
void Scheduler::forEachLive(std::vector<std::weak_ptr<Node>>& list, F&& f) {
    size_t n = list.size();
    size_t write = 0;
    for (size_t read = 0; read < n; ++read) {
        // The lock holds the node through f, whose callbacks may release its last other owner. The
        // list is indexed afresh each time because f can append to it and reallocate it.
        std::shared_ptr<Node> node = list[read].lock();
        bool keep = node && f(*node);
        if (keep) {
            if (write != read) list[write] = list[read];
            ++write;
        }
    }
    // Entries appended during the walk follow the kept ones.
    if (write != n) {
        // With n = 3, one entry dropped and one appended, write is 2 and the size 4: entry 3 moves
        // to place 2 and the list shrinks to 3.
        std::move(list.begin() + static_cast<std::ptrdiff_t>(n), list.end(),
                  list.begin() + static_cast<std::ptrdiff_t>(write));
        list.resize(list.size() - (n - write));
    }
}

void Scheduler::stepActions(float dt) {
    forEachLive(actionNodes_, [&](Node& node) {
        auto& in = node.internals();
        if (node.isRunning() && !node.isPaused()) {
            ++in.actionIterating;
            size_t count = in.actions.size();
            for (size_t i = 0; i < count && i < in.actions.size(); ++i) {
                if (in.actions[i].removed || startedThisFrame(in.actions[i].stamp)) continue;
                ActionPtr a = in.actions[i].action;  // alive through its own callbacks
                a->step(dt);
                // The step may have run callbacks that removed this action or changed the array,
                // so the entry is checked again before it is marked as done.
                if (in.actions[i].removed || in.actions[i].action != a) continue;
                if (a->isDone()) {
                    in.actions[i].removed = true;
                    if (a->isRunning()) a->stop();
                }
                if (!node.isRunning() || node.isPaused()) break;
            }
            --in.actionIterating;
            if (in.actionIterating == 0)
                std::erase_if(in.actions, [](const Node::Internals::ActionEntry& e) { return e.removed; });
        }
        if (in.actions.empty() && in.actionIterating == 0) {
            in.inActionList = false;
            return false;
        }
        return true;
    });
}

void Scheduler::stepUpdates(float dt) {
    forEachLive(timerNodes_, [&](Node& node) {
        auto& in = node.internals();
        if (node.isRunning() && !node.isPaused()) {
            size_t count = in.timers.size();
            for (size_t i = 0; i < count && i < in.timers.size(); ++i) {
                auto t = in.timers[i];
                if (t->removed || !t->perFrame || startedThisFrame(t->seq)) continue;
                t->callback(dt);
                if (!node.isRunning() || node.isPaused()) break;
            }
        }
        return true;  // stepTimers prunes
    });
}

void Scheduler::stepTimers(float dt) {
    struct Due {
        std::shared_ptr<Node> node;
        std::shared_ptr<Node::Internals::Timer> timer;
        double due;
        int catchUp;
    };
    std::vector<Due> due;
    // This pass runs no timer callbacks, so timers can be erased and counted down here; the
    // firings are collected and run after the sort.
    forEachLive(timerNodes_, [&](Node& node) {
        auto& in = node.internals();
        std::erase_if(in.timers, [](auto& t) { return t->removed; });
        if (in.timers.empty()) {
            in.inTimerList = false;
            return false;
        }
        if (!node.isRunning() || node.isPaused()) return true;
        for (auto& t : in.timers) {
            if (t->perFrame || startedThisFrame(t->seq)) continue;
            t->remaining -= dt;
            if (t->remaining > kTimeEpsilon) continue;
            // Falls due this frame (possibly several times for a short interval).
            double at = time_ + t->remaining;
            int n = 0;
            double rem = t->remaining;
            unsigned left = t->repeat == kRepeatForever ? kRepeatForever : t->repeat + 1 - t->fired;
            // With interval 0.25, remaining 0.125, a step of 0.5 and time_ 10, remaining becomes
            // -0.375: firings are due at 9.625 and 9.875, and 0.125 is left for the next one.
            while (rem <= kTimeEpsilon && n < kMaxCatchUp && static_cast<unsigned>(n) < left) {
                due.push_back({node.shared_from_this(), t, at, n});
                ++n;
                if (t->interval <= 0) break;
                rem += t->interval;
                at += t->interval;
            }
            // A backlog beyond the cap is dropped: the timer continues from now.
            t->remaining = rem <= kTimeEpsilon ? (t->interval > 0 ? t->interval : 0) : rem;
        }
        return true;
    });
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        if (a.due < b.due - 1e-9 || a.due > b.due + 1e-9) return a.due < b.due;
        if (a.timer->seq != b.timer->seq) return a.timer->seq < b.timer->seq;
        return a.catchUp < b.catchUp;
    });
    for (auto& d : due) {
        auto& t = *d.timer;
        // An earlier callback of this batch may have removed the timer or paused its node; a
        // firing skipped here is not counted in fired.
        if (t.removed || !d.node->isRunning() || d.node->isPaused()) continue;
        ++t.fired;
        // repeat counts the firings after the first, so repeat 2 ends the timer at its third.
        bool last = t.repeat != kRepeatForever && t.fired > t.repeat;
        if (last) t.removed = true;
        // Keep the callback alive even if it unschedules or replaces its own timer.
        Node::TimerCallback cb = t.callback;
        cb(t.interval > 0 ? t.interval : dt);
    }
}

}  // namespace eng
