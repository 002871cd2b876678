#include "engine/skeleton/skeleton.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

float rad(float deg) { return deg * kPi / 180.0f; }
float deg(float r) { return r * 180.0f / kPi; }
// The same angle within [-180, 180] (degrees) or [-π, π] (radians).
float wrapDeg(float a) { return std::remainder(a, 360.0f); }
float wrapRad(float a) { return std::remainder(a, 2 * kPi); }

// A 2 × 2 matrix mapping (x, y) to (a·x + b·y, c·x + d·y): the linear part of a bone transform.
struct Mat2 {
    float a = 1, b = 0, c = 0, d = 1;
    Vec2 operator*(Vec2 p) const { return {a * p.x + b * p.y, c * p.x + d * p.y}; }
    Mat2 operator*(const Mat2& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d, c * m.a + d * m.c, c * m.b + d * m.d};
    }
    float det() const { return a * d - b * c; }
    bool invert(Mat2& out) const {
        float dt = det();
        if (!std::isfinite(dt) || std::fabs(dt) < 1e-12f) return false;
        out = {d / dt, -b / dt, -c / dt, a / dt};
        return true;
    }
};

Mat2 worldLinear(const Bone& b) { return {b.a, b.b, b.c, b.d}; }

// A bone's own linear part from rotation, shear and scale: the x axis turned by rotation + shearX
// and scaled by scaleX, the y axis turned by rotation + 90° + shearY and scaled by scaleY.
Mat2 localLinear(float rotation, float shearX, float shearY, float scaleX, float scaleY) {
    float rx = rad(rotation + shearX), ry = rad(rotation + 90 + shearY);
    return {std::cos(rx) * scaleX, std::cos(ry) * scaleY, std::sin(rx) * scaleX, std::sin(ry) * scaleY};
}

// The parent's linear part as a child with this inheritance takes it.
Mat2 inheritedFrom(const Mat2& parent, Inherit inherit) {
    Mat2 p = parent;
    float sx = std::sqrt(p.a * p.a + p.c * p.c), sy = std::sqrt(p.b * p.b + p.d * p.d);
    switch (inherit) {
        case Inherit::Normal: break;
        case Inherit::OnlyTranslation: p = {1, 0, 0, 1}; break;
        case Inherit::NoRotationOrReflection: p = {sx, 0, 0, sy}; break;
        case Inherit::NoScale:
        case Inherit::NoScaleOrReflection: {
            bool reflected = p.det() < 0;
            p.a = sx > 0 ? p.a / sx : 1;
            p.c = sx > 0 ? p.c / sx : 0;
            p.b = sy > 0 ? p.b / sy : 0;
            p.d = sy > 0 ? p.d / sy : 1;
            if (inherit == Inherit::NoScaleOrReflection && reflected) p.b = -p.b, p.d = -p.d;
            break;
        }
    }
    return p;
}

// Turns both axes of a bone's world transform by `angle` radians.
void rotateWorld(Bone& b, float angle) {
    float cs = std::cos(angle), sn = std::sin(angle);
    float a = b.a, c = b.c, bb = b.b, d = b.d;
    b.a = cs * a - sn * c;
    b.c = sn * a + cs * c;
    b.b = cs * bb - sn * d;
    b.d = sn * bb + cs * d;
}

}  // namespace

