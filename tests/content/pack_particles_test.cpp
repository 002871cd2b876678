// Every particle file parses, carries the particle keys a loader reads, names a texture of the
// pack and embeds the same picture as gzip'd PNG data.
#include <gtest/gtest.h>
#include <plist/plist.h>
#include <zlib.h>

#include <memory>

#include "tests/content/pack_sources.hpp"

namespace {

// Gathers six bits for each character and emits a byte whenever at least eight are waiting. "iVBO"
// has the values 34, 21, 1 and 14, whose 24 bits split into 0x89, 'P' and 'N', the start of a PNG.
std::string base64Decode(const std::string& in) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, acc = 0;
    for (char c : in) {
        int v = value(c);
        // Line breaks, blanks and the '=' padding have no value and are skipped. Bits left over at
        // the end, fewer than eight, are dropped, which is what padding calls for.
        if (v < 0) continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Once bits is reduced, the oldest byte not yet written sits just above the low bits
            // still waiting; the mask cuts off what was written earlier.
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Returns the whole unpacked data or an empty string, never a part, so a caller sees damaged input
// as a mismatch.
std::string gunzip(const std::string& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // zlib wrapper.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return {};
    // next_in is normally declared non-const, hence the cast; inflate only reads from it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buf[16384];
    int ret;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(buf);
        zs.avail_out = sizeof buf;
        ret = inflate(&zs, Z_NO_FLUSH);
        // avail_out is the space left unused, so the difference is what this round produced: 16000
        // bytes left of 16384 means 384 to append.
        out.append(buf, sizeof buf - zs.avail_out);
    } while (ret == Z_OK);
    inflateEnd(&zs);
    // Truncated input ends the loop with an error code rather than Z_STREAM_END, and whatever was
    // unpacked by then is thrown away.
    return ret == Z_STREAM_END ? out : std::string();
}

class PackParticles : public ::testing::TestWithParam<std::string> {};

TEST_P(PackParticles, LoadsWithTheParticleKeysAndItsTexture) {
    const std::string name = GetParam();
    auto data = pack::readFile(pack::packDir() + "/" + name);
    ASSERT_TRUE(data.has_value()) << name << " missing";
    // The parser reports failure by leaving root null, so it must start that way for the assertion
    // below to mean anything.
    plist_t root = nullptr;
    plist_from_memory(data->data(), static_cast<uint32_t>(data->size()), &root);
    ASSERT_NE(root, nullptr) << name << " does not parse";
    // Frees the whole tree on each way out, including the early return of a failed ASSERT. Nodes
    // fetched from the dictionary belong to root and must not be freed on their own.
    std::unique_ptr<void, void (*)(plist_t)> guard(root, plist_free);
    ASSERT_EQ(plist_get_node_type(root), PLIST_DICT);

    const char* numbers[] = {
        "maxParticles", "duration", "particleLifespan", "particleLifespanVariance", "emitterType", "gravityx",
        "gravityy", "speed", "speedVariance", "angle", "angleVariance", "sourcePositionx", "sourcePositiony",
        "sourcePositionVariancex", "sourcePositionVariancey", "radialAcceleration", "tangentialAcceleration",
        "radialAccelVariance", "tangentialAccelVariance", "startColorRed", "startColorGreen", "startColorBlue",
        "startColorAlpha", "startColorVarianceRed", "startColorVarianceAlpha", "finishColorRed",
        "finishColorGreen", "finishColorBlue", "finishColorAlpha", "finishColorVarianceAlpha",
        "startParticleSize", "startParticleSizeVariance", "finishParticleSize", "finishParticleSizeVariance",
        "rotationStart", "rotationStartVariance", "rotationEnd", "rotationEndVariance", "maxRadius",
        "minRadius", "rotatePerSecond", "blendFuncSource", "blendFuncDestination"};
    for (const char* key : numbers) {
        plist_t v = plist_dict_get_item(root, key);
        // A missing key ends the test here, so number() below is not handed a null node for the
        // two keys it looks up, both of which are in this list.
        ASSERT_NE(v, nullptr) << name << " lacks " << key;
        auto type = plist_get_node_type(v);
        // A plist keeps whole numbers and fractions as different node types, so a value such as 5
        // or 0.5 is accepted either way.
        EXPECT_TRUE(type == PLIST_REAL || type == PLIST_UINT) << name << ": " << key << " is not a number";
    }
    // Reads either number type as a double. A node of another type gives 0, which then fails the
    // greater-than-zero checks below.
    auto number = [&](const char* key) {
        plist_t v = plist_dict_get_item(root, key);
        double d = 0;
        uint64_t u = 0;
        if (plist_get_node_type(v) == PLIST_REAL) plist_get_real_val(v, &d);
        else if (plist_get_node_type(v) == PLIST_UINT) plist_get_uint_val(v, &u), d = static_cast<double>(u);
        return d;
    };
    double maxParticles = number("maxParticles"), lifespan = number("particleLifespan");
    EXPECT_GT(maxParticles, 0);
    EXPECT_GT(lifespan, 0);  // the emission rate is maxParticles / particleLifespan

    char* texture = nullptr;
    plist_get_string_val(plist_dict_get_item(root, "textureFileName"), &texture);
    ASSERT_NE(texture, nullptr) << name << " names no texture";
    // plist_get_string_val hands over an allocated copy that the guard on root does not cover, so
    // it is copied into a string and freed at once, before any assertion can return.
    std::string textureName = texture;
    free(texture);
    auto file = pack::readFile(pack::packDir() + "/" + textureName);
    ASSERT_TRUE(file.has_value()) << name << ": texture " << textureName << " is not in the pack";

    char* embedded = nullptr;
    plist_get_string_val(plist_dict_get_item(root, "textureImageData"), &embedded);
    ASSERT_NE(embedded, nullptr);
    std::string png = gunzip(base64Decode(embedded));
    free(embedded);
    // The explicit length 8 makes the expected value the full PNG signature. If decoding or
    // unpacking failed, png is empty and the mismatch appears here first.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << name << ": embedded texture is not a PNG";
    // Comparing inside EXPECT_TRUE keeps a failure message down to the two names; EXPECT_EQ would
    // print the binary contents of both pictures.
    EXPECT_TRUE(png == *file) << name << ": embedded texture differs from " << textureName;
}

INSTANTIATE_TEST_SUITE_P(All, PackParticles,
                         ::testing::Values("FlashcardMainScreenSnow.plist", "SkyParticle.plist",
                                           "Sleeping_Particle.plist", "ToolCompleteParticle.plist",
                                           "PhaseCompleteParticle.plist", "SoundParticle.plist"),
                         [](const auto& info) {
                             // GoogleTest does not accept a dot in a parameter name, so
                             // "SkyParticle.plist" becomes "SkyParticle". Two files that differ
                             // only after the first dot would collide.
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

}  // namespace
