// A skeleton and its shadow that move in lockstep: the puppy, the bingo monsters, the aliens. Both
// are children of the same layer at the same place, and every animation call goes to both.
#pragma once

#include <string>

#include "engine/math.hpp"

namespace eng {
class Node;
class SkeletonAnimation;
}  // namespace eng

struct SkeletonPair {
    eng::SkeletonAnimation* body = nullptr;
    eng::SkeletonAnimation* shadow = nullptr;

    void setAnimation(int track, const std::string& name, bool loop) const;
    // Queued after the track's current animation. A skeleton that is not there is passed over.
    void addAnimation(int track, const std::string& name, bool loop = false, float delay = 0) const;
    void stopAllActions() const;
};

// How a pair is made and where it joins its layer.
struct SkeletonPairLook {
    std::string body, bodyAtlas;  // the skeleton files: "puppy.json" with "puppy.atlas"
    std::string shadow, shadowAtlas;
    int track = 1;       // the first animation's track
    const char* first = "Idle";
    bool loop = false;
    const char* skin = nullptr;  // set before the first animation when given
    eng::Vec2 at;                // in the layer's space
    eng::Vec2 bodyScale{1, 1};
    eng::Vec2 shadowScale{1, 1};
    int bodyZ = 0;
    int shadowZ = 0;
};

// Makes both skeletons with their first animation and adds them to `layer`, the shadow first so
// that it lies under its body at an equal drawing order.
SkeletonPair addSkeletonPair(eng::Node& layer, const SkeletonPairLook& look);
