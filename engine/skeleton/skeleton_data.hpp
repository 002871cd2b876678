// Skeleton data read from the JSON that skeleton editors export (versions 3.8 and 4.x): bones with
// their inheritance, slots in setup draw order, skins (the older object form and the array form),
// region attachments, and animations with bone timelines (rotate, translate, scale, shear and their
// single-axis forms), slot attachment timelines and slot colour timelines. Stateless: any number of
// posed Skeletons share one SkeletonData.
//
// Other attachment types (meshes, bounding boxes, paths, points, clipping), constraints, events and
// draw-order keys are read past and have no effect.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math.hpp"

namespace eng {

// What a bone takes from its parent.
enum class Inherit { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };
enum class SlotBlend { Normal, Additive, Multiply, Screen };

struct BoneData {
    std::string name;
    int parent = -1;  // index of the parent bone; -1 for the root
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    Inherit inherit = Inherit::Normal;
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color4F color{1, 1, 1, 1};
    std::string attachment;  // setup attachment ("" for none)
    SlotBlend blend = SlotBlend::Normal;
};

// A picture fixed to a bone. Angles in degrees, counter-clockwise (the editors' convention).
struct RegionAttachment {
    std::string name;
    std::string path;  // the atlas region
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color4F color{1, 1, 1, 1};
};

struct Skin {
    std::string name;
    std::map<std::pair<int, std::string>, RegionAttachment> attachments;  // (slot index, attachment name)
    const RegionAttachment* find(int slot, const std::string& name) const;
};

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

struct Keyframe {
    float time = 0;
    std::array<float, 4> values{};
    CurveType curve = CurveType::Linear;  // towards the next key
    // Bezier control points per value, in (seconds, value) units: x1, y1, x2, y2.
    std::array<std::array<float, 4>, 4> bezier{};
    std::optional<std::string> attachment;  // attachment keys: the name, or none
};

enum class TimelineKind {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY,  // bones
    Color, Rgb, Alpha, Attachment,                                                           // slots
};

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0;    // bone or slot index
    int channels = 1;  // values per key
    std::vector<Keyframe> keys;  // in time order

    bool isBoneTimeline() const { return kind < TimelineKind::Color; }
    // The values at `time` (before the first key: the first key's values). Rotation keys of 3.x
    // files, which turn the short way between keys, are unwound into a continuous run on loading.
    std::array<float, 4> sample(float time) const;
    // Attachment keys: the key in force at `time`, or null before the first.
    const Keyframe* keyAt(float time) const;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
};

struct SkeletonData {
    std::string version;  // "3.8.99", "4.1.23"; may be empty
    int majorVersion = 3;
    float x = 0, y = 0, width = 0, height = 0;  // setup-pose bounds as the editor wrote them
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<SkeletonAnimationData> animations;

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Skin* defaultSkin() const { return findSkin("default"); }
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
};

// Parses skeleton JSON; lengths and positions are multiplied by `scale`. Returns false (with a
// reason) for text that is not JSON, has no bones, or whose bones and slots do not fit together
// (a parent or bone that does not exist); `out` is then left empty.
bool parseSkeletonJson(const std::string& text, SkeletonData& out, float scale = 1, std::string* error = nullptr);

// The value of a cubic Bézier from (x0, y0) to (x3, y3) at x, for x within [x0, x3].
float bezierValueAt(float x, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

}  // namespace eng
