/*
 * Turns frame times into changes of a node. step() adds up seconds and hands update() a progress,
 * from which the action computes a value between the state it read in startWithTarget and its
 * goal; so start comes first, then updates, then stop. Sequence, Spawn, Repeat and the eases do
 * not step their children but start, update and stop them from their own progress, while
 * RepeatForever and Speed pass time on through step(). A null target_ means not running. An update
 * may run a callback that stops the whole action, which is why the composites compare target_ with
 * a saved copy after it.
 */
#include "engine/actions.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"

namespace eng {

// --- bases ------------------------------------------------------------------------------------------

void Action::startWithTarget(Node* target) { target_ = target; }
// Clearing the target is what makes isRunning() false, and the composites rely on that to avoid
// updating or stopping a child twice.
void Action::stop() { target_ = nullptr; }

// Resets the clock and the done flag, so one object can be run again and again, as Repeat and
// RepeatForever do with their inner action.
void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// Returns the time the action did not need, for the caller to spend elsewhere. With a duration of
// 0.5 s, 0.48 s elapsed and a dt of 0.05 s, it finishes and returns 0.03 s.
float ActionInterval::step(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // The tolerance ends the action when rounding leaves the sum a hair short of the duration.
    // `left` can then be slightly negative, hence the max with 0 below.
    if (duration_ <= 0 || elapsed_ >= duration_ - kTimeEpsilon) {
        done_ = true;
        // An action without length uses no time and gives back all of it. The value is worked out
        // before update(), so no member is read after a callback that may have ended this action.
        double left = duration_ <= 0 ? elapsed_ : elapsed_ - duration_;
        // Exactly 1, not elapsed over duration, so that a long last frame does not carry the node
        // past its goal.
        update(1.0f);
        return static_cast<float>(std::max(0.0, left));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

// Fires on the first step after a start and uses no time: the full dt comes back on each call.
float ActionInstant::step(float dt) {
    if (!done_) {
        done_ = true;
        update(1.0f);
    }
    return dt;
}

// --- motion ------------------------------------------------------------------------------------------

std::shared_ptr<MoveTo> MoveTo::create(float d, const Vec2& to) { return std::make_shared<MoveTo>(d, to); }
// A clone takes the parameters and not the starting point or elapsed time, so it must be started
// itself. The other clones here work the same way.
ActionPtr MoveTo::clone() const { return create(duration_, to_); }
void MoveTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Read at the start and not at creation, so a move inside a sequence sets out from where the
    // earlier children left the node. The target must not be null.
    from_ = t->getPosition();
}
void MoveTo::update(float t) {
    if (target_) target_->setPosition(from_ + (to_ - from_) * t);
}

std::shared_ptr<MoveBy> MoveBy::create(float d, const Vec2& delta) { return std::make_shared<MoveBy>(d, delta); }
ActionPtr MoveBy::clone() const { return create(duration_, delta_); }
ActionPtr MoveBy::reverse() const { return create(duration_, -delta_); }
void MoveBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void MoveBy::update(float t) {
    // Computed from the starting point instead of added to the current position, so rounding does
    // not build up. Another action that sets the position at the same time is overwritten.
    if (target_) target_->setPosition(from_ + delta_ * t);
}

std::shared_ptr<JumpBy> JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    return std::make_shared<JumpBy>(d, delta, height, jumps);
}
ActionPtr JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
// Only the travel is negated; with the same height the way back still arcs to the same side.
ActionPtr JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // Each jump is a parabola reaching `height` at its middle.
    float frac = jumps_ > 0 ? std::fmod(t * static_cast<float>(jumps_), 1.0f) : 0.0f;
    // An ease can pass t above 1. One jump at t = 1.1 would have frac 0.1 and rise again, so the
    // arc is switched off there.
    if (t >= 1.0f) frac = 0;
    // 4 * f * (1 - f) is 0 at both ends of a jump and 1 in its middle. With two jumps and t =
    // 0.625, frac is 0.25 and the arc stands at 0.75 of the height.
    float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    float x = delta_.x * t;
    target_->setPosition(from_ + Vec2(x, y));
}

