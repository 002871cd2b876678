/*
 * Ties the particle simulation to the scene graph. create reads the settings, builds the node
 * through createWithConfig and then looks for a picture, first as a file and then embedded in the
 * settings. On each update the node tells the emitter where its origin is now, and new particles
 * record that point. draw later combines the recorded point with the node's current transform and
 * collects the squares into batches. When no picture was found texture_ stays null and the squares
 * are drawn without one.
 */
#include "engine/particles/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/backend/image.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"

namespace eng {
namespace {

AffineTransform linearPart(AffineTransform t) {
    t.tx = t.ty = 0;
    return t;
}

// Rounds to the nearest value, so 0.5 gives 127.5 and is stored as 128. The clamp is needed
// because the emitter adds colour changes step by step without limiting the sum.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::string folderOf(const std::string& file) {
    auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

}  // namespace

ParticleSystem::ParticleSystem() { anchor_ = {0.5f, 0.5f}; }

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
    ParticleConfig config;
    bool ok = false;
    if (Engine::exists()) {
        auto data = Engine::get().resources().readFile(plistFile);
        std::string why;
        if (!data) {
            ENG_LOGW("particles", "particle file not found: \"%s\"; the system stays empty", plistFile.c_str());
        } else if (!parseParticleConfig(*data, config, &why)) {
            ENG_LOGW("particles", "particle file \"%s\" cannot be read (%s); the system stays empty", plistFile.c_str(),
                     why.c_str());
        } else {
            ok = true;
        }
    }
    // Discards whatever a failed parse may have left behind. The default maxParticles of 0 means
    // the emitter produces nothing.
    if (!ok) config = ParticleConfig{};
    auto ps = createWithConfig(config, plistFile);
    if (ok) ps->loadTexture(plistFile);
    return ps;
}

std::shared_ptr<ParticleSystem> ParticleSystem::createWithConfig(const ParticleConfig& config, const std::string& name) {
    auto ps = std::make_shared<ParticleSystem>();
    ps->file_ = name;
    ps->emitter_ = ParticleEmitter(config);
    ps->setPosition(config.sourcePosition);
    ps->scheduleUpdate();
    return ps;
}

void ParticleSystem::loadTexture(const std::string& plistFile) {
    const ParticleConfig& c = emitter_.config();
    auto& res = Engine::get().resources();
    auto& cache = Engine::get().textures();
    // The picture beside the particle file first, then anywhere in the pack.
    if (!c.textureFileName.empty()) {
        // For "fx/fire.plist" naming "spark.png" this tries "fx/spark.png", then "spark.png". A
        // cached placeholder does not count as a find, so the resources are still asked.
        for (const std::string& name : {folderOf(plistFile) + c.textureFileName, c.textureFileName}) {
            if (auto cached = cache.find(name); cached && !cached->placeholder) {
                texture_ = cached;
                return;
            }
            if (res.exists(name)) {
                texture_ = cache.get(name);
                return;
            }
        }
    }
    if (c.textureImageData.empty()) {
        if (!c.textureFileName.empty())
            logOnce(LogLevel::Warn, "particle-texture:" + plistFile, "particles",
                    "particle picture \"" + c.textureFileName + "\" not found and no embedded picture in \"" +
                        plistFile + "\"; particles are drawn as plain squares");
        return;
    }
    // Cached under the particle file's name: another file may embed a different picture under the
    // same textureFileName.
    std::string key = plistFile + "#textureImageData";
    // Systems made later from the same file stop here and share the texture instead of decoding
    // the picture again.
    if (auto cached = cache.find(key)) {
        texture_ = cached;
        return;
    }
    std::vector<uint8_t> bytes;
    Image image;
    if (!decodeEmbeddedImage(c.textureImageData, bytes) || !loadImageFromMemory(bytes.data(), bytes.size(), image)) {
        logOnce(LogLevel::Warn, "particle-texture:" + plistFile, "particles",
                "embedded particle picture of \"" + plistFile + "\" cannot be decoded; particles are drawn as plain squares");
        return;
    }
    auto tex = Engine::get().renderer().createTexture(image);
    if (!tex) return;
    tex->name = key;
    cache.add(key, tex);
    texture_ = tex;
}