// --- Skeleton -------------------------------------------------------------------------------------

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) data_ = std::make_shared<SkeletonData>();
    bones_.resize(data_->bones.size());
    slots_.resize(data_->slots.size());
    ik_.resize(data_->ikConstraints.size());
    transform_.resize(data_->transformConstraints.size());
    path_.resize(data_->pathConstraints.size());
    // One order for the three kinds; ties keep IK, then transform, then path constraints, each in
    // file order.
    for (size_t i = 0; i < ik_.size(); ++i) constraintOrder_.push_back({0, int(i)});
    for (size_t i = 0; i < transform_.size(); ++i) constraintOrder_.push_back({1, int(i)});
    for (size_t i = 0; i < path_.size(); ++i) constraintOrder_.push_back({2, int(i)});
    auto orderOf = [this](const std::pair<int, int>& c) {
        switch (c.first) {
            case 0: return data_->ikConstraints[c.second].order;
            case 1: return data_->transformConstraints[c.second].order;
            default: return data_->pathConstraints[c.second].order;
        }
    };
    std::stable_sort(constraintOrder_.begin(), constraintOrder_.end(),
                     [&](const auto& x, const auto& y) { return orderOf(x) < orderOf(y); });
    setSkin("");  // activity of skin bones and constraints without a skin
    setToSetupPose();
    updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->bones[i];
        Bone& b = bones_[i];
        b.x = d.x;
        b.y = d.y;
        b.rotation = d.rotation;
        b.scaleX = d.scaleX;
        b.scaleY = d.scaleY;
        b.shearX = d.shearX;
        b.shearY = d.shearY;
        b.inherit = d.inherit;
    }
    for (size_t i = 0; i < ik_.size(); ++i) {
        const IkConstraintData& d = data_->ikConstraints[i];
        IkConstraint& c = ik_[i];
        c.mix = d.mix;
        c.softness = d.softness;
        c.bendDirection = d.bendDirection;
        c.compress = d.compress;
        c.stretch = d.stretch;
    }
    for (size_t i = 0; i < transform_.size(); ++i) transform_[i].mix = data_->transformConstraints[i].mix;
    for (size_t i = 0; i < path_.size(); ++i) {
        const PathConstraintData& d = data_->pathConstraints[i];
        PathConstraint& c = path_[i];
        c.position = d.position;
        c.spacing = d.spacing;
        c.mixRotate = d.mixRotate;
        c.mixX = d.mixX;
        c.mixY = d.mixY;
    }
}

void Skeleton::setSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        const SlotData& d = data_->slots[i];
        Slot& s = slots_[i];
        drawOrder_[i] = static_cast<int>(i);
        s.color = d.color;
        s.hasDark = d.hasDark;
        s.dark = d.dark;
        s.deform.clear();
        s.sequenceIndex = -1;
        setAttachment(static_cast<int>(i), d.attachment);
    }
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* s = nullptr;
    if (!name.empty()) {
        s = data_->findSkin(name);
        if (!s) return false;
    }
    skin_ = s;
    // Listed by the skin or by the default skin.
    const Skin* def = data_->defaultSkin();
    auto listed = [&](std::vector<int> Skin::*list, int i) {
        for (const Skin* k : {s, def})
            if (k && std::find((k->*list).begin(), (k->*list).end(), i) != (k->*list).end()) return true;
        return false;
    };
    // Skin bones are active while the skin (or the default skin) lists them, and their children
    // only while they are.
    for (size_t i = 0; i < bones_.size(); ++i) {
        const BoneData& d = data_->bones[i];
        bool on = !d.skinRequired || listed(&Skin::bones, int(i));
        if (d.parent >= 0 && !bones_[d.parent].active) on = false;
        bones_[i].active = on;
    }
    // A constraint is active while its skin condition holds and all its bones (and target) are.
    auto active = [&](const ConstraintData& c, std::vector<int> Skin::*list, size_t index, int target) {
        if (c.skinRequired && !listed(list, int(index))) return false;
        for (int b : c.bones)
            if (!bones_[b].active) return false;
        return target < 0 || bones_[target].active;
    };
    for (size_t i = 0; i < ik_.size(); ++i) {
        const auto& d = data_->ikConstraints[i];
        ik_[i].active = active(d, &Skin::ikConstraints, i, d.target);
    }
    for (size_t i = 0; i < transform_.size(); ++i) {
        const auto& d = data_->transformConstraints[i];
        transform_[i].active = active(d, &Skin::transformConstraints, i, d.target);
    }
    for (size_t i = 0; i < path_.size(); ++i) {
        const auto& d = data_->pathConstraints[i];
        path_[i].active = active(d, &Skin::pathConstraints, i, data_->slots[d.targetSlot].bone);
    }
    for (size_t i = 0; i < slots_.size(); ++i) setAttachment(static_cast<int>(i), slots_[i].attachmentName);
    return true;
}

