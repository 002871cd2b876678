// SkeletonAnimation: a node that shows a skeleton from a JSON file and its atlas, plays animations
// on tracks (stepped every frame by the scheduler while it is in the running scene), reports their
// event keys to a listener, and draws its slots in draw order:
// region and mesh attachments (image sequences included) with the slot's light and dark colours,
// clipped by clipping attachments.
//
// The node's origin is the skeleton's origin; mirror it with a negative scaleX. Its opacity (and
// that of cascading parents) fades every attachment. A file that is missing or malformed logs a
// warning and gives an empty node that still draws (nothing) and takes every call. What a file
// holds that cannot be shown is logged once per file (see describeUnshown).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/renderer.hpp"
#include "engine/node.hpp"
#include "engine/skeleton/atlas.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/skeleton/skeleton_clipper.hpp"
#include "engine/skeleton/skeleton_data.hpp"

namespace eng {

struct Texture;

// What of a skeleton cannot be shown with this atlas: the parts the runtime reads past (physics
// constraints, unknown attachment or key types; with counts) and the atlas regions that region
// and mesh attachments (and every frame of their sequences) name but the atlas lacks. Empty when
// everything shows.
std::vector<std::string> describeUnshown(const SkeletonData& data, const Atlas& atlas);

class SkeletonAnimation : public Node {
public:
    // Gets each event key as an update passes it: the track, then the key (name, time, values).
    using EventListener = std::function<void(int track, const EventKey& event)>;

    SkeletonAnimation();
    // `scale` multiplies the skeleton's lengths and positions (not the node's scale). A binary
    // skeleton file is refused with a warning that asks for a JSON export.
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
    void setEventListener(EventListener listener);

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
    // The atlas region an attachment shows at a sequence frame (cached), or null.
    const AtlasRegion* regionFor(const Attachment& att, int frame);
    const AtlasRegion* lookUpRegion(const Attachment& att, int frame) const;
    // The picture that gives the dark colour pass of a page (made on first use), or null.
    const Texture* darkPage(int page);
    // Skeleton-space vertices, texture coordinates and triangles of a slot's region or mesh;
    // false when it draws nothing.
    bool attachmentGeometry(int slot, const Attachment& att, const AtlasRegion* region, std::vector<float>& positions,
                            std::vector<Vec2>& uvs, const std::vector<uint16_t>** triangles);

    std::shared_ptr<Skeleton> skeleton_;
    AnimationState state_;
    std::shared_ptr<const Atlas> atlas_;
    std::vector<std::shared_ptr<Texture>> pages_;
    std::vector<std::shared_ptr<Texture>> darkPages_;
    std::vector<char> darkPageTried_;
    std::vector<std::string> pageFiles_;
    // Per attachment id, the regions of its frames (filled on first use).
    std::vector<std::vector<const AtlasRegion*>> regions_;
    std::vector<char> regionsResolved_;
    std::string jsonFile_;
    EventListener eventListener_;
    bool empty_ = true;
    // Scratch buffers reused from frame to frame.
    std::vector<float> positions_;
    std::vector<Vec2> uvs_;
    std::vector<Vertex> meshVerts_, clipped_;
    std::vector<uint16_t> meshIdx_, clippedIdx_;
    SkeletonClipper clipper_;
};

}  // namespace eng