std::shared_ptr<JumpTo> JumpTo::create(float d, const Vec2& to, float height, int jumps) {
    return std::make_shared<JumpTo>(d, to, height, jumps);
}
ActionPtr JumpTo::clone() const { return create(duration_, to_, height_, jumps_); }
void JumpTo::startWithTarget(Node* t) {
    JumpBy::startWithTarget(t);
    // The distance is known only now, once the base start has read from_; from here on
    // JumpBy::update does the work.
    delta_ = to_ - from_;
}

// --- scale, rotation, opacity ------------------------------------------------------------------------

std::shared_ptr<ScaleTo> ScaleTo::create(float d, float sx, float sy) { return std::make_shared<ScaleTo>(d, sx, sy); }
ActionPtr ScaleTo::clone() const { return create(duration_, toX_, toY_); }
void ScaleTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleTo::update(float t) {
    if (target_) target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float d, float sx, float sy) { return std::make_shared<ScaleBy>(d, sx, sy); }
ActionPtr ScaleBy::clone() const { return create(duration_, byX_, byY_); }
// Undoes the factor by its reciprocal: 2 becomes 0.5. A factor of 0 has none, so it stays 0 and a
// division by zero is avoided.
ActionPtr ScaleBy::reverse() const {
    return create(duration_, byX_ != 0 ? 1.0f / byX_ : 0.0f, byY_ != 0 ? 1.0f / byY_ : 0.0f);
}
void ScaleBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    fromX_ = t->getScaleX();
    fromY_ = t->getScaleY();
}
void ScaleBy::update(float t) {
    // The factor itself runs from 1 to the goal: with a factor of 3, t = 0.5 gives twice the
    // starting scale.
    if (target_) target_->setScale(fromX_ * (1 + (byX_ - 1) * t), fromY_ * (1 + (byY_ - 1) * t));
}

std::shared_ptr<RotateTo> RotateTo::create(float d, float deg) { return std::make_shared<RotateTo>(d, deg); }
ActionPtr RotateTo::clone() const { return create(duration_, to_); }
void RotateTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Drops full turns, so the difference below is taken from an angle within one turn of 0.
    from_ = std::fmod(t->getRotation(), 360.0f);
    delta_ = to_ - from_;
    // Takes the shorter way round. From 350 to 10 degrees the difference is -340, which becomes
    // 20; the node ends at 370, the same direction as 10.
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + delta_ * t);
}

std::shared_ptr<RotateBy> RotateBy::create(float d, float delta) { return std::make_shared<RotateBy>(d, delta); }
ActionPtr RotateBy::clone() const { return create(duration_, delta_); }
ActionPtr RotateBy::reverse() const { return create(duration_, -delta_); }
void RotateBy::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // Unlike RotateTo, the angle is not reduced, so a delta of 720 makes two full turns.
    from_ = t->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + delta_ * t);
}

std::shared_ptr<FadeTo> FadeTo::create(float d, uint8_t o) { return std::make_shared<FadeTo>(d, o); }
ActionPtr FadeTo::clone() const { return create(duration_, to_); }
void FadeTo::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    from_ = t->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float v = from_ + (static_cast<float>(to_) - from_) * t;
    // An overshooting ease can push v outside 0..255. Without the clamp, the cast to a byte would
    // wrap 280 to 24 and flash the node nearly transparent.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
}

std::shared_ptr<FadeIn> FadeIn::create(float d) { return std::make_shared<FadeIn>(d); }
ActionPtr FadeIn::clone() const { return create(duration_); }
ActionPtr FadeIn::reverse() const { return FadeOut::create(duration_); }
std::shared_ptr<FadeOut> FadeOut::create(float d) { return std::make_shared<FadeOut>(d); }
ActionPtr FadeOut::clone() const { return create(duration_); }
ActionPtr FadeOut::reverse() const { return FadeIn::create(duration_); }