const Attachment* Skeleton::findAttachment(int slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (const Attachment* a = skin_->find(slot, name)) return a;
    if (const Skin* def = data_->defaultSkin()) return def->find(slot, name);
    return nullptr;
}

void Skeleton::setAttachment(int slot, const std::string& name) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size())) return;
    Slot& s = slots_[slot];
    const Attachment* a = findAttachment(slot, name);
    s.attachmentName = name;
    if (a != s.attachment) {
        // A deform or frame of one attachment means nothing to another, unless both follow the
        // same keys (a linked mesh and its parent).
        if (!a || !s.attachment || a->timelineId != s.attachment->timelineId) {
            s.deform.clear();
            s.sequenceIndex = -1;
        }
        s.attachment = a;
    }
}

void Skeleton::setDrawOrder(const std::vector<int>& order) {
    if (order.size() != slots_.size()) return;
    drawOrder_ = order;
}

const Bone* Skeleton::findBone(const std::string& name) const {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[i];
}

// --- world transforms ---------------------------------------------------------------------------------

void Skeleton::updateBone(int i) {
    Bone& b = bones_[i];
    const BoneData& d = data_->bones[i];
    Mat2 local = localLinear(b.arotation, b.ashearX, b.ashearY, b.ascaleX, b.ascaleY);
    if (d.parent < 0) {
        b.a = local.a, b.b = local.b, b.c = local.c, b.d = local.d;
        b.worldX = b.ax;
        b.worldY = b.ay;
        return;
    }
    const Bone& p = bones_[d.parent];
    b.worldX = p.a * b.ax + p.b * b.ay + p.worldX;
    b.worldY = p.c * b.ax + p.d * b.ay + p.worldY;
    Mat2 w = inheritedFrom(worldLinear(p), b.inherit) * local;
    b.a = w.a, b.b = w.b, b.c = w.c, b.d = w.d;
}

// The applied pose that gives the bone's current world transform: the inverse of updateBone. The
// position comes back through the parent's full transform; the linear part through what the bone
// inherits, and is split into rotation, scale and shear y (shear x is folded into the rotation).
void Skeleton::updateAppliedFromWorld(int i) {
    Bone& b = bones_[i];
    const BoneData& d = data_->bones[i];
    Mat2 w = worldLinear(b), local = w;
    if (d.parent < 0) {
        b.ax = b.worldX;
        b.ay = b.worldY;
    } else {
        const Bone& p = bones_[d.parent];
        Mat2 pinv, inhInv;
        if (!worldLinear(p).invert(pinv) || !inheritedFrom(worldLinear(p), b.inherit).invert(inhInv)) return;
        Vec2 pos = pinv * Vec2(b.worldX - p.worldX, b.worldY - p.worldY);
        b.ax = pos.x;
        b.ay = pos.y;
        local = inhInv * w;
    }
    float sx = std::sqrt(local.a * local.a + local.c * local.c);
    b.ashearX = 0;
    if (sx > 1e-6f) {
        float r = std::atan2(local.c, local.a);
        float sy = local.det() / sx;
        b.arotation = deg(r);
        b.ascaleX = sx;
        b.ascaleY = sy;
        // The y axis divided by its signed scale points at rotation + 90° + shear y.
        float yAngle = std::fabs(sy) > 1e-6f ? std::atan2(local.d / sy, local.b / sy) : r + kPi / 2;
        b.ashearY = wrapDeg(deg(yAngle - r) - 90);
    } else {
        b.arotation = 0;
        b.ascaleX = 0;
        b.ascaleY = std::sqrt(local.b * local.b + local.d * local.d);
        b.ashearY = wrapDeg(deg(std::atan2(local.d, local.b)) - 90);
    }
}

void Skeleton::updateMarked(std::vector<char>& marked) {
    // Bones come after their parents: one pass in order reaches every descendant.
    for (size_t i = 0; i < bones_.size(); ++i) {
        int parent = data_->bones[i].parent;
        if (parent >= 0 && marked[parent]) marked[i] = 1;
        if (marked[i]) updateBone(int(i));
    }
}

