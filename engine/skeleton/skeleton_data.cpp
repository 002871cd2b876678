#include "engine/skeleton/skeleton_data.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log.hpp"

namespace eng {

using json = nlohmann::json;

namespace {

constexpr size_t kMaxJsonBytes = 64u << 20;

// Numbers that are finite and inside float range; anything else counts as missing.
float num(const json& obj, const char* key, float fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number()) return fallback;
    double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e30) return fallback;
    return static_cast<float>(v);
}

std::string str(const json& obj, const char* key, const std::string& fallback = "") {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

const json* member(const json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// "rrggbbaa" or "rrggbb" (alpha 1).
Color4F color(const std::string& hex, Color4F fallback = {1, 1, 1, 1}) {
    if (hex.size() != 8 && hex.size() != 6) return fallback;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        char buf[3] = {hex[2 * i], hex[2 * i + 1], 0};
        char* end = nullptr;
        long v = std::strtol(buf, &end, 16);
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(buf[0]))) return fallback;
        c[i] = float(v) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

Inherit inheritFrom(const json& bone) {
    std::string t = str(bone, "inherit", str(bone, "transform", ""));
    if (t == "onlyTranslation") return Inherit::OnlyTranslation;
    if (t == "noRotationOrReflection") return Inherit::NoRotationOrReflection;
    if (t == "noScale") return Inherit::NoScale;
    if (t == "noScaleOrReflection") return Inherit::NoScaleOrReflection;
    if (t.empty()) {
        // Files before 3.5 wrote two flags.
        auto flag = [&](const char* k) {
            const json* m = member(bone, k);
            return !(m && m->is_boolean() && !m->get<bool>());
        };
        bool rot = flag("inheritRotation"), scale = flag("inheritScale");
        if (!rot && !scale) return Inherit::OnlyTranslation;
        if (!rot) return Inherit::NoRotationOrReflection;
        if (!scale) return Inherit::NoScale;
    }
    return Inherit::Normal;
}

SlotBlend blendFrom(const std::string& b) {
    if (b == "additive") return SlotBlend::Additive;
    if (b == "multiply") return SlotBlend::Multiply;
    if (b == "screen") return SlotBlend::Screen;
    return SlotBlend::Normal;
}

struct Parser {
    SkeletonData& d;
    float scale;
    std::string error;

    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

    void readAttachments(const json& slots, Skin& skin) {
        if (!slots.is_object()) return;
        for (auto& [slotName, atts] : slots.items()) {
            int slot = d.findSlot(slotName);
            if (slot < 0 || !atts.is_object()) continue;
            for (auto& [attName, a] : atts.items()) {
                if (!a.is_object()) continue;
                std::string type = str(a, "type", "region");
                if (type != "region") continue;  // meshes and the rest are not drawn
                RegionAttachment r;
                r.name = attName;
                r.path = str(a, "path", str(a, "name", attName));
                r.x = num(a, "x", 0) * scale;
                r.y = num(a, "y", 0) * scale;
                r.rotation = num(a, "rotation", 0);
                r.scaleX = num(a, "scaleX", 1);
                r.scaleY = num(a, "scaleY", 1);
                r.width = num(a, "width", 32) * scale;
                r.height = num(a, "height", 32) * scale;
                r.color = color(str(a, "color"));
                skin.attachments[{slot, attName}] = std::move(r);
            }
        }
    }

    void readSkins(const json& skins) {
        if (skins.is_array()) {  // 3.8 and later
            for (const json& s : skins) {
                Skin skin;
                skin.name = str(s, "name");
                if (skin.name.empty()) continue;
                if (const json* atts = member(s, "attachments")) readAttachments(*atts, skin);
                d.skins.push_back(std::move(skin));
            }
        } else if (skins.is_object()) {  // older files: name -> slots
            for (auto& [name, slots] : skins.items()) {
                Skin skin;
                skin.name = name;
                readAttachments(slots, skin);
                d.skins.push_back(std::move(skin));
            }
        }
    }

    // Control points of one key's curve. 4.x files give them in seconds and values (one set of
    // four numbers per channel); 3.x files give one normalised set (0..1 of the way to the next
    // key) for every channel, converted once the next key is known.
    struct PendingCurve {
        bool normalised = false;
        std::array<float, 4> n{};
    };

    void readCurve(const json& key, Keyframe& k, int channels, PendingCurve& pending) {
        const json* c = member(key, "curve");
        if (!c) return;
        if (c->is_string()) {
            if (c->get<std::string>() == "stepped") k.curve = CurveType::Stepped;
            return;
        }
        if (c->is_number()) {  // 3.8: curve, c2, c3, c4
            k.curve = CurveType::Bezier;
            pending.normalised = true;
            double v = c->get<double>();
            pending.n = {std::isfinite(v) ? float(v) : 0.0f, num(key, "c2", 0), num(key, "c3", 1), num(key, "c4", 1)};
            return;
        }
        if (!c->is_array()) return;
        auto at = [&](size_t i, float fb) {
            if (i >= c->size() || !(*c)[i].is_number()) return fb;
            double v = (*c)[i].get<double>();
            return std::isfinite(v) && std::fabs(v) < 1e30 ? float(v) : fb;
        };
        if (d.majorVersion < 4) {  // 3.7 and before: [cx1, cy1, cx2, cy2], normalised
            if (c->size() < 4) return;
            k.curve = CurveType::Bezier;
            pending.normalised = true;
            pending.n = {at(0, 0), at(1, 0), at(2, 1), at(3, 1)};
            return;
        }
        if (c->size() < 4) return;
        k.curve = CurveType::Bezier;
        for (int ch = 0; ch < channels; ++ch) {
            size_t b = size_t(ch) * 4;
            if (b + 3 >= c->size()) b = 0;  // fewer sets than channels: reuse the first
            k.bezier[ch] = {at(b, 0), at(b + 1, 0), at(b + 2, 0), at(b + 3, 0)};
        }
    }

    // Fills absolute control points for keys whose curve came normalised; checks the others.
    static void finishCurves(Timeline& t, std::vector<PendingCurve>& pending) {
        for (size_t i = 0; i < t.keys.size(); ++i) {
            Keyframe& k = t.keys[i];
            if (k.curve != CurveType::Bezier) continue;
            if (i + 1 >= t.keys.size()) {
                k.curve = CurveType::Linear;
                continue;
            }
            const Keyframe& next = t.keys[i + 1];
            float t0 = k.time, t1 = next.time;
            for (int ch = 0; ch < t.channels; ++ch) {
                auto& b = k.bezier[ch];
                if (pending[i].normalised) {
                    float v0 = k.values[ch], v1 = next.values[ch];
                    const auto& n = pending[i].n;
                    b = {t0 + n[0] * (t1 - t0), v0 + n[1] * (v1 - v0), t0 + n[2] * (t1 - t0), v0 + n[3] * (v1 - v0)};
                }
                // Control times outside the segment would make the curve turn back in time.
                b[0] = std::clamp(b[0], t0, t1);
                b[2] = std::clamp(b[2], t0, t1);
            }
        }
    }

    bool finishTimeline(Timeline& t, std::vector<PendingCurve>& pending, SkeletonAnimationData& anim) {
        if (t.keys.empty()) return false;
        // Keys must run forward in time; a file that goes back is sorted (stable) instead.
        std::vector<size_t> order(t.keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return t.keys[a].time < t.keys[b].time; });
        std::vector<Keyframe> keys;
        std::vector<PendingCurve> pend;
        for (size_t i : order) {
            keys.push_back(std::move(t.keys[i]));
            pend.push_back(pending[i]);
        }
        t.keys = std::move(keys);
        if (t.kind == TimelineKind::Rotate && d.majorVersion < 4) {
            // 3.x files turn the short way from key to key: unwind the angles into a continuous run
            // (the same turn, plus whole circles) so that plain interpolation does the same.
            for (size_t i = 1; i < t.keys.size(); ++i) {
                float prev = t.keys[i - 1].values[0];
                t.keys[i].values[0] = prev + std::remainder(t.keys[i].values[0] - prev, 360.0f);
            }
        }
        finishCurves(t, pend);
        anim.duration = std::max(anim.duration, t.keys.back().time);
        return true;
    }

    void readBoneTimeline(const json& keys, TimelineKind kind, int bone, SkeletonAnimationData& anim) {
        if (!keys.is_array()) return;
        Timeline t;
        t.kind = kind;
        t.target = bone;
        bool two = kind == TimelineKind::Translate || kind == TimelineKind::Scale || kind == TimelineKind::Shear;
        t.channels = two ? 2 : 1;
        bool isScale = kind == TimelineKind::Scale || kind == TimelineKind::ScaleX || kind == TimelineKind::ScaleY;
        bool isTranslate =
            kind == TimelineKind::Translate || kind == TimelineKind::TranslateX || kind == TimelineKind::TranslateY;
        float def = isScale ? 1.0f : 0.0f;
        float unit = isTranslate ? scale : 1.0f;
        std::vector<PendingCurve> pending;
        for (const json& key : keys) {
            if (!key.is_object()) continue;
            Keyframe k;
            k.time = std::max(0.0f, num(key, "time", 0));
            if (kind == TimelineKind::Rotate) {
                k.values[0] = num(key, "value", num(key, "angle", 0));
            } else if (two) {
                k.values[0] = num(key, "x", def) * unit;
                k.values[1] = num(key, "y", def) * unit;
            } else {
                k.values[0] = num(key, "value", def) * unit;
            }
            PendingCurve pc;
            readCurve(key, k, t.channels, pc);
            if (pc.normalised == false && k.curve == CurveType::Bezier)
                for (int ch = 0; ch < t.channels; ++ch)
                    if (isTranslate) {
                        k.bezier[ch][1] *= unit;
                        k.bezier[ch][3] *= unit;
                    }
            t.keys.push_back(std::move(k));
            pending.push_back(pc);
        }
        if (finishTimeline(t, pending, anim)) anim.timelines.push_back(std::move(t));
    }

    void readSlotTimelines(const json& slots, SkeletonAnimationData& anim) {
        if (!slots.is_object()) return;
        for (auto& [slotName, timelines] : slots.items()) {
            int slot = d.findSlot(slotName);
            if (slot < 0 || !timelines.is_object()) continue;
            for (auto& [type, keys] : timelines.items()) {
                if (!keys.is_array()) continue;
                Timeline t;
                t.target = slot;
                std::vector<PendingCurve> pending;
                if (type == "attachment") {
                    t.kind = TimelineKind::Attachment;
                    for (const json& key : keys) {
                        if (!key.is_object()) continue;
                        Keyframe k;
                        k.time = std::max(0.0f, num(key, "time", 0));
                        const json* n = member(key, "name");
                        if (n && n->is_string()) k.attachment = n->get<std::string>();
                        k.curve = CurveType::Stepped;
                        t.keys.push_back(std::move(k));
                        pending.emplace_back();
                    }
                } else if (type == "color" || type == "rgba" || type == "rgb" || type == "twoColor" ||
                           type == "rgba2" || type == "rgb2" || type == "alpha") {
                    bool rgb = type == "rgb" || type == "rgb2";
                    t.kind = type == "alpha" ? TimelineKind::Alpha : rgb ? TimelineKind::Rgb : TimelineKind::Color;
                    t.channels = type == "alpha" ? 1 : rgb ? 3 : 4;
                    for (const json& key : keys) {
                        if (!key.is_object()) continue;
                        Keyframe k;
                        k.time = std::max(0.0f, num(key, "time", 0));
                        if (t.kind == TimelineKind::Alpha) {
                            k.values[0] = num(key, "value", 1);
                        } else {
                            // Two-colour keys: the light colour tints the attachment.
                            std::string hex = str(key, "color", str(key, "light", "ffffffff"));
                            Color4F c = color(hex);
                            k.values = {c.r, c.g, c.b, c.a};
                        }
                        PendingCurve pc;
                        readCurve(key, k, t.channels, pc);
                        t.keys.push_back(std::move(k));
                        pending.push_back(pc);
                    }
                } else {
                    continue;
                }
                if (finishTimeline(t, pending, anim)) anim.timelines.push_back(std::move(t));
            }
        }
    }

    void readAnimations(const json& anims) {
        if (!anims.is_object()) return;
        for (auto& [name, a] : anims.items()) {
            if (!a.is_object()) continue;
            SkeletonAnimationData anim;
            anim.name = name;
            if (const json* bones = member(a, "bones"); bones && bones->is_object()) {
                for (auto& [boneName, timelines] : bones->items()) {
                    int bone = d.findBone(boneName);
                    if (bone < 0 || !timelines.is_object()) continue;
                    static const std::pair<const char*, TimelineKind> kinds[] = {
                        {"rotate", TimelineKind::Rotate},         {"translate", TimelineKind::Translate},
                        {"translatex", TimelineKind::TranslateX}, {"translatey", TimelineKind::TranslateY},
                        {"scale", TimelineKind::Scale},           {"scalex", TimelineKind::ScaleX},
                        {"scaley", TimelineKind::ScaleY},         {"shear", TimelineKind::Shear},
                        {"shearx", TimelineKind::ShearX},         {"sheary", TimelineKind::ShearY},
                    };
                    for (auto& [key, kind] : kinds)
                        if (const json* keys = member(timelines, key)) readBoneTimeline(*keys, kind, bone, anim);
                }
            }
            if (const json* slots = member(a, "slots")) readSlotTimelines(*slots, anim);
            d.animations.push_back(std::move(anim));
        }
    }

    bool run(const json& root) {
        if (!root.is_object()) return fail("the root is not an object");
        if (const json* sk = member(root, "skeleton"); sk && sk->is_object()) {
            d.version = str(*sk, "spine");
            if (!d.version.empty() && std::isdigit(static_cast<unsigned char>(d.version[0])))
                d.majorVersion = std::atoi(d.version.c_str());
            d.x = num(*sk, "x", 0) * scale;
            d.y = num(*sk, "y", 0) * scale;
            d.width = num(*sk, "width", 0) * scale;
            d.height = num(*sk, "height", 0) * scale;
        }
        const json* bones = member(root, "bones");
        if (!bones || !bones->is_array() || bones->empty()) return fail("no bones");
        for (const json& b : *bones) {
            BoneData bd;
            bd.name = str(b, "name");
            if (bd.name.empty()) return fail("a bone without a name");
            if (d.findBone(bd.name) >= 0) return fail("bone \"" + bd.name + "\" twice");
            std::string parent = str(b, "parent");
            if (!parent.empty()) {
                bd.parent = d.findBone(parent);
                if (bd.parent < 0) return fail("bone \"" + bd.name + "\" has an unknown parent \"" + parent + "\"");
            } else if (!d.bones.empty()) {
                return fail("bone \"" + bd.name + "\" has no parent but is not the first");
            }
            bd.length = num(b, "length", 0) * scale;
            bd.x = num(b, "x", 0) * scale;
            bd.y = num(b, "y", 0) * scale;
            bd.rotation = num(b, "rotation", 0);
            bd.scaleX = num(b, "scaleX", 1);
            bd.scaleY = num(b, "scaleY", 1);
            bd.shearX = num(b, "shearX", 0);
            bd.shearY = num(b, "shearY", 0);
            bd.inherit = inheritFrom(b);
            d.bones.push_back(std::move(bd));
        }
        if (const json* slots = member(root, "slots"); slots && slots->is_array()) {
            for (const json& s : *slots) {
                SlotData sd;
                sd.name = str(s, "name");
                std::string bone = str(s, "bone");
                sd.bone = d.findBone(bone);
                if (sd.name.empty()) return fail("a slot without a name");
                if (sd.bone < 0) return fail("slot \"" + sd.name + "\" is on an unknown bone \"" + bone + "\"");
                sd.color = color(str(s, "color"));
                sd.attachment = str(s, "attachment");
                sd.blend = blendFrom(str(s, "blend"));
                d.slots.push_back(std::move(sd));
            }
        }
        if (const json* skins = member(root, "skins")) readSkins(*skins);
        if (const json* anims = member(root, "animations")) readAnimations(*anims);
        return true;
    }
};

}  // namespace

