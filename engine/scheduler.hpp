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
        uint64_t startFrame = 0;
        bool removed = false;
    };
    struct Timer {
        std::string name;
        TimerCallback callback;
        float interval = 0;
        unsigned repeat = 0;    // extra firings after the first (kRepeatForever: endless)
        double remaining = 0;   // seconds until it falls due
        unsigned fired = 0;
        uint64_t seq = 0;       // scheduling order
        uint64_t createdFrame = 0;
        bool perFrame = false;  // every frame, in the per-frame update step
        bool removed = false;
    };

    std::vector<ActionEntry> actions;
    std::vector<std::shared_ptr<Timer>> timers;
    int actionIterating = 0;
    bool inActionList = false;
    bool inTimerList = false;
};

class Scheduler {
public:
    static Scheduler& instance();
    // Forgets every registered node (a new engine starts).
    void reset();

    uint64_t frame() const { return frame_; }
    void beginFrame(uint64_t frame, double time) {
        frame_ = frame;
        time_ = time;
    }

    void stepActions(float dt);
    void stepUpdates(float dt);
    void stepTimers(float dt);

    // Registration (called by Node).
    void addActionNode(Node& node);
    void addTimerNode(Node& node);
    uint64_t nextSeq() { return ++seq_; }

    static constexpr int kMaxCatchUp = 8;

private:
    template <class F>
    void forEachLive(std::vector<std::weak_ptr<Node>>& list, F&& f);

    std::vector<std::weak_ptr<Node>> actionNodes_;
    std::vector<std::weak_ptr<Node>> timerNodes_;
    uint64_t frame_ = 0;
    double time_ = 0;
    uint64_t seq_ = 0;
};

}  // namespace eng
