// The texture cache (declared in resources.hpp): decoding on the worker, uploads, eviction.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "engine/backend/image_decoder.hpp"
#include "engine/files.hpp"
#include "engine/log.hpp"
#include "engine/resources.hpp"
#include "engine/skeleton/atlas.hpp"

namespace eng {

DecodingAhead::DecodingAhead() = default;
DecodingAhead::~DecodingAhead() = default;
DecodingAhead::DecodingAhead(DecodingAhead&&) noexcept = default;
DecodingAhead& DecodingAhead::operator=(DecodingAhead&&) noexcept = default;

void DecodingAhead::start(const std::string& name, const std::string& path) {
    if (!decoder) decoder = std::make_unique<ImageDecoder>();
    if (jobs.count(name)) return;
    jobs[name] = Job{path, decoder->submit(path)};
}

TextureCache::TextureCache(Resources& resources, Renderer& renderer, DecodingAhead ahead)
    : resources_(resources), renderer_(renderer) {
    // Only a renderer that makes pixels needs them decoded; the others know sizes from headers
    // (what was decoded ahead for them is dropped with its decoder).
    if (!renderer_.drawsPixels()) return;
    decoder_ = ahead.decoder ? std::move(ahead.decoder) : std::make_unique<ImageDecoder>();
    ahead_ = std::move(ahead.jobs);
}

uint64_t TextureCache::submit(const std::string& name, const std::string& path) {
    if (auto it = ahead_.find(name); it != ahead_.end()) {
        DecodingAhead::Job job = std::move(it->second);
        ahead_.erase(it);
        if (job.path == path) return job.id;
        decoder_->cancel(job.id);  // another file by now (a language's own picture): decoded anew
    }
    return decoder_->submit(path);
}

TextureCache::~TextureCache() = default;

void TextureCache::add(const std::string& name, std::shared_ptr<Texture> texture) {
    cache_[name] = Entry{std::move(texture), ++uses_};
}

std::shared_ptr<Texture> TextureCache::get(const std::string& name) {
    if (decoder_ && recording_) {
        if (askedThisFrame_.size() < kMaxLearnt) askedThisFrame_.push_back(name);
        if (!laterScene_.empty() && laterAsked_.size() < kMaxLearnt) laterAsked_.push_back(name);
    }
    auto it = cache_.find(name);
    if (it != cache_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    // Asked for again before its memory went back: it is taken back.
    auto back = std::find_if(letGo_.begin(), letGo_.end(),
                             [&](const auto& t) { return t->name == name && !(t->trimmed && whole_.count(name)); });
    if (back != letGo_.end()) {
        std::shared_ptr<Texture> tex = std::move(*back);
        letGo_.erase(back);
        cache_[name] = Entry{tex, ++uses_};
        return tex;
    }
    std::shared_ptr<Texture> tex;
    std::string path = resources_.fullPath(name);
    if (path.empty()) {
        logOnce(LogLevel::Warn, "picture:" + name, "textures", "picture not found: \"" + name + "\"");
    } else {
        int w = 0, h = 0;
        if (decoder_ && readImageSize(path, w, h) && w > 0 && h > 0) {
            tex = std::make_shared<Texture>();
            tex->width = w;
            tex->height = h;
            int kw = 0, kh = 0;
            if (trimPages_ && !whole_.count(name) && pageKeep(name, w, h, kw, kh)) {
                // Sized as kept from the start: texture coordinates made before the pixels come
                // are over the kept part already.
                tex->width = kw;
                tex->height = kh;
                tex->trimmed = true;
            }
            tex->pending = true;
            tex->decodeJob = submit(name, path);
            jobs_[tex->decodeJob] = tex;
        } else {
            tex = renderer_.loadTexture(path);
            if (!tex) logOnce(LogLevel::Warn, "picture:" + name, "textures", "picture cannot be read: \"" + path + "\"");
        }
    }
    if (!tex) tex = placeholder(name);
    tex->name = name;
    cache_[name] = Entry{tex, ++uses_};
    keepWithinBudget();
    return tex;
}

std::shared_ptr<Texture> TextureCache::getWhole(const std::string& name) {
    auto it = cache_.find(name);
    if (whole_.insert(name).second && it != cache_.end() && it->second.texture->trimmed) {
        // Whoever holds the trimmed one keeps it, decoded as before (their coordinates are over
        // it); the cache gives the whole picture from here on.
        cache_.erase(it);
    }
    return get(name);
}

bool TextureCache::pageKeep(const std::string& name, int fullWidth, int fullHeight, int& width, int& height) {
    auto known = pageKeeps_.find(name);
    if (known != pageKeeps_.end() && known->second.fullWidth == fullWidth && known->second.fullHeight == fullHeight) {
        width = known->second.width;
        height = known->second.height;
        return known->second.trim;
    }
    Keep keep{fullWidth, fullHeight, fullWidth, fullHeight, false};
    size_t slash = name.rfind('/'), dot = name.rfind('.');
    std::optional<std::string> text;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        text = resources_.readFile(name.substr(0, dot) + ".atlas");
    Atlas atlas;
    // A page the atlas does not name, or an atlas that cannot be read, keeps the whole picture
    // (whoever reads the atlas says what is wrong with it).
    if (text && text->size() < (4u << 20) && parseAtlas(*text, atlas)) {
        const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
        int right = 0, bottom = 0;
        bool named = false, fits = true;
        for (size_t p = 0; p < atlas.pages.size(); ++p) {
            const AtlasPage& page = atlas.pages[p];
            if (page.name != file) continue;
            // An atlas written for another size of the picture says nothing about this one.
            if ((page.width > 0 && page.width != fullWidth) || (page.height > 0 && page.height != fullHeight)) fits = false;
            named = true;
            for (const AtlasRegion& r : atlas.regions) {
                if (r.page != int(p)) continue;
                const bool turned = r.degrees == 90 || r.degrees == 270;
                const int w = turned ? r.height : r.width, h = turned ? r.width : r.height;
                if (r.x < 0 || r.y < 0 || w < 0 || h < 0) fits = false;
                right = std::max(right, r.x + w);
                bottom = std::max(bottom, r.y + h);
            }
        }
        // One texel past the parts: their edges are smoothed with it.
        const int w = std::min(fullWidth, right + 1), h = std::min(fullHeight, bottom + 1);
        if (named && fits && right > 0 && bottom > 0 && (w < fullWidth || h < fullHeight)) keep = {fullWidth, fullHeight, w, h, true};
    }
    pageKeeps_[name] = keep;
    width = keep.width;
    height = keep.height;
    return keep.trim;
}

void TextureCache::finish(Texture& texture, DecodedImage& decoded) {
    texture.pending = false;
    jobs_.erase(texture.decodeJob);
    texture.decodeJob = 0;
    if (texture.trimmed && decoded.ok) {
        if (decoded.image.width >= texture.width && decoded.image.height >= texture.height) {
            keepTopLeft(decoded.image, texture.width, texture.height);
            // The shape was found over the whole file; a page's parts are never drawn as one
            // whole picture, which is all a shape is used for.
            decoded.shape = PictureShape{};
        } else {
            texture.trimmed = false;  // the file changed since its size was read: drawn as it is
        }
    }
    // A picture equal to one that has a texture already (the pack holds copies of some pictures
    // under other names: animation frames, shadows of look-alike monsters) shares that texture.
    std::shared_ptr<void> same;
    std::array<uint64_t, 4> key{};
    if (decoded.ok && (decoded.digest[0] | decoded.digest[1])) {
        key = {decoded.digest[0], decoded.digest[1],
               uint64_t(uint32_t(decoded.image.width)) << 32 | uint32_t(decoded.image.height),
               uint64_t(texture.trimmed)};
        auto it = sameAs_.find(key);
        if (it != sameAs_.end()) same = it->second.lock();
    }
    std::shared_ptr<Texture> made;
    if (same) {
        made = std::make_shared<Texture>();
        made->handle = same;
    } else if (decoded.ok) {
        made = renderer_.createTexture(decoded.image);
        if (made && made->handle && (key[0] | key[1])) sameAs_[key] = made->handle;
    }
    if (!made) {
        logOnce(LogLevel::Warn, "picture:" + texture.name, "textures", "picture cannot be read: \"" + texture.name + "\"");
        made = placeholder(texture.name);
        texture.placeholder = true;
    } else {
        texture.opaque = decoded.shape.opaque;
        if (!decoded.shape.rows.empty() || !decoded.shape.bands.empty()) texture.shape = std::make_shared<const PictureShape>(std::move(decoded.shape));
    }
    // The size stays the one the header gave: the screens are laid out with it already.
    texture.handle = made->handle;
    // New pixels: a frame that shows it differs from one drawn before.
    texture.serial = nextTextureSerial();
}

void TextureCache::ensureReady(const Texture& texture) {
    if (!texture.pending || !decoder_) return;
    auto& t = const_cast<Texture&>(texture);
    DecodedImage decoded;
    decoder_->take(t.decodeJob, decoded);
    finish(t, decoded);
}

void TextureCache::uploadDecoded(double budgetMs) {
    if (!decoder_ || jobs_.empty()) return;
    auto start = std::chrono::steady_clock::now();
    uint64_t id = 0;
    DecodedImage decoded;
    while (decoder_->takeAnyFinished(id, decoded)) {
        auto it = jobs_.find(id);
        std::shared_ptr<Texture> t = it == jobs_.end() ? nullptr : it->second.lock();
        if (t) finish(*t, decoded);
        else if (it != jobs_.end()) jobs_.erase(it);
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budgetMs) break;
    }
}

void TextureCache::dropUnused() {
    std::erase_if(sameAs_, [](const auto& kv) { return kv.second.expired(); });
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.texture.use_count() == 1) {
            if (it->second.texture->pending && decoder_) {
                decoder_->cancel(it->second.texture->decodeJob);
                jobs_.erase(it->second.texture->decodeJob);
            }
            // With real textures the GL driver's memory goes back a few at a time over the next
            // frames (a game's fifty pictures take some 10 ms to free on llvmpipe).
            // One still being decoded holds no texture yet (and its decode was just called off).
            if (decoder_ && !it->second.texture->pending) letGo_.push_back(std::move(it->second.texture));
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextureCache::releaseLetGo(double budgetMs) {
    if (letGo_.empty()) return false;
    auto start = std::chrono::steady_clock::now();
    while (!letGo_.empty()) {
        letGo_.pop_back();
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() >= budgetMs)
            break;
    }
    return letGo_.empty();
}

size_t TextureCache::bytes() const {
    size_t n = 0;
    for (auto& [name, e] : cache_) n += e.texture->bytes();
    return n;
}

size_t TextureCache::pendingCount() const { return jobs_.size(); }

void TextureCache::keepWithinBudget() {
    size_t total = bytes();
    while (total > budget_) {
        auto victim = cache_.end();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->second.texture.use_count() == 1 && (victim == cache_.end() || it->second.lastUse < victim->second.lastUse))
                victim = it;
        if (victim == cache_.end()) return;  // everything left is in use
        total -= victim->second.texture->bytes();
        if (victim->second.texture->pending && decoder_) {
            decoder_->cancel(victim->second.texture->decodeJob);
            jobs_.erase(victim->second.texture->decodeJob);
        }
        cache_.erase(victim);
    }
}

