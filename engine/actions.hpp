// The concrete actions: motion, scale, rotation, fades, jumps, instants, composites and eases.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/action.hpp"

namespace eng {

// --- motion -------------------------------------------------------------------------------------

class MoveTo : public ActionInterval {
public:
    static std::shared_ptr<MoveTo> create(float duration, const Vec2& to);
    MoveTo(float duration, const Vec2& to) : ActionInterval(duration), to_(to) {}
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // The constructor sets only the destination. The start belongs to a particular run, so it
    // cannot be known before there is a target. No reverse() is declared here either, since a
    // destination alone does not say where to go back to.
    Vec2 to_, from_;
};

// Holds an offset instead of a destination, so the same object can describe the motion from any
// start, and reversing it needs the offset alone.
class MoveBy : public ActionInterval {
public:
    static std::shared_ptr<MoveBy> create(float duration, const Vec2& delta);
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_, from_;
};

// Jumps `jumps` times with the given height while moving by `delta` (the arcs are parabolas).
class JumpBy : public ActionInterval {
public:
    static std::shared_ptr<JumpBy> create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    // Protected because JumpTo inherits update() and must be able to put a real offset into delta_
    // before the arcs are computed from it.
    Vec2 delta_, from_;
    float height_;
    int jumps_;
};

// Reuses the arcs of JumpBy. The base gets an empty delta because the offset to an absolute point
// depends on where the node stands, which is known only in startWithTarget(). That call must
// therefore come before the first update(). clone() has to be overridden too: the inherited one
// knows nothing of to_.
class JumpTo : public JumpBy {
public:
    static std::shared_ptr<JumpTo> create(float duration, const Vec2& to, float height, int jumps);
    JumpTo(float duration, const Vec2& to, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), to_(to) {}
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 to_;
};

// --- scale, rotation, opacity ---------------------------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static std::shared_ptr<ScaleTo> create(float duration, float s) { return create(duration, s, s); }
    static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy);
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), toX_(sx), toY_(sy) {}
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Until a target is there, the start values stand at 1, the unscaled size; the constructor
    // takes the end values only.
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

// Keeps one factor per axis, not a final size, which is why it can offer reverse() while ScaleTo
// declares none.
class ScaleBy : public ActionInterval {
public:
    static std::shared_ptr<ScaleBy> create(float duration, float s) { return create(duration, s, s); }
    static std::shared_ptr<ScaleBy> create(float duration, float sx, float sy);
    ScaleBy(float duration, float sx, float sy) : ActionInterval(duration), byX_(sx), byY_(sy) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float byX_, byY_, fromX_ = 1, fromY_ = 1;
};

// Turns to an absolute angle by the shorter way round.
class RotateTo : public ActionInterval {
public:
    static std::shared_ptr<RotateTo> create(float duration, float degrees);
    RotateTo(float duration, float degrees) : ActionInterval(duration), to_(degrees) {}
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // delta_ is no constructor argument because the shorter way depends on the start angle: from
    // 350 to 10 degrees the turn is +20, not -340.
    float to_, from_ = 0, delta_ = 0;
};

// Sets the angle absolutely every frame: start angle + t × delta. With two RotateBy on one node the
// one started later decides the angle that is seen.
class RotateBy : public ActionInterval {
public:
    static std::shared_ptr<RotateBy> create(float duration, float deltaDegrees);
    RotateBy(float duration, float delta) : ActionInterval(duration), delta_(delta) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Start and delta are kept apart so that each frame is computed afresh and rounding does not
    // add up. With a start of 30 and a delta of 90, t = 0.5 gives 75. An angle set by other code
    // in the meantime is overwritten by the next update.
    float delta_, from_ = 0;
};

// Also carries FadeIn and FadeOut, which fix the end value and inherit the start and the update.
// Opacity is an 8-bit value from 0 to 255; a larger integer passed in wraps round, so 256 arrives
// as 0.
class FadeTo : public ActionInterval {
public:
    static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity);
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_;
    uint8_t from_ = 255;
};

// Adds only the end value 255 and a reverse(). It has no startWithTarget() of its own, so nothing
// in this class makes the node transparent first.
class FadeIn : public FadeTo {
public:
    static std::shared_ptr<FadeIn> create(float duration);
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
};

// The counterpart with end value 0. clone() is overridden so that a copy keeps this type and with
// it the reverse() that FadeTo does not declare.
class FadeOut : public FadeTo {
public:
    static std::shared_ptr<FadeOut> create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
};

// Has a length but no update() of its own; its use is to take up time, for instance between two
// children of a Sequence.
class DelayTime : public ActionInterval {
public:
    static std::shared_ptr<DelayTime> create(float duration);
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    ActionPtr clone() const override;
};

