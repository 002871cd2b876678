// Particle files, the emission timetable and the ParticleSystem node.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/particles/particle_system.hpp"
#include "engine/random.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

const std::string kData = LUMIRROW_SOURCE_DIR "/tests/engine/data";

// An XML particle plist; values are written as <real> unless they are quoted text.
std::string plist(const std::map<std::string, std::string>& kv) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (auto& [k, v] : kv) {
        s += "<key>" + k + "</key>";
        if (!v.empty() && v[0] == '"') s += "<string>" + v.substr(1, v.size() - 2) + "</string>\n";
        else if (!v.empty() && v[0] == 'i') s += "<integer>" + v.substr(1) + "</integer>\n";
        else s += "<real>" + v + "</real>\n";
    }
    return s + "</dict></plist>\n";
}

// Every random draw returns +1, so each variance is added in full.
struct MaxRandom {
    MaxRandom() { old = setRandomSource([] { return 0xFFFFFFFFu; }); }
    ~MaxRandom() { setRandomSource(old); }
    RandomSource old;
};

struct LogCapture {
    LogCapture() {
        old = setLogSink([this](LogLevel l, const std::string&, const std::string& t) {
            if (l >= LogLevel::Warn) warnings.push_back(t);
        });
    }
    ~LogCapture() { setLogSink(old); }
    std::vector<std::string> warnings;
    LogSink old;
};

std::string readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// windowBits 15: zlib stream, 31: gzip stream.
std::string compress(const std::string& in, int windowBits) {
    z_stream zs{};
    deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, in.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);  // bytes in this group
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? uint8_t(bytes[i + k]) : 0);
        for (size_t k = 0; k < 4; ++k) flat += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    // Break the lines the way exported files do.
    std::string s;
    for (size_t i = 0; i < flat.size(); i += 64) s += flat.substr(i, 64) + "\n";
    return s;
}

// --- the file -------------------------------------------------------------------------------------

TEST(ParticleConfig, ReadsEveryKeyInEitherNumberForm) {
    std::string xml = plist({{"maxParticles", "i120"},
                             {"duration", "i-1"},
                             {"emitterType", "i1"},
                             {"positionType", "i2"},
                             {"particleLifespan", "1.5"},
                             {"particleLifespanVariance", "0.25"},
                             {"angle", "90"},
                             {"angleVariance", "\"15\""},  // numeric text is accepted
                             {"sourcePositionx", "300"},
                             {"sourcePositiony", "200"},
                             {"sourcePositionVariancex", "7"},
                             {"startParticleSize", "32"},
                             {"finishParticleSize", "-1"},
                             {"rotationStart", "10"},
                             {"rotationEndVariance", "5"},
                             {"startColorRed", "1"},
                             {"startColorAlpha", "0.5"},
                             {"finishColorVarianceBlue", "0.2"},
                             {"gravityx", "0"},
                             {"gravityy", "-100"},
                             {"speed", "150"},
                             {"tangentialAccelVariance", "3"},
                             {"rotationIsDir", "i1"},
                             {"maxRadius", "80"},
                             {"minRadiusVariance", "4"},
                             {"rotatePerSecond", "-45"},
                             {"blendFuncSource", "i1"},
                             {"blendFuncDestination", "i771"},
                             {"textureFileName", "\"spark.png\""}});
    ParticleConfig c;
    ASSERT_TRUE(parseParticleConfig(xml, c));
    EXPECT_EQ(c.maxParticles, 120);
    EXPECT_LT(c.duration, 0);
    EXPECT_EQ(c.mode, EmitterMode::Radius);
    EXPECT_EQ(c.positionType, PositionType::Grouped);
    EXPECT_FLOAT_EQ(c.life, 1.5f);
    EXPECT_FLOAT_EQ(c.lifeVar, 0.25f);
    EXPECT_FLOAT_EQ(c.angleVar, 15);
    EXPECT_EQ(c.sourcePosition, Vec2(300, 200));
    EXPECT_EQ(c.posVar, Vec2(7, 0));
    EXPECT_EQ(c.endSize, ParticleConfig::kStartSizeEqualToEndSize);
    EXPECT_FLOAT_EQ(c.startSpin, 10);
    EXPECT_FLOAT_EQ(c.endSpinVar, 5);
    EXPECT_EQ(c.startColor, (Color4F{1, 0, 0, 0.5f}));
    EXPECT_FLOAT_EQ(c.endColorVar.b, 0.2f);
    EXPECT_EQ(c.gravity, Vec2(0, -100));
    EXPECT_FLOAT_EQ(c.speed, 150);
    EXPECT_FLOAT_EQ(c.tangentialAccelVar, 3);
    EXPECT_TRUE(c.rotationIsDir);
    EXPECT_FLOAT_EQ(c.startRadius, 80);
    EXPECT_FLOAT_EQ(c.endRadiusVar, 4);
    EXPECT_FLOAT_EQ(c.rotatePerSecond, -45);
    EXPECT_EQ(c.blend, (BlendFunc{1, 771}));
    EXPECT_EQ(c.textureFileName, "spark.png");
    EXPECT_FLOAT_EQ(c.emissionRate(), 80);  // 120 particles / 1.5 s
}

