// ADAPTER, to be removed: engine/skeleton/skeleton_data.hpp and engine/actions.hpp both define
// eng::Animation, so no file can include both engine/skeleton/skeleton_animation.hpp and the
// actions. Until one of them is renamed, screens that animate skeletons and run actions make and
// drive their skeletons through these few calls (this file includes only the skeleton side).
// Each call does nothing when the node is not a skeleton.
#pragma once

#include <memory>
#include <string>

#include "engine/node.hpp"

namespace skeleton_calls {

// A SkeletonAnimation node from a Spine JSON file and its atlas.
std::shared_ptr<eng::Node> createWithJsonFile(const std::string& json, const std::string& atlas, float scale = 1);
void setAnimation(eng::Node* skeleton, int track, const std::string& name, bool loop);
void addAnimation(eng::Node* skeleton, int track, const std::string& name, bool loop, float delay = 0);
// The skin used for attachments besides "default"; false (logged) when the skeleton has none of that name.
bool setSkin(eng::Node* skeleton, const std::string& name);
void setTimeScale(eng::Node* skeleton, float scale);
void setToSetupPose(eng::Node* skeleton);

}  // namespace skeleton_calls