// Frame animation: shows each picture for `delayPerUnit` seconds, `loops` times over. The last
// frame stays once it ends.
struct Animation {
    // The length of the whole animation follows from these three fields: 5 frames at 0.1 s with 2
    // loops last 5 × 0.1 × 2 = 1 s.
    std::vector<std::string> frames;
    float delayPerUnit = 0.1f;
    unsigned loops = 1;
};

class Animate : public ActionInterval {
public:
    static std::shared_ptr<Animate> create(const Animation& animation);
    // Takes no duration, because the length must come from the animation itself; a separate value
    // could contradict the frame delay.
    explicit Animate(const Animation& animation);
    ActionPtr clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    const Animation& getAnimation() const { return animation_; }

private:
    Animation animation_;
    // Index of the picture on display. -1 is not a valid index, so at first even frame 0 counts as
    // not yet shown.
    int shown_ = -1;
};

// --- instants -----------------------------------------------------------------------------------

class CallFunc : public ActionInstant {
public:
    static std::shared_ptr<CallFunc> create(std::function<void()> fn);
    // The function object owns its captures, so they live at least as long as this action.
    // Capturing a shared_ptr to something that in turn owns the action would keep both alive.
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    ActionPtr clone() const override;
    void update(float t) override;

private:
    std::function<void()> fn_;
};

class Place : public ActionInstant {
public:
    static std::shared_ptr<Place> create(const Vec2& p);
    explicit Place(const Vec2& p) : p_(p) {}
    ActionPtr clone() const override;
    void update(float t) override;

private:
    Vec2 p_;
};

// Like the other instants here, it overrides update() and not startWithTarget(). The effect
// therefore hangs on update() being called: a composite that passed over an instant without that
// call would lose it.
class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create();
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create();
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;
};

// Mirrors a sprite horizontally (or back).
class FlipX : public ActionInstant {
public:
    static std::shared_ptr<FlipX> create(bool flipped);
    explicit FlipX(bool flipped) : flipped_(flipped) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void update(float t) override;

private:
    // The wanted state, not a toggle, so running the same action twice leaves the sprite as it was
    // after the first time.
    bool flipped_;
};

// Removes the node from its parent (with clean-up) when reached.
class RemoveSelf : public ActionInstant {
public:
    // Best placed last in a Sequence, since whatever follows would deal with a node that has
    // already left its parent.
    static std::shared_ptr<RemoveSelf> create();
    ActionPtr clone() const override;
    void update(float t) override;
};

// --- composites ---------------------------------------------------------------------------------

class Sequence : public ActionInterval {
public:
    static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> actions);
    static std::shared_ptr<Sequence> create(std::initializer_list<FiniteActionPtr> actions) {
        // The vector must be named explicitly: passing the list on as it is would pick this same
        // overload again and recurse without end. The list's elements are const, so the pointers
        // are copied, not moved.
        return create(std::vector<FiniteActionPtr>(actions));
    }
    explicit Sequence(std::vector<FiniteActionPtr> actions);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    // Needed because the sequence drives its children itself: when it is cut short, the child in
    // progress has to be stopped as well.
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteActionPtr> actions_;
    // Running sums of the durations: children of 1, 0 and 2 s give 1, 1 and 3. At t = 0.5 the time
    // is 1.5 s, which lies in the third child at (1.5 - 1) / 2 = 0.25. A child without length
    // shares its end with the one before, so it must be reached by order, not by time spent in it.
    std::vector<double> ends_;  // end time of each child within the sequence
    int current_ = -1;          // child that is running, -1 before the first
};

class Spawn : public ActionInterval {
public:
    static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> actions);
    static std::shared_ptr<Spawn> create(std::initializer_list<FiniteActionPtr> actions) {
        return create(std::vector<FiniteActionPtr>(actions));
    }
    explicit Spawn(std::vector<FiniteActionPtr> actions);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteActionPtr> actions_;
    // One flag per child, with the same index as actions_. Children may differ in length: beside
    // one of 3 s, a child of 1 s is through at t = 1/3 and must not be ended again in later
    // frames.
    std::vector<bool> finished_;
};

// Runs the inner action exactly `times` times.
class Repeat : public ActionInterval {
public:
    static std::shared_ptr<Repeat> create(FiniteActionPtr action, unsigned times);
    Repeat(FiniteActionPtr action, unsigned times);
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteActionPtr inner_;
    unsigned times_;
    // Rounds already finished in this run. With an inner action of 2 s and 3 times, t = 0.5 is 3 s
    // in: one round completed, the second half done.
    unsigned completed_ = 0;
    // Tells a round in progress from the gap between two rounds, which the count alone cannot
    // show.
    bool innerRunning_ = false;
};

