// Finding and reading the app's resources: search paths (the generated pack first), file reads,
// property lists as dictionaries of arrays of strings, and the texture cache.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/backend/renderer.hpp"

namespace eng {

using StringArrayDict = std::unordered_map<std::string, std::vector<std::string>>;

class Resources {
public:
    void setSearchPaths(std::vector<std::string> paths) { paths_ = std::move(paths); }
    void addSearchPath(const std::string& path) { paths_.push_back(path); }
    const std::vector<std::string>& searchPaths() const { return paths_; }

    // A folder inside each search path that holds the active language's own versions of files
    // ("lang/de"); empty for none. Each search path is looked in there first, then at its top.
    void setLanguageFolder(std::string folder) { languageFolder_ = std::move(folder); }
    const std::string& languageFolder() const { return languageFolder_; }

    // The full path of a resource file name, or an empty string when no search path has it.
    // Names are plain file names or relative paths inside the pack; a name that climbs out of the
    // pack ("..") or is absolute is only accepted as an absolute path to an existing file.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }

    std::optional<std::string> readFile(const std::string& name) const;

    // A property list whose root is a dictionary; each value that is an array keeps its string
    // entries in order (non-string entries become empty strings). A missing or malformed file (a
    // NUL byte inside a key or string included) logs a warning and gives an empty dictionary.
    StringArrayDict readStringArrayDict(const std::string& name) const;

private:
    std::vector<std::string> paths_;
    std::string languageFolder_;
};

// Parses a property list (XML or binary) held in memory; same rules as readStringArrayDict.
// `ok` tells whether the data parsed as a dictionary.
StringArrayDict parseStringArrayDict(const std::string& data, bool* ok = nullptr);

class ImageDecoder;
struct DecodedImage;

// Pictures by file name. With a renderer that draws pixels, a picture asked for is decoded on a
// worker thread: get() returns at once with the size read from the file's header, the decoded
// pixels are made into a texture on the main thread a few at a time (uploadDecoded, within a
// time budget each frame), and a picture drawn before that is finished on the spot
// (ensureReady). Pictures no live node uses are dropped when a scene has been replaced, and
// whenever the cached pictures pass the memory budget (the least recently asked for first).
// Pictures a program starts decoding before its engine is up (the first screen's, while the window
// and its GL driver are being made): the texture cache takes the decoder and these jobs over. A job
// is taken for its picture when the first frame asks for that picture from the same file; the
// others are called off after the first frame.
struct DecodingAhead {
    std::unique_ptr<ImageDecoder> decoder;
    struct Job {
        std::string path;
        uint64_t id = 0;
    };
    std::unordered_map<std::string, Job> jobs;  // by picture name
    // Starts decoding `path` as the picture `name` (the decoder is made at the first).
    void start(const std::string& name, const std::string& path);

    DecodingAhead();
    ~DecodingAhead();
    DecodingAhead(DecodingAhead&&) noexcept;
    DecodingAhead& operator=(DecodingAhead&&) noexcept;
};

class TextureCache {
public:
    TextureCache(Resources& resources, Renderer& renderer, DecodingAhead ahead = {});
    ~TextureCache();

    // The texture of a picture file name. A missing or unreadable picture logs one warning and
    // gives a visible placeholder (kPlaceholderSize square) so the screen still works.
    std::shared_ptr<Texture> get(const std::string& name);
    // The picture as get() gives it, but never trimmed (see setTrimPages): for a skeleton whose atlas
    // reaches further into a page than the atlas beside the page does.
    std::shared_ptr<Texture> getWhole(const std::string& name);
    // Atlas pages are kept only as far as their parts reach (on by default). A picture is taken for
    // an atlas page when the atlas file of the same name beside it ("monster.atlas" for
    // "monster.png") names it as a page: its texture keeps the top-left pixels up to one texel past
    // the right-most and the lowest part (a part's edge is drawn smoothed with its neighbour texel),
    // and its size is that of the kept pixels (Texture::trimmed). The pixels drawn stay the same;
    // the space right of and below the parts (a packer's page is a power of two) costs no memory.
    // Only with decoded pictures; set before pictures are asked for.
    void setTrimPages(bool on) { trimPages_ = on; }
    void add(const std::string& name, std::shared_ptr<Texture> texture);
    // The cached texture of a name, or null when it has not been loaded or added (never loads).
    std::shared_ptr<Texture> find(const std::string& name) const {
        auto it = cache_.find(name);
        return it == cache_.end() ? nullptr : it->second.texture;
    }
    void removeAll() {
        warmed_.clear();
        warmedLater_.clear();
        cache_.clear();
    }
    size_t size() const { return cache_.size(); }

