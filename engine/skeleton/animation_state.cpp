// Applying animations to a skeleton, and the tracks that play them.
#include <algorithm>
#include <cmath>

#include "engine/skeleton/skeleton.hpp"

namespace eng {
namespace {

// Bounds the index given to setAnimation and addAnimation, since track() grows the vector up to
// whatever index it gets.
constexpr int kMaxTracks = 64;
// An update that spans more loops than this (a huge step) delivers the events of the last ones only.
constexpr int kMaxLoopsPerUpdate = 100;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Keys are relative to the setup pose: rotation, translation and shear are added to the setup
// value, scale is multiplied by it. A setup rotation of 30 with a sampled 15 gives 45; a setup
// scaleX of 2 with a sampled 0.5 gives 1. Because the result is computed from the setup data and
// not from the bone's present value, applying the same time twice gives the same pose. A target
// outside the bones is ignored.
void applyBoneTimeline(const Timeline& t, Skeleton& skeleton, float time) {
    auto& bones = skeleton.bones();
    if (t.target < 0 || t.target >= static_cast<int>(bones.size())) return;
    Bone& b = bones[t.target];
    const BoneData& d = skeleton.data().bones[t.target];
    if (t.kind == TimelineKind::InheritKey) {
        // Inherit modes cannot be blended, so the key in force is taken as it is; its number is
        // clamped before the cast to keep the enum in range.
        if (const Keyframe* k = t.keyAt(time)) b.inherit = static_cast<Inherit>(std::clamp(k->flags, 0, 4));
        return;
    }
    auto v = t.sample(time);
    switch (t.kind) {
        case TimelineKind::Rotate: b.rotation = d.rotation + v[0]; break;
        case TimelineKind::Translate: b.x = d.x + v[0], b.y = d.y + v[1]; break;
        case TimelineKind::TranslateX: b.x = d.x + v[0]; break;
        case TimelineKind::TranslateY: b.y = d.y + v[0]; break;
        case TimelineKind::Scale: b.scaleX = d.scaleX * v[0], b.scaleY = d.scaleY * v[1]; break;
        case TimelineKind::ScaleX: b.scaleX = d.scaleX * v[0]; break;
        case TimelineKind::ScaleY: b.scaleY = d.scaleY * v[0]; break;
        case TimelineKind::Shear: b.shearX = d.shearX + v[0], b.shearY = d.shearY + v[1]; break;
        case TimelineKind::ShearX: b.shearX = d.shearX + v[0]; break;
        case TimelineKind::ShearY: b.shearY = d.shearY + v[0]; break;
        default: break;
    }
}

void applyDeform(const Timeline& t, Slot& s, float time) {
    // The offsets fit one attachment's vertices, so the timeline is skipped while the slot shows
    // an attachment with a different timeline id.
    if (!s.attachment || s.attachment->timelineId != t.attachment) return;
    const Keyframe* next = nullptr;
    float f = 0;
    const Keyframe* k = t.segment(time, &next, &f);
    if (!k) return;
    size_t n = size_t(s.attachment->deformLength());
    s.deform.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float va = k->offsetAt(i);
        // Between two keys each offset is blended linearly by f: from 2 to 6 at f = 0.25 it is 3.
        // Without a next key the offsets of the present one hold.
        s.deform[i] = next ? va + (next->offsetAt(i) - va) * f : va;
    }
}

// Attachment, deform and sequence keys need the key itself or the slot's present attachment, so
// they return early; the colour kinds below share one sample of numbers. Colours replace the
// slot's value instead of combining with setup, and are clamped because a curve may overshoot the
// range from 0 to 1.
void applySlotTimeline(const Timeline& t, Skeleton& skeleton, float time) {
    auto& slots = skeleton.slots();
    if (t.target < 0 || t.target >= static_cast<int>(slots.size())) return;
    Slot& s = slots[t.target];
    switch (t.kind) {
        case TimelineKind::Attachment:
            if (const Keyframe* k = t.keyAt(time)) skeleton.setAttachment(t.target, k->attachment.value_or(""));
            return;
        case TimelineKind::Deform: applyDeform(t, s, time); return;
        case TimelineKind::SequenceKey: {
            if (!s.attachment || !s.attachment->sequence || s.attachment->timelineId != t.attachment) return;
            if (const Keyframe* k = t.keyAt(time))
                s.sequenceIndex = sequenceFrameAt(*k, time - k->time, s.attachment->sequence->count);
            return;
        }
        default: break;
    }
    auto v = t.sample(time);
    switch (t.kind) {
        case TimelineKind::Color: s.color = {clamp01(v[0]), clamp01(v[1]), clamp01(v[2]), clamp01(v[3])}; break;
        case TimelineKind::Rgb: s.color.r = clamp01(v[0]), s.color.g = clamp01(v[1]), s.color.b = clamp01(v[2]); break;
        case TimelineKind::Alpha: s.color.a = clamp01(v[0]); break;
        case TimelineKind::Rgba2:
            s.color = {clamp01(v[0]), clamp01(v[1]), clamp01(v[2]), clamp01(v[3])};
            s.dark = {clamp01(v[4]), clamp01(v[5]), clamp01(v[6]), 1};
            s.hasDark = true;
            break;
        case TimelineKind::Rgb2:
            s.color.r = clamp01(v[0]), s.color.g = clamp01(v[1]), s.color.b = clamp01(v[2]);
            s.dark = {clamp01(v[3]), clamp01(v[4]), clamp01(v[5]), 1};
            s.hasDark = true;
            break;
        default: break;
    }
}

void applyConstraintTimeline(const Timeline& t, Skeleton& skeleton, float time) {
    auto v = t.sample(time);
    switch (t.kind) {
        case TimelineKind::Ik: {
            auto& all = skeleton.ikConstraints();
            if (t.target < 0 || t.target >= int(all.size())) return;
            IkConstraint& c = all[t.target];
            c.mix = v[0];
            c.softness = std::max(0.0f, v[1]);
            // Mix and softness are sampled between keys, but the bend direction and the compress
            // and stretch switches have no halfway value and change at the key.
            if (const Keyframe* k = t.keyAt(time)) {
                c.bendDirection = (k->flags & kIkBendNegative) ? -1 : 1;
                c.compress = (k->flags & kIkCompress) != 0;
                c.stretch = (k->flags & kIkStretch) != 0;
            }
            return;
        }
        case TimelineKind::Transform: {
            auto& all = skeleton.transformConstraints();
            if (t.target < 0 || t.target >= int(all.size())) return;
            std::copy(v.begin(), v.begin() + 6, all[t.target].mix.begin());
            return;
        }
        case TimelineKind::PathPosition:
        case TimelineKind::PathSpacing:
        case TimelineKind::PathMix: {
            auto& all = skeleton.pathConstraints();
            if (t.target < 0 || t.target >= int(all.size())) return;
            PathConstraint& c = all[t.target];
            if (t.kind == TimelineKind::PathPosition) c.position = v[0];
            else if (t.kind == TimelineKind::PathSpacing) c.spacing = v[0];
            else c.mixRotate = v[0], c.mixX = v[1], c.mixY = v[2];
            return;
        }
        default: return;
    }
}

}  // namespace

