#include "engine/skeleton/skeleton_animation.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/backend/renderer.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

std::string folderOf(const std::string& file) {
    auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Parsed files are shared between the nodes that show them (a bingo board shows sixteen monsters
// from a few files). Keyed by path, scale and content, so a changed file is read again.
template <class T>
std::shared_ptr<const T> cached(const std::string& key, const std::function<std::shared_ptr<const T>()>& load) {
    static std::map<std::string, std::weak_ptr<const T>> cache;
    if (auto it = cache.find(key); it != cache.end())
        if (auto sp = it->second.lock()) return sp;
    auto sp = load();
    if (sp) cache[key] = sp;
    for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    return sp;
}

BlendFunc slotBlend(SlotBlend b, bool pma) {
    switch (b) {
        case SlotBlend::Additive: return {pma ? 1 : 770, 1};
        case SlotBlend::Multiply: return {774, 771};
        case SlotBlend::Screen: return {1, 769};
        case SlotBlend::Normal: break;
    }
    return {pma ? 1 : 770, 771};
}

uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

SkeletonAnimation::SkeletonAnimation() : skeleton_(std::make_shared<Skeleton>(nullptr)) {}

std::shared_ptr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                                         const std::string& atlasFile, float scale) {
    auto node = std::make_shared<SkeletonAnimation>();
    node->jsonFile_ = jsonFile;
    node->scheduleUpdate();
    if (!Engine::exists()) return node;
    auto& res = Engine::get().resources();
    if (!std::isfinite(scale)) scale = 1;

    auto jsonText = res.readFile(jsonFile);
    auto atlasText = res.readFile(atlasFile);
    if (!jsonText || !atlasText) {
        ENG_LOGW("skeleton", "skeleton file not found: \"%s\"; the animation stays empty",
                 (!jsonText ? jsonFile : atlasFile).c_str());
        return node;
    }
    std::string why;
    auto data = cached<SkeletonData>(
        res.fullPath(jsonFile) + "@" + std::to_string(scale) + "#" + std::to_string(std::hash<std::string>{}(*jsonText)),
        [&]() -> std::shared_ptr<const SkeletonData> {
            auto d = std::make_shared<SkeletonData>();
            if (!parseSkeletonJson(*jsonText, *d, scale, &why)) return nullptr;
            return d;
        });
    if (!data) {
        ENG_LOGW("skeleton", "skeleton file \"%s\" cannot be read (%s); the animation stays empty", jsonFile.c_str(),
                 why.c_str());
        return node;
    }
    auto atlas = cached<Atlas>(res.fullPath(atlasFile) + "#" + std::to_string(std::hash<std::string>{}(*atlasText)),
                               [&]() -> std::shared_ptr<const Atlas> {
                                   auto a = std::make_shared<Atlas>();
                                   if (!parseAtlas(*atlasText, *a, &why)) return nullptr;
                                   return a;
                               });
    if (!atlas) {
        ENG_LOGW("skeleton", "atlas file \"%s\" cannot be read (%s); the animation stays empty", atlasFile.c_str(),
                 why.c_str());
        return node;
    }
    node->skeleton_ = std::make_shared<Skeleton>(data);
    node->atlas_ = atlas;
    std::string folder = folderOf(atlasFile);
    for (const AtlasPage& page : atlas->pages) {
        std::string name = res.exists(folder + page.name) ? folder + page.name : page.name;
        node->pages_.push_back(Engine::get().textures().get(name));
    }
    node->empty_ = false;
    node->pose();
    return node;
}

bool SkeletonAnimation::setSkin(const std::string& name) {
    if (skeleton_->setSkin(name)) {
        pose();
        return true;
    }
    logOnce(LogLevel::Warn, "skeleton-skin:" + jsonFile_ + ":" + name, "skeleton",
            "skeleton \"" + jsonFile_ + "\" has no skin \"" + name + "\"");
    return false;
}

TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimationData* a = skeleton_->data().findAnimation(name);
    if (!a) {
        logOnce(LogLevel::Warn, "skeleton-animation:" + jsonFile_ + ":" + name, "skeleton",
                "skeleton \"" + jsonFile_ + "\" has no animation \"" + name + "\"");
        return nullptr;
    }
    TrackEntry* e = state_.setAnimation(track, a, loop);
    pose();
    return e;
}

