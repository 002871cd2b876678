#include "engine/skeleton/skeleton.hpp"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

constexpr int kMaxTracks = 64;

float rad(float deg) { return deg * kPi / 180.0f; }

}  // namespace

// --- Skeleton -------------------------------------------------------------------------------------

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    if (!data_) data_ = std::make_shared<SkeletonData>();
    bones_.resize(data_->bones.size());
    slots_.resize(data_->slots.size());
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
    }
}

void Skeleton::setSlotsToSetupPose() {
    drawOrder_.resize(slots_.size());
    for (size_t i = 0; i < slots_.size(); ++i) {
        drawOrder_[i] = static_cast<int>(i);
        slots_[i].color = data_->slots[i].color;
        setAttachment(static_cast<int>(i), data_->slots[i].attachment);
    }
}

bool Skeleton::setSkin(const std::string& name) {
    const Skin* s = data_->findSkin(name);
    if (!s) return false;
    skin_ = s;
    for (size_t i = 0; i < slots_.size(); ++i) setAttachment(static_cast<int>(i), slots_[i].attachmentName);
    return true;
}

const RegionAttachment* Skeleton::findAttachment(int slot, const std::string& name) const {
    if (name.empty()) return nullptr;
    if (skin_)
        if (const RegionAttachment* a = skin_->find(slot, name)) return a;
    if (const Skin* def = data_->defaultSkin()) return def->find(slot, name);
    return nullptr;
}

void Skeleton::setAttachment(int slot, const std::string& name) {
    if (slot < 0 || slot >= static_cast<int>(slots_.size())) return;
    slots_[slot].attachmentName = name;
    slots_[slot].attachment = findAttachment(slot, name);
}

const Bone* Skeleton::findBone(const std::string& name) const {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[i];
}

void Skeleton::updateWorldTransform() {
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        const BoneData& d = data_->bones[i];
        float rx = rad(b.rotation + b.shearX), ry = rad(b.rotation + 90 + b.shearY);
        float la = std::cos(rx) * b.scaleX, lb = std::cos(ry) * b.scaleY;
        float lc = std::sin(rx) * b.scaleX, ld = std::sin(ry) * b.scaleY;
        if (d.parent < 0) {
            b.a = la, b.b = lb, b.c = lc, b.d = ld;
            b.worldX = b.x;
            b.worldY = b.y;
            continue;
        }
        const Bone& p = bones_[d.parent];
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
        // The parent's linear part as this bone inherits it.
        float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
        float sx = std::sqrt(pa * pa + pc * pc), sy = std::sqrt(pb * pb + pd * pd);
        switch (d.inherit) {
            case Inherit::Normal: break;
            case Inherit::OnlyTranslation: pa = 1, pb = 0, pc = 0, pd = 1; break;
            case Inherit::NoRotationOrReflection: pa = sx, pb = 0, pc = 0, pd = sy; break;
            case Inherit::NoScale:
            case Inherit::NoScaleOrReflection: {
                bool reflected = pa * pd - pb * pc < 0;
                pa = sx > 0 ? pa / sx : 1;
                pc = sx > 0 ? pc / sx : 0;
                pb = sy > 0 ? pb / sy : 0;
                pd = sy > 0 ? pd / sy : 1;
                if (d.inherit == Inherit::NoScaleOrReflection && reflected) pb = -pb, pd = -pd;
                break;
            }
        }
        b.a = pa * la + pb * lc;
        b.b = pa * lb + pb * ld;
        b.c = pc * la + pd * lc;
        b.d = pc * lb + pd * ld;
    }
}

