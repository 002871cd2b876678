// A posed skeleton (bones with local and world transforms, slots with colour and attachment) and
// the AnimationState that plays animations on numbered tracks.
//
// Coordinates are the skeleton's own: y up, angles in degrees counter-clockwise, as the editor
// writes them. World transforms are relative to the skeleton's origin.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

struct Bone {
    // Local pose
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: world = (a·x + b·y + worldX, c·x + d·y + worldY)
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    Vec2 localToWorld(Vec2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
};

struct Slot {
    Color4F color{1, 1, 1, 1};
    std::string attachmentName;                   // "" for none
    const RegionAttachment* attachment = nullptr;  // resolved in the skin, then the default skin
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // Another skin: every slot looks its current attachment name up again. False (nothing changes)
    // when there is no skin of that name.
    bool setSkin(const std::string& name);
    const Skin* skin() const { return skin_; }
    // An attachment in the current skin, else in the default skin.
    const RegionAttachment* findAttachment(int slot, const std::string& name) const;
    void setAttachment(int slot, const std::string& name);

    void updateWorldTransform();

    std::vector<Bone>& bones() { return bones_; }
    const std::vector<Bone>& bones() const { return bones_; }
    std::vector<Slot>& slots() { return slots_; }
    const std::vector<Slot>& slots() const { return slots_; }
    // Slot indices, back to front.
    const std::vector<int>& drawOrder() const { return drawOrder_; }
    const Bone* findBone(const std::string& name) const;

    // The four corners (lower-left, lower-right, upper-right, upper-left of the picture) of a
    // slot's region attachment in skeleton space, for a region that may have had whitespace
    // stripped (`region` may be null: the whole picture).
    struct RegionGeometry {
        int width = 0, height = 0, offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    };
    static void regionCorners(const Bone& bone, const RegionAttachment& att, const RegionGeometry* region,
                              Vec2 out[4]);

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    std::vector<int> drawOrder_;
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

    // Where in the animation the entry is: looping entries wrap, others hold their last pose.
    float animationTime() const;
    bool isComplete() const;  // a non-looping entry has reached its end
};

class AnimationState {
public:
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

    void update(float dt);
    // Poses the skeleton: setup pose, then each track in order (higher tracks win).
    void apply(Skeleton& skeleton) const;

private:
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::deque<std::unique_ptr<TrackEntry>> queue;
    };
    Track& track(int index);
    std::vector<Track> tracks_;
    float timeScale_ = 1;
};

// Applies one animation at a time in seconds (alpha 1: keyed values replace the pose).
void applyAnimation(const SkeletonAnimationData& animation, Skeleton& skeleton, float time);

}  // namespace eng