std::shared_ptr<DelayTime> DelayTime::create(float d) { return std::make_shared<DelayTime>(d); }
ActionPtr DelayTime::clone() const { return create(duration_); }

// The length follows from the frames: 4 frames of 0.1 s in 2 loops last 0.8 s. A loop count of 0
// is treated as 1, here and in update().
Animate::Animate(const Animation& a)
    : ActionInterval(a.delayPerUnit * static_cast<float>(a.frames.size()) * static_cast<float>(std::max(1u, a.loops))),
      animation_(a) {}
std::shared_ptr<Animate> Animate::create(const Animation& a) { return std::make_shared<Animate>(a); }
ActionPtr Animate::clone() const { return create(animation_); }
void Animate::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // No frame has index -1, so the first update sets a picture even when it is frame 0.
    shown_ = -1;
    if (!dynamic_cast<Sprite*>(t)) ENG_LOGW("action", "Animate runs on a node that is not a sprite; it shows nothing");
}
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    size_t n = animation_.frames.size();
    if (!sprite || n == 0) return;
    unsigned loops = std::max(1u, animation_.loops);
    float pos = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(n * loops);
    // With 4 frames and 2 loops, t = 0.5 gives position 4, which is frame 0 of the second loop. At
    // t = 1 position 8 is held to 7, so the last frame stays instead of jumping back to the first.
    size_t index = std::min(static_cast<size_t>(pos), n * loops - 1) % n;
    // The texture is set only when the frame changes, not on each update.
    if (static_cast<int>(index) != shown_) {
        shown_ = static_cast<int>(index);
        sprite->setTexture(animation_.frames[index]);
    }
}

// --- instants ----------------------------------------------------------------------------------------

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> fn) { return std::make_shared<CallFunc>(std::move(fn)); }
ActionPtr CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_;  // the call may destroy this action's owner
        fn();
    }
}

std::shared_ptr<Place> Place::create(const Vec2& p) { return std::make_shared<Place>(p); }
ActionPtr Place::clone() const { return create(p_); }
void Place::update(float) {
    if (target_) target_->setPosition(p_);
}

std::shared_ptr<Show> Show::create() { return std::make_shared<Show>(); }
ActionPtr Show::clone() const { return create(); }
ActionPtr Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

std::shared_ptr<Hide> Hide::create() { return std::make_shared<Hide>(); }
ActionPtr Hide::clone() const { return create(); }
ActionPtr Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

std::shared_ptr<FlipX> FlipX::create(bool f) { return std::make_shared<FlipX>(f); }
ActionPtr FlipX::clone() const { return create(flipped_); }
// Sets the opposite flag, whatever the sprite's flip was before this action ran.
ActionPtr FlipX::reverse() const { return create(!flipped_); }
void FlipX::update(float) {
    if (auto* s = dynamic_cast<Sprite*>(target_)) s->setFlippedX(flipped_);
}

std::shared_ptr<RemoveSelf> RemoveSelf::create() { return std::make_shared<RemoveSelf>(); }
ActionPtr RemoveSelf::clone() const { return create(); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParent(true);
}

// --- composites --------------------------------------------------------------------------------------

