/*
 * Looks up skeleton parts by name, evaluates keys at a given time, builds draw orders and picks
 * the parser for a file. Key searches are binary, so a timeline's keys must be sorted by time.
 * sample() blends the channel values itself, while segment() hands back two keys and a fraction
 * for the caller to blend with. Both solve curved keys through bezierValueAt().
 */
#include "engine/skeleton/skeleton_data.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace eng {

// Looks in this skin alone; falling back to another skin is up to the caller.
const Attachment* Skin::find(int slot, const std::string& name) const {
    auto it = attachments.find({slot, name});
    return it == attachments.end() ? nullptr : &it->second;
}

// Pads the frame number with zeros to `digits` places: path "run", start 1, digits 3 and index 4
// give "run005". A longer number is kept whole, and a minus sign is not counted in the width.
std::string AttachmentSequence::frameName(const std::string& path, int index) const {
    // Widened before adding, so that neither the sum nor its negation can overflow an int.
    long long n = static_cast<long long>(start) + index;
    std::string digitsText = std::to_string(n < 0 ? -n : n);
    int pad = std::clamp(digits, 0, 16) - static_cast<int>(digitsText.size());
    return path + (n < 0 ? "-" : "") + std::string(std::max(0, pad), '0') + digitsText;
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

int SkeletonData::findEvent(const std::string& name) const {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer refers into `skins` and goes stale if that vector is changed.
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

// The curve gives both time and value as functions of s, so the s that yields time x is found
// first and then put into the value polynomial.
float bezierValueAt(float x, float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
    auto coord = [](double s, double p0, double p1, double p2, double p3) {
        double u = 1 - s;
        return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
    };
    // A segment without length takes its end value.
    if (!(x3 > x0)) return y3;
    // x(s) rises with s when the control times lie within the segment: bisect for s.
    double lo = 0, hi = 1;
    // Forty halvings narrow s to about 1e-12, which is why the work is done in doubles.
    for (int i = 0; i < 40; ++i) {
        double mid = (lo + hi) / 2;
        if (coord(mid, x0, x1, x2, x3) < x) lo = mid;
        else hi = mid;
    }
    return static_cast<float>(coord((lo + hi) / 2, y0, y1, y2, y3));
}

const Keyframe* Timeline::keyAt(float time) const {
    if (keys.empty() || time < keys.front().time) return nullptr;
    // Finds the first key after `time`, then steps back one. With keys at 0, 1, 1, 2 and time 1
    // this gives the second of the equal keys.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    return &*(it - 1);
}

// Unlike keyAt(), times before the first key get that key's values, and an empty timeline gives
// zeros.
std::array<float, kMaxChannels> Timeline::sample(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().values;
    if (time >= keys.back().time) return keys.back().values;
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(it - 1);
    const Keyframe& b = *it;
    if (a.curve == CurveType::Stepped || !(b.time > a.time)) return a.values;
    // Starting from a copy leaves the values beyond `channels` as they are in the earlier key.
    std::array<float, kMaxChannels> out = a.values;
    float f = (time - a.time) / (b.time - a.time);
    for (int ch = 0; ch < channels; ++ch) {
        float v0 = a.values[ch], v1 = b.values[ch];
        if (a.curve == CurveType::Bezier) {
            const auto& bz = a.bezier[ch];
            out[ch] = bezierValueAt(time, a.time, v0, bz[0], bz[1], bz[2], bz[3], b.time, v1);
        } else {
            // From 10 at time 1 to 20 at time 3, time 1.5 gives f 0.25 and the value 12.5.
            out[ch] = v0 + (v1 - v0) * f;
        }
    }
    return out;
}

// A null `next` with fraction 0 means the returned key is simply held: it is stepped, the last
// one, or shares its time with the next.
const Keyframe* Timeline::segment(float time, const Keyframe** next, float* fraction) const {
    *next = nullptr;
    *fraction = 0;
    const Keyframe* k = keyAt(time);
    if (!k) return nullptr;
    size_t i = static_cast<size_t>(k - keys.data());
    if (i + 1 >= keys.size() || k->curve == CurveType::Stepped) return k;
    const Keyframe& b = keys[i + 1];
    if (!(b.time > k->time)) return k;
    *next = &b;
    // The curve runs from 0 at this key to 1 at the next.
    if (k->curve == CurveType::Bezier) {
        // Only the first channel's curve is used, with its control values on a 0 to 1 scale,
        // whereas sample() takes them in the channel's own units.
        const auto& bz = k->bezier[0];
        *fraction = bezierValueAt(time, k->time, 0, bz[0], bz[1], bz[2], bz[3], b.time, 1);
    } else {
        *fraction = (time - k->time) / (b.time - k->time);
    }
    return k;
}

// The result maps each draw position to a slot. Four slots with slot 0 moved by 2 give 1, 2, 0, 3.
// An empty result means the offsets are invalid: an unknown slot, one moved twice, or a place out
// of range or already taken.
std::vector<int> drawOrderFromOffsets(int slotCount, const std::vector<std::pair<int, int>>& slotOffsets) {
    if (slotCount <= 0) return {};
    std::vector<int> order(slotCount, -1);
    std::vector<int> rest;  // slots that keep their setup order, in that order
    rest.reserve(slotCount);
    std::vector<char> moved(slotCount, 0);
    for (auto [slot, offset] : slotOffsets) {
        if (slot < 0 || slot >= slotCount || moved[slot]) return {};
        long long place = static_cast<long long>(slot) + offset;
        if (place < 0 || place >= slotCount || order[place] != -1) return {};
        order[place] = slot;
        moved[slot] = 1;
    }
    for (int s = 0; s < slotCount; ++s)
        if (!moved[s]) rest.push_back(s);
    // There are as many free places as unmoved slots, so `next` cannot run past `rest`.
    size_t next = 0;
    for (int& place : order)
        if (place == -1) place = rest[next++];
    return order;
}

// The skipped mark and spaces matter only for this check; the parser gets the content unchanged.
// Whatever does not open with a brace, empty content included, goes to the binary path, which
// resets `out` and fails.
bool parseSkeletonFile(const std::string& content, SkeletonData& out, float scale, std::string* error) {
    size_t i = 0;
    if (content.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // a UTF-8 byte-order mark
    while (i < content.size() && std::isspace(static_cast<unsigned char>(content[i]))) ++i;
    if (i < content.size() && content[i] == '{') return parseSkeletonJson(content, out, scale, error);
    return parseSkeletonBinary(content, out, scale, error);
}

}  // namespace eng
