/*
 * Builds two skeletons from one look and then sends both the same animation calls, which keeps
 * body and shadow in step. The layer takes over ownership of the two; a SkeletonPair holds bare
 * pointers, so it must not be used after the skeletons are destroyed.
 */
#include "effects/SkeletonPair.hpp"

#include <memory>

#include "engine/node.hpp"
#include "engine/skeleton/skeleton_animation.hpp"

namespace {

// Track, first animation, loop, skin and place come from the shared look, so here the two can
// differ only in their files and scale.
std::shared_ptr<eng::SkeletonAnimation> make(const std::string& json, const std::string& atlas,
                                             const SkeletonPairLook& look, eng::Vec2 scale) {
    auto s = eng::SkeletonAnimation::createWithJsonFile(json, atlas);
    if (look.skin) s->setSkin(look.skin);
    s->setAnimation(look.track, look.first, look.loop);
    s->setPosition(look.at);
    s->setScale(scale.x, scale.y);
    return s;
}

}  // namespace

void SkeletonPair::setAnimation(int track, const std::string& name, bool loop) const {
    for (eng::SkeletonAnimation* s : {body, shadow})
        if (s) s->setAnimation(track, name, loop);
}

void SkeletonPair::addAnimation(int track, const std::string& name, bool loop, float delay) const {
    for (eng::SkeletonAnimation* s : {body, shadow})
        if (s) s->addAnimation(track, name, loop, delay);
}

void SkeletonPair::stopAllActions() const {
    for (eng::SkeletonAnimation* s : {body, shadow})
        if (s) s->stopAllActions();
}

SkeletonPair addSkeletonPair(eng::Node& layer, const SkeletonPairLook& look) {
    auto shadow = make(look.shadow, look.shadowAtlas, look, look.shadowScale);
    auto body = make(look.body, look.bodyAtlas, look, look.bodyScale);
    // The bare pointers are read before the moves below empty the shared ones.
    SkeletonPair pair{body.get(), shadow.get()};
    layer.addChild(std::move(shadow), look.shadowZ);
    layer.addChild(std::move(body), look.bodyZ);
    return pair;
}