namespace {
// Copies the children as well, because a child holds its own target and clock; two composites
// sharing one would overwrite each other's run. The list must be free of nulls, which the
// constructors see to.
std::vector<FiniteActionPtr> cloneAll(const std::vector<FiniteActionPtr>& v) {
    std::vector<FiniteActionPtr> out;
    out.reserve(v.size());
    for (auto& a : v) out.push_back(std::static_pointer_cast<FiniteTimeAction>(a->clone()));
    return out;
}
float sumDurations(const std::vector<FiniteActionPtr>& v) {
    float s = 0;
    for (auto& a : v) s += a ? a->getDuration() : 0;
    return s;
}
float maxDuration(const std::vector<FiniteActionPtr>& v) {
    float m = 0;
    for (auto& a : v) m = std::max(m, a ? a->getDuration() : 0.0f);
    return m;
}
// Takes its list by value, so the constructors can pass a copy for the duration and still move the
// original afterwards.
std::vector<FiniteActionPtr> withoutNulls(std::vector<FiniteActionPtr> v) {
    std::erase(v, nullptr);
    return v;
}
// The progress a child of `duration` reaches at `local` seconds into it.
float childProgress(double local, float duration) {
    // Avoids a division by zero: an instant counts as complete as soon as it is reached.
    if (duration <= 0) return 1.0f;
    return static_cast<float>(local / duration);
}
}  // namespace

// The base is set up before the members, so the duration is summed from `actions` before it is
// moved into actions_.
Sequence::Sequence(std::vector<FiniteActionPtr> actions)
    : ActionInterval(sumDurations(withoutNulls(actions))), actions_(withoutNulls(std::move(actions))) {
    // Running ends in double precision: children of 1 s, 0 s and 2 s give 1, 1 and 3. An instant
    // therefore has the same end as the child before it.
    double end = 0;
    for (auto& a : actions_) {
        end += a->getDuration();
        ends_.push_back(end);
    }
}
std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteActionPtr> a) { return std::make_shared<Sequence>(std::move(a)); }
ActionPtr Sequence::clone() const { return create(cloneAll(actions_)); }
// Both the order and the children are turned round, so the last motion is undone first.
ActionPtr Sequence::reverse() const {
    std::vector<FiniteActionPtr> rev;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it)
        rev.push_back(std::static_pointer_cast<FiniteTimeAction>((*it)->reverse()));
    return create(std::move(rev));
}
void Sequence::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // -1 means that no child has started. The first update starts child 0, so a child reads its
    // starting state only when its turn comes.
    current_ = -1;
}
// Only the current child can still be running: those before it were stopped as they were passed,
// and those after it have not started.
void Sequence::stop() {
    if (current_ >= 0 && current_ < static_cast<int>(actions_.size()) && actions_[current_]->isRunning())
        actions_[current_]->stop();
    current_ = -1;
    ActionInterval::stop();
}
// Finds the child that holds the current time, brings the ones in between to their end in order,
// then gives this child its own progress. A single long frame may thus run through several
// children.
void Sequence::update(float t) {
    if (!target_ || actions_.empty()) return;
    Node* target = target_;
    double now = static_cast<double>(t) * duration_;
    const int n = static_cast<int>(actions_.size());
    // Which child holds `now`: the first whose end lies beyond it (instants end where they start).
    int found = n - 1;
    // At the end the last child is chosen outright, whatever the ends say; the forward loop still
    // carries out those before it.
    if (t < 1.0f) {
        for (int i = 0; i < n; ++i) {
            // With ends 1, 1 and 3 and now = 1, the first two do not lie beyond it and child 2 is
            // found. The instant at 1 is then fired by the forward loop on the way.
            if (ends_[i] > now + kTimeEpsilon || (i == n - 1)) {
                found = i;
                break;
            }
        }
    }
    // Moving back (an ease that overshoots and returns): undo the children after `found`.
    while (current_ > found) {
        auto& a = actions_[current_];
        if (a->isRunning()) {
            // Progress 0 puts an interval child back to its starting state before the one ahead of
            // it is started again.
            a->update(0);
            a->stop();
        }
        --current_;
        if (current_ >= 0) actions_[current_]->startWithTarget(target);
        if (target_ != target) return;
    }
    // Moving forward: finish every child passed over, each exactly once.
    while (current_ < found) {
        if (current_ >= 0) {
            auto& a = actions_[current_];
            // An instant that was applied in an earlier update is already stopped, and this check
            // keeps it from firing again when it is passed.
            if (a->isRunning()) {
                a->update(1.0f);
                if (target_ != target) return;  // the call stopped us
                if (a->isRunning()) a->stop();
            }
        }
        ++current_;
        actions_[current_]->startWithTarget(target);
    }
    auto& a = actions_[found];
    double start = found == 0 ? 0.0 : ends_[found - 1];
    // With ends 1, 1 and 3 and now = 2, child 2 began at 1 and lasts 2 s, so its progress is 0.5.
    float local = childProgress(now - start, a->getDuration());
    if (t >= 1.0f) local = 1.0f;
    if (a->isRunning()) {
        a->update(local);
        // The update may have stopped this sequence or given it another target, and then the child
        // is no longer ours to stop.
        if (target_ != target) return;
        // An instant is complete once applied; stopping it keeps it from firing twice.
        if ((t >= 1.0f || a->getDuration() <= 0) && a->isRunning()) a->stop();
    }
}

