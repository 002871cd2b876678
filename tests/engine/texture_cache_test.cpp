// The texture cache with real pixels: pictures decoded off the main thread, dropped once no live
// node uses them after a scene change, and kept within a memory budget.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/director.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/log.hpp"
#include "engine/sprite.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

const std::string kData = LUMIRROW_SOURCE_DIR "/tests/engine/data";

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    // A fresh engine; `pixels`: SDL's software renderer, so pictures are really decoded. A data
    // folder of its own lets a run learn and read the warming list.
    void restart(bool pixels = true, const std::string& dataDir = "") {
        h.reset();
        harness::Options o;
        o.bootGame = false;
        o.screenshots = pixels;
        o.width = 200;
        o.height = 100;
        o.resources = kData;
        o.dataDir = dataDir;
        h = std::make_unique<harness::Harness>(o);
        director().setDesignResolutionSize(Size(200, 100));
    }
    // sceneOf, under a scene name (the warming list is kept by name).
    static std::shared_ptr<Scene> named(const char* name, std::initializer_list<const char*> files) {
        auto s = sceneOf(files);
        s->setSceneName(name);
        return s;
    }
    // A scene showing the pictures, each filling the screen.
    static std::shared_ptr<Scene> sceneOf(std::initializer_list<const char*> files) {
        auto scene = Scene::create();
        for (const char* f : files) {
            auto s = Sprite::create(f);
            s->setPosition(100, 50);
            s->setScale(200.0f / s->getContentSize().width, 100.0f / s->getContentSize().height);
            scene->addChild(s);
        }
        return scene;
    }
    std::unique_ptr<harness::Harness> h;
};

