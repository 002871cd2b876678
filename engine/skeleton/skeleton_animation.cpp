/*
 * Loads a skeleton file and its atlas into a scene node, plays animations on it and draws it as
 * batched triangles. Parsed data is shared between nodes through a cache, while the pose, the
 * tracks and the resolved regions belong to one node. Each step advances the tracks, applies them
 * to the skeleton and then recomputes world transforms, which drawing and bounds read. Drawing
 * walks the slots back to front, finds each one's atlas region, builds its geometry in skeleton
 * space, clips it if needed and moves it to world space. A node whose loading failed stays valid
 * and draws nothing.
 */
#include "engine/skeleton/skeleton_animation.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/backend/image.hpp"
#include "engine/backend/renderer.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace eng {
namespace {

// Keeps the trailing slash, so "ui/a.atlas" gives "ui/" and a bare file name gives "". Either way
// the result can be put straight in front of a page name.
std::string folderOf(const std::string& file) {
    auto slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Parsed files are shared between the nodes that show them (a bingo board shows sixteen monsters
// from a few files). Keyed by path, scale and content, so a changed file is read again.
template <class T>
std::shared_ptr<const T> cached(const std::string& key, const std::function<std::shared_ptr<const T>()>& load) {
    // There is one map per type T. It holds weak pointers, so the nodes own the parsed data and it
    // is freed with the last of them.
    static std::map<std::string, std::weak_ptr<const T>> cache;
    if (auto it = cache.find(key); it != cache.end())
        if (auto sp = it->second.lock()) return sp;
    auto sp = load();
    // A failed load is not stored, so the next request runs the loader again.
    if (sp) cache[key] = sp;
    // Drops entries whose data has gone, so old keys do not pile up. The entry just added survives
    // because `sp` still holds it.
    for (auto it = cache.begin(); it != cache.end();) it = it->second.expired() ? cache.erase(it) : std::next(it);
    return sp;
}

// Only Normal and Additive depend on `pma`: their source factor is 1 when the page's colours are
// already multiplied by alpha. Multiply and Screen use the same pair for both kinds of page.
BlendFunc slotBlend(SlotBlend b, bool pma) {
    switch (b) {
        case SlotBlend::Additive: return {pma ? 1 : 770, 1};
        case SlotBlend::Multiply: return {774, 771};
        case SlotBlend::Screen: return {1, 769};
        case SlotBlend::Normal: break;
    }
    return {pma ? 1 : 770, 771};
}

// Clamps before scaling, so a product of tints above 1 stays at 255 instead of wrapping round.
// Rounds to nearest: 0.5 gives 127.5, which becomes 128.
uint8_t byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Two triangles sharing the diagonal from corner 0 to corner 2, in the corner order of
// Skeleton::regionCorners. It lives at namespace scope because attachmentGeometry hands out a
// pointer to it.
const std::vector<uint16_t> kQuad = {0, 1, 2, 2, 3, 0};

}  // namespace

// Collects what will not be visible: first the unsupported features the parser counted, then one
// line for regions absent from the atlas. It goes through all skins and all sequence frames, not
// just the current ones, so the later lookups can return null without a warning.
std::vector<std::string> describeUnshown(const SkeletonData& data, const Atlas& atlas) {
    std::vector<std::string> out;
    for (const auto& [what, count] : data.unsupported)
        out.push_back(count > 1 ? std::to_string(count) + " × " + what : what);
    std::vector<std::string> missing;
    auto need = [&](const std::string& name) {
        if (std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
    };
    for (const Skin& skin : data.skins)
        for (const auto& [key, att] : skin.attachments) {
            if (att.type != AttachmentType::Region && att.type != AttachmentType::Mesh) continue;
            if (!att.sequence) {
                if (!atlas.findRegion(att.path)) need(att.path);
                continue;
            }
            for (int i = 0; i < att.sequence->count; ++i) {
                // The frame's own number counts from the sequence's start: with start 1, index 2
                // is number 3. findFrame gets it along with the full frame name.
                int number = att.sequence->start + i;
                if (!atlas.findFrame(att.sequence->frameName(att.path, i), att.path, number))
                    need(att.sequence->frameName(att.path, i));
            }
        }
    if (!missing.empty()) {
        std::string line = "missing atlas region" + std::string(missing.size() > 1 ? "s" : "");
        // Names at most eight regions. With ten missing, the line ends in " and 2 more".
        for (size_t i = 0; i < missing.size() && i < 8; ++i) line += (i ? ", \"" : " \"") + missing[i] + "\"";
        if (missing.size() > 8) line += " and " + std::to_string(missing.size() - 8) + " more";
        out.push_back(line);
    }
    return out;
}

// The node has a Skeleton object from the start, so the other methods use skeleton_ without a null
// check even after a failed load.
SkeletonAnimation::SkeletonAnimation() : skeleton_(std::make_shared<Skeleton>(nullptr)) {}

// Returns a node in every case. Each failure returns before `empty_` is cleared, so the caller
// gets a node that draws nothing rather than a null pointer.
std::shared_ptr<SkeletonAnimation> SkeletonAnimation::createWithJsonFile(const std::string& jsonFile,
                                                                         const std::string& atlasFile, float scale) {
    auto node = std::make_shared<SkeletonAnimation>();
    node->jsonFile_ = jsonFile;
    node->scheduleUpdate();
    if (!Engine::exists()) return node;
    auto& res = Engine::get().resources();
    // Must come before the cache key is built, since the scale is part of that key and is also
    // given to the parser.
    if (!std::isfinite(scale)) scale = 1;

    auto jsonText = res.readFile(jsonFile);
    auto atlasText = res.readFile(atlasFile);
    if (!jsonText || !atlasText) {
        ENG_LOGW("skeleton", "skeleton file not found: \"%s\"; the animation stays empty",
                 (!jsonText ? jsonFile : atlasFile).c_str());
        return node;
    }
    std::string why;
    // cached() does not remember failures, so a null result means the loader ran in this very call
    // and `why` belongs to this attempt.
    auto data = cached<SkeletonData>(
        res.fullPath(jsonFile) + "@" + std::to_string(scale) + "#" + std::to_string(std::hash<std::string>{}(*jsonText)),
        [&]() -> std::shared_ptr<const SkeletonData> {
            auto d = std::make_shared<SkeletonData>();
            if (!parseSkeletonFile(*jsonText, *d, scale, &why)) return nullptr;
            return d;
        });
    if (!data) {
        ENG_LOGW("skeleton", "skeleton file \"%s\" cannot be read (%s); the animation stays empty", jsonFile.c_str(),
                 why.c_str());
        return node;
    }
    // The key has no scale, unlike the skeleton's: the atlas is parsed the same way for every
    // scale, so nodes of different scales share it.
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
    if (auto unshown = describeUnshown(*data, *atlas); !unshown.empty()) {
        std::string line;
        for (const auto& u : unshown) line += (line.empty() ? "" : "; ") + u;
        // Keyed by the file's path, so many nodes showing the same skeleton give one warning
        // between them.
        logOnce(LogLevel::Warn, "skeleton-unshown:" + res.fullPath(jsonFile), "skeleton",
                "skeleton \"" + jsonFile + "\" shows without: " + line);
    }
    node->skeleton_ = std::make_shared<Skeleton>(data);
    node->atlas_ = atlas;
    std::string folder = folderOf(atlasFile);
    for (const AtlasPage& page : atlas->pages) {
        // A page is looked for beside the atlas first, then under the name just as the atlas
        // writes it.
        std::string name = res.exists(folder + page.name) ? folder + page.name : page.name;
        node->pageFiles_.push_back(name);
        std::shared_ptr<Texture> tex = Engine::get().textures().get(name);
        // A page kept only as far as the parts of the atlas beside it reach: this atlas may reach
        // further (it shares the picture with another), and then needs it whole.
        if (tex && tex->trimmed) {
            // This page has not been pushed yet, so the current size of pages_ is its index.
            const int p = int(node->pages_.size());
            for (const AtlasRegion& r : atlas->regions) {
                // A region turned by a quarter covers its height across the page and its width
                // down it, so the two swap in the test below. Reaching the kept edge already
                // counts: a region at x 100 and 60 wide asks for the whole picture when the
                // texture is 160 wide, but not when it is 161.
                const bool turned = r.degrees == 90 || r.degrees == 270;
                if (r.page == p && (r.x + (turned ? r.height : r.width) >= tex->width ||
                                    r.y + (turned ? r.width : r.height) >= tex->height)) {
                    tex = Engine::get().textures().getWhole(name);
                    break;
                }
            }
        }
        // Pushed even when the texture is null, because AtlasRegion::page indexes pages_,
        // pageFiles_ and the atlas's own pages alike.
        node->pages_.push_back(std::move(tex));
    }
    node->darkPages_.resize(node->pages_.size());
    node->darkPageTried_.assign(node->pages_.size(), 0);
    // These two are indexed by Attachment::id and filled on first use by regionFor().
    node->regions_.resize(size_t(data->attachmentCount));
    node->regionsResolved_.assign(size_t(data->attachmentCount), 0);
    // Cleared only once the skeleton, atlas and pages are in place, because draw() relies on them
    // after testing this flag. The pose() that follows gives valid world transforms before the
    // first update.
    node->empty_ = false;
    node->pose();
    return node;
}

// An empty name is refused here and never reaches the skeleton. After a change the pose is rebuilt
// at once, since other attachments, bones and constraints may now be in use.
bool SkeletonAnimation::setSkin(const std::string& name) {
    if (!name.empty() && skeleton_->setSkin(name)) {
        pose();
        return true;
    }
    logOnce(LogLevel::Warn, "skeleton-skin:" + jsonFile_ + ":" + name, "skeleton",
            "skeleton \"" + jsonFile_ + "\" has no skin \"" + name + "\"");
    return false;
}

// An unknown name leaves the track as it was and returns null. The returned entry is owned by
// state_, so the pointer must not be kept after the entry has left its track.
TrackEntry* SkeletonAnimation::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimationData* a = skeleton_->data().findAnimation(name);
    if (!a) {
        logOnce(LogLevel::Warn, "skeleton-animation:" + jsonFile_ + ":" + name, "skeleton",
                "skeleton \"" + jsonFile_ + "\" has no animation \"" + name + "\"");
        return nullptr;
    }
    TrackEntry* e = state_.setAnimation(track, a, loop);
    // Shows the new animation at once instead of leaving the old pose until the next update.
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
    // Must be read before adding, because an entry added to an empty track becomes the current
    // one. An entry queued behind another does not change the pose yet, so no new pose is needed
    // then.
    bool wasEmpty = state_.getCurrent(track) == nullptr;
    TrackEntry* e = state_.addAnimation(track, a, loop, delay);
    if (wasEmpty) pose();
    return e;
}

void SkeletonAnimation::setEventListener(EventListener listener) {
    eventListener_ = std::move(listener);
    if (!eventListener_) {
        state_.setEventListener(nullptr);
        return;
    }
    // The wrapper drops the TrackEntry, which the node's listener does not take. It captures
    // `this`, which holds because state_ is part of the same node.
    state_.setEventListener([this](int track, const TrackEntry&, const EventKey& key) {
        if (eventListener_) eventListener_(track, key);
    });
}

// The tracks keep running, so this pose lasts only until the next pose(), which update() calls on
// each step. World transforms are recomputed here so that drawing and bone positions follow at
// once.
void SkeletonAnimation::setToSetupPose() {
    skeleton_->setToSetupPose();
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::setBonesToSetupPose() {
    skeleton_->setBonesToSetupPose();
    skeleton_->updateWorldTransform();
}

// Needs no world update: colours, attachments and draw order do not move bones.
void SkeletonAnimation::setSlotsToSetupPose() { skeleton_->setSlotsToSetupPose(); }

// The order matters: apply() writes local poses and constraint states, and updateWorldTransform()
// reads them. As apply() starts from the setup pose, changes made to local poses by hand are lost
// here.
void SkeletonAnimation::pose() {
    state_.apply(*skeleton_);
    skeleton_->updateWorldTransform();
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Events are delivered inside state_.update(), so a listener still sees the bones of the previous
// step. Whatever it changes on the tracks is taken up by the pose() that follows.
void SkeletonAnimation::update(float dt) {
    state_.update(dt);
    pose();
}

// The position is in skeleton space, without the node's own transform. An unknown bone gives a
// default Vec2, not an error.
Vec2 SkeletonAnimation::boneWorldPosition(const std::string& bone) const {
    const Bone* b = skeleton_->findBone(bone);
    return b ? Vec2(b->worldX, b->worldY) : Vec2();
}

// The uncached lookup. getSkeletonBounds() uses it directly because, being const, it cannot fill
// the cache of regionFor().
const AtlasRegion* SkeletonAnimation::lookUpRegion(const Attachment& att, int frame) const {
    if (!atlas_) return nullptr;
    if (!att.sequence) return atlas_->findRegion(att.path);
    return atlas_->findFrame(att.sequence->frameName(att.path, frame), att.path, att.sequence->start + frame);
}

// Resolves all frames of an attachment on its first use, so drawing does not search by name each
// time. An attachment whose id lies outside the table is looked up afresh on every call.
const AtlasRegion* SkeletonAnimation::regionFor(const Attachment& att, int frame) {
    if (att.id < 0 || att.id >= int(regions_.size())) return lookUpRegion(att, frame);
    auto& frames = regions_[size_t(att.id)];
    // A separate flag is needed because null is a valid cached result: it means the atlas has no
    // such region.
    if (!regionsResolved_[size_t(att.id)]) {
        regionsResolved_[size_t(att.id)] = 1;
        // Caps the table at 4096 frames. A frame beyond it fails the range check below and gives
        // null, so draw() skips that slot's picture.
        int count = att.sequence ? std::min(att.sequence->count, 4096) : 1;
        frames.resize(size_t(count));
        // A missing region was named once when the file was loaded (describeUnshown).
        for (int i = 0; i < count; ++i) frames[size_t(i)] = lookUpRegion(att, i);
    }
    if (frame < 0 || frame >= int(frames.size())) return nullptr;
    return frames[size_t(frame)];
}

const Texture* SkeletonAnimation::darkPage(int page) {
    if (page < 0 || page >= int(pages_.size())) return nullptr;
    if (!darkPageTried_[size_t(page)]) {
        // Set before loading, so a page that cannot be read is tried once and not again on every
        // frame.
        darkPageTried_[size_t(page)] = 1;
        // The negative of the page (straight alpha): drawn additively in the slot's dark colour it
        // adds dark × (1 − picture) to what the light pass drew, so black turns into the dark colour.
        Image img;
        std::string path = Engine::get().resources().fullPath(pageFiles_[size_t(page)]);
        if (!path.empty() && loadImage(path, img)) {
            // The same pixels as the page's own texture, which may keep only part of the picture.
            if (const Texture* light = pages_[size_t(page)].get(); light && light->trimmed)
                keepTopLeft(img, light->width, light->height);
            bool pma = atlas_->pages[size_t(page)].premultipliedAlpha;
            for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
                int a = img.rgba[i + 3];
                for (int c = 0; c < 3; ++c) {
                    int v = img.rgba[i + size_t(c)];
                    // Colour has to be divided by alpha before it is inverted. A premultiplied 64
                    // at alpha 128 becomes 127 and then 128 in the negative. The limit of 255
                    // catches a colour larger than its alpha, and a fully transparent pixel counts
                    // as black. Alpha itself is left unchanged.
                    if (pma) v = a > 0 ? std::min(255, v * 255 / a) : 0;
                    img.rgba[i + size_t(c)] = static_cast<uint8_t>(255 - v);
                }
            }
            darkPages_[size_t(page)] = Engine::get().renderer().createTexture(img);
        } else {
            logOnce(LogLevel::Warn, "skeleton-dark:" + pageFiles_[size_t(page)], "skeleton",
                    "the dark tint of \"" + jsonFile_ + "\" needs its page picture \"" + pageFiles_[size_t(page)] +
                        "\"; drawn without it");
        }
    }
    return darkPages_[size_t(page)].get();
}

// Fills `positions` with x, y pairs in skeleton space and `uvs` with one entry per vertex.
// `triangles` points at kQuad or into the attachment and is not owned by the caller. Returns false
// for a type that has no picture and for a mesh without triangles.
bool SkeletonAnimation::attachmentGeometry(int slot, const Attachment& att, const AtlasRegion* region,
                                           std::vector<float>& positions, std::vector<Vec2>& uvs,
                                           const std::vector<uint16_t>** triangles) {
    const Texture* tex = region && region->page >= 0 && region->page < int(pages_.size()) ? pages_[region->page].get() : nullptr;
    const AtlasPage* page = region && region->page >= 0 && region->page < int(atlas_->pages.size())
                                ? &atlas_->pages[size_t(region->page)]
                                : nullptr;
    // A trimmed page's coordinates are over the pixels it keeps.
    int pw = tex && tex->trimmed ? tex->width : page && page->width > 0 ? page->width : (tex ? tex->width : 1);
    // For an untrimmed page the size written in the atlas goes before the texture's, because
    // region coordinates are in the atlas's units: x 512 on a page stated as 1024 wide is halfway
    // across whatever size the loaded picture has. The last resort of 1 keeps the size from being
    // zero when nothing is known.
    int ph = tex && tex->trimmed ? tex->height : page && page->height > 0 ? page->height : (tex ? tex->height : 1);
    if (att.type == AttachmentType::Region) {
        Skeleton::RegionGeometry g;
        if (region) g = {region->width, region->height, region->offsetX, region->offsetY, region->originalWidth,
                         region->originalHeight};
        Vec2 q[4];
        Skeleton::regionCorners(skeleton_->bones()[skeleton_->data().slots[slot].bone], att, region ? &g : nullptr, q);
        positions.resize(8);
        for (int k = 0; k < 4; ++k) positions[2 * k] = q[k].x, positions[2 * k + 1] = q[k].y;
        uvs.resize(4);
        if (region) {
            // cornerUVs() has to list its corners in the order regionCorners() does, since both
            // are paired by index.
            auto c = region->cornerUVs(pw, ph);
            std::copy(c.begin(), c.end(), uvs.begin());
        }
        *triangles = &kQuad;
        return true;
    }
    if (att.type != AttachmentType::Mesh || att.triangles.empty()) return false;
    skeleton_->computeWorldVertices(slot, att, positions);
    uvs.resize(size_t(att.vertexCount));
    for (int v = 0; v < att.vertexCount; ++v)
        uvs[size_t(v)] = region ? region->pageUV(att.uvs[2 * v], att.uvs[2 * v + 1], pw, ph) : Vec2();
    *triangles = &att.triangles;
    return true;
}

// Gives the box around all region and mesh attachments in skeleton space. Colour, opacity and
// clipping are ignored, and a region missing from the atlas still counts with its whole picture
// size. With nothing to measure the result is an empty rectangle at the origin.
Rect SkeletonAnimation::getSkeletonBounds() const {
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](float x, float y) {
        // The first point sets all four edges, so the origin is not drawn into the box by the zero
        // starting values.
        if (!any) x0 = x1 = x, y0 = y1 = y;
        any = true;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    const auto& slots = skeleton_->slots();
    const auto& data = skeleton_->data();
    std::vector<float> v;
    for (int i : skeleton_->drawOrder()) {
        const Slot& s = slots[i];
        if (!s.attachment || !skeleton_->bones()[data.slots[i].bone].active) continue;
        const Attachment& att = *s.attachment;
        if (att.type == AttachmentType::Mesh) {
            skeleton_->computeWorldVertices(i, att, v);
            for (size_t k = 0; k + 1 < v.size(); k += 2) add(v[k], v[k + 1]);
            continue;
        }
        if (att.type != AttachmentType::Region) continue;
        const AtlasRegion* region = lookUpRegion(att, skeleton_->sequenceFrame(i));
        Skeleton::RegionGeometry g;
        if (region) g = {region->width, region->height, region->offsetX, region->offsetY, region->originalWidth,
                         region->originalHeight};
        Vec2 q[4];
        Skeleton::regionCorners(skeleton_->bones()[data.slots[i].bone], att, region ? &g : nullptr, q);
        for (const Vec2& p : q) add(p.x, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect SkeletonAnimation::getBoundingBox() const { return getNodeToParentTransform().applyRect(getSkeletonBounds()); }

// Walks the draw order and gathers triangles into one batch for as long as texture and blend stay
// the same. Slots must be emitted strictly in that order, because later ones cover earlier ones.
void SkeletonAnimation::draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) {
    if (empty_ || opacity == 0) return;
    const auto& slots = skeleton_->slots();
    const auto& data = skeleton_->data();
    // Member buffers are reused so that their capacity carries over from frame to frame.
    std::vector<Vertex>& verts = meshVerts_;
    std::vector<uint16_t>& idx = meshIdx_;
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
    // Appends triangles to the batch, starting a new batch for another picture or blend.
    auto emit = [&](const Texture* tex, BlendFunc blend, const std::vector<Vertex>& v, const std::vector<uint16_t>& ix) {
        if (v.empty() || ix.empty()) return;
        // Indices are 16-bit, so the batch is closed before it would pass 65000 vertices: 64990
        // held plus 20 new ones starts another. The flush on the very first call finds nothing to
        // draw.
        if (tex != batchTex || !(blend == batchBlend) || verts.size() + v.size() > 65000) {
            flush();
            batchTex = tex;
            batchBlend = blend;
        }
        // Taken before the vertices are appended, as it shifts the piece's indices to its place in
        // the batch. With 4 vertices present, kQuad becomes 4, 5, 6, 6, 7, 4.
        auto base = static_cast<uint16_t>(verts.size());
        verts.insert(verts.end(), v.begin(), v.end());
        for (uint16_t k : ix) idx.push_back(static_cast<uint16_t>(base + k));
    };
    std::vector<Vertex> piece;
    std::vector<uint16_t> pieceIdx;
    // Neither -2 nor -1 equals a slot index, so with either value the test at the end of the loop
    // does not stop clipping.
    int clipEnd = -2;  // the slot after which clipping stops (-1: at the end)
    for (int i : skeleton_->drawOrder()) {
        const Slot& s = slots[size_t(i)];
        const Attachment* att = s.attachment;
        bool boneActive = skeleton_->bones()[data.slots[i].bone].active;
        if (att && boneActive && att->type == AttachmentType::Clipping) {
            skeleton_->computeWorldVertices(i, *att, positions_);
            if (clipper_.begin(positions_)) clipEnd = att->endSlot;
            continue;
        }
        bool drawable = att && boneActive && (att->type == AttachmentType::Region || att->type == AttachmentType::Mesh);
        const AtlasRegion* region = drawable ? regionFor(*att, skeleton_->sequenceFrame(i)) : nullptr;
        const std::vector<uint16_t>* tris = nullptr;
        if (region && region->page >= 0 && region->page < int(pages_.size()) &&
            attachmentGeometry(i, *att, region, positions_, uvs_, &tris)) {
            const Texture* tex = pages_[size_t(region->page)].get();
            const AtlasPage& page = atlas_->pages[size_t(region->page)];
            // Alpha takes in the node's opacity before the colours are premultiplied, so fading
            // also scales the colour on such pages: red 1 at alpha 0.5 is sent as 128.
            float a = s.color.a * att->color.a * (opacity / 255.0f);
            float r = s.color.r * att->color.r * (color_.r / 255.0f);
            float g = s.color.g * att->color.g * (color_.g / 255.0f);
            float b = s.color.b * att->color.b * (color_.b / 255.0f);
            if (page.premultipliedAlpha) r *= a, g *= a, b *= a;
            Color4B col{byte(r), byte(g), byte(b), byte(a)};
            size_t n = positions_.size() / 2;
            piece.resize(n);
            for (size_t k = 0; k < n; ++k)
                piece[k] = {nodeToWorld.apply({positions_[2 * k], positions_[2 * k + 1]}), uvs_[k], col};
            const std::vector<Vertex>* outV = &piece;
            const std::vector<uint16_t>* outI = tris;
            if (clipper_.active()) {
                // The clipping polygon is in skeleton space; clip there, then place the pieces.
                for (size_t k = 0; k < n; ++k) piece[k].pos = {positions_[2 * k], positions_[2 * k + 1]};
                // Clipping yields new vertices with their own indices, so outV and outI have to
                // switch together. The original triangle list does not fit the clipped vertices.
                clipped_.clear();
                clippedIdx_.clear();
                clipper_.clip(piece, *tris, clipped_, clippedIdx_);
                for (Vertex& v : clipped_) v.pos = nodeToWorld.apply(v.pos);
                outV = &clipped_;
                outI = &clippedIdx_;
            }
            SlotBlend mode = data.slots[size_t(i)].blend;
            emit(tex, slotBlend(mode, page.premultipliedAlpha), *outV, *outI);
            // A black dark colour would add nothing, so the second pass is skipped for it.
            if (s.hasDark && mode == SlotBlend::Normal && (s.dark.r > 0 || s.dark.g > 0 || s.dark.b > 0)) {
                if (const Texture* negative = darkPage(region->page)) {
                    // The dark colour is not multiplied by alpha, even for a premultiplied page,
                    // because the negative is made with straight alpha. At full alpha with a white
                    // light tint, a picture value of 0.25 and a dark value of 0.4 give 0.25 + 0.4
                    // × 0.75 = 0.55.
                    float la = s.color.a * att->color.a * (opacity / 255.0f);
                    Color4B dark{byte(s.dark.r), byte(s.dark.g), byte(s.dark.b), byte(la)};
                    pieceIdx.assign(outI->begin(), outI->end());
                    std::vector<Vertex> darkVerts = *outV;
                    for (Vertex& v : darkVerts) v.color = dark;
                    // The negative is another texture, so this starts a new batch and the next
                    // light piece starts one more. Each dark-tinted slot therefore breaks up the
                    // batching.
                    emit(negative, BlendFunc{770, 1}, darkVerts, pieceIdx);
                }
            }
        }
        // Reached also by slots that drew nothing, so an end slot with no attachment or with an
        // inactive bone still stops the clipping.
        if (clipper_.active() && i == clipEnd) clipper_.end();
    }
    // Ends clipping that runs to the last slot. The clipper is a member, so without this the
    // polygon would still be active in the next draw. The flush then sends the last batch.
    clipper_.end();
    flush();
}

}  // namespace eng