// Lasts as long as its longest child; shorter ones are not stretched but end on their own time.
Spawn::Spawn(std::vector<FiniteActionPtr> actions)
    : ActionInterval(maxDuration(withoutNulls(actions))), actions_(withoutNulls(std::move(actions))) {}
std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteActionPtr> a) { return std::make_shared<Spawn>(std::move(a)); }
ActionPtr Spawn::clone() const { return create(cloneAll(actions_)); }
ActionPtr Spawn::reverse() const {
    std::vector<FiniteActionPtr> rev;
    for (auto& a : actions_) rev.push_back(std::static_pointer_cast<FiniteTimeAction>(a->reverse()));
    return create(std::move(rev));
}
void Spawn::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // One flag a child, cleared for each run. It keeps an instant or a short child from being
    // updated again while the longer ones go on.
    finished_.assign(actions_.size(), false);
    // They start together, so each reads the node as it is before the first update.
    for (auto& a : actions_) a->startWithTarget(t);
}
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i] && actions_[i]->isRunning()) actions_[i]->stop();
    ActionInterval::stop();
}
void Spawn::update(float t) {
    if (!target_) return;
    Node* target = target_;
    double now = static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        auto& a = actions_[i];
        float d = a->getDuration();
        // In a spawn of 2 s, a child of 0.5 s is complete at t = 0.25; the min keeps it from being
        // driven past its end by a longer frame.
        float local = (t >= 1.0f || d <= 0) ? 1.0f : std::min(1.0f, childProgress(now, d));
        // A child shorter than the spawn ends when its own time is up.
        bool ends = t >= 1.0f || d <= 0 || now >= d - kTimeEpsilon;
        if (ends) local = 1.0f;
        a->update(local);
        if (target_ != target) return;
        if (ends) {
            // Marked before the stop, so stop() and later updates pass this child over.
            finished_[i] = true;
            if (a->isRunning()) a->stop();
        }
    }
}

// As in Sequence, the base reads the duration before `action` is moved. An inner action of 0.5 s
// repeated 3 times lasts 1.5 s.
Repeat::Repeat(FiniteActionPtr action, unsigned times)
    : ActionInterval(action ? action->getDuration() * static_cast<float>(times) : 0), inner_(std::move(action)),
      times_(times) {}
std::shared_ptr<Repeat> Repeat::create(FiniteActionPtr a, unsigned times) { return std::make_shared<Repeat>(std::move(a), times); }
ActionPtr Repeat::clone() const { return create(std::static_pointer_cast<FiniteTimeAction>(inner_->clone()), times_); }
ActionPtr Repeat::reverse() const { return create(std::static_pointer_cast<FiniteTimeAction>(inner_->reverse()), times_); }
// Starts the first run at once. With a null inner action or a count of 0 nothing is started and
// update() does nothing.
void Repeat::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    completed_ = 0;
    innerRunning_ = false;
    if (inner_ && times_ > 0) {
        inner_->startWithTarget(t);
        innerRunning_ = true;
    }
}
void Repeat::stop() {
    if (innerRunning_ && inner_->isRunning()) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}