void ParticleSystem::resetSystem() { emitter_.reset(); }

void ParticleSystem::stopSystem() { emitter_.stop(); }

void ParticleSystem::onEnter() {
    Node::onEnter();
    // createWithConfig schedules its own systems; doing it here as well covers one built with the
    // constructor alone.
    scheduleUpdate();
}

// The result becomes Particle::origin at birth, so it must be in the space particleToWorld expects
// for the same position type. Grouped needs no point, since origin is not read there.
Vec2 ParticleSystem::currentOrigin() const {
    switch (emitter_.config().positionType) {
        case PositionType::Free: return getNodeToWorldTransform().apply({0, 0});
        case PositionType::Relative: return getNodeToParentTransform().apply({0, 0});
        case PositionType::Grouped: break;
    }
    return {};
}

void ParticleSystem::update(float dt) {
    emitter_.update(dt, currentOrigin());
    if (autoRemove_ && emitter_.isFinished() && getParent()) {
        // Keep ourselves alive until this callback has returned.
        auto self = shared_from_this();
        removeFromParent(true);
    }
}

// Transforms are chained from the particle outwards. Free and Relative take the node's current
// turn and scale but the position recorded at birth, so moving the node later does not carry the
// particle along. Take pos (10, 0), a node scaled by 2 and now at (300, 100), and a birth at (100,
// 50): Free puts the particle at (120, 50), Grouped at (320, 100).
AffineTransform ParticleSystem::particleToWorld(const Particle& p, const AffineTransform& nodeToWorld) const {
    // Negated because rotation is clockwise and the matrix below turns counter-clockwise.
    float r = -degToRad(p.rotation);
    float c = std::cos(r), s = std::sin(r);
    AffineTransform own{c, s, -s, c, p.pos.x, p.pos.y};
    switch (emitter_.config().positionType) {
        case PositionType::Grouped: return own.concat(nodeToWorld);
        case PositionType::Free:
            return own.concat(linearPart(nodeToWorld)).concat(AffineTransform::translation(p.origin.x, p.origin.y));
        case PositionType::Relative: {
            AffineTransform parentToWorld = getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform{};
            return own.concat(linearPart(getNodeToParentTransform()))
                .concat(AffineTransform::translation(p.origin.x, p.origin.y))
                .concat(parentToWorld);
        }
    }
    return own.concat(nodeToWorld);
}

Vec2 ParticleSystem::particleWorldPosition(const Particle& p) const {
    return particleToWorld(p, getNodeToWorldTransform()).apply({0, 0});
}

void ParticleSystem::draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) {
    const auto& ps = emitter_.particles();
    if (ps.empty() || opacity == 0) return;
    QuadBatch& batch = batch_;
    batch.clear();
    Rect uv(0, 0, 1, 1);
    auto flush = [&] {
        if (batch.vertices.empty()) return;
        ctx.renderer.drawTriangles(texture_.get(), batch.vertices.data(), static_cast<int>(batch.vertices.size()),
                                   batch.indices.data(), static_cast<int>(batch.indices.size()), emitter_.config().blend);
        batch.clear();
    };
    for (const Particle& p : ps) {
        if (p.size <= 0) continue;
        float half = p.size / 2;
        // The node's opacity scales the alpha, and adding 127 rounds to nearest: alpha 128 at
        // opacity 127 gives 16383 / 255, stored as 64, where plain division would give 63.
        Color4B col{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                    static_cast<uint8_t>((toByte(p.color.a) * opacity + 127) / 255)};
        batch.add(particleToWorld(p, nodeToWorld), Rect(-half, -half, p.size, p.size), uv, col);
        // Tested after a square is added. A full batch is drawn and emptied before the next
        // particle, so drawing keeps the list order, oldest first.
        if (batch.vertices.size() >= 65528) flush();
    }
    // Draws the last, partly filled batch; it does nothing when the particles all had size 0.
    flush();
}

}  // namespace eng