TEST(ParticleConfig, MissingKeysKeepDefaultsAndOddValuesAreContained) {
    ParticleConfig c;
    ASSERT_TRUE(parseParticleConfig(plist({{"maxParticles", "i10"},
                                           {"particleLifespan", "\"not a number\""},
                                           {"emitterType", "i7"},  // unknown mode
                                           {"speed", "1e300"}}),
                                    c));
    EXPECT_EQ(c.maxParticles, 10);
    EXPECT_EQ(c.life, 0);  // unreadable value: the default
    EXPECT_EQ(c.emissionRate(), 0);  // no lifespan: nothing is emitted
    EXPECT_EQ(c.mode, EmitterMode::Gravity);
    EXPECT_EQ(c.positionType, PositionType::Free);
    EXPECT_LT(c.duration, 0);
    EXPECT_EQ(c.blend, BlendFunc::alpha());
    EXPECT_TRUE(std::isfinite(c.speed));

    LogCapture log;
    ASSERT_TRUE(parseParticleConfig(plist({{"maxParticles", "i2000000000"}}), c));
    EXPECT_EQ(c.maxParticles, ParticleConfig::kMaxParticlesLimit);
    EXPECT_EQ(log.warnings.size(), 1u);
}

TEST(ParticleConfig, BrokenFilesAreRefused) {
    for (const std::string& bad : {std::string(), std::string("garbage \x01\x02"), std::string("<plist><dict><key>a"),
                                  std::string("<?xml version=\"1.0\"?><plist><array><real>1</real></array></plist>")}) {
        ParticleConfig c;
        std::string why;
        EXPECT_FALSE(parseParticleConfig(bad, c, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST(ParticleConfig, EmbeddedPictureInGzipZlibOrPlainForm) {
    std::string png = readBytes(kData + "/a.png");
    ASSERT_FALSE(png.empty());
    for (int bits : {15, 31}) {
        std::vector<uint8_t> out;
        ASSERT_TRUE(decodeEmbeddedImage(base64(compress(png, bits)), out)) << bits;
        EXPECT_EQ(std::string(out.begin(), out.end()), png);
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(decodeEmbeddedImage(base64(png), out));
    EXPECT_EQ(out.size(), png.size());
    std::string truncated = compress(png, 31);
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(decodeEmbeddedImage(base64(truncated), out));
    EXPECT_FALSE(decodeEmbeddedImage("", out));
    EXPECT_FALSE(decodeEmbeddedImage("!!!!", out));
}

// --- the simulation ---------------------------------------------------------------------------------

ParticleConfig fountain() {
    ParticleConfig c;
    c.maxParticles = 4;
    c.life = 2;                        // rate: 2 per second, one every 0.5 s
    c.duration = -1;
    c.angle = 90;                      // straight up
    c.speed = 80;
    c.speedVar = 20;                   // +20 with the random source at its maximum
    c.posVar = {10, 0};                // x + 10
    c.startColor = {1, 0, 0, 1};
    c.endColor = {0, 0, 1, 0};
    c.startSize = 10;
    c.startSizeVar = 2;                // 12
    c.endSize = 20;
    return c;
}

TEST(ParticleEmitter, PositionsColoursAndSizesFollowTheTimetable) {
    MaxRandom rnd;
    ParticleEmitter e(fountain());
    for (int i = 0; i < 75; ++i) e.update(1.0f / 60);  // 1.25 s
    // Born at 0, 0.5 and 1.0 s: ages 1.25, 0.75, 0.25.
    ASSERT_EQ(e.count(), 3);
    const float ages[] = {1.25f, 0.75f, 0.25f};
    for (int i = 0; i < 3; ++i) {
        const Particle& p = e.particles()[i];
        float a = ages[i];
        EXPECT_NEAR(p.pos.x, 10, 1e-3) << i;
        EXPECT_NEAR(p.pos.y, 100 * a, 0.01) << i;
        EXPECT_NEAR(p.color.r, 1 - a / 2, 1e-3) << i;
        EXPECT_NEAR(p.color.b, a / 2, 1e-3) << i;
        EXPECT_NEAR(p.color.a, 1 - a / 2, 1e-3) << i;
        EXPECT_NEAR(p.size, 12 + 8 * a / 2, 1e-3) << i;
        EXPECT_NEAR(p.timeToLive, 2 - a, 1e-3) << i;
    }
    // The timetable does not depend on the frame length.
    ParticleEmitter big(fountain());
    big.update(1.25f);
    ASSERT_EQ(big.count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(big.particles()[i].pos.y, e.particles()[i].pos.y, 0.01);
}

TEST(ParticleEmitter, RadiusModeTurnsAboutTheEmitter) {
    MaxRandom rnd;
    ParticleConfig c;
    c.mode = EmitterMode::Radius;
    c.maxParticles = 1;
    c.life = 10;
    c.startRadius = 100;
    c.endRadius = 0;             // shrinks by 10 per second
    c.angle = 0;
    c.rotatePerSecond = 90;
    ParticleEmitter e(c);
    e.update(1.0f);
    ASSERT_EQ(e.count(), 1);
    // After 1 s: angle 90°, radius 90, at (-cos, -sin) · r.
    EXPECT_NEAR(e.particles()[0].pos.x, 0, 1e-3);
    EXPECT_NEAR(e.particles()[0].pos.y, -90, 1e-3);
}

TEST(ParticleEmitter, EndlessStaysSteadyAndOneShotEnds) {
    ParticleConfig c;
    c.maxParticles = 50;
    c.life = 1;
    c.speed = 10;
    ParticleEmitter endless(c);
    for (int frame = 1; frame <= 600; ++frame) {
        endless.update(1.0f / 60);
        if (frame >= 60) {
            EXPECT_GE(endless.count(), 49) << frame;
            EXPECT_LE(endless.count(), 50) << frame;
        }
    }
    EXPECT_TRUE(endless.isActive());

    c.duration = 0.1f;  // 100 per second for 0.1 s: born at 0, 0.01, ... 0.09
    c.maxParticles = 100;
    ParticleEmitter burst(c);
    for (int i = 0; i < 12; ++i) burst.update(1.0f / 60);
    EXPECT_FALSE(burst.isActive());
    EXPECT_EQ(burst.count(), 10);
    for (int i = 0; i < 60; ++i) burst.update(1.0f / 60);
    EXPECT_TRUE(burst.isFinished());
    burst.reset();
    burst.update(1.0f / 60);
    EXPECT_TRUE(burst.isActive());
    EXPECT_EQ(burst.count(), 2);  // born at 0 and 0.01 s
}

TEST(ParticleEmitter, NoLifespanWithAVarianceEmitsAsFastAsTheSystemAllows) {
    // As particle designers write it: lifespan 0 ± 2 s. Each particle lives max(0, 0 ± 2) s, so
    // about half get a life (up to 2 s); the system is refilled every step.
    ParticleConfig c;
    c.maxParticles = 200;
    c.life = 0;
    c.lifeVar = 2;
    EXPECT_TRUE(std::isinf(c.emissionRate()));
    ParticleEmitter e(c);
    e.update(1.0f / 60);
    EXPECT_GT(e.count(), 50);  // one step: up to 200 births, those with a life stay
    for (int i = 0; i < 120; ++i) e.update(1.0f / 60);
    EXPECT_GT(e.count(), 150);  // kept close to full
    EXPECT_LE(e.count(), 200);
    for (const Particle& p : e.particles()) EXPECT_LE(p.timeToLive, 2.0f);
    // A burst of 0.1 s stops refilling; its particles run out within their 2 s.
    c.duration = 0.1f;
    ParticleEmitter burst(c);
    for (int i = 0; i < 12; ++i) burst.update(1.0f / 60);
    EXPECT_FALSE(burst.isActive());
    EXPECT_GT(burst.count(), 0);
    for (int i = 0; i < 121; ++i) burst.update(1.0f / 60);
    EXPECT_TRUE(burst.isFinished());
    // No lifespan and no variance: nothing can live, nothing is emitted.
    c.lifeVar = 0;
    EXPECT_EQ(c.emissionRate(), 0);
    c.life = -1;
    c.lifeVar = 0.5f;  // -1 ± 0.5: never alive either
    EXPECT_EQ(c.emissionRate(), 0);
}

TEST(ParticleEmitter, AbsurdSettingsStillEndEachStep) {
    ParticleConfig c;
    c.maxParticles = ParticleConfig::kMaxParticlesLimit;
    c.life = 1e-9f;  // a ten-quadrillion particles a second that die at once
    ParticleEmitter e(c);
    e.update(10.0f);
    EXPECT_EQ(e.count(), 0);
    // A rate of 10^34 per second: the timetable index must not overflow (found by fuzzing).
    e.mutableConfig().life = 1e-30f;
    e.update(100.0f);
    e.update(100.0f);
    EXPECT_EQ(e.count(), 0);
    e.update(-1);
    e.update(std::numeric_limits<float>::infinity());
    e.update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(e.isActive());
}

// --- the node ---------------------------------------------------------------------------------------

class ParticleNode : public ::testing::Test {
protected:
    void SetUp() override {
        dir = harness::makeTempDir();
        h = std::make_unique<harness::Harness>(harness::Options{.bootGame = false, .resources = dir});
        scene = Scene::create();
        h->run(scene);
    }
    void TearDown() override {
        h.reset();
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }

    std::string dir;
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<Scene> scene;
};

TEST_F(ParticleNode, OneShotStopsAndStaysAsAChildUnlessAutoRemoved) {
    write("burst.plist", plist({{"maxParticles", "i100"}, {"particleLifespan", "0.5"}, {"duration", "0.1"},
                                {"speed", "50"}, {"startParticleSize", "8"}, {"startColorAlpha", "1"}}));
    auto stays = ParticleSystem::create("burst.plist");
    auto goes = ParticleSystem::create("burst.plist");
    goes->setAutoRemoveOnFinish(true);
    EXPECT_FALSE(stays->isAutoRemoveOnFinish());
    scene->addChild(stays, 10000);
    scene->addChild(goes, 10000);
    h->frames(3);
    EXPECT_TRUE(stays->isActive());  // starts on creation
    EXPECT_GT(stays->getParticleCount(), 0);
    h->advance(1.0);
    EXPECT_FALSE(stays->isActive());
    EXPECT_EQ(stays->getParticleCount(), 0);
    EXPECT_EQ(stays->getParent(), scene.get());
    EXPECT_EQ(goes->getParent(), nullptr);
    stays->resetSystem();
    h->frames(1);
    EXPECT_TRUE(stays->isActive());
    EXPECT_GT(stays->getParticleCount(), 0);
}

TEST_F(ParticleNode, MissingOrBrokenFileGivesAnEmptyWorkingSystem) {
    write("broken.plist", "<plist><dict><key>maxParticles</key><real>5");
    for (const char* file : {"nothing.plist", "broken.plist"}) {
        LogCapture log;
        auto ps = ParticleSystem::create(file);
        ASSERT_TRUE(ps);
        scene->addChild(ps);
        ps->setPosition(100, 100);
        ps->setScale(2, 3);
        h->advance(0.5);
        EXPECT_EQ(ps->getParticleCount(), 0) << file;
        EXPECT_EQ(log.warnings.size(), 1u) << file;
        EXPECT_NE(log.warnings.at(0).find(file), std::string::npos);
    }
}

TEST_F(ParticleNode, TextureFromTheFileElseFromTheEmbeddedData) {
    std::filesystem::copy_file(kData + "/a.png", dir + "/spark.png");
    std::string png = readBytes(kData + "/b.png");
    std::string embedded = "\"" + base64(compress(png, 31)) + "\"";
    write("file.plist", plist({{"maxParticles", "i1"}, {"textureFileName", "\"spark.png\""}}));
    write("embedded.plist",
          plist({{"maxParticles", "i1"}, {"textureFileName", "\"gone.png\""}, {"textureImageData", embedded}}));
    write("neither.plist", plist({{"maxParticles", "i1"}, {"textureFileName", "\"gone.png\""}}));
    auto a = ParticleSystem::create("file.plist");
    auto b = ParticleSystem::create("embedded.plist");
    LogCapture log;
    auto c = ParticleSystem::create("neither.plist");
    ASSERT_TRUE(a->getTexture());
    EXPECT_EQ(a->getTexture()->name, "spark.png");
    EXPECT_FALSE(a->getTexture()->placeholder);
    ASSERT_TRUE(b->getTexture());
    int w = 0, hgt = 0;
    ASSERT_TRUE(readImageSize(kData + "/b.png", w, hgt));
    EXPECT_EQ(b->getTexture()->width, w);
    EXPECT_EQ(b->getTexture()->height, hgt);
    EXPECT_FALSE(c->getTexture());
    EXPECT_EQ(log.warnings.size(), 1u);
}

TEST_F(ParticleNode, PositionTypesDecideWhetherParticlesFollowTheEmitter) {
    struct Case {
        PositionType type;
        Vec2 expected;  // where the first particle is after the emitter (+100 x) and its parent (+50 y) move
    };
    // Born at the emitter (200, 100) inside a holder at (0, 0), rising 100 per second; 1 s later.
    const Case cases[] = {
        {PositionType::Free, {200, 200}},
        {PositionType::Relative, {200, 250}},
        {PositionType::Grouped, {300, 250}},
    };
    for (const Case& cs : cases) {
        MaxRandom rnd;
        ParticleConfig c = fountain();
        c.posVar = {};
        c.speedVar = 0;
        c.speed = 100;
        c.positionType = cs.type;
        auto holder = Node::create();
        scene->addChild(holder);
        auto ps = ParticleSystem::createWithConfig(c);
        ps->setPosition(200, 100);
        holder->addChild(ps);
        h->frames(1);
        ps->setPosition(300, 100);
        holder->setPosition(0, 50);
        h->advance(1.0 - harness::Harness::kFrame);
        ASSERT_GE(ps->getParticleCount(), 1);
        Vec2 at = ps->particleWorldPosition(ps->emitter().particles()[0]);
        EXPECT_NEAR(at.x, cs.expected.x, 0.05) << int(cs.type);
        EXPECT_NEAR(at.y, cs.expected.y, 0.05) << int(cs.type);
        holder->removeFromParent();
    }
}

}  // namespace
