/*
 * Passes each call on to a skeleton node through one checked downcast, so callers can hold and
 * pass plain node pointers.
 */
#include "menus/SkeletonCalls.hpp"

#include "engine/skeleton/skeleton_animation.hpp"

namespace skeleton_calls {

namespace {
// The cast gives null for a null pointer as well as for a node of another type, so one test of the
// result covers both cases in the functions below.
eng::SkeletonAnimation* as(eng::Node* n) { return dynamic_cast<eng::SkeletonAnimation*>(n); }
}  // namespace

std::shared_ptr<eng::Node> createWithJsonFile(const std::string& json, const std::string& atlas, float scale) {
    return eng::SkeletonAnimation::createWithJsonFile(json, atlas, scale);
}

void setAnimation(eng::Node* skeleton, int track, const std::string& name, bool loop) {
    if (auto* s = as(skeleton)) s->setAnimation(track, name, loop);
}

void addAnimation(eng::Node* skeleton, int track, const std::string& name, bool loop, float delay) {
    if (auto* s = as(skeleton)) s->addAnimation(track, name, loop, delay);
}

bool setSkin(eng::Node* skeleton, const std::string& name) {
    auto* s = as(skeleton);
    return s && s->setSkin(name);
}

void setTimeScale(eng::Node* skeleton, float scale) {
    if (auto* s = as(skeleton)) s->setTimeScale(scale);
}

void setToSetupPose(eng::Node* skeleton) {
    if (auto* s = as(skeleton)) s->setToSetupPose();
}

}  // namespace skeleton_calls
