/*
 * Turns a particle effect's property list into a ParticleConfig and unpacks the image that may be
 * embedded in it. parseParticleConfig reads each field through small typed helpers that leave a
 * field alone when its key is missing or unusable, so sparse files still load. The helpers also
 * bound what they read, which keeps the later conversions to int and float in range. The embedded
 * image stays base64 text in the config until decodeEmbeddedImage is called on it, which inflates
 * gzip or zlib content and passes other bytes through.
 */
#include "engine/particles/particle_config.hpp"

#include <plist/plist.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/codec.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

// plist_t is a plain void pointer, so unique_ptr needs this deleter to free a parsed tree through
// libplist.
struct PlistFree {
    void operator()(void* p) const { plist_free(static_cast<plist_t>(p)); }
};

// Reads a number from a dictionary entry: real, integer, boolean or a numeric string.
bool number(plist_t dict, const char* key, double& out) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node) return false;
    switch (plist_get_node_type(node)) {
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            if (!std::isfinite(v)) return false;
            out = v;
            return true;
        }
        case PLIST_UINT: {
            uint64_t v = 0;
            plist_get_uint_val(node, &v);
            out = static_cast<double>(static_cast<int64_t>(v));  // negative integers come back two's complement
            return true;
        }
        case PLIST_BOOLEAN: {
            uint8_t v = 0;
            plist_get_bool_val(node, &v);
            out = v ? 1 : 0;
            return true;
        }
        case PLIST_STRING: {
            uint64_t len = 0;
            const char* s = plist_get_string_ptr(node, &len);
            // The copy below gives strtod a terminated string. The whole text must be a number:
            // "12.5" is accepted, "12px" stops at the p and is refused, and a value out of
            // double's range is refused through errno.
            if (!s || len == 0 || len > 64) return false;
            std::string text(s, len);
            char* end = nullptr;
            errno = 0;
            double v = std::strtod(text.c_str(), &end);
            if (errno != 0 || end == text.c_str() || *end != '\0' || !std::isfinite(v)) return false;
            out = v;
            return true;
        }
        default: return false;
    }
}

// Leaves field untouched when the key gives no number, so the caller's default survives.
void readFloat(plist_t dict, const char* key, float& field) {
    double v;
    if (!number(dict, key, v)) return;
    // Keep the value inside float range so later arithmetic stays finite.
    if (v > 1e30) v = 1e30;
    if (v < -1e30) v = -1e30;
    field = static_cast<float>(v);
}

void readVec(plist_t dict, const char* kx, const char* ky, Vec2& field) {
    readFloat(dict, kx, field.x);
    readFloat(dict, ky, field.y);
}

void readColor(plist_t dict, const std::string& prefix, Color4F& c) {
    readFloat(dict, (prefix + "Red").c_str(), c.r);
    readFloat(dict, (prefix + "Green").c_str(), c.g);
    readFloat(dict, (prefix + "Blue").c_str(), c.b);
    readFloat(dict, (prefix + "Alpha").c_str(), c.a);
}

bool readString(plist_t dict, const char* key, std::string& field) {
    plist_t node = plist_dict_get_item(dict, key);
    if (!node) return false;
    if (plist_get_node_type(node) == PLIST_STRING) {
        uint64_t len = 0;
        const char* s = plist_get_string_ptr(node, &len);
        if (!s) return false;
        field.assign(s, len);
        return true;
    }
    return false;
}

int readEnum(plist_t dict, const char* key, int fallback, int maxValue) {
    double v;
    if (!number(dict, key, v)) return fallback;
    // Clamping first keeps the cast to int defined and still lands bad values outside the range.
    // With maxValue 2, 7 becomes 3 and yields the fallback, while 1.4 rounds to 1 and is kept.
    int i = static_cast<int>(std::lround(std::clamp(v, -1.0, double(maxValue) + 1)));
    return (i >= 0 && i <= maxValue) ? i : fallback;
}

// Inflates gzip or zlib data (detected from the header). False on any stream error or when the
// output would exceed the cap.
bool inflateAuto(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    z_stream zs{};
    // 15 is the largest window, and adding 32 makes zlib detect a gzip or zlib header by itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(std::min<size_t>(size, 0xffffffffu));
    out.clear();
    uint8_t buf[16384];
    int rc = Z_OK;
    // Only the end-of-stream marker leads to success. When the input runs out early, a call that
    // makes no progress returns Z_BUF_ERROR, which the check below refuses.
    while (rc != Z_STREAM_END) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) return false;
        size_t got = sizeof buf - zs.avail_out;
        // Tested before appending, so a small input that expands enormously cannot grow out past
        // the cap. On failure out may hold a partial result.
        if (out.size() + got > kMaxEmbeddedImageBytes) return false;
        out.insert(out.end(), buf, buf + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) return false;  // truncated stream
    }
    return !out.empty();
}

}  // namespace

// Particles per second needed to keep maxParticles alive: 200 particles living 2 s give 100. With
// no positive life the result is infinite if the variance can still produce one, otherwise 0, so
// callers must cope with infinity.
float ParticleConfig::emissionRate() const {
    if (maxParticles <= 0) return 0;
    if (!(life > 0)) return life + lifeVar > 0 ? HUGE_VALF : 0;  // infinity
    return static_cast<float>(maxParticles) / life;
}

