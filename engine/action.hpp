// Timed actions. An interval action maps its elapsed time to a normalised progress t in 0..1 and
// applies it in update(t); an instant action does its work once. Composite actions (Sequence,
// Spawn, Repeat) keep exact time: a frame longer than a child carries the rest into the next
// child, every instant child fires exactly once, and repeat counts are whole numbers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/node.hpp"

namespace eng {

class Action : public std::enable_shared_from_this<Action> {
public:
    virtual ~Action() = default;

    virtual ActionPtr clone() const = 0;
    // The reverse motion where one exists; a copy otherwise.
    virtual ActionPtr reverse() const { return clone(); }

    virtual void startWithTarget(Node* target);
    // Called once when the action ends, is passed by its sequence, or is stopped with its node.
    virtual void stop();
    // Advances by dt seconds and returns the part of dt left over once the action finished.
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Applies progress t (0..1; eases may pass values outside that range).
    virtual void update(float t) {}

    virtual float getDuration() const { return 0; }
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isRunning() const { return target_ != nullptr; }

protected:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const override { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    double getElapsed() const { return elapsed_; }

protected:
    explicit ActionInterval(float duration) { duration_ = duration < 0 ? 0 : duration; }
    double elapsed_ = 0;
    bool done_ = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// Two-sided tolerance for "this much time has passed": far below one frame, large enough that
// sixty frames of 1/60 s make exactly one second.
inline constexpr double kTimeEpsilon = 1e-5;

}  // namespace eng