namespace {
// Names as the scenes ask for them: pack-relative, one line each.
bool plausibleName(const std::string& name) {
    return !name.empty() && name.size() < 512 && name.front() != '/' && name.find("..") == std::string::npos &&
           name.find_first_of("\t\n\r") == std::string::npos;
}
}  // namespace

void TextureCache::setSceneListFile(std::string file) {
    sceneListFile_ = std::move(file);
    learnt_.clear();
    if (!decoder_ || sceneListFile_.empty()) return;
    // The list only speeds up the start: whatever is wrong with it, the game runs without it.
    std::error_code ec;
    uintmax_t bytes = std::filesystem::file_size(sceneListFile_, ec);
    if (ec) return;  // none yet
    if (bytes > kMaxSceneListBytes) {
        ENG_LOGW("textures", "%s is %ju bytes, more than the game writes: not read (it is written anew)",
                 sceneListFile_.c_str(), bytes);
        return;
    }
    std::ifstream in(sceneListFile_);
    std::string line;
    size_t damaged = 0;
    // "scene<TAB>picture" lines; anything else is passed over. A picture the pack no longer has
    // is left out when warming (a newer pack), which is not damage.
    while (std::getline(in, line)) {
        size_t tab = line.find('\t');
        std::string scene = tab == std::string::npos ? std::string() : line.substr(0, tab);
        std::string name = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (!plausibleName(scene) || !plausibleName(name) ||
            (!learnt_.count(scene) && learnt_.size() >= kMaxLearntScenes)) {
            ++damaged;
            continue;
        }
        auto& list = learnt_[scene];
        if (list.size() < kMaxLearnt) list.push_back(std::move(name));
    }
    if (damaged > 0)
        ENG_LOGW("textures", "%s: %zu damaged lines passed over", sceneListFile_.c_str(), damaged);
}