// Picks the picture of a sequence of `count` frames at `elapsed` seconds after its key. values[0]
// is the start frame, values[1] the seconds per frame, and flags the mode. Hold, a delay of zero
// and a negative elapsed time all leave the start frame standing. With start 1, delay 0.5 and
// elapsed 1.25, two steps have passed and the running frame is 3, which the mode then folds into 0
// to count - 1.
int sequenceFrameAt(const Keyframe& key, float elapsed, int count) {
    if (count <= 0) return 0;
    int start = static_cast<int>(key.values[0]);
    float delay = key.values[1];
    auto mode = static_cast<SequenceMode>(std::clamp(key.flags, 0, 6));
    long long frame = start;
    if (mode != SequenceMode::Hold && delay > 0 && elapsed > 0) {
        // The small allowance makes a frame change exactly at its delay despite rounding.
        double steps = std::floor(double(elapsed) / delay + 1e-4);
        // The cap keeps the conversion to an integer in range when a tiny delay makes the quotient
        // enormous.
        frame += static_cast<long long>(std::min(steps, 1e15));
    }
    // A back-and-forth run shows the two end frames once each per cycle, hence 2n - 2: four frames
    // repeat every 6 steps.
    long long n = count, period = 2 * n - 2;
    // The remainder of a negative number is negative in C++; adding m brings it back into 0 to m -
    // 1, so -1 with m = 4 gives 3.
    auto mod = [](long long a, long long m) { return ((a % m) + m) % m; };
    switch (mode) {
        case SequenceMode::Hold: return int(std::clamp<long long>(frame, 0, n - 1));
        case SequenceMode::Once: return int(std::clamp<long long>(frame, 0, n - 1));
        case SequenceMode::Loop: return int(mod(frame, n));
        case SequenceMode::Pingpong: {
            // With a single frame the period is 0, and the modulo below would divide by zero.
            if (n == 1) return 0;
            long long f = mod(frame, period);
            // For n = 4 the steps 0 to 5 give 0, 1, 2, 3, 2, 1: step 4 is past the end and folds
            // to 6 - 4 = 2.
            return int(f >= n ? period - f : f);
        }
        case SequenceMode::OnceReverse: return int(std::clamp<long long>(n - 1 - frame, 0, n - 1));
        case SequenceMode::LoopReverse: return int(n - 1 - mod(frame, n));
        case SequenceMode::PingpongReverse: {
            if (n == 1) return 0;
            // Starting n - 1 steps into the cycle begins at the last frame: for n = 4 the order is
            // 3, 2, 1, 0, 1, 2.
            long long f = mod(frame + n - 1, period);
            return int(f >= n ? period - f : f);
        }
    }
    return 0;
}