void Skeleton::updateWorldTransform() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        b.ax = b.x, b.ay = b.y, b.arotation = b.rotation, b.ascaleX = b.scaleX, b.ascaleY = b.scaleY;
        b.ashearX = b.shearX, b.ashearY = b.shearY;
        updateBone(int(i));
    }
    for (auto [kind, index] : constraintOrder_) {
        switch (kind) {
            case 0:
                if (ik_[index].active) applyIk(index);
                break;
            case 1:
                if (transform_[index].active) applyTransform(index);
                break;
            default:
                if (path_[index].active) applyPath(index);
                break;
        }
    }
}

// --- IK -------------------------------------------------------------------------------------------------
//
// One bone: the bone turns so that its x axis points at the target. The target is taken into the
// space the bone's rotation acts in (its parent's linear part as the bone inherits it); there its
// direction is the wanted rotation + shear x. With compress or stretch the bone's x scale also
// changes by the ratio of the target's distance to the bone's length in that space.
//
// Two bones (a parent and its child): in the parent's rotation space the parent's origin, the
// child's origin (at distance a) and the child's tip (at distance b from the child's origin) form
// a triangle with the target at distance d. The law of cosines gives the angle at the parent,
// α = acos((a² + d² − b²) / 2ad); the parent points α away from the target line, to the side
// that makes the child's turn follow the bend direction. The child then points at the target.
// Out of reach (d ≥ a + b) both point straight at it. Softness s eases the last stretch: from
// a + b − s on, a distance x past that point counts as x − x²/4s (the slope falls from 1 to 0),
// so the arm straightens fully only when the target is s beyond its reach. Stretch instead
// lengthens the parent (its x scale) to reach a target out of range.
//
// Mix blends each bone's rotation (and scale) between the animated one (0) and the one the
// constraint asks for (1).