const RegionAttachment* Skin::find(int slot, const std::string& name) const {
    auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : &it->second;
}

int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

const Skin* SkeletonData::findSkin(const std::string& name) const {
    for (const auto& s : skins)
        if (s.name == name) return &s;
    return nullptr;
}

const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const {
    for (const auto& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

float bezierValueAt(float x, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    auto coord = [](double s, double p0, double p1, double p2, double p3) {
        double u = 1 - s;
        return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
    };
    if (!(x3 > x0)) return y3;
    // x(s) rises with s when the control times lie within the segment: bisect for s.
    double lo = 0, hi = 1;
    for (int i = 0; i < 40; ++i) {
        double mid = (lo + hi) / 2;
        if (coord(mid, x0, x1, x2, x3) < x) lo = mid;
        else hi = mid;
    }
    return static_cast<float>(coord((lo + hi) / 2, y0, y1, y2, y3));
}

const Keyframe* Timeline::keyAt(float time) const {
    if (keys.empty() || time < keys.front().time) return nullptr;
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    return &*(it - 1);
}

std::array<float, 4> Timeline::sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().values;
    if (time >= keys.back().time) return keys.back().values;
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    if (a.curve == CurveType::Stepped || !(b.time > a.time)) return a.values;
    std::array<float, 4> out = a.values;
    float f = (time - a.time) / (b.time - a.time);
    for (int ch = 0; ch < channels; ++ch) {
        float v0 = a.values[ch], v1 = b.values[ch];
        if (a.curve == CurveType::Bezier) {
            const auto& bz = a.bezier[ch];
            out[ch] = bezierValueAt(time, a.time, v0, bz[0], bz[1], bz[2], bz[3], b.time, v1);
        } else {
            out[ch] = v0 + (v1 - v0) * f;
        }
    }
    return out;
}

bool parseSkeletonJson(const std::string& text, SkeletonData& out, float scale, std::string* error) {
    out = SkeletonData{};
    auto fail = [&](const std::string& why) {
        out = SkeletonData{};
        if (error) *error = why;
        return false;
    };
    if (text.size() > kMaxJsonBytes) return fail("file too large");
    if (!std::isfinite(scale)) scale = 1;
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) return fail("not JSON");
    try {
        Parser p{out, scale, {}};
        if (!p.run(root)) return fail(p.error);
    } catch (const std::exception& e) {
        return fail(std::string("unexpected value: ") + e.what());
    }
    return true;
}

}  // namespace eng