    // Makes a picture that is still being decoded drawable now.
    void ensureReady(const Texture& texture);
    // Makes textures of decoded pictures for up to `budgetMs` milliseconds (at least one).
    void uploadDecoded(double budgetMs);
    // Drops the pictures no live node uses. With real textures their memory is let go over the
    // next frames (releaseLetGo, a few milliseconds each); asked for again meanwhile, one is taken back.
    void dropUnused();
    // Frees let-go textures for up to `budgetMs` (at least one); true when the last went now.
    bool releaseLetGo(double budgetMs);
    size_t lettingGo() const { return letGo_.size(); }
    // Bytes of the cached pictures, and the bound beyond which unused ones are dropped.
    size_t bytes() const;
    void setBudget(size_t bytes) { budget_ = bytes; }
    size_t budget() const { return budget_; }
    // Pictures still being decoded.
    size_t pendingCount() const;

    // Warming. Each scene's pictures are learnt as it is built (what it asks for in the frame it
    // enters in) and in its first seconds on its own (once the scene it replaced is gone: what its
    // timers and the child's taps ask for), and kept in `file` between runs. warmScene() starts
    // decoding the pictures a scene was built with last time, before it is built, and keeps them
    // until that scene enters (the splash warms the main screen's, so its first frame finds them
    // ready); once a scene is on its own (sceneAlone), the pictures it asked for next last time
    // are decoded and kept until its first seconds are over. Only with a renderer that draws
    // pixels; a name the pack no longer has is skipped without a word. Warming asked for before
    // the first frame waits until that frame has been drawn: the first picture a player sees
    // does not share the machine with decoding ahead.
    void setSceneListFile(std::string file);
    void warmScene(const std::string& scene);
    void sceneEntered(const std::string& scene);
    void sceneAlone();
    // Called before each frame is drawn: what is asked for from here on belongs to the next frame.
    void frameDone();
    const std::vector<std::string>* learntPictures(const std::string& scene, bool later = false) const {
        auto it = learnt_.find(later ? scene + kLaterSuffix : scene);
        return it == learnt_.end() ? nullptr : &it->second;
    }
    size_t warmedCount() const { return warmed_.size() + warmedLater_.size(); }

    static constexpr int kPlaceholderSize = 64;
    static constexpr size_t kMaxLearnt = 1024;  // pictures learnt per scene, and asked per frame
    static constexpr size_t kMaxLearntScenes = 256;  // scenes (and their later lists) in the file
    static constexpr uintmax_t kMaxSceneListBytes = 1 << 20;  // a longer file is not the game's own
    static constexpr int kLaterFrames = 6 * 60;  // a scene's first seconds on its own, in frames
    static constexpr const char* kLaterSuffix = ":later";
    static constexpr size_t kDefaultBudget = 32u << 20;

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        uint64_t lastUse = 0;
    };
    std::shared_ptr<Texture> placeholder(const std::string& name);
    void finish(Texture& texture, DecodedImage& decoded);
    void keepWithinBudget();
    // The kept size of an atlas page of `fullWidth` x `fullHeight` pixels; false when the picture
    // is not one or nothing of it would be left out.
    bool pageKeep(const std::string& name, int fullWidth, int fullHeight, int& width, int& height);

    void saveSceneLists() const;
    void warmNames(const std::string& key, std::vector<std::shared_ptr<Texture>>& into);
    void learn(const std::string& key, std::vector<std::string>& asked);
    void finishLater();
    uint64_t submit(const std::string& name, const std::string& path);

    Resources& resources_;
    Renderer& renderer_;
    std::vector<std::string> askedThisFrame_;
    std::unordered_map<std::string, std::vector<std::string>> learnt_;
    std::string sceneListFile_;
    std::vector<std::shared_ptr<Texture>> warmed_, warmedLater_;
    std::vector<std::shared_ptr<Texture>> letGo_;
    std::string warmedFor_;
    std::string warmAfterFirstFrame_;  // a scene to warm once the first frame is drawn
    int framesDone_ = 0;
    std::string running_;     // the scene that entered last
    std::string laterScene_;  // the scene whose first seconds on its own are being learnt
    std::vector<std::string> laterAsked_;
    int laterFrames_ = 0;
    bool recording_ = true;
    std::unordered_map<std::string, Entry> cache_;
    std::unordered_map<uint64_t, std::weak_ptr<Texture>> jobs_;
    std::unique_ptr<ImageDecoder> decoder_;
    std::unordered_map<std::string, DecodingAhead::Job> ahead_;
    uint64_t uses_ = 0;
    size_t budget_ = kDefaultBudget;
    bool trimPages_ = true;
    struct Keep {
        int fullWidth = 0, fullHeight = 0, width = 0, height = 0;
        bool trim = false;
    };
    std::unordered_map<std::string, Keep> pageKeeps_;  // what was found for each picture asked for
    std::unordered_set<std::string> whole_;            // pictures asked for whole (getWhole)
    // The textures made so far by the digest and size of their pixels (DecodedImage::digest).
    std::map<std::array<uint64_t, 4>, std::weak_ptr<void>> sameAs_;
};

}  // namespace eng