void Skeleton::applyIk(int index) {
    const IkConstraintData& cd = data_->ikConstraints[index];
    const IkConstraint& st = ik_[index];
    if (!(st.mix != 0)) return;
    Vec2 target = bones_[cd.target].worldPosition();
    std::vector<char>& marked = marked_;
    marked.assign(bones_.size(), 0);

    auto inheritedFor = [this](int i) {
        int parent = data_->bones[i].parent;
        return parent < 0 ? Mat2{} : inheritedFrom(worldLinear(bones_[parent]), bones_[i].inherit);
    };
    auto oneBone = [&](int i, bool compress, bool stretch, bool uniform) {
        Bone& b = bones_[i];
        Mat2 inv;
        if (!inheritedFor(i).invert(inv)) return;
        Vec2 dir = inv * (target - b.worldPosition());
        if (dir.x == 0 && dir.y == 0) return;
        float want = deg(std::atan2(dir.y, dir.x)) - b.ashearX;
        b.arotation += wrapDeg(want - b.arotation) * st.mix;
        float reach = data_->bones[i].length * std::fabs(b.ascaleX);
        if ((compress || stretch) && reach > 1e-5f) {
            float ratio = dir.length() / reach;
            if ((compress && ratio < 1) || (stretch && ratio > 1)) {
                float f = 1 + (ratio - 1) * st.mix;
                b.ascaleX *= f;
                if (uniform) b.ascaleY *= f;
            }
        }
        marked.assign(bones_.size(), 0);
        marked[i] = 1;
        updateMarked(marked);
    };

    if (cd.bones.size() == 1) {
        oneBone(cd.bones[0], st.compress, st.stretch, cd.uniform);
        return;
    }
    int pi = cd.bones[0], ci = cd.bones[1];
    if (data_->bones[ci].parent != pi) {  // not a parent and its child: aim each at the target
        oneBone(pi, false, false, false);
        oneBone(ci, false, false, false);
        return;
    }
    Bone& p = bones_[pi];
    Bone& c = bones_[ci];
    Mat2 q = inheritedFor(pi), qinv;
    if (!q.invert(qinv)) return;
    Vec2 t = qinv * (target - p.worldPosition());
    float dist = t.length();
    float childLength = data_->bones[ci].length;

    // The parent's linear part before its rotation, the child's origin and tip in that space.
    Mat2 m;
    Vec2 mc;
    float a = 0, b = 0;
    auto measure = [&] {
        m = localLinear(0, p.ashearX, p.ashearY, p.ascaleX, p.ascaleY);
        mc = m * Vec2(c.ax, c.ay);
        a = mc.length();
        Mat2 lc = localLinear(c.arotation, c.ashearX, c.ashearY, c.ascaleX, c.ascaleY);
        b = (m * (lc * Vec2(childLength, 0))).length();
    };
    measure();
    if (a < 1e-5f) {  // the child sits on the parent's origin: only the child can reach
        oneBone(ci, false, false, false);
        return;
    }
    float reach = a + b;
    float effective = dist;
    if (st.stretch && dist > reach && reach > 1e-5f) {
        p.ascaleX *= 1 + (dist / reach - 1) * st.mix;
        measure();
    } else if (st.softness > 0 && dist > reach - st.softness) {
        float s = st.softness, x = dist - (reach - s);
        effective = reach - s + (x < 2 * s ? x - x * x / (4 * s) : s);
    }
    Vec2 tEff = dist > 1e-6f ? t * (effective / dist) : t;
    float alpha = 0;
    if (effective > 1e-6f) {
        float cosA = (a * a + effective * effective - b * b) / (2 * a * effective);
        alpha = std::acos(std::clamp(cosA, -1.0f, 1.0f));
    }
    // A parent that mirrors its child turns the bend around.
    int bend = m.det() < 0 ? -st.bendDirection : st.bendDirection;
    float parentWant = deg(std::atan2(tEff.y, tEff.x) - float(bend) * alpha - std::atan2(mc.y, mc.x));
    // The child aims at the (eased) target from where the parent's wanted rotation puts it.
    Mat2 wp = q * localLinear(parentWant, p.ashearX, p.ashearY, p.ascaleX, p.ascaleY);
    Vec2 childPos = p.worldPosition() + wp * Vec2(c.ax, c.ay);
    Mat2 cinv;
    float childWant = c.arotation;
    if (inheritedFrom(wp, c.inherit).invert(cinv)) {
        Vec2 dc = cinv * (p.worldPosition() + q * tEff - childPos);
        if (dc.x != 0 || dc.y != 0) childWant = deg(std::atan2(dc.y, dc.x)) - c.ashearX;
    }
    p.arotation += wrapDeg(parentWant - p.arotation) * st.mix;
    c.arotation += wrapDeg(childWant - c.arotation) * st.mix;
    marked[pi] = 1;
    updateMarked(marked);
}

// --- transform constraints -----------------------------------------------------------------------
//
// World mode: each bone's world transform moves towards the target's: its x axis turns towards the
// target's x axis (plus the rotation offset), its origin towards the target's point at the (x, y)
// offset, its axis lengths towards the target's (plus the scale offsets), and the angle between
// its axes towards the target's (plus the shear offset); each by its mix. Relative world mode adds
// the target's rotation, position, scale change and shear instead. Local modes do the same with
// the local (applied) values. The bone's applied pose is then derived from its new world transform
// so that everything below it follows.

