// Skeleton data as skeleton editors export it (JSON of versions 3.8 and 4.x): bones with their
// inheritance, slots in setup draw order with their light and dark colours, IK, transform and path constraints, skins (the older object form and the array
// form), attachments (regions, meshes with or without weights, linked meshes, bounding boxes,
// paths, points, clipping polygons, image sequences on regions and meshes), events, and animations
// with bone, slot, constraint, deform, sequence, draw-order and event keys. Stateless: any number
// of posed Skeletons share one SkeletonData.
//
// What a file holds that this runtime cannot show (physics constraints, unknown attachment or key
// types) is read past and counted in `unsupported`, so a content check can name it.
#pragma once

#include <array>
#include <cstdint>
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
    bool skinRequired = false;  // active only while the skin lists it
};

struct SlotData {
    std::string name;
    int bone = 0;
    Color4F color{1, 1, 1, 1};
    // Two-colour tint: the dark colour is what black in the picture turns into (light is white's).
    bool hasDark = false;
    Color4F dark{0, 0, 0, 1};
    std::string attachment;  // setup attachment ("" for none)
    SlotBlend blend = SlotBlend::Normal;
};

// An image sequence on a region or mesh: frame i shows the atlas region named path + the number
// (start + i), written with at least `digits` digits ("wing" start 1 digits 2: "wing01", "wing02").
struct AttachmentSequence {
    int count = 0;
    int start = 1;
    int digits = 0;
    int setupIndex = 0;
    std::string frameName(const std::string& path, int index) const;
};

enum class AttachmentType : uint8_t { Region, Mesh, BoundingBox, Path, Point, Clipping };

// One attachment of a skin. Fields that a type does not use stay at their defaults.
//
// Vertex attachments (mesh, bounding box, path, clipping) keep their vertices in one of two forms:
//  - unweighted: `vertices` holds x, y per vertex in the slot bone's space;
//  - weighted: `bones` holds, per vertex, the number of bones n followed by n bone indices, and
//    `vertices` holds, per (vertex, bone) pair in the same order, the vertex's position in that
//    bone's space and its weight (x, y, w). The vertex is the weighted sum of where each bone puts
//    its position.
// Deform keys and a slot's deform hold offsets to these positions: 2 per vertex (unweighted) or 2
// per (vertex, bone) pair (weighted); see deformLength().
struct Attachment {
    AttachmentType type = AttachmentType::Region;
    int id = -1;  // unique within its SkeletonData
    std::string name;
    std::string path;  // atlas region of regions and meshes (the name when the file gives none)
    Color4F color{1, 1, 1, 1};

    // Region: a picture placed on the bone. Angles in degrees, counter-clockwise.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;

    // Vertex attachments.
    int vertexCount = 0;
    std::vector<float> vertices;
    std::vector<int> bones;  // empty: unweighted
    bool weighted() const { return !bones.empty(); }
    int deformLength() const { return weighted() ? int(vertices.size() / 3) * 2 : vertexCount * 2; }

    // Mesh: texture coordinates (0..1 over the region's original picture, v downwards), triangles
    // as vertex index triples, and how many vertices (the first ones) make the outline.
    std::vector<float> uvs;
    std::vector<uint16_t> triangles;
    int hull = 0;
    // The attachment whose deform and sequence keys this one follows: itself, or for a linked mesh
    // that inherits its parent's keys, the parent.
    int timelineId = -1;

    // Path: a chain of cubic Bézier curves; per point three vertices (handle in, point, handle out).
    bool closed = false;
    bool constantSpeed = true;

    // Clipping: drawing is clipped to the polygon from this slot up to and including `endSlot`
    // (-1: to the end of the draw order).
    int endSlot = -1;

    std::optional<AttachmentSequence> sequence;
};

struct Skin {
    std::string name;
    std::map<std::pair<int, std::string>, Attachment> attachments;  // (slot index, attachment name)
    // Bones and constraints that are active only while this skin is on.
    std::vector<int> bones, ikConstraints, transformConstraints, pathConstraints;
    const Attachment* find(int slot, const std::string& name) const;
};

// What every constraint has: its name, its place in the order the constraints apply, whether only
// a skin that lists it makes it active, and the bones it changes.
struct ConstraintData {
    std::string name;
    int order = 0;
    bool skinRequired = false;
    std::vector<int> bones;
};

struct IkConstraintData : ConstraintData {
    // bones: one bone, or a parent and its child
    int target = 0;
    float mix = 1;        // 0: the animated rotation, 1: the bone points at (reaches) the target
    float softness = 0;   // two bones: how far before full reach the arm begins to slow
    int bendDirection = 1;  // two bones: +1 bends the child counter-clockwise, -1 clockwise
    bool compress = false;  // one bone: shorten it to the target
    bool stretch = false;   // lengthen the (parent) bone to reach a target out of reach
    bool uniform = false;   // one bone: compress and stretch scale y as well
};

struct TransformConstraintData : ConstraintData {
    int target = 0;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    // Mixes in the order rotate, x, y, scale x, scale y, shear y.
    std::array<float, 6> mix{1, 1, 1, 1, 1, 1};
    bool local = false;     // match the target's local transform instead of its world transform
    bool relative = false;  // add the target's transform instead of matching it
};

enum class PathPositionMode { Fixed, Percent };
enum class PathSpacingMode { Length, Fixed, Percent, Proportional };
enum class PathRotateMode { Tangent, Chain, ChainScale };