// Writes the pose of one animation at `time` over what the skeleton holds. Timelines whose first
// key lies ahead are left out, so whatever was there before stays; the caller resets to the setup
// pose first if it wants a pose that does not depend on the last one.
void applyAnimation(const SkeletonAnimationData& animation, Skeleton& skeleton, float time) {
    // Attachment keys first: deform and sequence keys belong to the attachment they choose.
    for (const Timeline& t : animation.timelines) {
        if (t.kind != TimelineKind::Attachment || t.keys.empty() || time < t.keys.front().time) continue;
        applySlotTimeline(t, skeleton, time);
    }
    for (const Timeline& t : animation.timelines) {
        if (t.kind == TimelineKind::Attachment) continue;
        if (t.keys.empty() || time < t.keys.front().time) continue;  // before its first key: setup pose
        if (t.isBoneTimeline()) applyBoneTimeline(t, skeleton, time);
        else if (t.isSlotTimeline()) applySlotTimeline(t, skeleton, time);
        else applyConstraintTimeline(t, skeleton, time);
    }
    if (!animation.drawOrder.empty() && time >= animation.drawOrder.front().time) {
        auto it = std::upper_bound(animation.drawOrder.begin(), animation.drawOrder.end(), time,
                                   [](float t, const DrawOrderKey& k) { return t < k.time; });
        // upper_bound finds the first key later than `time`, so the one before it is in force. The
        // check above guarantees there is one.
        const DrawOrderKey& k = *(it - 1);
        // A key without an order stands for the setup order, which is the slots by their index.
        if (k.order.empty()) {
            std::vector<int> setup(skeleton.slots().size());
            for (size_t i = 0; i < setup.size(); ++i) setup[i] = int(i);
            skeleton.setDrawOrder(setup);
        } else {
            skeleton.setDrawOrder(k.order);
        }
    }
}

