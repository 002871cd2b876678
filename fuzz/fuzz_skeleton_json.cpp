// Fuzz target: skeleton JSON loading, posing every animation (bones, slots, constraints, deform,
// sequence, draw-order and event keys), queueing on tracks, mesh vertices and clipping.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/log.hpp"
#include "engine/skeleton/skeleton.hpp"
#include "engine/skeleton/skeleton_clipper.hpp"
#include "engine/skeleton/skeleton_data.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    eng::setLogLevel(eng::LogLevel::Off);
    return 0;
}

namespace {

// What the node does with a posed skeleton: corners of regions, vertices of meshes, clipping.
void drawLikeTheNode(const eng::Skeleton& skeleton, const eng::SkeletonData& d) {
    eng::Vec2 corners[4];
    std::vector<float> v;
    // One clipper serves the whole draw order: a clipping attachment sets it up, and the meshes
    // that follow test active(). Meshes drawn earlier are not clipped by it.
    eng::SkeletonClipper clipper;
    std::vector<eng::Vertex> verts, out;
    std::vector<uint16_t> outIdx;
    for (int i : skeleton.drawOrder()) {
        const eng::Attachment* att = skeleton.slots()[size_t(i)].attachment;
        if (!att) continue;
        (void)skeleton.sequenceFrame(i);
        switch (att->type) {
            case eng::AttachmentType::Region:
                eng::Skeleton::regionCorners(skeleton.bones()[size_t(d.slots[size_t(i)].bone)], *att, nullptr, corners);
                break;
            case eng::AttachmentType::Clipping:
                skeleton.computeWorldVertices(i, *att, v);
                clipper.begin(v);
                break;
            case eng::AttachmentType::Mesh:
                skeleton.computeWorldVertices(i, *att, v);
                // v holds x and y in turn, so 8 floats make 4 vertices.
                verts.resize(v.size() / 2);
                for (size_t k = 0; k < verts.size(); ++k) verts[k].pos = {v[2 * k], v[2 * k + 1]};
                if (clipper.active()) {
                    out.clear();
                    outIdx.clear();
                    clipper.clip(verts, att->triangles, out, outIdx);
                }
                break;
            default: skeleton.computeWorldVertices(i, *att, v); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto d = std::make_shared<eng::SkeletonData>();
    if (!eng::parseSkeletonJson(text, *d, 0.5f)) return 0;
    eng::Skeleton skeleton(d);
    for (const auto& skin : d->skins) skeleton.setSkin(skin.name);
    eng::AnimationState state;
    int events = 0;
    state.setEventListener([&](int, const eng::TrackEntry&, const eng::EventKey&) { ++events; });
    int track = 0;
    for (const auto& anim : d->animations) {
        // Samples the start, a third, the end and a time past two full lengths. A 3 s animation is
        // posed at 0, 1, 3 and 6.1 s, and one of length 0 still gets a non-zero time.
        for (float t : {0.0f, anim.duration / 3, anim.duration, anim.duration * 2 + 0.1f}) {
            // The setup pose is restored first so that one sample does not build on the last.
            // World transforms come after the keys, because drawing reads the bones.
            skeleton.setToSetupPose();
            eng::applyAnimation(anim, skeleton, t);
            skeleton.updateWorldTransform();
            drawLikeTheNode(skeleton, *d);
        }
        // Animations share three tracks: the fourth (track = 3) goes back to track 0, where the
        // first was set. Even ones loop and queue with delay 0.25, odd ones play once and queue
        // with -0.5. The tracks are given pointers into d->animations, so that vector must not
        // change while state is in use.
        state.setAnimation(track % 3, &anim, track % 2 == 0);
        state.addAnimation(track % 3, &anim, true, track % 2 ? -0.5f : 0.25f);
        ++track;
    }
    for (int i = 0; i < 5; ++i) {
        state.update(0.4f);
        state.apply(skeleton);
        skeleton.updateWorldTransform();
    }
    drawLikeTheNode(skeleton, *d);
    return 0;
}