struct PathConstraintData : ConstraintData {
    int targetSlot = 0;  // the slot whose path attachment the bones follow
    PathPositionMode positionMode = PathPositionMode::Percent;
    PathSpacingMode spacingMode = PathSpacingMode::Length;
    PathRotateMode rotateMode = PathRotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0;
    float mixRotate = 1, mixX = 1, mixY = 1;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audio;
    float volume = 1, balance = 0;
};

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

inline constexpr int kMaxChannels = 7;

struct Keyframe {
    float time = 0;
    std::array<float, kMaxChannels> values{};
    CurveType curve = CurveType::Linear;  // towards the next key
    // Bezier control points per value, in (seconds, value) units: x1, y1, x2, y2.
    std::array<std::array<float, 4>, kMaxChannels> bezier{};
    std::optional<std::string> attachment;  // attachment keys: the name, or none
    // IK keys: bend direction (±1), compress, stretch. Sequence keys: the mode. Inherit keys: the mode.
    int flags = 0;
    // Deform keys: the offsets of the vertex values from index `firstOffset` on; the values
    // before and after are 0.
    int firstOffset = 0;
    std::vector<float> offsets;
    float offsetAt(size_t i) const {
        size_t j = i - size_t(firstOffset);
        return i >= size_t(firstOffset) && j < offsets.size() ? offsets[j] : 0.0f;
    }
};

enum class TimelineKind {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY,  // bones
    InheritKey,                                                                                   // bones
    Color, Rgb, Alpha, Rgba2, Rgb2, Attachment, Deform, SequenceKey,                              // slots
    Ik, Transform, PathPosition, PathSpacing, PathMix,                                            // constraints
};

// Sequence key modes. Frame numbers count from the key's index, one frame per `delay` seconds.
enum class SequenceMode { Hold, Once, Loop, Pingpong, OnceReverse, LoopReverse, PingpongReverse };

// IK key flags.
inline constexpr int kIkBendNegative = 1, kIkCompress = 2, kIkStretch = 4;

struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int target = 0;      // bone, slot or constraint index
    int attachment = -1;  // deform and sequence keys: the attachment id they belong to
    int channels = 1;    // values per key
    std::vector<Keyframe> keys;  // in time order

    bool isBoneTimeline() const { return kind <= TimelineKind::InheritKey; }
    bool isSlotTimeline() const { return kind >= TimelineKind::Color && kind <= TimelineKind::SequenceKey; }
    // The values at `time` (before the first key: the first key's values). Rotation keys of 3.x
    // files, which turn the short way between keys, are unwound into a continuous run on loading.
    std::array<float, kMaxChannels> sample(float time) const;
    // The key in force at `time` (the last one at or before it), or null before the first.
    const Keyframe* keyAt(float time) const;
    // For keys that blend between whole arrays (deform): the key in force, the next key (or null)
    // and how far along the curve the time is, 0..1.
    const Keyframe* segment(float time, const Keyframe** next, float* fraction) const;
};

// A draw-order key: the slot indices back to front, or empty for the setup order.
struct DrawOrderKey {
    float time = 0;
    std::vector<int> order;
};

struct EventKey {
    float time = 0;
    int event = 0;  // index into SkeletonData::events
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;
    std::vector<DrawOrderKey> drawOrder;  // in time order
    std::vector<EventKey> events;          // in time order
};

struct SkeletonData {
    std::string version;  // "3.8.99", "4.1.23"; may be empty
    int majorVersion = 3;
    int minorVersion = 8;
    float x = 0, y = 0, width = 0, height = 0;  // setup-pose bounds as the editor wrote them
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<Skin> skins;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;
    std::vector<EventData> events;
    std::vector<SkeletonAnimationData> animations;
    // What the file holds that is not shown, with how often ("physics constraint": 2, ...).
    std::map<std::string, int> unsupported;
    int attachmentCount = 0;  // ids run from 0 to attachmentCount - 1

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    int findEvent(const std::string& name) const;
    const Skin* findSkin(const std::string& name) const;
    const Skin* defaultSkin() const { return findSkin("default"); }
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
    // Does the version (as written in the file) come before major.minor?
    bool versionBefore(int major, int minor) const {
        return majorVersion < major || (majorVersion == major && minorVersion < minor);
    }
};

// Parses skeleton JSON; lengths and positions are multiplied by `scale`. Returns false (with a
// reason) for text that is not JSON, has no bones, or whose bones and slots do not fit together
// (a parent or bone that does not exist); `out` is then left empty.
bool parseSkeletonJson(const std::string& text, SkeletonData& out, float scale = 1, std::string* error = nullptr);

// Binary skeletons (.skel) are not read: always false, with a reason that asks for a JSON export.
bool parseSkeletonBinary(const std::string& bytes, SkeletonData& out, float scale = 1, std::string* error = nullptr);

// A skeleton file by its content: JSON (it starts with '{' after white space), else binary.
bool parseSkeletonFile(const std::string& content, SkeletonData& out, float scale = 1, std::string* error = nullptr);

// The value of a cubic Bézier from (x0, y0) to (x3, y3) at x, for x within [x0, x3].
float bezierValueAt(float x, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3);

// The draw order a key's offsets give: each listed slot (in setup order) moves `offset` places from
// its setup position; the other slots keep their order and fill the places left free. Empty when
// the offsets do not fit (a slot twice, a place outside the order or taken twice).
std::vector<int> drawOrderFromOffsets(int slotCount, const std::vector<std::pair<int, int>>& slotOffsets);

}  // namespace eng