void Skeleton::regionCorners(const Bone& bone, const RegionAttachment& att, const RegionGeometry* region, Vec2 out[4]) {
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

// --- animations -------------------------------------------------------------------------------------

void applyAnimation(const SkeletonAnimationData& animation, Skeleton& skeleton, float time) {
    const SkeletonData& data = skeleton.data();
    auto& bones = skeleton.bones();
    auto& slots = skeleton.slots();
    for (const Timeline& t : animation.timelines) {
        if (t.keys.empty() || time < t.keys.front().time) continue;  // before its first key: setup pose
        if (t.isBoneTimeline()) {
            if (t.target < 0 || t.target >= static_cast<int>(bones.size())) continue;
            Bone& b = bones[t.target];
            const BoneData& d = data.bones[t.target];
            auto v = t.sample(time);
            switch (t.kind) {
                case TimelineKind::Rotate: b.rotation = d.rotation + v[0]; break;
                case TimelineKind::Translate: b.x = d.x + v[0], b.y = d.y + v[1]; break;
                case TimelineKind::TranslateX: b.x = d.x + v[0]; break;
                case TimelineKind::TranslateY: b.y = d.y + v[0]; break;
                case TimelineKind::Scale: b.scaleX = d.scaleX * v[0], b.scaleY = d.scaleY * v[1]; break;
                case TimelineKind::ScaleX: b.scaleX = d.scaleX * v[0]; break;
                case TimelineKind::ScaleY: b.scaleY = d.scaleY * v[0]; break;
                case TimelineKind::Shear: b.shearX = d.shearX + v[0], b.shearY = d.shearY + v[1]; break;
                case TimelineKind::ShearX: b.shearX = d.shearX + v[0]; break;
                case TimelineKind::ShearY: b.shearY = d.shearY + v[0]; break;
                default: break;
            }
            continue;
        }
        if (t.target < 0 || t.target >= static_cast<int>(slots.size())) continue;
        Slot& s = slots[t.target];
        if (t.kind == TimelineKind::Attachment) {
            if (const Keyframe* k = t.keyAt(time)) skeleton.setAttachment(t.target, k->attachment.value_or(""));
            continue;
        }
        auto v = t.sample(time);
        auto c01 = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
        switch (t.kind) {
            case TimelineKind::Color: s.color = {c01(v[0]), c01(v[1]), c01(v[2]), c01(v[3])}; break;
            case TimelineKind::Rgb: s.color.r = c01(v[0]), s.color.g = c01(v[1]), s.color.b = c01(v[2]); break;
            case TimelineKind::Alpha: s.color.a = c01(v[0]); break;
            default: break;
        }
    }
}

float TrackEntry::animationTime() const {
    float dur = animation ? animation->duration : 0;
    if (dur <= 0) return 0;
    if (loop) return std::fmod(trackTime, dur);
    return std::min(trackTime, dur);
}

bool TrackEntry::isComplete() const { return !loop && animation && trackTime >= animation->duration; }

AnimationState::Track& AnimationState::track(int index) {
    if (static_cast<int>(tracks_.size()) <= index) tracks_.resize(index + 1);
    return tracks_[index];
}

TrackEntry* AnimationState::setAnimation(int index, const SkeletonAnimationData* animation, bool loop) {
    if (!animation || index < 0 || index >= kMaxTracks) return nullptr;
    Track& t = track(index);
    t.queue.clear();
    t.current = std::make_unique<TrackEntry>();
    t.current->animation = animation;
    t.current->loop = loop;
    return t.current.get();
}

TrackEntry* AnimationState::addAnimation(int index, const SkeletonAnimationData* animation, bool loop, float delay) {
    if (!animation || index < 0 || index >= kMaxTracks) return nullptr;
    if (!std::isfinite(delay)) delay = 0;
    Track& t = track(index);
    auto entry = std::make_unique<TrackEntry>();
    entry->animation = animation;
    entry->loop = loop;
    TrackEntry* last = !t.queue.empty() ? t.queue.back().get() : t.current.get();
    if (!last) {
        entry->delay = std::max(0.0f, delay);
        t.current = std::move(entry);
        return t.current.get();
    }
    if (delay <= 0) {
        float dur = last->animation ? last->animation->duration : 0;
        if (last->loop && dur > 0) delay += dur * (std::floor(last->trackTime / dur) + 1);
        else delay += std::max(dur, last->trackTime);
    }
    entry->delay = std::max(0.0f, delay);
    t.queue.push_back(std::move(entry));
    return t.queue.back().get();
}

void AnimationState::clearTracks() { tracks_.clear(); }

void AnimationState::clearTrack(int index) {
    if (index >= 0 && index < static_cast<int>(tracks_.size())) tracks_[index] = Track{};
}

TrackEntry* AnimationState::getCurrent(int index) {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[index].current.get();
}

const TrackEntry* AnimationState::getCurrent(int index) const {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[index].current.get();
}

size_t AnimationState::queued(int index) const {
    if (index < 0 || index >= static_cast<int>(tracks_.size())) return 0;
    return tracks_[index].queue.size();
}

void AnimationState::update(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    dt *= timeScale_;
    if (!(dt > 0) || !std::isfinite(dt)) return;
    for (Track& t : tracks_) {
        if (!t.current) continue;
        float d = dt * t.current->timeScale;
        if (t.current->delay > 0) {
            float used = std::min(d, t.current->delay);
            t.current->delay -= used;
            d -= used;
        }
        t.current->trackTime += d;
        // Queued entries take over once the current one has played up to their delay; the time
        // beyond it goes on in the new entry.
        while (!t.queue.empty() && t.current->delay <= 0 && t.current->trackTime >= t.queue.front()->delay) {
            float leftover = t.current->trackTime - t.queue.front()->delay;
            t.current = std::move(t.queue.front());
            t.queue.pop_front();
            t.current->delay = 0;
            t.current->trackTime = leftover * t.current->timeScale;
        }
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    skeleton.setBonesToSetupPose();
    skeleton.setSlotsToSetupPose();
    for (const Track& t : tracks_) {
        const TrackEntry* e = t.current.get();
        if (!e || !e->animation || e->delay > 0) continue;
        applyAnimation(*e->animation, skeleton, e->animationTime());
    }
}

}  // namespace eng