void Repeat::update(float t) {
    if (!target_ || !inner_ || times_ == 0) return;
    Node* target = target_;
    double pos = static_cast<double>(t) * times_;  // whole runs done + fraction of the current one
    // Whole runs due by now: with 3 repeats and t = 0.5, pos is 1.5, so one run is complete and
    // the next is halfway. The tolerance counts a run whose end was missed only by rounding.
    unsigned whole = t >= 1.0f ? times_ : static_cast<unsigned>(std::clamp(std::floor(pos + kTimeEpsilon), 0.0, double(times_)));
    // Runs without length have no fraction to wait for: at least one is due at the first update,
    // and all of them at t = 1.
    if (inner_->getDuration() <= 0) whole = t >= 1.0f ? times_ : std::max(whole, 1u);
    // If a frame spans several runs, each still gets its own start, final update and stop, so none
    // of its instants is lost.
    while (completed_ < whole) {
        if (!innerRunning_) {
            inner_->startWithTarget(target);
            innerRunning_ = true;
        }
        inner_->update(1.0f);
        if (target_ != target) return;
        if (inner_->isRunning()) inner_->stop();
        innerRunning_ = false;
        ++completed_;
        // The last run is not followed by another start, which would leave the inner action
        // running after the end.
        if (completed_ < times_) {
            inner_->startWithTarget(target);
            innerRunning_ = true;
        }
    }
    if (completed_ < times_ && innerRunning_) inner_->update(static_cast<float>(pos - completed_));
}

std::shared_ptr<RepeatForever> RepeatForever::create(std::shared_ptr<ActionInterval> a) {
    return std::make_shared<RepeatForever>(std::move(a));
}
ActionPtr RepeatForever::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone())); }
ActionPtr RepeatForever::reverse() const { return create(std::static_pointer_cast<ActionInterval>(inner_->reverse())); }
void RepeatForever::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    if (inner_) inner_->startWithTarget(t);
}
void RepeatForever::stop() {
    if (inner_ && inner_->isRunning()) inner_->stop();
    Action::stop();
}
// Returns 0 even when the inner action has finished, since the time left is spent on its next run
// and never handed on.
float RepeatForever::step(float dt) {
    if (!target_ || !inner_) return 0;
    Node* target = target_;
    float left = inner_->step(dt);
    // An action without length runs once a frame; otherwise the leftover time carries over.
    int guard = 0;
    // With an inner action of 0.1 s and a frame of 0.25 s, two runs finish here, 0.15 s and then
    // 0.05 s being left, and the third is advanced by 0.05 s. The target check ends the loop if a
    // callback stopped this action.
    while (target_ == target && inner_->isDone()) {
        if (inner_->isRunning()) inner_->stop();
        inner_->startWithTarget(target);
        // The inner action is already restarted at this point, so leaving here is fine for the
        // next frame. The guard limits the catching up to 1000 further steps; time beyond that is
        // dropped.
        if (inner_->getDuration() <= 0 || left <= 0 || ++guard > 1000) break;
        left = inner_->step(left);
    }
    return 0;
}

std::shared_ptr<Speed> Speed::create(ActionPtr a, float s) { return std::make_shared<Speed>(std::move(a), s); }
ActionPtr Speed::clone() const { return create(inner_->clone(), speed_); }
ActionPtr Speed::reverse() const { return create(inner_->reverse(), speed_); }
void Speed::startWithTarget(Node* t) {
    Action::startWithTarget(t);
    inner_->startWithTarget(t);
}
void Speed::stop() {
    if (inner_->isRunning()) inner_->stop();
    Action::stop();
}
float Speed::step(float dt) {
    // A speed of 0 or less holds the inner action still and uses up the frame; it also keeps the
    // division below from a zero divisor.
    if (!target_ || speed_ <= 0) return 0;
    float left = inner_->step(dt * speed_);
    // Converts the rest back to frame time. At speed 2, a frame of 0.5 s gives the inner action 1
    // s; if it needed 0.6 s, the 0.4 s left are 0.2 s for the caller.
    return left / speed_;
}