void Skeleton::applyTransform(int index) {
    const TransformConstraintData& cd = data_->transformConstraints[index];
    const auto& mix = transform_[index].mix;
    const Bone& t = bones_[cd.target];
    std::vector<char>& marked = marked_;
    for (int bi : cd.bones) {
        Bone& b = bones_[bi];
        if (cd.local) {
            if (cd.relative) {
                b.arotation += (t.arotation + cd.offsetRotation) * mix[0];
                b.ax += (t.ax + cd.offsetX) * mix[1];
                b.ay += (t.ay + cd.offsetY) * mix[2];
                b.ascaleX *= 1 + (t.ascaleX - 1 + cd.offsetScaleX) * mix[3];
                b.ascaleY *= 1 + (t.ascaleY - 1 + cd.offsetScaleY) * mix[4];
                b.ashearY += (t.ashearY + cd.offsetShearY) * mix[5];
            } else {
                b.arotation += wrapDeg(t.arotation + cd.offsetRotation - b.arotation) * mix[0];
                b.ax += (t.ax + cd.offsetX - b.ax) * mix[1];
                b.ay += (t.ay + cd.offsetY - b.ay) * mix[2];
                b.ascaleX += (t.ascaleX + cd.offsetScaleX - b.ascaleX) * mix[3];
                b.ascaleY += (t.ascaleY + cd.offsetScaleY - b.ascaleY) * mix[4];
                b.ashearY += wrapDeg(t.ashearY + cd.offsetShearY - b.ashearY) * mix[5];
            }
        } else {
            // A mirrored target turns its offsets the other way.
            float flip = (t.a * t.d - t.b * t.c) < 0 ? -1.0f : 1.0f;
            float targetAngle = std::atan2(t.c, t.a);
            if (mix[0] != 0) {
                float offset = rad(cd.offsetRotation) * flip;
                float turn = cd.relative ? targetAngle + offset : wrapRad(targetAngle + offset - std::atan2(b.c, b.a));
                rotateWorld(b, turn * mix[0]);
            }
            if (mix[1] != 0 || mix[2] != 0) {
                Vec2 p = t.localToWorld({cd.offsetX, cd.offsetY});
                if (cd.relative) {
                    b.worldX += p.x * mix[1];
                    b.worldY += p.y * mix[2];
                } else {
                    b.worldX += (p.x - b.worldX) * mix[1];
                    b.worldY += (p.y - b.worldY) * mix[2];
                }
            }
            auto scaleAxis = [&](float& x, float& y, float targetLength, float offset, float m) {
                float len = std::sqrt(x * x + y * y);
                if (m == 0 || len < 1e-6f) return;
                float want = cd.relative ? len * (1 + (targetLength - 1 + offset) * m)
                                         : len + (targetLength + offset - len) * m;
                x *= want / len;
                y *= want / len;
            };
            scaleAxis(b.a, b.c, std::sqrt(t.a * t.a + t.c * t.c), cd.offsetScaleX, mix[3]);
            scaleAxis(b.b, b.d, std::sqrt(t.b * t.b + t.d * t.d), cd.offsetScaleY, mix[4]);
            if (mix[5] != 0) {
                float bx = std::atan2(b.c, b.a);
                float between = wrapRad(std::atan2(b.d, b.b) - bx);
                float targetBetween = wrapRad(std::atan2(t.d, t.b) - targetAngle);
                float offset = rad(cd.offsetShearY) * flip;
                float change = cd.relative ? (targetBetween - kPi / 2 + offset) : wrapRad(targetBetween + offset - between);
                float yAngle = bx + between + change * mix[5];
                float len = std::sqrt(b.b * b.b + b.d * b.d);
                b.b = std::cos(yAngle) * len;
                b.d = std::sin(yAngle) * len;
            }
            updateAppliedFromWorld(bi);
        }
        marked.assign(bones_.size(), 0);
        marked[bi] = 1;
        updateMarked(marked);
    }
}

// --- path constraints ---------------------------------------------------------------------------------
//
// The target slot's path attachment is a chain of cubic Bézier curves: per point three vertices
// (handle in, point, handle out); curve k runs from point k with its out handle to point k + 1
// with its in handle (a closed path also from the last point back to the first). The curves are
// measured by sampling, and positions along the path are distances from its start. The first
// bone sits at the position (a fraction of the length, or a distance), each further bone one
// spacing further: its predecessor's length plus the spacing, the spacing alone, a fraction of the
// path, or a share of the path in proportion to the bones' lengths. Each bone moves to its point
// (by the translate mixes) and turns (by the rotate mix) to the path's direction there, or
// towards the next bone's point (chain), optionally stretching to reach it (chain scale). A closed
// path wraps; an open one continues straight past its ends.