// Maps the ever-growing track time to a time inside the animation. For a duration of 2 and a track
// time of 4.5, a looping entry is at 0.5 and a single run stays at 2, its last pose.
float TrackEntry::animationTime() const {
    float dur = animation ? animation->duration : 0;
    // An animation of keys at time 0 only poses the same at any time, except that sequence keys
    // go on counting frames: its time runs on.
    if (dur <= 0) return trackTime;
    if (loop) return std::fmod(trackTime, dur);
    return std::min(trackTime, dur);
}

bool TrackEntry::isComplete() const { return !loop && animation && trackTime >= animation->duration; }

// Grows the vector when needed, so references to other tracks may be invalidated. Entries are held
// by pointer and keep their address.
AnimationState::Track& AnimationState::track(int index) {
    if (static_cast<int>(tracks_.size()) <= index) tracks_.resize(index + 1);
    return tracks_[index];
}

// Replaces the current entry at once and discards the queue. The old entry moves to ended_ instead
// of being destroyed, because events waiting for delivery may still point to it. The returned
// pointer is owned by this state and must not be kept once the entry has ended.
TrackEntry* AnimationState::setAnimation(int index, const SkeletonAnimationData* animation, bool loop) {
    if (!animation || index < 0 || index >= kMaxTracks) return nullptr;
    Track& t = track(index);
    t.queue.clear();
    if (t.current) ended_.push_back(std::move(t.current));
    t.current = std::make_unique<TrackEntry>();
    t.current->animation = animation;
    t.current->loop = loop;
    return t.current.get();
}

// Queues an entry behind the last one of the track. Its delay is a track time of the entry before
// it, at which it takes over; on an empty track it is a wait before the animation starts.
TrackEntry* AnimationState::addAnimation(int index, const SkeletonAnimationData* animation, bool loop, float delay) {
    if (!animation || index < 0 || index >= kMaxTracks) return nullptr;
    if (!std::isfinite(delay)) delay = 0;
    Track& t = track(index);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    TrackEntry* last = !t.queue.empty() ? t.queue.back().get() : t.current.get();
    if (!last) {
        entry->delay = std::max(0.0f, delay);
        t.current = std::move(entry);
        return t.current.get();
    }
    // Zero or less counts back from an end of the previous entry. For a loop that is the end of
    // the round in progress: with duration 2, track time 4.5 and delay -0.5, the switch comes at 2
    // * (2 + 1) - 0.5 = 5.5. For a single run it is the duration, or the present track time if
    // that is already later.
    if (delay <= 0) {
        float dur = last->animation ? last->animation->duration : 0;
        if (last->loop && dur > 0) delay += dur * (std::floor(last->trackTime / dur) + 1);
        else delay += std::max(dur, last->trackTime);
    }
    entry->delay = std::max(0.0f, delay);
    t.queue.push_back(std::move(entry));
    return t.queue.back().get();
}

void AnimationState::clearTracks() {
    for (Track& t : tracks_)
        if (t.current) ended_.push_back(std::move(t.current));
    tracks_.clear();
}

void AnimationState::clearTrack(int index) {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return;
    if (tracks_[index].current) ended_.push_back(std::move(tracks_[index].current));
    tracks_[index] = Track{};
}

TrackEntry* AnimationState::getCurrent(int index) {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[index].current.get();
}

const TrackEntry* AnimationState::getCurrent(int index) const {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[index].current.get();
}

size_t AnimationState::queued(int index) const {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return 0;
    return tracks_[index].queue.size();
}