// --- eases -------------------------------------------------------------------------------------------

ActionEase::ActionEase(std::shared_ptr<ActionInterval> inner)
    : ActionInterval(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {}
void ActionEase::startWithTarget(Node* t) {
    ActionInterval::startWithTarget(t);
    // The inner action is started but never stepped, so its own clock stays at 0 and only the ease
    // decides when it ends.
    if (inner_) inner_->startWithTarget(t);
}
void ActionEase::stop() {
    if (inner_ && inner_->isRunning()) inner_->stop();
    ActionInterval::stop();
}
void ActionEase::update(float t) {
    // The eased value can lie below 0 or above 1, so an inner action has to cope with both.
    if (inner_ && inner_->isRunning()) inner_->update(ease(t));
}

namespace easing {

// Shoots past the goal and settles back: t = 0.5 gives about 1.09, while 0 and 1 map to 0 and 1.
float backOut(float t) {
    const float overshoot = 1.70158f;
    t -= 1;
    return t * t * ((overshoot + 1) * t + overshoot) + 1;
}

// Pulls back below 0 first and overshoots at the end: t = 0.25 gives about -0.1. Doubling t gives
// each half a curve of its own, and the two meet at 0.5.
float backInOut(float t) {
    const float overshoot = 1.70158f * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((overshoot + 1) * t - overshoot)) / 2;
    t -= 2;
    return (t * t * ((overshoot + 1) * t + overshoot)) / 2 + 1;
}

float elasticIn(float t, float period) {
    // The curve itself only comes within about 0.001 of 0 at the start, so both ends are fixed by
    // hand. The period must not be 0, as it divides below.
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    // A shift of a quarter period puts the sine at -1 when t reaches 1, which makes the result
    // exactly 1 there.
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    // The swing around 1 shrinks as t grows: with a period of 0.3, t = 0.15 gives about 1.35.
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    t *= 2;
    // Here a period of 0 or less is replaced by 0.45 before it is used as a divisor.
    if (period <= 0) period = 0.3f * 1.5f;
    float s = period / 4;
    t -= 1;
    // After the shift t runs from -1 to 1: the growing swing fills the first half, the fading one
    // the second, and both give 0.5 at t = 0.
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * kPi * 2 / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * kPi * 2 / period) * 0.5f + 1;
}

}  // namespace easing

std::shared_ptr<EaseBackOut> EaseBackOut::create(std::shared_ptr<ActionInterval> a) { return std::make_shared<EaseBackOut>(std::move(a)); }
ActionPtr EaseBackOut::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone())); }
std::shared_ptr<EaseBackInOut> EaseBackInOut::create(std::shared_ptr<ActionInterval> a) {
    return std::make_shared<EaseBackInOut>(std::move(a));
}
ActionPtr EaseBackInOut::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone())); }
std::shared_ptr<EaseElasticIn> EaseElasticIn::create(std::shared_ptr<ActionInterval> a, float p) {
    return std::make_shared<EaseElasticIn>(std::move(a), p);
}
// The period goes along with the cloned inner action, so the copy keeps the same swing.
ActionPtr EaseElasticIn::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone()), period_); }
std::shared_ptr<EaseElasticOut> EaseElasticOut::create(std::shared_ptr<ActionInterval> a, float p) {
    return std::make_shared<EaseElasticOut>(std::move(a), p);
}
ActionPtr EaseElasticOut::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone()), period_); }
std::shared_ptr<EaseElasticInOut> EaseElasticInOut::create(std::shared_ptr<ActionInterval> a, float p) {
    return std::make_shared<EaseElasticInOut>(std::move(a), p);
}
ActionPtr EaseElasticInOut::clone() const { return create(std::static_pointer_cast<ActionInterval>(inner_->clone()), period_); }

}  // namespace eng