void Skeleton::applyPath(int index) {
    const PathConstraintData& cd = data_->pathConstraints[index];
    const PathConstraint& st = path_[index];
    const Slot& slot = slots_[cd.targetSlot];
    const Attachment* att = slot.attachment;
    if (!att || att->type != AttachmentType::Path) return;
    if (st.mixRotate == 0 && st.mixX == 0 && st.mixY == 0) return;
    int points = att->vertexCount / 3;
    if (points < 2) return;
    std::vector<float> wv;
    computeWorldVertices(cd.targetSlot, *att, wv);
    auto vert = [&](int i) {
        i %= att->vertexCount;
        return Vec2(wv[2 * i], wv[2 * i + 1]);
    };
    int curves = att->closed ? points : points - 1;
    constexpr int kSamples = 16;
    std::vector<Vec2> pts;
    std::vector<float> lengths;  // distance from the start to each sample
    pts.reserve(size_t(curves) * kSamples + 1);
    for (int k = 0; k < curves; ++k) {
        Vec2 p0 = vert(3 * k + 1), p1 = vert(3 * k + 2), p2 = vert(3 * k + 3), p3 = vert(3 * k + 4);
        for (int s = (k == 0 ? 0 : 1); s <= kSamples; ++s) {
            float u = float(s) / kSamples, v = 1 - u;
            Vec2 p = p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
            lengths.push_back(pts.empty() ? 0 : lengths.back() + p.distance(pts.back()));
            pts.push_back(p);
        }
    }
    float total = lengths.back();
    if (!(total > 1e-6f)) return;
    // A point of the path and the path's direction there.
    auto at = [&](float s, Vec2& pos, float& angle) {
        if (att->closed) {
            s = std::fmod(s, total);
            if (s < 0) s += total;
        }
        if (s <= 0 || s >= total) {
            bool start = s <= 0;
            Vec2 a = start ? pts[0] : pts[pts.size() - 2], b = start ? pts[1] : pts.back();
            Vec2 dir = b - a;
            float len = dir.length();
            angle = std::atan2(dir.y, dir.x);
            Vec2 end = start ? pts[0] : pts.back();
            pos = len > 0 ? end + dir * ((start ? s : s - total) / len) : end;
            return;
        }
        size_t i = size_t(std::upper_bound(lengths.begin(), lengths.end(), s) - lengths.begin());
        i = std::clamp<size_t>(i, 1, pts.size() - 1);
        float seg = lengths[i] - lengths[i - 1];
        float f = seg > 0 ? (s - lengths[i - 1]) / seg : 0;
        Vec2 dir = pts[i] - pts[i - 1];
        pos = pts[i - 1] + dir * f;
        angle = std::atan2(dir.y, dir.x);
    };
    size_t n = cd.bones.size();
    std::vector<float> boneLength(n);
    float sumLength = 0;
    for (size_t i = 0; i < n; ++i) {
        const Bone& b = bones_[cd.bones[i]];
        boneLength[i] = data_->bones[cd.bones[i]].length * std::sqrt(b.a * b.a + b.c * b.c);
        sumLength += boneLength[i];
    }
    std::vector<float> place(n + 1);
    place[0] = cd.positionMode == PathPositionMode::Percent ? st.position * total : st.position;
    for (size_t i = 0; i < n; ++i) {
        float gap = 0;
        switch (cd.spacingMode) {
            case PathSpacingMode::Length: gap = boneLength[i] + st.spacing; break;
            case PathSpacingMode::Fixed: gap = st.spacing; break;
            case PathSpacingMode::Percent: gap = st.spacing * total; break;
            case PathSpacingMode::Proportional: gap = sumLength > 0 ? st.spacing * total * boneLength[i] / sumLength : 0; break;
        }
        place[i + 1] = place[i] + gap;
    }
    std::vector<char>& marked = marked_;
    for (size_t i = 0; i < n; ++i) {
        int bi = cd.bones[i];
        Bone& b = bones_[bi];
        Vec2 pos, next;
        float angle = 0, nextAngle = 0;
        at(place[i], pos, angle);
        at(place[i + 1], next, nextAngle);
        b.worldX += (pos.x - b.worldX) * st.mixX;
        b.worldY += (pos.y - b.worldY) * st.mixY;
        if (st.mixRotate != 0) {
            float want = angle;
            Vec2 dir = next - pos;
            if (cd.rotateMode != PathRotateMode::Tangent && dir.length() > 1e-6f) want = std::atan2(dir.y, dir.x);
            float flip = (b.a * b.d - b.b * b.c) < 0 ? -1.0f : 1.0f;
            want += rad(cd.offsetRotation) * flip;
            rotateWorld(b, wrapRad(want - std::atan2(b.c, b.a)) * st.mixRotate);
            if (cd.rotateMode == PathRotateMode::ChainScale && boneLength[i] > 1e-6f) {
                float f = 1 + (dir.length() / boneLength[i] - 1) * st.mixRotate;
                b.a *= f;
                b.c *= f;
            }
        }
        updateAppliedFromWorld(bi);
        marked.assign(bones_.size(), 0);
        marked[bi] = 1;
        updateMarked(marked);
    }
}