// Event keys whose time the entry's track time passed from `from` to `to`; looping entries
// repeat their keys every duration.
void AnimationState::collectEvents(int trackIndex, TrackEntry& entry, float from, float to) {
    bool first = !entry.started;
    entry.started = true;
    if (!entry.animation || entry.animation->events.empty() || !listener_) return;
    const auto& keys = entry.animation->events;
    float dur = entry.animation->duration;
    // The range excludes `from` and includes `to`, so a key on the boundary of two updates fires
    // once. The first call for an entry includes `from` too, or a key at time 0 would be lost.
    auto passed = [&](double t) { return (t > from || (first && t == from)) && t <= to; };
    if (!entry.loop || dur <= 0) {
        for (const EventKey& k : keys)
            if (passed(k.time)) fired_.push_back({trackIndex, &entry, &k});
        return;
    }
    long long firstLoop = static_cast<long long>(std::floor(from / dur));
    long long lastLoop = static_cast<long long>(std::floor(to / dur));
    firstLoop = std::max(firstLoop, lastLoop - kMaxLoopsPerUpdate);
    // A loop from 0.9 to 2.1 with duration 1 visits rounds 0 to 2; a key at 0.5 falls at 0.5, 1.5
    // and 2.5, and just 1.5 lies in the range.
    for (long long loop = firstLoop; loop <= lastLoop; ++loop)
        for (const EventKey& k : keys)
            if (passed(double(loop) * dur + k.time)) fired_.push_back({trackIndex, &entry, &k});
}

void AnimationState::update(float dt) {
    // Written as a negation so that NaN is rejected as well. The test is repeated after scaling,
    // since a time scale of 0 or below must not move the tracks.
    if (!(dt > 0) || !std::isfinite(dt)) return;
    dt *= timeScale_;
    if (!(dt > 0) || !std::isfinite(dt)) return;
    fired_.clear();
    for (size_t ti = 0; ti < tracks_.size(); ++ti) {
        Track& t = tracks_[ti];
        if (!t.current) continue;
        float d = dt * t.current->timeScale;
        if (t.current->delay > 0) {
            // The wait uses up its share of the step and the rest plays: a delay of 0.3 in a step
            // of 0.5 leaves 0.2.
            float used = std::min(d, t.current->delay);
            t.current->delay -= used;
            d -= used;
        }
        if (t.current->delay > 0) continue;
        float from = t.current->trackTime, to = from + d;
        // Queued entries take over once the current one has played up to their delay; the time
        // beyond it goes on in the new entry.
        while (!t.queue.empty() && to >= t.queue.front()->delay) {
            float switchAt = std::max(from, t.queue.front()->delay);
            t.current->trackTime = switchAt;
            // The outgoing entry delivers its events up to the switch before it is moved to
            // ended_, so its keys come ahead of those of the next entry.
            collectEvents(int(ti), *t.current, from, switchAt);
            float leftover = to - t.queue.front()->delay;
            ended_.push_back(std::move(t.current));
            t.current = std::move(t.queue.front());
            t.queue.pop_front();
            t.current->delay = 0;
            from = 0;
            to = leftover * t.current->timeScale;
        }
        t.current->trackTime = to;
        collectEvents(int(ti), *t.current, from, to);
    }
    if (listener_) {
        // Delivered after the step, so a listener may change the tracks; entries that ended in it
        // are kept alive until then.
        auto fired = std::move(fired_);
        fired_.clear();
        // A copy, so that a listener which replaces itself during the call does not destroy the
        // function being run.
        auto listener = listener_;
        for (const Fired& f : fired) listener(f.track, *f.entry, *f.key);
    }
    ended_.clear();
}

// Rebuilds the pose from setup each time. Tracks are applied in index order, so where two of them
// key the same property the higher track wins. An entry still waiting out its delay adds nothing.
void AnimationState::apply(Skeleton& skeleton) const {
    skeleton.setBonesToSetupPose();
    skeleton.setSlotsToSetupPose();
    for (const Track& t : tracks_) {
        const TrackEntry* e = t.current.get();
        if (!e || !e->animation || e->delay > 0) continue;
        applyAnimation(*e->animation, skeleton, e->animationTime());
    }
}

}  // namespace eng