// Fills a local config and moves it into out only at the end, so a failed parse leaves out
// unchanged. error may be null.
bool parseParticleConfig(const std::string& data, ParticleConfig& out, std::string* error) {
    if (data.empty() || data.size() > 0x7fffffff) {
        if (error) *error = "empty or oversized file";
        return false;
    }
    plist_t rootRaw = nullptr;
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &rootRaw);
    // Frees the tree on every return. The strings read from it are copied into the config, so
    // nothing points into it afterwards.
    std::unique_ptr<void, PlistFree> root(rootRaw);
    if (!rootRaw || plist_get_node_type(rootRaw) != PLIST_DICT) {
        if (error) *error = rootRaw ? "root is not a dictionary" : "not a property list";
        return false;
    }
    plist_t d = rootRaw;
    ParticleConfig c;

    double maxP = 0;
    if (number(d, "maxParticles", maxP)) {
        // The limit is applied while the value is still a double, because converting one too large
        // for int is undefined. Fractions are cut off and negatives become 0.
        if (maxP > ParticleConfig::kMaxParticlesLimit) {
            ENG_LOGW("particles", "maxParticles %.0f clamped to %d", maxP, ParticleConfig::kMaxParticlesLimit);
            maxP = ParticleConfig::kMaxParticlesLimit;
        }
        c.maxParticles = maxP > 0 ? static_cast<int>(maxP) : 0;
    }
    readFloat(d, "duration", c.duration);
    // The last argument is the highest value accepted, so it must grow with the enum. An absent
    // key gives 0 here, not the default set by ParticleConfig.
    c.mode = static_cast<EmitterMode>(readEnum(d, "emitterType", 0, 1));
    c.positionType = static_cast<PositionType>(readEnum(d, "positionType", 0, 2));

    readFloat(d, "particleLifespan", c.life);
    readFloat(d, "particleLifespanVariance", c.lifeVar);
    readFloat(d, "angle", c.angle);
    readFloat(d, "angleVariance", c.angleVar);
    readVec(d, "sourcePositionx", "sourcePositiony", c.sourcePosition);
    readVec(d, "sourcePositionVariancex", "sourcePositionVariancey", c.posVar);

    readFloat(d, "startParticleSize", c.startSize);
    readFloat(d, "startParticleSizeVariance", c.startSizeVar);
    readFloat(d, "finishParticleSize", c.endSize);
    readFloat(d, "finishParticleSizeVariance", c.endSizeVar);
    readFloat(d, "rotationStart", c.startSpin);
    readFloat(d, "rotationStartVariance", c.startSpinVar);
    readFloat(d, "rotationEnd", c.endSpin);
    readFloat(d, "rotationEndVariance", c.endSpinVar);

    readColor(d, "startColor", c.startColor);
    readColor(d, "startColorVariance", c.startColorVar);
    readColor(d, "finishColor", c.endColor);
    readColor(d, "finishColorVariance", c.endColorVar);

    readVec(d, "gravityx", "gravityy", c.gravity);
    readFloat(d, "speed", c.speed);
    readFloat(d, "speedVariance", c.speedVar);
    readFloat(d, "radialAcceleration", c.radialAccel);
    readFloat(d, "radialAccelVariance", c.radialAccelVar);
    readFloat(d, "tangentialAcceleration", c.tangentialAccel);
    readFloat(d, "tangentialAccelVariance", c.tangentialAccelVar);
    double dir = 0;
    if (number(d, "rotationIsDir", dir)) c.rotationIsDir = dir != 0;

    readFloat(d, "maxRadius", c.startRadius);
    readFloat(d, "maxRadiusVariance", c.startRadiusVar);
    readFloat(d, "minRadius", c.endRadius);
    readFloat(d, "minRadiusVariance", c.endRadiusVar);
    readFloat(d, "rotatePerSecond", c.rotatePerSecond);
    readFloat(d, "rotatePerSecondVariance", c.rotatePerSecondVar);

    double blend = 0;
    if (number(d, "blendFuncSource", blend)) c.blend.src = static_cast<int>(std::clamp(blend, 0.0, 65535.0));
    if (number(d, "blendFuncDestination", blend)) c.blend.dst = static_cast<int>(std::clamp(blend, 0.0, 65535.0));

    readString(d, "textureFileName", c.textureFileName);
    readString(d, "textureImageData", c.textureImageData);

    out = std::move(c);
    return true;
}

bool decodeEmbeddedImage(const std::string& base64, std::vector<uint8_t>& out) {
    out.clear();
    // Base64 spends four characters on three bytes, so four times the cap leaves ample room for
    // line breaks while bounding the decoding work.
    if (base64.empty() || base64.size() > 4 * kMaxEmbeddedImageBytes) return false;
    // Characters outside the alphabet (the line breaks plist data carries) are skipped.
    const std::vector<uint8_t> raw = decodeBase64(base64);
    const size_t len = raw.size();
    if (len == 0) return false;
    const uint8_t* p = raw.data();
    bool gzip = len >= 2 && p[0] == 0x1f && p[1] == 0x8b;
    // A zlib header has 8 (deflate) in the low four bits, and its first two bytes, read as a
    // big-endian number, divide by 31: 0x78 0x9c is 30876, or 31 * 996. A PNG starts with 0x89 and
    // matches neither test, so it is copied as it is.
    bool zlib = len >= 2 && (p[0] & 0x0f) == 8 && ((p[0] << 8) | p[1]) % 31 == 0;
    if (gzip || zlib) return inflateAuto(p, len, out);
    if (len > kMaxEmbeddedImageBytes) return false;
    out.assign(p, p + len);
    return true;
}

}  // namespace eng