void TextureCache::warmScene(const std::string& scene) {
    if (!decoder_) return;
    if (framesDone_ == 0) {
        warmAfterFirstFrame_ = scene;
        return;
    }
    warmAfterFirstFrame_.clear();
    warmed_.clear();
    warmedFor_ = scene;
    warmNames(scene, warmed_);
}

void TextureCache::warmNames(const std::string& key, std::vector<std::shared_ptr<Texture>>& into) {
    auto it = learnt_.find(key);
    if (it == learnt_.end()) return;
    recording_ = false;  // what is warmed is not what the scene asked for
    for (const std::string& name : it->second)
        if (!resources_.fullPath(name).empty()) into.push_back(get(name));
    recording_ = true;
}

void TextureCache::learn(const std::string& key, std::vector<std::string>& asked) {
    std::vector<std::string> list;
    std::unordered_set<std::string> seen;
    for (std::string& name : asked)
        if (plausibleName(name) && seen.insert(name).second && !resources_.fullPath(name).empty())
            list.push_back(std::move(name));
    asked.clear();
    auto& known = learnt_[key];
    if (known == list) return;
    known = std::move(list);
    if (known.empty()) learnt_.erase(key);
    saveSceneLists();
}

void TextureCache::sceneEntered(const std::string& scene) {
    // The scene holds its own pictures by now.
    if (scene == warmedFor_) {
        warmed_.clear();
        warmedFor_.clear();
    }
    if (scene == warmAfterFirstFrame_) warmAfterFirstFrame_.clear();
    finishLater();
    running_ = scene;
    if (!decoder_ || askedThisFrame_.empty() || scene.empty() || !plausibleName(scene)) return;
    learn(scene, askedThisFrame_);
}