TrackEntry* SkeletonAnimation::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonAnimationData* a = skeleton_->data().findAnimation(name);
    if (!a) {
        logOnce(LogLevel::Warn, "skeleton-animation:" + jsonFile_ + ":" + name, "skeleton",
                "skeleton \"" + jsonFile_ + "\" has no animation \"" + name + "\"");
        return nullptr;
    }
    bool wasEmpty = state_.getCurrent(track) == nullptr;
    TrackEntry* e = state_.addAnimation(track, a, loop, delay);
    if (wasEmpty) pose();
    return e;
}

void SkeletonAnimation::setToSetupPose() {
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setBonesToSetupPose() {
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }

void SkeletonAnimation::pose() {
    state_.apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
    state_.update(dt);
    pose();
}

Vec2 SkeletonAnimation::boneWorldPosition(const std::string& bone) const {
    const Bone* b = skeleton_->findBone(bone);
    return b ? Vec2(b->worldX, b->worldY) : Vec2();
}

Rect SkeletonAnimation::getSkeletonBounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const auto& slots = skeleton_->slots();
    const auto& data = skeleton_->data();
    for (int i : skeleton_->drawOrder()) {
        const Slot& s = slots[i];
        if (!s.attachment) continue;
        const AtlasRegion* region = atlas_ ? atlas_->findRegion(s.attachment->path) : nullptr;
        Skeleton::RegionGeometry g;
        if (region) g = {region->width, region->height, region->offsetX, region->offsetY, region->originalWidth,
                         region->originalHeight};
        Vec2 q[4];
        Skeleton::regionCorners(skeleton_->bones()[data.slots[i].bone], *s.attachment, region ? &g : nullptr, q);
        for (const Vec2& p : q) {
            if (!any) x0 = x1 = p.x, y0 = y1 = p.y;
            any = true;
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect SkeletonAnimation::getBoundingBox() const { return getNodeToParentTransform().applyRect(getSkeletonBounds()); }

void SkeletonAnimation::draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (empty_ || opacity == 0) return;
    const auto& slots = skeleton_->slots();
    const auto& data = skeleton_->data();
    std::vector<Vertex>& verts = drawVertices_;
    std::vector<uint16_t>& idx = drawIndices_;
    verts.clear();
    idx.clear();
    const Texture* batchTex = nullptr;
    BlendFunc batchBlend;
    auto flush = [&] {
        if (!verts.empty())
            ctx.renderer.drawTriangles(batchTex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                                       static_cast<int>(idx.size()), batchBlend);
        verts.clear();
        idx.clear();
    };
    for (int i : skeleton_->drawOrder()) {
        const Slot& s = slots[i];
        const RegionAttachment* att = s.attachment;
        if (!att) continue;
        const AtlasRegion* region = atlas_->findRegion(att->path);
        if (!region || region->page < 0 || region->page >= static_cast<int>(pages_.size())) {
            logOnce(LogLevel::Warn, "skeleton-region:" + jsonFile_ + ":" + att->path, "skeleton",
                    "atlas of \"" + jsonFile_ + "\" has no region \"" + att->path + "\"");
            continue;
        }
        const Texture* tex = pages_[region->page].get();
        const AtlasPage& page = atlas_->pages[region->page];
        int pw = page.width > 0 ? page.width : (tex ? tex->width : 1);
        int ph = page.height > 0 ? page.height : (tex ? tex->height : 1);
        Skeleton::RegionGeometry g{region->width,   region->height,         region->offsetX,
                                   region->offsetY, region->originalWidth, region->originalHeight};
        Vec2 q[4];
        Skeleton::regionCorners(skeleton_->bones()[data.slots[i].bone], *att, &g, q);
        auto uv = region->cornerUVs(pw, ph);
        float a = s.color.a * att->color.a * (opacity / 255.0f);
        float r = s.color.r * att->color.r * (color_.r / 255.0f);
        float gr = s.color.g * att->color.g * (color_.g / 255.0f);
        float b = s.color.b * att->color.b * (color_.b / 255.0f);
        if (page.premultipliedAlpha) r *= a, gr *= a, b *= a;
        Color4B col{byte(r), byte(gr), byte(b), byte(a)};
        BlendFunc blend = slotBlend(data.slots[i].blend, page.premultipliedAlpha);
        if (tex != batchTex || !(blend == batchBlend) || verts.size() > 65000) {
            flush();
            batchTex = tex;
            batchBlend = blend;
        }
        auto base = static_cast<uint16_t>(verts.size());
        for (int k = 0; k < 4; ++k) verts.push_back({nodeToWorld.apply(q[k]), uv[k], col});
        for (uint16_t k : {0, 1, 2, 2, 3, 0}) idx.push_back(static_cast<uint16_t>(base + k));
    }
    flush();
}

}  // namespace eng
