// Fuzz target: skeleton JSON loading, posing every animation and queueing on tracks.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/log.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/skeleton/skeleton_data.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogLevel(eng::LogLevel::Off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto d = std::make_shared<eng::SkeletonData>();
    if (!eng::parseSkeletonJson(text, *d, 0.5f)) return 0;
    eng::Skeleton skeleton(d);
    for (const auto& skin : d->skins) skeleton.setSkin(skin.name);
    eng::AnimationState state;
    int track = 0;
    for (const auto& anim : d->animations) {
        for (float t : {0.0f, anim.duration / 3, anim.duration, anim.duration * 2 + 0.1f}) {
            eng::applyAnimation(anim, skeleton, t);
            skeleton.updateWorldTransform();
        }
        state.setAnimation(track % 3, &anim, track % 2 == 0);
        state.addAnimation(track % 3, &anim, true, track % 2 ? -0.5f : 0.25f);
        ++track;
    }
    for (int i = 0; i < 5; ++i) {
        state.update(0.4f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
    }
    eng::Vec2 corners[4];
    for (size_t i = 0; i < skeleton.slots().size(); ++i) {
        const auto* att = skeleton.slots()[i].attachment;
        if (att) eng::Skeleton::regionCorners(skeleton.bones()[d->slots[i].bone], *att, nullptr, corners);
    }
    return 0;
}