void TextureCache::sceneAlone() {
    finishLater();
    if (!decoder_ || running_.empty() || !plausibleName(running_)) return;
    // From here the scene's own timers and taps ask for pictures (a board's monsters a few
    // seconds in): those it asked for last time are decoded now, while nothing else is.
    laterScene_ = running_;
    laterFrames_ = 0;
    laterAsked_.clear();
    warmNames(laterScene_ + kLaterSuffix, warmedLater_);
}

void TextureCache::frameDone() {
    askedThisFrame_.clear();
    // What was decoded ahead and not asked for by the first frame is not waited for.
    if (framesDone_ == 1 && !ahead_.empty()) {
        for (auto& [name, job] : ahead_) decoder_->cancel(job.id);
        ahead_.clear();
    }
    // The first frame is about to be drawn at the first call; the warming waits for the next.
    if (framesDone_ < 2) ++framesDone_;
    if (framesDone_ == 2 && !warmAfterFirstFrame_.empty()) warmScene(std::string(warmAfterFirstFrame_));
    if (!laterScene_.empty() && ++laterFrames_ >= kLaterFrames) finishLater();
}

void TextureCache::finishLater() {
    // What was warmed and not asked for again goes the way of any unused picture.
    warmedLater_.clear();
    if (laterScene_.empty()) return;
    std::string key = laterScene_ + kLaterSuffix;
    laterScene_.clear();
    learn(key, laterAsked_);
}

void TextureCache::saveSceneLists() const {
    if (sceneListFile_.empty()) return;
    std::string tmp = sceneListFile_ + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (auto& [scene, names] : learnt_)
            for (auto& name : names) out << scene << '\t' << name << '\n';
        if (!out) {
            ENG_LOGD("textures", "cannot write %s", tmp.c_str());
            return;
        }
    }
    if (std::rename(tmp.c_str(), sceneListFile_.c_str()) != 0) {
        ENG_LOGD("textures", "cannot write %s", sceneListFile_.c_str());
        std::remove(tmp.c_str());
        return;
    }
    noteFilesWritten();
}

std::shared_ptr<Texture> TextureCache::placeholder(const std::string& name) {
    // Magenta and white squares: plainly a missing picture, yet a touchable area of fixed size.
    Image img;
    img.width = img.height = kPlaceholderSize;
    img.rgba.resize(size_t(kPlaceholderSize) * kPlaceholderSize * 4);
    for (int y = 0; y < kPlaceholderSize; ++y) {
        for (int x = 0; x < kPlaceholderSize; ++x) {
            bool on = ((x / 16) + (y / 16)) % 2 == 0;
            uint8_t* p = img.pixel(x, y);
            p[0] = 255;
            p[1] = on ? 0 : 255;
            p[2] = 255;
            p[3] = 255;
        }
    }
    auto tex = renderer_.createTexture(img);
    if (!tex) tex = std::make_shared<Texture>();
    tex->width = tex->height = kPlaceholderSize;
    tex->placeholder = true;
    tex->name = name;
    return tex;
}

}  // namespace eng
