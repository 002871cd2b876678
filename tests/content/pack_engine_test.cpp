// The engine's own loaders read every skeleton, atlas and particle file of the pack: what the
// format checks accept is also what the game can show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/particles/particle_config.hpp"
#include "engine/skeleton/atlas.hpp"
#include "engine/skeleton/skeleton_data.hpp"
#include "tests/content/pack_sources.hpp"

namespace {

// Each ASSERT ends the whole test at the first broken entry, because the lines after it use what
// was loaded; an EXPECT only records the failure and goes on to the next check.
TEST(PackWithEngine, EverySkeletonAndAtlasLoads) {
    int checked = 0;
    for (const auto& e : pack::entries()) {
        if (e.kind != "skel") continue;
        auto text = pack::readFile(pack::packDir() + "/" + e.name + ".json");
        auto atlasText = pack::readFile(pack::packDir() + "/" + e.name + ".atlas");
        ASSERT_TRUE(text && atlasText) << e.name;
        eng::SkeletonData data;
        std::string error;
        ASSERT_TRUE(eng::parseSkeletonJson(*text, data, 1, &error)) << e.name << ": " << error;
        eng::Atlas atlas;
        ASSERT_TRUE(eng::parseAtlas(*atlasText, atlas, &error)) << e.name << ".atlas: " << error;
        // pages[0] is read on the next line, so an atlas with no page has to stop here.
        ASSERT_EQ(atlas.pages.size(), 1u);
        EXPECT_EQ(atlas.pages[0].name, e.name + ".png");
        // Every animation of the file survives loading, with a length the tracks can play.
        auto j = nlohmann::json::parse(*text);
        // The names come from the raw JSON rather than from data, so an animation that the loader
        // dropped shows up as a null from findAnimation.
        for (const auto& [name, _] : j["animations"].items()) {
            const eng::SkeletonAnimationData* anim = data.findAnimation(name);
            ASSERT_NE(anim, nullptr) << e.name << ": " << name;
            EXPECT_GT(anim->duration, 0) << e.name << ": " << name;
        }
        EXPECT_NE(data.defaultSkin(), nullptr) << e.name;
        ++checked;
    }
    // With no entry of kind skel the loop would check nothing and still pass; the count turns that
    // into a failure.
    EXPECT_GT(checked, 0);
}

TEST(PackWithEngine, EveryParticleFileLoadsWithItsEmbeddedTexture) {
    int checked = 0;
    for (const auto& e : pack::entries()) {
        // Only the presence of the particle attribute counts, not its value. Plists without it are
        // passed over. Unlike a skel entry, e.name already carries its extension here.
        if (e.kind != "plist" || !e.attrs.count("particle")) continue;
        auto text = pack::readFile(pack::packDir() + "/" + e.name);
        ASSERT_TRUE(text) << e.name;
        eng::ParticleConfig config;
        std::string error;
        ASSERT_TRUE(eng::parseParticleConfig(*text, config, &error)) << e.name << ": " << error;
        EXPECT_GT(config.maxParticles, 0) << e.name;
        EXPECT_GT(config.emissionRate(), 0) << e.name;
        std::vector<uint8_t> png;
        EXPECT_TRUE(eng::decodeEmbeddedImage(config.textureImageData, png)) << e.name;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
