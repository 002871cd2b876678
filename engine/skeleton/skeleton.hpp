// A posed skeleton (bones with local, applied and world transforms; slots with colours, attachment,
// deform and sequence frame; constraint states) and the AnimationState that plays animations on
// numbered tracks and reports their events.
//
// Coordinates are the skeleton's own: y up, angles in degrees counter-clockwise, as the editor
// writes them. World transforms are relative to the skeleton's origin.
//
// Each pose goes: local pose (setup pose plus animation keys) → applied pose = local pose changed
// by the constraints → world transforms. updateWorldTransform() computes the world transforms from
// the local pose, then applies the active constraints in their order (IK, transform and path
// constraints share one order); each constraint changes the applied pose of its bones and the
// world transforms of those bones and of everything below them.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

struct Bone {
    // Local pose
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
    // Applied pose: the local pose after constraints
    float ax = 0, ay = 0, arotation = 0, ascaleX = 1, ascaleY = 1, ashearX = 0, ashearY = 0;
    // World transform: world = (a·x + b·y + worldX, c·x + d·y + worldY)
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;
    bool active = true;  // false: a skin bone whose skin is not on

    Vec2 localToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
    Vec2 worldPosition() const { return {worldX, worldY}; }
};

struct Slot {
    Color4F color{1, 1, 1, 1};
    bool hasDark = false;
    Color4F dark{0, 0, 0, 1};
    std::string attachmentName;              // "" for none
    const Attachment* attachment = nullptr;  // resolved in the skin, then the default skin
    // Offsets to the attachment's vertex values (see Attachment::deformLength); empty: none.
    std::vector<float> deform;
    int sequenceIndex = -1;  // the frame a sequence key chose; -1: the sequence's setup frame
};

struct IkConstraint {
    float mix = 1, softness = 0;
    int bendDirection = 1;
    bool compress = false, stretch = false;
    bool active = true;
};

struct TransformConstraint {
    std::array<float, 6> mix{1, 1, 1, 1, 1, 1};
    bool active = true;
};

struct PathConstraint {
    float position = 0, spacing = 0, mixRotate = 1, mixX = 1, mixY = 1;
    bool active = true;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

    void setToSetupPose();
    // Bones and constraint states.
    void setBonesToSetupPose();
    // Colours, attachments, deforms, sequence frames and the draw order.
    void setSlotsToSetupPose();

    // Another skin: every slot looks its current attachment name up again, and the skin's bones
    // and constraints become active. False (nothing changes) when there is no skin of that name.
    bool setSkin(const std::string& name);
    const Skin* skin() const { return skin_; }
    // An attachment in the current skin, else in the default skin.
    const Attachment* findAttachment(int slot, const std::string& name) const;
    // A different attachment starts without deform and at its sequence's setup frame.
    void setAttachment(int slot, const std::string& name);

    void updateWorldTransform();

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    std::vector<IkConstraint>& ikConstraints() { return ik_; }
    std::vector<TransformConstraint>& transformConstraints() { return transform_; }
    std::vector<PathConstraint>& pathConstraints() { return path_; }
    // Slot indices, back to front.
    const std::vector<int>& drawOrder() const { return drawOrder_; }
    // An order of every slot (as draw-order keys give); anything else leaves the order as it is.
    void setDrawOrder(const std::vector<int>& order);
    const Bone* findBone(const std::string& name) const;

    // Skeleton-space positions (x, y pairs) of a vertex attachment's vertices as the slot shows
    // it now (its bone or its weights' bones, and the slot's deform when it is for `att`).
    void computeWorldVertices(int slot, const Attachment& att, std::vector<float>& out) const;
    // The sequence frame a slot shows (0 for an attachment without a sequence).
    int sequenceFrame(int slot) const;

    // The four corners (lower-left, lower-right, upper-right, upper-left of the picture) of a
    // slot's region attachment in skeleton space, for a region that may have had whitespace
    // stripped (`region` may be null: the whole picture).
    struct RegionGeometry {
        int width = 0, height = 0, offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    };
    static void regionCorners(const Bone& bone, const Attachment& att, const RegionGeometry* region, Vec2 out[4]);

private:
    void updateBone(int i);
    void updateAppliedFromWorld(int i);
    // Recomputes the world transforms of the marked bones and of everything below them.
    void updateMarked(std::vector<char>& marked);
    void applyIk(int index);
    void applyTransform(int index);
    void applyPath(int index);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
    std::vector<IkConstraint> ik_;
    std::vector<TransformConstraint> transform_;
    std::vector<PathConstraint> path_;
    // Constraints in the order they apply: (kind 0 IK, 1 transform, 2 path; index).
    std::vector<std::pair<int, int>> constraintOrder_;
    std::vector<char> marked_;  // scratch for updateMarked
    const Skin* skin_ = nullptr;
};

// One animation playing (or waiting) on a track.
struct TrackEntry {
    const SkeletonAnimationData* animation = nullptr;
    bool loop = false;
    // While queued: seconds after the previous entry's start at which this one takes over. While
    // current: seconds still to wait before its time starts running.
    float delay = 0;
    float trackTime = 0;  // seconds played
    float timeScale = 1;
    bool started = false;  // has played a step (keys at time 0 have been delivered)

    // Where in the animation the entry is: looping entries wrap, others hold their last pose (an
    // animation without length runs on, for its sequence keys).
    float animationTime() const;
    bool isComplete() const;  // a non-looping entry has reached its end
};

class AnimationState {
public:
    // Called for each event key an update passes, in time order per track, after the update.
    using EventListener = std::function<void(int track, const TrackEntry& entry, const EventKey& event)>;

    // Plays an animation at once on a track, dropping what was queued there.
    TrackEntry* setAnimation(int track, const SkeletonAnimationData* animation, bool loop);
    // Queues an animation after the last one on the track. delay > 0: seconds after the previous
    // entry starts; delay <= 0: when the previous entry ends (a looping one at the end of its
    // current loop), moved by delay. On an empty track the entry starts at once after `delay`.
    TrackEntry* addAnimation(int track, const SkeletonAnimationData* animation, bool loop, float delay);
    void clearTracks();
    void clearTrack(int track);
    TrackEntry* getCurrent(int track);
    const TrackEntry* getCurrent(int track) const;
    size_t queued(int track) const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }
    void setEventListener(EventListener listener) { listener_ = std::move(listener); }

    // Advances every track. Event keys passed on the way go to the listener: a key at time t fires
    // when the entry's time moves from before t to t or later (keys at 0 on the first step), once
    // per loop for looping entries.
    void update(float dt);
    // Poses the skeleton: setup pose, then each track in order (higher tracks win).
    void apply(Skeleton& skeleton) const;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::deque<std::unique_ptr<TrackEntry>> queue;
    };
    struct Fired {
        int track;
        const TrackEntry* entry;
        const EventKey* key;
    };
    Track& track(int index);
    void collectEvents(int track, TrackEntry& entry, float from, float to);
    std::vector<Track> tracks_;
    float timeScale_ = 1;
    EventListener listener_;
    std::vector<Fired> fired_;
    // Entries that ended in this update, kept until their events are delivered.
    std::vector<std::unique_ptr<TrackEntry>> ended_;
};

// Applies one animation at a time in seconds (alpha 1: keyed values replace the pose).
void applyAnimation(const SkeletonAnimationData& animation, Skeleton& skeleton, float time);

// The frame a sequence key shows `elapsed` seconds after the key, for a sequence of `count` frames.
int sequenceFrameAt(const Keyframe& key, float elapsed, int count);

}  // namespace eng
