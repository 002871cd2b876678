// The per-frame machinery behind Node::runAction and Node::schedule: it steps the actions of every
// active node, then the per-frame updates, then the timers that fall due.
//
// Rules every screen relies on:
// - An action or timer started during frame N first advances in frame N + 1, so "x seconds after"
//   means exactly x seconds after the frame that asked for it.
// - Timers that fall due in the same frame fire in the order of their due time, then of their
//   scheduling; a repeating timer catches up at most kMaxCatchUp times in one frame.
// - Only nodes that are running (part of an entered scene) and not paused advance.
// - Adding or removing timers and actions from inside a callback is safe.
//
// The director owns the scheduler and hands it to a scene when the scene enters; a node that enters
// a running parent takes its parent's. A node outside a running tree keeps its timers and actions
// and registers them when it enters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace eng {

struct Node::Internals {
    struct ActionEntry {
        ActionPtr action;
        uint64_t stamp = 0;  // when it was started (see nextStamp)
        bool removed = false;
    };
    struct Timer {
        std::string name;
        TimerCallback callback;
        float interval = 0;
        unsigned repeat = 0;    // extra firings after the first (kRepeatForever: endless)
        double remaining = 0;   // seconds until it falls due
        unsigned fired = 0;
        uint64_t seq = 0;       // scheduling order (a stamp, see nextStamp)
        bool perFrame = false;  // every frame, in the per-frame update step
        bool removed = false;
    };

    std::vector<ActionEntry> actions;
    std::vector<std::shared_ptr<Timer>> timers;
    int actionIterating = 0;
    bool inActionList = false;
    bool inTimerList = false;

    // Stamps count every start of an action or timer in the process. A scheduler notes the last
    // stamp when its frame begins, so what was started during the frame, inside or outside a
    // running tree, is told apart without knowing the frame number at the start.
    static uint64_t nextStamp();
    static uint64_t lastStamp();
};

class Scheduler {
public:
    Scheduler() = default;
    // Nodes that outlive the scheduler may enter another one later.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    uint64_t frame() const { return frame_; }
    void beginFrame(uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
        frameStartStamp_ = Node::Internals::lastStamp();
    }
    // Whether something stamped `stamp` was started during the current frame (it first advances
    // in the next one).
    bool startedThisFrame(uint64_t stamp) const { return stamp > frameStartStamp_; }

    void stepActions(float dt);
    void stepUpdates(float dt);
    void stepTimers(float dt);

    // Registration (called by Node).
    void addActionNode(Node& node);
    void addTimerNode(Node& node);

    static constexpr int kMaxCatchUp = 8;

private:
    template <class F>
    void forEachLive(std::vector<std::weak_ptr<Node>>& list, F&& f);

    std::vector<std::weak_ptr<Node>> actionNodes_;
    std::vector<std::weak_ptr<Node>> timerNodes_;
    uint64_t frame_ = 0;
    double time_ = 0;
    uint64_t frameStartStamp_ = 0;
};

}  // namespace eng
