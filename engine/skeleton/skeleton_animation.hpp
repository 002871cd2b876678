// SkeletonAnimation: a node that shows a skeleton from a JSON file and its atlas, plays animations
// on tracks (stepped every frame by the scheduler while it is in the running scene) and draws the
// region attachments of its slots in draw order.
//
// The node's origin is the skeleton's origin; mirror it with a negative scaleX. Its opacity (and
// that of cascading parents) fades every attachment. A JSON or atlas file that is missing or
// malformed logs a warning and gives an empty node that still draws (nothing) and takes every call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/renderer.hpp"
#include "engine/node.hpp"
#include "engine/skeleton/atlas.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

struct Texture;

class SkeletonAnimation : public Node {
public:
    SkeletonAnimation();
    // `scale` multiplies the skeleton's lengths and positions (not the node's scale).
    static std::shared_ptr<SkeletonAnimation> createWithJsonFile(const std::string& jsonFile, const std::string& atlasFile,
                                                                 float scale = 1);

    // The skin used for attachments (besides "default"). An unknown name logs once; false.
    bool setSkin(const std::string& name);
    // Plays an animation on a track at once. An unknown name logs once, changes nothing and gives null.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queues an animation after the track's last one (see AnimationState::addAnimation).
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int track = 0) { return state_.getCurrent(track); }
    void clearTracks() { state_.clearTracks(); }
    void clearTrack(int track = 0) { state_.clearTrack(track); }
    void setTimeScale(float s) { state_.setTimeScale(s); }
    float getTimeScale() const { return state_.getTimeScale(); }

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // True when the files could not be loaded (the node then shows nothing).
    bool isEmpty() const { return empty_; }
    Skeleton& getSkeleton() { return *skeleton_; }
    const Skeleton& getSkeleton() const { return *skeleton_; }
    AnimationState& getState() { return state_; }
    const std::string& getJsonFile() const { return jsonFile_; }
    // Where a bone's origin is in the node's space (the skeleton's space), or (0, 0) without it.
    Vec2 boneWorldPosition(const std::string& bone) const;

    // The bounds of the posed attachments, in the node's own space, and mapped into the parent's
    // (the usual bounding box). A node with nothing to draw has a zero-sized box at its origin.
    Rect getSkeletonBounds() const;
    Rect getBoundingBox() const override;

    void onEnter() override;
    void update(float dt) override;
    void draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) override;

private:
    void pose();

    std::shared_ptr<Skeleton> skeleton_;
    AnimationState state_;
    std::shared_ptr<const Atlas> atlas_;
    std::vector<std::shared_ptr<Texture>> pages_;
    std::string jsonFile_;
    bool empty_ = true;
    // The draw's vertex and index buffers, reused every frame.
    std::vector<Vertex> drawVertices_;
    std::vector<uint16_t> drawIndices_;
};

}  // namespace eng