// Derives from Action directly because it has no finite length. As a result it cannot be wrapped
// in an ease or in another RepeatForever, both of which take an ActionInterval; Speed accepts it.
class RepeatForever : public Action {
public:
    static std::shared_ptr<RepeatForever> create(std::shared_ptr<ActionInterval> action);
    explicit RepeatForever(std::shared_ptr<ActionInterval> action) : inner_(std::move(action)) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float step(float dt) override;
    // It does not finish by itself, so it has to be ended from outside.
    bool isDone() const override { return false; }

private:
    std::shared_ptr<ActionInterval> inner_;
};

// Runs the inner action at `speed` times its pace.
class Speed : public Action {
public:
    static std::shared_ptr<Speed> create(ActionPtr action, float speed);
    Speed(ActionPtr action, float speed) : inner_(std::move(action)), speed_(speed) {}
    ActionPtr clone() const override;
    ActionPtr reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float step(float dt) override;
    // The end is decided by the inner action, not by a duration: at speed 2 an inner action of 4 s
    // is over after 2 s, and around a RepeatForever this stays false. The pointer is used
    // unchecked, so inner_ must not be null.
    bool isDone() const override { return inner_->isDone(); }
    float getSpeed() const { return speed_; }
    // May be changed in mid-run; the value is stored as given, without limits.
    void setSpeed(float s) { speed_ = s; }

private:
    ActionPtr inner_;
    float speed_;
};

// --- eases ----------------------------------------------------------------------------------------

// Base of the easing wrappers: the inner action sees f(t) instead of t.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // The result may leave the range 0 to 1, as back and elastic curves overshoot. An inner move
    // by 100 that receives 1.1 stands at 110 for that moment, so inner updates must not assume
    // that t stays within the range.
    virtual float ease(float t) const = 0;
    // Takes no duration, so the length has to come from the inner action; this is why an
    // ActionInterval is required.
    explicit ActionEase(std::shared_ptr<ActionInterval> inner);

protected:
    std::shared_ptr<ActionInterval> inner_;
};

namespace easing {
// Plain functions without state. t is the fraction of the run, not seconds, so a curve keeps its
// shape whatever the duration.
float backOut(float t);
float backInOut(float t);
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace easing

// A subclass supplies just the curve and a clone() that keeps its type; starting, stopping and
// updating are left to ActionEase.
class EaseBackOut : public ActionEase {
public:
    static std::shared_ptr<EaseBackOut> create(std::shared_ptr<ActionInterval> inner);
    using ActionEase::ActionEase;
    ActionPtr clone() const override;
    float ease(float t) const override { return easing::backOut(t); }
};

class EaseBackInOut : public ActionEase {
public:
    static std::shared_ptr<EaseBackInOut> create(std::shared_ptr<ActionInterval> inner);
    using ActionEase::ActionEase;
    ActionPtr clone() const override;
    float ease(float t) const override { return easing::backInOut(t); }
};

class EaseElasticIn : public ActionEase {
public:
    static std::shared_ptr<EaseElasticIn> create(std::shared_ptr<ActionInterval> inner, float period = 0.3f);
    // The default period of 0.3 exists only in create(). Here it must be passed, and a copy has to
    // hand on period_ or it would follow a different curve.
    EaseElasticIn(std::shared_ptr<ActionInterval> inner, float period) : ActionEase(std::move(inner)), period_(period) {}
    ActionPtr clone() const override;
    float ease(float t) const override { return easing::elasticIn(t, period_); }

private:
    float period_;
};

class EaseElasticOut : public ActionEase {
public:
    static std::shared_ptr<EaseElasticOut> create(std::shared_ptr<ActionInterval> inner, float period = 0.3f);
    EaseElasticOut(std::shared_ptr<ActionInterval> inner, float period) : ActionEase(std::move(inner)), period_(period) {}
    ActionPtr clone() const override;
    float ease(float t) const override { return easing::elasticOut(t, period_); }

private:
    float period_;
};

// Differs from the other two elastic eases only in the curve that ease() calls; period_ is fixed
// once constructed.
class EaseElasticInOut : public ActionEase {
public:
    static std::shared_ptr<EaseElasticInOut> create(std::shared_ptr<ActionInterval> inner, float period = 0.3f);
    EaseElasticInOut(std::shared_ptr<ActionInterval> inner, float period) : ActionEase(std::move(inner)), period_(period) {}
    ActionPtr clone() const override;
    float ease(float t) const override { return easing::elasticInOut(t, period_); }

private:
    float period_;
};

}  // namespace eng