// --- vertices -------------------------------------------------------------------------------------

void Skeleton::computeWorldVertices(int slot, const Attachment& att, std::vector<float>& out) const {
    out.resize(size_t(att.vertexCount) * 2);
    const Slot& s = slots_[slot];
    const float* deform = (s.attachment == &att && int(s.deform.size()) == att.deformLength()) ? s.deform.data() : nullptr;
    if (!att.weighted()) {
        const Bone& bone = bones_[data_->slots[slot].bone];
        for (int v = 0; v < att.vertexCount; ++v) {
            float x = att.vertices[2 * v], y = att.vertices[2 * v + 1];
            if (deform) x += deform[2 * v], y += deform[2 * v + 1];
            out[2 * v] = bone.a * x + bone.b * y + bone.worldX;
            out[2 * v + 1] = bone.c * x + bone.d * y + bone.worldY;
        }
        return;
    }
    size_t bi = 0, w = 0;
    for (int v = 0; v < att.vertexCount; ++v) {
        int count = att.bones[bi++];
        float wx = 0, wy = 0;
        for (int j = 0; j < count; ++j, ++w) {
            const Bone& bone = bones_[att.bones[bi++]];
            float x = att.vertices[3 * w], y = att.vertices[3 * w + 1], weight = att.vertices[3 * w + 2];
            if (deform) x += deform[2 * w], y += deform[2 * w + 1];
            wx += (bone.a * x + bone.b * y + bone.worldX) * weight;
            wy += (bone.c * x + bone.d * y + bone.worldY) * weight;
        }
        out[2 * v] = wx;
        out[2 * v + 1] = wy;
    }
}

int Skeleton::sequenceFrame(int slot) const {
    const Slot& s = slots_[slot];
    if (!s.attachment || !s.attachment->sequence) return 0;
    const AttachmentSequence& seq = *s.attachment->sequence;
    int i = s.sequenceIndex >= 0 ? s.sequenceIndex : seq.setupIndex;
    return std::clamp(i, 0, std::max(0, seq.count - 1));
}

void Skeleton::regionCorners(const Bone& bone, const Attachment& att, const RegionGeometry* region, Vec2 out[4]) {
    float w = att.width, h = att.height;
    float x0 = -w / 2, y0 = -h / 2, x1 = w / 2, y1 = h / 2;
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        float fx = w / float(region->originalWidth), fy = h / float(region->originalHeight);
        x0 = -w / 2 + float(region->offsetX) * fx;
        y0 = -h / 2 + float(region->offsetY) * fy;
        x1 = x0 + float(region->width) * fx;
        y1 = y0 + float(region->height) * fy;
    }
    float r = rad(att.rotation), cs = std::cos(r), sn = std::sin(r);
    const Vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        float px = corners[i].x * att.scaleX, py = corners[i].y * att.scaleY;
        Vec2 local(px * cs - py * sn + att.x, px * sn + py * cs + att.y);
        out[i] = bone.localToWorld(local);
    }
}

}  // namespace eng