TEST_F(TextureCacheTest, APictureNoLiveNodeUsesIsGoneAfterASceneChangeOneStillUsedStays) {
    h->run(sceneOf({"a.png", "b.png"}));
    h->frames(1);
    ASSERT_TRUE(textures().find("a.png"));
    ASSERT_TRUE(textures().find("b.png"));
    struct Case {
        const char* how;
        std::optional<FadeTransition> fade;
    } cases[] = {{"replaced at once", std::nullopt}, {"through a fade", FadeTransition{0.5f}}};
    for (auto& c : cases) {
        h->run(sceneOf({"a.png", "b.png"}));
        h->frames(1);
        auto next = sceneOf({"b.png"});
        if (c.fade) director().replaceScene(next, *c.fade);
        else director().replaceScene(next);
        next.reset();
        h->frames(1);
        if (c.fade) {
            EXPECT_TRUE(textures().find("a.png")) << c.how << ": the outgoing scene still shows";
            h->advance(0.6);
        }
        EXPECT_FALSE(textures().find("a.png")) << c.how;
        EXPECT_TRUE(textures().find("b.png")) << c.how;
        // Its texture is freed within the next frames, a few milliseconds' worth each.
        for (int i = 0; i < 10 && textures().lettingGo() > 0; ++i) h->frames(1);
        EXPECT_EQ(textures().lettingGo(), 0u) << c.how;
    }
    // Asked for again before its texture is freed, a let-go picture is taken back as it is.
    const Texture* before = textures().get("cover.png").get();  // nobody keeps it
    for (int i = 0; i < 100 && textures().pendingCount() > 0; ++i) {
        h->frames(1);
        if (textures().pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    textures().dropUnused();
    ASSERT_EQ(textures().lettingGo(), 1u);
    EXPECT_FALSE(textures().find("cover.png"));
    EXPECT_EQ(textures().get("cover.png").get(), before);
    EXPECT_EQ(textures().lettingGo(), 0u);
    // One dropped while still being decoded is decoded anew when asked for again, not lost.
    textures().get("b.png");
    textures().dropUnused();
    auto again = textures().get("b.png");
    for (int i = 0; i < 100 && again->pending; ++i) {
        h->frames(1);
        if (again->pending) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(again->pending);
    EXPECT_FALSE(again->placeholder);
    // A picture a node outside the scenes keeps (a screen's global) stays too.
    auto kept = Sprite::create("cover.png");
    director().replaceScene(sceneOf({"b.png"}));
    h->frames(1);
    EXPECT_TRUE(textures().find("cover.png"));
}

TEST_F(TextureCacheTest, AskingReturnsTheSizeAtOnceAndThePictureIsDrawnEvenBeforeItsUpload) {
    auto s = Sprite::create("b.png");
    EXPECT_EQ(s->getContentSize(), Size(30, 12)) << "from the file's header";
    EXPECT_TRUE(s->getTexture()->pending || s->getTexture()->handle);
    auto scene = Scene::create();
    s->setPosition(100, 50);
    s->setScale(200.0f / 30, 100.0f / 12);
    scene->addChild(s);
    h->run(scene);
    // No frame has run: the picture is finished when it is drawn.
    Image shot = h->screenshot();
    ASSERT_FALSE(shot.empty());
    Image direct;
    ASSERT_TRUE(loadImage(kData + "/b.png", direct));
    const uint8_t* want = direct.pixel(15, 6);
    const uint8_t* got = shot.pixel(100, 50);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 8) << "channel " << c;
    EXPECT_FALSE(s->getTexture()->pending);
    EXPECT_EQ(textures().pendingCount(), 0u);
}

TEST_F(TextureCacheTest, DecodedPicturesAreUploadedByTheFramesAndUnusedOnesKeptWithinTheBudget) {
    h->run(Scene::create());
    auto a = textures().get("a.png");
    auto b = textures().get("b.png");
    for (int i = 0; i < 100 && textures().pendingCount() > 0; ++i) {
        h->frames(1);
        if (textures().pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(textures().pendingCount(), 0u);
    EXPECT_FALSE(a->pending);
    EXPECT_TRUE(a->handle);
    EXPECT_EQ(textures().bytes(), a->bytes() + b->bytes());
    // Over the budget, unused pictures go, the least recently asked for first; used ones stay.
    a.reset();
    textures().setBudget(b->bytes() + 10);
    textures().get("cover.png");  // unused as soon as asked (nobody keeps it)
    EXPECT_FALSE(textures().find("a.png"));
    EXPECT_TRUE(textures().find("b.png"));
    EXPECT_LE(textures().bytes(), b->bytes() + TextureCache::kPlaceholderSize * TextureCache::kPlaceholderSize * 4 + 64 * 48 * 4);
    // A missing picture still gives its placeholder.
    auto missing = textures().get("nothing-here.png");
    EXPECT_TRUE(missing->placeholder);
}

}  // namespace

namespace {

TEST_F(TextureCacheTest, EqualLabelsShareOneTextureAndUnshownTextsStayWithinTheBound) {
    auto scene = Scene::create();
    auto red = Label::create("cat", "Arial", 30);
    red->setColor(Color3B(255, 0, 0));
    auto blue = Label::create("cat", "Arial", 30);
    blue->setColor(Color3B(0, 0, 255));
    auto other = Label::create("dog", "Arial", 30);
    for (auto& l : {red, blue, other}) scene->addChild(l);
    h->run(scene);
    h->screenshot();
    auto& cache = Engine::get().labelTextures();
    EXPECT_EQ(cache.size(), 2u) << "one texture for the two labels of \"cat\", one for \"dog\"";
    // Texts no label shows any more are dropped beyond the bound.
    cache.setBound(0);
    other->setString("bird");
    h->screenshot();
    EXPECT_EQ(cache.size(), 2u) << "\"dog\" is shown by nobody: dropped";
}

}  // namespace

namespace {

// Warming: a screen's pictures are learnt as it is built and decoded before it is built next time.
TEST_F(TextureCacheTest, AWarmedSceneFindsItsPicturesReadyAtItsFirstFrameAndTheListOutlivesTheRun) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lumirrow-warm-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::vector<std::string> warnings;
    auto oldSink = setLogSink([&](LogLevel l, const std::string&, const std::string& text) {
        if (l >= LogLevel::Warn) warnings.push_back(text);
    });
    auto boot = [&](bool pixels) { restart(pixels, dir.string()); };
    const fs::path list = dir / kScenePicturesFileName;

    // Without pixels (every headless run) nothing is learnt or written.
    boot(false);
    h->run(named("Start", {"cover.png"}));
    h->frames(1);
    h->run(named("Next", {"a.png", "b.png"}));
    h->frames(2);
    EXPECT_FALSE(fs::exists(list));

    // A scene built and entered in one frame, as a screen is, learns what it asked for.
    boot(true);
    h->run(named("Start", {"cover.png"}));
    h->frames(1);
    auto built = named("Next", {"a.png", "b.png", "a.png"});
    Scene* scene = built.get();
    h->run(std::move(built));
    h->frames(1);
    ASSERT_TRUE(textures().learntPictures("Next"));
    EXPECT_EQ(*textures().learntPictures("Next"), (std::vector<std::string>{"a.png", "b.png"}));
    ASSERT_TRUE(fs::exists(list));
    // A second in, the scene's own timer adds a picture: learnt as one it asks for later.
    h->advance(1.0);
    scene->addChild(Sprite::create("cover.png"));
    h->advance(TextureCache::kLaterFrames / 60.0);
    ASSERT_TRUE(textures().learntPictures("Next", true));
    EXPECT_EQ(*textures().learntPictures("Next", true), (std::vector<std::string>{"cover.png"}));

    // The next run warms it before it is built: decoded and uploaded by the frames in between, so
    // the scene's first frame finds them ready. A picture the pack no longer has is passed over
    // without a word (a newer pack); damaged lines and names outside the pack with one warning.
    std::ofstream(list, std::ios::app) << "Next\tgone.png\nno tab here\n\tnothing\nNext\t../../etc/passwd\n"
                                       << "Next\t/etc/passwd\n../x\tcover.png\n";
    boot(true);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("5 damaged lines"), std::string::npos) << warnings[0];
    warnings.clear();
    h->run(named("Start", {"cover.png"}));
    h->frames(1);
    textures().warmScene("Next");
    EXPECT_EQ(textures().warmedCount(), 2u);
    for (int i = 0; i < 200 && textures().pendingCount() > 0; ++i) {
        h->frames(1);
        if (textures().pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    auto next = named("Next", {"a.png", "b.png"});
    ASSERT_TRUE(textures().find("a.png"));
    EXPECT_FALSE(textures().find("a.png")->pending) << "ready before the scene's first frame";
    EXPECT_FALSE(textures().find("b.png")->pending);
    h->run(next);
    next.reset();
    h->frames(1);
    EXPECT_TRUE(textures().find("a.png"));
    // On its own now, the scene has the picture it asked for a second in last time decoded before
    // it asks (the replaced scene's copy of it went with that scene; this is a new one).
    EXPECT_EQ(textures().warmedCount(), 1u) << "once it entered, the scene holds its own pictures itself";
    for (int i = 0; i < 200 && textures().pendingCount() > 0; ++i) {
        h->frames(1);
        if (textures().pendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(textures().find("cover.png"));
    EXPECT_FALSE(textures().find("cover.png")->pending);
    h->advance(TextureCache::kLaterFrames / 60.0);
    EXPECT_EQ(textures().warmedCount(), 0u) << "let go after the scene's first seconds";
    director().replaceScene(Scene::create());
    h->frames(1);
    EXPECT_FALSE(textures().find("cover.png")) << "warmed and never asked for: gone like any unused picture";
    EXPECT_TRUE(warnings.empty()) << warnings.front();

    // A file far longer than the game writes (not its own) is not read: one warning, no warming,
    // and the next list the game learns replaces it.
    h.reset();
    {
        std::ofstream out(list, std::ios::trunc);
        std::string junk(TextureCache::kMaxSceneListBytes + 1, 'x');
        out << "Next\ta.png\n" << junk;
    }
    boot(true);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("not read"), std::string::npos) << warnings[0];
    EXPECT_FALSE(textures().learntPictures("Next"));
    h->run(named("Next", {"a.png"}));
    h->frames(1);
    EXPECT_LT(fs::file_size(list), 100u);

    h.reset();
    setLogSink(oldSink);
    fs::remove_all(dir);
}

}  // namespace

TEST_F(TextureCacheTest, WarmingAskedBeforeTheFirstFrameStartsOnceThatFrameIsDrawn) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("lumirrow-warm-first-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / kScenePicturesFileName) << "Main\ta.png\nMain\tb.png\n";
    auto boot = [&] { restart(true, dir.string()); };

    // A splash asks for the main screen's pictures as it is built, before the program's first frame.
    boot();
    h->run(named("Splash", {"cover.png"}));
    textures().warmScene("Main");
    EXPECT_EQ(textures().warmedCount(), 0u);
    h->frames(1);
    EXPECT_EQ(textures().warmedCount(), 0u) << "the first frame is made without decoding ahead";
    EXPECT_FALSE(textures().find("a.png"));
    h->frames(1);
    EXPECT_EQ(textures().warmedCount(), 2u) << "from the second frame on, the main screen's pictures are decoded";
    ASSERT_TRUE(textures().find("a.png"));

    // The scene it was for entered before that: nothing is warmed (it holds its own pictures).
    boot();
    h->run(named("Splash", {"cover.png"}));
    textures().warmScene("Main");
    director().replaceScene(named("Main", {"a.png"}));
    h->frames(2);
    EXPECT_EQ(textures().warmedCount(), 0u);
    EXPECT_FALSE(textures().find("b.png")) << "not warmed";

    h.reset();
    fs::remove_all(dir);
}

TEST(DecodingAhead, TheCacheTakesOverAPictureDecodedBeforeItWasMadeFromThatFileOnly) {
    auto renderer = makeSoftwareRenderer(200, 100);
    Resources res;
    res.addSearchPath(kData);
    struct Case {
        const char* how;
        const char* file;  // what was decoded ahead as "a.png"
        bool taken;
    } cases[] = {{"the same file", "a.png", true}, {"another file by now", "b.png", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        DecodingAhead ahead;
        ahead.start("a.png", kData + "/" + c.file);
        const uint64_t job = ahead.jobs.at("a.png").id;
        TextureCache cache(res, *renderer, std::move(ahead));
        auto a = cache.get("a.png");
        EXPECT_EQ(a->decodeJob == job, c.taken);
        cache.ensureReady(*a);
        EXPECT_FALSE(a->pending);
        EXPECT_FALSE(a->placeholder);
    }

    // Not asked for by the first frame: called off; asked for later, it is decoded anew.
    DecodingAhead ahead;
    ahead.start("b.png", kData + "/b.png");
    const uint64_t job = ahead.jobs.at("b.png").id;
    TextureCache cache(res, *renderer, std::move(ahead));
    cache.frameDone();
    cache.frameDone();
    auto b = cache.get("b.png");
    EXPECT_NE(b->decodeJob, job);
    cache.ensureReady(*b);
    EXPECT_FALSE(b->placeholder);

    // A renderer without pixels has no use for it.
    auto none = makeNullRenderer();
    DecodingAhead unused;
    unused.start("a.png", kData + "/a.png");
    TextureCache headless(res, *none, std::move(unused));
    EXPECT_FALSE(headless.get("a.png")->pending);
}

TEST(TextureCachePages, APictureIsTrimmedOnlyWhereTheAtlasBesideItNamesItAndItsParts) {
    const std::string dir = harness::makeTempDir();
    struct Case {
        const char* how;
        const char* atlas;  // the text of pN.atlas beside pN.png (64 x 32), or null for none
        bool trimmed;
        int width, height;
    } cases[] = {
        {"its parts reach x 20 and y 10", "pN.png\nsize: 64, 32\na\nbounds: 0, 0, 20, 10\nb\nbounds: 4, 2, 8, 8\n", true, 21, 11},
        {"a part turned 90 degrees covers its height across", "pN.png\na\nbounds: 0, 0, 10, 30\nrotate: 90\n", true, 31, 11},
        {"a part reaching the right edge", "pN.png\na\nbounds: 0, 0, 64, 20\n", true, 64, 21},
        {"no atlas beside it", nullptr, false, 64, 32},
        {"the atlas names another page", "other.png\na\nbounds: 0, 0, 20, 10\n", false, 64, 32},
        {"the atlas is for another size of the picture", "pN.png\nsize: 128, 128\na\nbounds: 0, 0, 20, 10\n", false, 64, 32},
        {"a broken atlas", "pN.png\na\nbounds: zero, 0, 20, 10\n", false, 64, 32},
        {"nothing would be left out", "pN.png\na\nbounds: 0, 0, 64, 32\n", false, 64, 32},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string stem = "p" + std::to_string(i);
        ASSERT_TRUE(savePng(Image::filled(64, 32, {0, 0, 0, 0}), dir + "/" + stem + ".png", true));
        if (cases[i].atlas) {
            std::string text = cases[i].atlas;
            if (size_t at = text.find("pN"); at != std::string::npos) text.replace(at, 2, stem);
            std::ofstream(dir + "/" + stem + ".atlas") << text;
        }
    }
    harness::Options o;
    o.bootGame = false;
    o.screenshots = true;
    o.resources = dir;
    {
        harness::Harness h(o);
        for (size_t i = 0; i < std::size(cases); ++i) {
            auto t = textures().get("p" + std::to_string(i) + ".png");
            textures().ensureReady(*t);
            EXPECT_EQ(t->trimmed, cases[i].trimmed) << cases[i].how;
            EXPECT_EQ(t->width, cases[i].width) << cases[i].how;
            EXPECT_EQ(t->height, cases[i].height) << cases[i].how;
            EXPECT_FALSE(t->placeholder) << cases[i].how;
        }
    }
    {
        // Without decoded pictures (headless, nothing drawn) sizes stay those of the files.
        o.screenshots = false;
        harness::Harness h(o);
        auto t = textures().get("p0.png");
        EXPECT_FALSE(t->trimmed);
        EXPECT_EQ(t->width, 64);
    }
    std::filesystem::remove_all(dir);
}

TEST(TextureCacheCopies, EqualPicturesUnderOtherNamesShareOneTexture) {
    // The pack holds some pictures more than once under other names (animation frames, shadows).
    const std::string dir = harness::makeTempDir();
    namespace fs = std::filesystem;
    fs::copy_file(kData + "/a.png", dir + "/one.png");
    fs::copy_file(kData + "/a.png", dir + "/copy.png");
    fs::copy_file(kData + "/b.png", dir + "/other.png");
    Image almost;
    ASSERT_TRUE(loadImage(kData + "/a.png", almost));
    almost.pixel(almost.width - 1, almost.height - 1)[0] ^= 1;  // one channel of one pixel differs
    ASSERT_TRUE(savePng(almost, dir + "/almost.png", true));
    harness::Options o;
    o.bootGame = false;
    o.screenshots = true;
    o.resources = dir;
    {
        harness::Harness h(o);
        auto ready = [](const char* name) {
            auto t = textures().get(name);
            textures().ensureReady(*t);
            EXPECT_FALSE(t->placeholder) << name;
            return t;
        };
        auto one = ready("one.png"), copy = ready("copy.png"), other = ready("other.png"), near = ready("almost.png");
        ASSERT_TRUE(one->handle);
        EXPECT_EQ(one->handle, copy->handle) << "the same pixels";
        EXPECT_NE(one->handle, other->handle);
        EXPECT_NE(one->handle, near->handle) << "one channel of one pixel apart";
        // The copy outlives the first: its texture stays with it.
        std::weak_ptr<void> shared = one->handle;
        one.reset();
        director().replaceScene(Scene::create());
        h.frames(2);
        while (textures().releaseLetGo(100) == false && textures().lettingGo() > 0) {}
        EXPECT_FALSE(shared.expired());
        EXPECT_EQ(copy->handle, shared.lock());
        // Once none holds it, a picture decoded anew makes its own texture again.
        copy.reset();
        director().replaceScene(Scene::create());
        h.frames(2);
        while (textures().lettingGo() > 0) textures().releaseLetGo(100);
        EXPECT_TRUE(shared.expired());
        auto again = ready("copy.png");
        EXPECT_TRUE(again->handle);
    }
    fs::remove_all(dir);
}
