// Skeleton JSON and atlas files, posing, curves, animation tracks and the SkeletonAnimation node.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/actions.hpp"  // the skeleton header and the actions live side by side
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// Two bones in a chain: "upper" at (10, 0) on the root, "lower" 100 along "upper". The slot on
// "lower" shows a 40 × 20 picture. `upperRotate` is the JSON array of the "swing" animation's
// rotate keys for "upper"; "step" has a translate and a colour timeline.
std::string twoBones(const std::string& version, const std::string& upperRotate, bool arraySkins = true) {
    // Only "spin" is built from this key. The keys in `upperRotate` go in as given, so a caller
    // must spell them to match the version: "angle" for 3.x, "value" for 4.x.
    std::string angleKey = version[0] == '4' ? "value" : "angle";
    // Both forms hold the same two skins. In "blue" the attachment keeps the name "hand" and only
    // its path differs, so switching skins changes which atlas region is shown.
    std::string skins =
        arraySkins
            ? R"([{"name":"default","attachments":{"hand":{"hand":{"width":40,"height":20}}}},
                 {"name":"blue","attachments":{"hand":{"hand":{"path":"hand-blue","width":40,"height":20}}}}])"
            : R"({"default":{"hand":{"hand":{"width":40,"height":20}}},
                 "blue":{"hand":{"hand":{"path":"hand-blue","width":40,"height":20}}}})";
    // In the setup pose "lower" sits at (110, 0). Turning "upper" by an angle a moves it to (10 +
    // 100·cos a, 100·sin a), which is where the expected positions in the tests come from. Keys
    // without a "time" count as time 0, and "step" runs for 2 s.
    return R"({"skeleton":{"spine":")" + version + R"("},
      "bones":[{"name":"root"},{"name":"upper","parent":"root","x":10,"length":100},
               {"name":"lower","parent":"upper","x":100}],
      "slots":[{"name":"hand","bone":"lower","attachment":"hand"}],
      "skins":)" + skins + R"(,
      "animations":{
        "swing":{"bones":{"upper":{"rotate":)" + upperRotate + R"(}}},
        "step":{"bones":{"upper":{"translate":[{"x":0,"y":0},{"time":2,"x":0,"y":50}]}},
                "slots":{"hand":{")" + (version[0] == '4' ? "rgba" : "color") + R"(":[{"color":"ffffffff"},{"time":2,"color":"ff000000"}],
                                 "attachment":[{"time":1,"name":null}]}}},
        "spin":{"bones":{"upper":{"rotate":[{")" + angleKey + R"(":0},{"time":1,")" + angleKey + R"(":90}]}}}
      }})";
}

// The text starts with an empty line, which the parser has to skip before it reads the page name.
// "hand-blue" states its size as 40 × 20 but is stored turned, so on the page it fills 20 × 40
// pixels from y 24 down to 64, the very edge of the page.
const char* kOldAtlas = R"(
hands.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
hand
  rotate: false
  xy: 2, 2
  size: 40, 20
  orig: 40, 20
  offset: 0, 0
  index: -1
hand-blue
  rotate: true
  xy: 2, 24
  size: 40, 20
  orig: 40, 20
  offset: 0, 0
  index: -1
)";

// The same page and regions as above: `bounds` joins position and size in one line, and `rotate`
// gives degrees instead of true. There is no original size here, so that has to come from the
// bounds.
const char* kNewAtlas = "hands.png\nsize:64,64\nfilter:Linear,Linear\npma:true\n"
                        "hand\nbounds:2,2,40,20\n"
                        "hand-blue\nbounds:2,24,40,20\nrotate:90\n";

// Parses at scale 1, so lengths stay as written in the JSON. The check is an EXPECT because ASSERT
// macros need a function that returns void; after a failed parse the caller still gets a non-null
// object.
std::shared_ptr<const SkeletonData> load(const std::string& text) {
    auto d = std::make_shared<SkeletonData>();
    std::string why;
    EXPECT_TRUE(parseSkeletonJson(text, *d, 1, &why)) << why;
    return d;
}

// Each call builds a fresh skeleton in its setup pose, so no case sees what an earlier one left
// behind.
Vec2 lowerAt(const std::shared_ptr<const SkeletonData>& data, const std::string& anim, float time) {
    Skeleton s(data);
    const SkeletonAnimationData* a = data->findAnimation(anim);
    EXPECT_TRUE(a) << anim;
    // The EXPECT above does not stop the function, so this guard keeps an unknown name from being
    // dereferenced.
    if (a) applyAnimation(*a, s, time);
    // Applying an animation changes only the bones' local values. Without this step the world
    // position read below would not show the new turn.
    s.updateWorldTransform();
    const Bone* b = s.findBone("lower");
    return {b->worldX, b->worldY};
}

// --- curves ---------------------------------------------------------------------------------------

TEST(SkeletonPose, WorldPositionsForEachCurveTypeInBothVersions) {
    // The reach of the 100 long arm along each axis at 45°, about 70.71. A linear turn is there at
    // half time, which puts "lower" at (80.71, 70.71).
    const float r = 100 / std::sqrt(2.0f);
    struct Case {
        const char* what;
        std::string version, keys;
        float time;
        Vec2 lower;
    };
    // Bezier curves whose control times are at 1/3 and 2/3 run evenly in time; with both control
    // values at the start value the turn is s³ of the way: 0.125 · 90° = 11.25° at half time.
    const float bz = 11.25f * kPi / 180;
    // About (108.08, 19.51). A curve wrongly read as linear would give (80.71, 70.71), far outside
    // the tolerance.
    const Vec2 bezierAtHalf{10 + 100 * std::cos(bz), 100 * std::sin(bz)};
    // Some cases sit on edges. At 1.5 s, past the last key, the 90° is held. From 170° to -170°
    // the short way is 20° through 180°, so half time gives 180° and (-90, 0), while the long way
    // would pass 0° and give (110, 0). Before the first key the setup pose shows, not that key's
    // 90°, which would give (10, 100).
    const Case cases[] = {
        {"3.8 linear", "3.8.99", R"([{"angle":0},{"time":1,"angle":90}])", 0.5f, {10 + r, r}},
        {"3.8 linear end", "3.8.99", R"([{"angle":0},{"time":1,"angle":90}])", 1.5f, {10, 100}},
        {"3.8 stepped", "3.8.99", R"([{"angle":0,"curve":"stepped"},{"time":1,"angle":90}])", 0.99f, {110, 0}},
        {"3.8 bezier", "3.8.99", R"([{"angle":0,"curve":0.3333333,"c2":0,"c3":0.6666667,"c4":0},{"time":1,"angle":90}])",
         0.5f, bezierAtHalf},
        {"3.7 bezier array", "3.7.94", R"([{"time":0,"angle":0,"curve":[0.3333333,0,0.6666667,0]},{"time":1,"angle":90}])",
         0.5f, bezierAtHalf},
        {"3.8 short way round", "3.8.99", R"([{"angle":170},{"time":1,"angle":-170}])", 0.5f, {-90, 0}},
        {"4.1 linear", "4.1.23", R"([{"value":0},{"time":1,"value":90}])", 0.5f, {10 + r, r}},
        {"4.1 stepped", "4.1.23", R"([{"curve":"stepped"},{"time":1,"value":90}])", 0.5f, {110, 0}},
        {"4.1 bezier", "4.1.23", R"([{"curve":[0.3333333,0,0.6666667,0]},{"time":1,"value":90}])", 0.5f, bezierAtHalf},
        {"4.1 before first key", "4.1.23", R"([{"time":0.5,"value":90},{"time":1,"value":0}])", 0.25f, {110, 0}},
    };
    for (const Case& c : cases) {
        auto data = load(twoBones(c.version, c.keys));
        Vec2 p = lowerAt(data, "swing", c.time);
        // The arm is 100 long, so where it swings across this axis a tolerance of 0.02 is about a
        // hundredth of a degree.
        EXPECT_NEAR(p.x, c.lower.x, 0.02) << c.what;
        EXPECT_NEAR(p.y, c.lower.y, 0.02) << c.what;
    }
}

// Runs one animation through both file generations, which name the colour timeline differently,
// and expects the same pose from each.
TEST(SkeletonPose, TranslateColourAndAttachmentTimelines) {
    for (const char* version : {"3.8.99", "4.0.64"}) {
        auto data = load(twoBones(version, "[]"));
        Skeleton s(data);
        applyAnimation(*data->findAnimation("step"), s, 0.5f);
        s.updateWorldTransform();
        // 0.5 s is a quarter of the 2 s between the keys, so y is a quarter of 50. "upper" is not
        // turned here, so its shift reaches "lower" unchanged.
        EXPECT_NEAR(s.findBone("lower")->worldY, 12.5f, 1e-3) << version;
        // The colour goes from ffffffff to ff000000: red stays full while green, blue and alpha
        // fall from 1 to 0, which leaves 0.75 after a quarter.
        EXPECT_NEAR(s.slots()[0].color.g, 0.75f, 1e-3) << version;
        EXPECT_NEAR(s.slots()[0].color.a, 0.75f, 1e-3) << version;
        ASSERT_TRUE(s.slots()[0].attachment) << version;  // cleared only from 1 s on
        // The time is exactly that of the attachment key, so this also pins down that a key counts
        // from its own time on and not just after it.
        applyAnimation(*data->findAnimation("step"), s, 1.0f);
        EXPECT_FALSE(s.slots()[0].attachment) << version;
    }
}

TEST(SkeletonPose, InheritanceAndScaledLoading) {
    // "child" uses the single "transform" word and "old" the two separate flags. Both spellings
    // must end up as the same inherit mode. The file has bones only, so slots, skins and
    // animations may be left out.
    std::string json = R"({"bones":[{"name":"root","scaleX":2,"scaleY":2,"rotation":90},
        {"name":"child","parent":"root","x":10,"transform":"onlyTranslation"},
        {"name":"grandchild","parent":"child","x":10},
        {"name":"old","parent":"root","x":10,"inheritRotation":false,"inheritScale":false}]})";
    SkeletonData d;
    ASSERT_TRUE(parseSkeletonJson(json, d, 0.5f));
    EXPECT_EQ(d.bones[1].inherit, Inherit::OnlyTranslation);
    EXPECT_EQ(d.bones[3].inherit, Inherit::OnlyTranslation);
    EXPECT_FLOAT_EQ(d.bones[1].x, 5);  // scaled by 0.5 on loading
    Skeleton s(std::make_shared<SkeletonData>(d));
    s.updateWorldTransform();
    // The root turns and doubles: the child sits at (0, 10); it keeps neither turn nor scale, so
    // the grandchild is 5 further along plain x.
    EXPECT_NEAR(s.bones()[1].worldX, 0, 1e-4);
    // The child's x of 10 is loaded as 5, the root's scale doubles it back to 10, and the root's
    // 90° turn points it along y.
    EXPECT_NEAR(s.bones()[1].worldY, 10, 1e-4);
    EXPECT_NEAR(s.bones()[2].worldX, 5, 1e-4);
    // Had the child passed on the root's turn and scale, the grandchild would be at (0, 20)
    // instead.
    EXPECT_NEAR(s.bones()[2].worldY, 10, 1e-4);
}

// --- tracks -----------------------------------------------------------------------------------------

TEST(AnimationTracks, QueuedAnimationsStartWhenThePreviousEnds) {
    // The animation pointers below are borrowed from this data, so it has to stay alive for as
    // long as the tracks use them.
    auto data = load(twoBones("3.8.99", R"([{"angle":0},{"time":1,"angle":90}])"));
    const SkeletonAnimationData* swing = data->findAnimation("swing");  // 1 s
    const SkeletonAnimationData* step = data->findAnimation("step");    // 2 s
    struct Case {
        const char* what;
        bool firstLoops;
        float playedBeforeAdd, delay, expectSwitchAt;
    };
    // `expectSwitchAt` counts from the start of the first entry. A delay of 0 means the previous
    // entry's end. A positive delay counts from its start, so 0.25 switches at 0.25 s. A negative
    // one counts back from its end: 1 - 0.5 = 0.5 s. A loop that has played 1.5 s finishes its
    // second round, so the switch comes at 2 s.
    const Case cases[] = {
        {"after a one-shot", false, 0, 0, 1.0f},
        {"with a delay", false, 0, 0.25f, 0.25f},
        {"negative delay overlaps the end", false, 0, -0.5f, 0.5f},
        {"at the end of a looping entry's current loop", true, 1.5f, 0, 2.0f},
    };
    for (const Case& c : cases) {
        AnimationState st;
        st.setAnimation(1, swing, c.firstLoops);
        float t = 0;
        // The small margin absorbs the rounding that builds up when 0.05 is added many times, so
        // that no extra step slips in. With 0 to play, the loop does not run at all.
        for (; t + 1e-4f < c.playedBeforeAdd; t += 0.05f) st.update(0.05f);
        st.addAnimation(1, step, true, c.delay);
        EXPECT_EQ(st.queued(1), 1u) << c.what;
        // Stops one step short of the switch. For a switch at 1 s, t ends at about 0.95, where the
        // first animation must still be playing.
        for (; t + 0.05f < c.expectSwitchAt - 1e-3f; t += 0.05f) st.update(0.05f);
        EXPECT_EQ(st.getCurrent(1)->animation, swing) << c.what << " at " << t;
        // One double step crosses the switch by about 0.05 s, from 0.95 to 1.05 in the first case.
        st.update(0.1f);
        t += 0.1f;
        ASSERT_EQ(st.getCurrent(1)->animation, step) << c.what;
        // The time past the switch belongs to the new entry: it must start about 0.05 s in, not at
        // 0, or queued animations would lose a little time at each change.
        EXPECT_NEAR(st.getCurrent(1)->trackTime, t - c.expectSwitchAt, 1e-3) << c.what;
        EXPECT_TRUE(st.getCurrent(1)->loop);
    }
    // On an empty track a queued animation starts at once; setAnimation drops the queue.
    AnimationState st;
    st.addAnimation(0, step, false, 0);
    EXPECT_EQ(st.getCurrent(0)->animation, step);
    // The track is busy with "step" now, so this entry waits in the queue, which gives the next
    // call something to drop.
    st.addAnimation(0, swing, false, 0);
    st.setAnimation(0, swing, false);
    EXPECT_EQ(st.queued(0), 0u);
    // A time scale stretches playing time.
    st.setTimeScale(0.8f);
    // 0.5 s at a scale of 0.8 makes 0.4 s of track time, counted from 0 because the entry was only
    // just set.
    st.update(0.5f);
    EXPECT_NEAR(st.getCurrent(0)->trackTime, 0.4f, 1e-5);
}

// "swing" and "spin" both turn "upper" from 0° to 90° within 1 s, each on its own track. The
// rotations read here are local, so no world transform update is needed.
TEST(AnimationTracks, HigherTracksWinAndOneShotsHoldTheirLastPose) {
    auto data = load(twoBones("3.8.99", R"([{"angle":0},{"time":1,"angle":90}])"));
    Skeleton s(data);
    AnimationState st;
    st.setAnimation(0, data->findAnimation("swing"), false);
    st.setAnimation(1, data->findAnimation("spin"), false);
    st.update(0.5f);
    st.apply(s);
    // Both tracks stand at 45° now. The result is 45° and not 90°, so the tracks' turns are not
    // added up.
    EXPECT_NEAR(s.bones()[1].rotation, 45, 1e-3);
    // Takes both tracks to 5.5 s, far past their 1 s length. As neither loops, they stay at the
    // last key's 90°.
    st.update(5);
    st.apply(s);
    EXPECT_NEAR(s.bones()[1].rotation, 90, 1e-3);
    st.clearTrack(1);
    st.clearTrack(0);
    // With no track left, applying still has work to do: it brings the bone back to its setup
    // rotation instead of leaving the last 90° in place.
    st.apply(s);
    EXPECT_NEAR(s.bones()[1].rotation, 0, 1e-3);
}

// --- files --------------------------------------------------------------------------------------------

TEST(SkeletonFiles, BothSkinFormsLoad) {
    for (bool arraySkins : {true, false}) {
        auto data = load(twoBones("3.8.99", "[]", arraySkins));
        ASSERT_EQ(data->skins.size(), 2u);
        Skeleton s(data);
        // A new skeleton already shows the default skin without a call to `setSkin`.
        ASSERT_TRUE(s.slots()[0].attachment);
        // The default skin gives no path, so the attachment's own name is used.
        EXPECT_EQ(s.slots()[0].attachment->path, "hand");
        EXPECT_TRUE(s.setSkin("blue"));
        // The slot already shows the new skin's picture, with no update or animation in between.
        EXPECT_EQ(s.slots()[0].attachment->path, "hand-blue");
        EXPECT_FALSE(s.setSkin("green"));
        // An unknown name is refused and leaves the skin chosen before it in place.
        EXPECT_EQ(s.skin()->name, "blue");
    }
}

// Reads the old and the new atlas text and holds both results to the same numbers, so code using
// the regions need not know which syntax they came from.
TEST(SkeletonFiles, BothAtlasSyntaxesGiveTheSameRegions) {
    Atlas older, newer;
    ASSERT_TRUE(parseAtlas(kOldAtlas, older));
    ASSERT_TRUE(parseAtlas(kNewAtlas, newer));
    for (const Atlas* a : {&older, &newer}) {
        ASSERT_EQ(a->pages.size(), 1u);
        EXPECT_EQ(a->pages[0].name, "hands.png");
        EXPECT_EQ(a->pages[0].width, 64);
        ASSERT_EQ(a->regions.size(), 2u);
        const AtlasRegion* h = a->findRegion("hand");
        const AtlasRegion* b = a->findRegion("hand-blue");
        // Stops the test before either pointer is used if a region was not found.
        ASSERT_TRUE(h && b);
        EXPECT_EQ(h->x, 2);
        EXPECT_EQ(h->width, 40);
        // The old text states this in `orig`; in the new one it follows from the height in
        // `bounds`.
        EXPECT_EQ(h->originalHeight, 20);
        // Written as "true" in the old text and as 90 in the new one; both are stored as degrees.
        EXPECT_EQ(b->degrees, 90);
        EXPECT_EQ(b->y, 24);
    }
    EXPECT_TRUE(newer.pages[0].premultipliedAlpha);
    EXPECT_FALSE(older.pages[0].premultipliedAlpha);
    // Unturned: the picture's lower-left is the region's bottom-left pixel corner.
    auto uv = older.findRegion("hand")->cornerUVs(64, 64);
    // The corners run lower-left, lower-right, upper-right, upper-left. Page coordinates grow
    // downwards, so the lower edge of a region at y 2 with height 20 is 22. Dividing by the page
    // size of 64 gives the texture coordinates.
    EXPECT_EQ(uv[0], Vec2(2 / 64.f, 22 / 64.f));
    EXPECT_EQ(uv[2], Vec2(42 / 64.f, 2 / 64.f));
    // Turned 90° counter-clockwise into a 20 × 40 area at (2, 24): the picture's upper-left corner
    // lies at the area's lower-left, its upper-right at the area's top-left.
    uv = older.findRegion("hand-blue")->cornerUVs(64, 64);
    // The turned area spans x from 2 to 22 and y from 24 to 64. Using the picture's 40 × 20
    // without swapping the sides would reach x 42 instead.
    EXPECT_EQ(uv[3], Vec2(2 / 64.f, 64 / 64.f));
    EXPECT_EQ(uv[2], Vec2(2 / 64.f, 24 / 64.f));
    EXPECT_EQ(uv[1], Vec2(22 / 64.f, 24 / 64.f));
    EXPECT_EQ(uv[0], Vec2(22 / 64.f, 64 / 64.f));
}

TEST(SkeletonFiles, MalformedFilesAreRefusedWithAReason) {
    // In order: empty text, cut-off text, a top level that is no object, no bones, an unknown
    // parent, a second root, a slot on an unknown bone, and a bone name used twice.
    const char* badJson[] = {
        "",
        "{",
        "[1,2,3]",
        R"({"bones":[]})",
        R"({"bones":[{"name":"a"},{"name":"b","parent":"nobody"}]})",
        R"({"bones":[{"name":"a"},{"name":"b"}]})",
        R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"zzz"}]})",
        R"({"bones":[{"name":"a"},{"name":"a","parent":"a"}]})",
    };
    for (const char* text : badJson) {
        SkeletonData d;
        std::string why;
        EXPECT_FALSE(parseSkeletonJson(text, d, 1, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
        // A refused file leaves no bones behind, so a caller cannot go on with half a skeleton.
        EXPECT_TRUE(d.bones.empty());
    }
    // Values of the wrong type are read past, not trusted.
    SkeletonData d;
    // The text is valid JSON with a usable bone, so loading succeeds although a position, a
    // rotation, a skin and the rotate keys have the wrong types.
    EXPECT_TRUE(parseSkeletonJson(R"({"bones":[{"name":"a","x":"far","rotation":[1]}],
        "skins":{"default":7},"animations":{"x":{"bones":{"a":{"rotate":[{"time":"soon","angle":{}}, 3]}}}}})",
                                  d));
    // An unreadable number falls back to the field's default, 0 for a position.
    EXPECT_EQ(d.bones[0].x, 0);

    // In order: empty text, blank lines only, a size that is not a number, bounds with two of
    // their four numbers, and a turn of 45°.
    const char* badAtlas[] = {"", "\n\n", "page.png\nsize: 10, ten\n", "page.png\nr\nbounds: 1,2\n",
                              "page.png\nr\nrotate: 45\n"};
    for (const char* text : badAtlas) {
        Atlas a;
        std::string why;
        EXPECT_FALSE(parseAtlas(text, a, &why)) << text;
        EXPECT_FALSE(why.empty());
    }
}

// --- the node -------------------------------------------------------------------------------------------

// Records what the node draws.
class RecordingRenderer : public Renderer {
public:
    // Wraps the null renderer and passes calls on to it, apart from the triangles, which are kept
    // for the tests to look at.
    RecordingRenderer() : inner_(makeNullRenderer()) {}
    struct Call {
        std::vector<Vertex> vertices;
        BlendFunc blend;
    };
    // Static because the harness builds the renderer through a factory and the test never holds
    // it. While this is null nothing is recorded. The list belongs to the fixture, not to the
    // renderer.
    static inline std::vector<Call>* calls = nullptr;
    void setViewport(const Viewport& v) override { inner_->setViewport(v); }
    std::shared_ptr<Texture> loadTexture(const std::string& p) override { return inner_->loadTexture(p); }
    std::shared_ptr<Texture> createTexture(const Image& i) override { return inner_->createTexture(i); }
    void beginFrame(Color4B c) override {
        // Starts the list anew, so it holds the draws of the latest frame only and a test can
        // compare its size with what one frame should draw.
        if (calls) calls->clear();
        inner_->beginFrame(c);
    }
    void endFrame() override { inner_->endFrame(); }
    void drawTriangles(const Texture* t, const Vertex* v, int n, const uint16_t* i, int ni, BlendFunc b) override {
        // The vertices are copied so that they can still be read after the draw call has returned.
        // Texture and indices are not kept.
        if (calls) calls->push_back({std::vector<Vertex>(v, v + n), b});
    }
    void pushClip(const Rect& r) override { inner_->pushClip(r); }
    void popClip() override { inner_->popClip(); }
    std::unique_ptr<RenderTarget> createTarget(int w, int h) override { return inner_->createTarget(w, h); }
    void pushTarget(RenderTarget* t, Color4B c, Vec2 o) override { inner_->pushTarget(t, c, o); }
    void popTarget() override { inner_->popTarget(); }
    bool readPixels(RenderTarget* t, Image& out) override { return inner_->readPixels(t, out); }
    bool drawsPixels() const override { return true; }  // so the director draws every frame

private:
    std::unique_ptr<Renderer> inner_;
};

class SkeletonNode : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the harness exists, so that the renderer it makes can record from its first
        // frame.
        RecordingRenderer::calls = &calls;
        dir = harness::makeTempDir();
        write("hands.json", twoBones("3.8.99", R"([{"angle":0},{"time":1,"angle":90}])"));
        write("hands.atlas", kOldAtlas);
        // The JSON breaks off inside the slots, and the atlas below gives one number where a size
        // needs two. Each can be paired with a good partner file.
        write("broken.json", R"({"bones":[{"name":"root"}], "slots": [)");
        write("broken.atlas", "hands.png\nsize: 64\n");
        // The picture is stored under the page name that both good files' atlas text refers to.
        std::filesystem::copy_file(LUMIRROW_SOURCE_DIR "/tests/engine/data/a.png", dir + "/hands.png");
        h = std::make_unique<harness::Harness>(harness::Options{
            .bootGame = false, .resources = dir, .renderer = [] { return std::make_unique<RecordingRenderer>(); }});
        scene = Scene::create();
        h->run(scene);
    }
    void TearDown() override {
        // The harness goes first, while the list its renderer writes to and the folder it reads
        // from are both still there.
        h.reset();
        RecordingRenderer::calls = nullptr;
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir + "/" + name) << text; }

    std::vector<RecordingRenderer::Call> calls;
    std::string dir;
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<Scene> scene;
};

TEST_F(SkeletonNode, PlaysByTheSchedulerMirroredScaledAndFaded) {
    auto boy = SkeletonAnimation::createWithJsonFile("hands.json", "hands.atlas");
    ASSERT_FALSE(boy->isEmpty());
    boy->setPosition(500, 300);
    boy->setScale(-0.5f, 0.5f);
    boy->setTimeScale(0.8f);
    EXPECT_TRUE(boy->setAnimation(1, "swing", true));
    auto holder = Node::create();
    // Without this the holder's opacity would stay its own and not be handed down to the skeleton.
    holder->setCascadeOpacityEnabled(true);
    holder->setOpacity(128);
    holder->addChild(boy);
    scene->addChild(holder);
    // Setup pose: the 40 × 20 picture centred on "lower" at (110, 0), mirrored and halved.
    Rect box = boy->getBoundingBox();
    // The animation is set but no time has passed. The picture spans x from 90 to 130 and y from
    // -10 to 10; times -0.5 and 0.5 that is -65 to -45 and -5 to 5, then moved by (500, 300).
    EXPECT_NEAR(box.getMinX(), 500 - 65, 1e-3);
    EXPECT_NEAR(box.getMaxX(), 500 - 45, 1e-3);
    EXPECT_NEAR(box.getMinY(), 295, 1e-3);
    EXPECT_NEAR(box.getMaxY(), 305, 1e-3);
    h->advance(1.25);  // 1 s of animation at time scale 0.8: "upper" has turned 90°
    director().render();
    EXPECT_NEAR(boy->getCurrent(1)->trackTime, 1.0f, 1e-3);
    // Bone positions are in the skeleton's own space, before the node's place, mirroring and
    // scale, so this is (10, 100) and not a point near (495, 350).
    EXPECT_NEAR(boy->boneWorldPosition("lower").x, 10, 0.05);
    EXPECT_NEAR(boy->boneWorldPosition("lower").y, 100, 0.05);
    // One slot with a picture makes one draw with four corners.
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].vertices.size(), 4u);
    EXPECT_NEAR(calls[0].vertices[0].color.a, 128, 1);  // the holder's opacity reaches the picture
    // Corners 0 and 2 lie opposite each other, so their mean is the centre whatever the turn. (10,
    // 100) times (-0.5, 0.5) is (-5, 50), added to the node's position.
    Vec2 centre = (calls[0].vertices[0].pos + calls[0].vertices[2].pos) / 2;
    EXPECT_NEAR(centre.x, 500 - 5, 0.05);
    EXPECT_NEAR(centre.y, 300 + 50, 0.05);
    boy->setToSetupPose();
    // The bones are back at once, with no further time step or frame needed.
    EXPECT_NEAR(boy->boneWorldPosition("lower").x, 110, 1e-3);
    EXPECT_NEAR(boy->boneWorldPosition("lower").y, 0, 1e-3);
}

TEST_F(SkeletonNode, ActionsScaleAndFadeItLikeAnyNode) {
    // An alien hidden at scale 0 grows to 0.3 and later fades out; its picture follows.
    auto alien = SkeletonAnimation::createWithJsonFile("hands.json", "hands.atlas");
    alien->setPosition(485, 500);
    alien->setScale(0);
    alien->setAnimation(1, "swing", true);
    scene->addChild(alien);
    // A scale of 0 must give an empty box, not one that still has the picture's size.
    EXPECT_EQ(alien->getBoundingBox().size, Size(0, 0));
    alien->runAction(Sequence::create({ScaleTo::create(0.5f, 0.3f), FadeOut::create(0.5f)}));
    h->advance(0.5);
    director().render();
    // After 0.5 s the swing is at 45°, so the upright box around the 40 × 20 picture is (40 + 20)
    // · 0.707 = 42.4 high, or 12.7 at scale 0.3. The tolerance around 12 covers that.
    EXPECT_NEAR(alien->getBoundingBox().size.height, 0.3f * 40, 1.5);  // the turned 40 × 20 picture
    ASSERT_EQ(calls.size(), 1u);
    // The sequence has only just finished growing, so the fade has not taken anything away yet.
    EXPECT_EQ(calls[0].vertices[0].color.a, 255);
    h->advance(0.25);
    director().render();
    ASSERT_EQ(calls.size(), 1u);
    // Halfway through the 0.5 s fade, 255 has dropped to about 128.
    EXPECT_NEAR(calls[0].vertices[0].color.a, 128, 4);
    h->advance(0.5);
    director().render();
    EXPECT_TRUE(calls.empty());  // faded out: nothing drawn
}

// Asks a playing node for names its files do not have. The calls must report failure while the
// running animation carries on.
TEST_F(SkeletonNode, UnknownNamesLogOnceAndChangeNothing) {
    auto node = SkeletonAnimation::createWithJsonFile("hands.json", "hands.atlas");
    scene->addChild(node);
    node->setAnimation(0, "swing", false);
    h->advance(0.5);
    std::vector<std::string> warnings;
    // Catches the log lines from here on and keeps the previous sink. It must be put back before
    // `warnings` goes out of scope, because the lambda refers to that list.
    auto old = setLogSink([&](LogLevel l, const std::string&, const std::string& t) {
        if (l >= LogLevel::Warn) warnings.push_back(t);
    });
    EXPECT_EQ(node->setAnimation(0, "dance", true), nullptr);
    // The same unknown name a second time: still refused, but with no second warning.
    EXPECT_EQ(node->addAnimation(0, "dance", true), nullptr);
    EXPECT_FALSE(node->setSkin("green"));
    setLogSink(old);
    EXPECT_EQ(warnings.size(), 2u);  // one for the animation, one for the skin
    ASSERT_TRUE(node->getCurrent(0));
    EXPECT_EQ(node->getCurrent(0)->animation->name, "swing");
    // The old entry also keeps its time; the failed calls have not restarted it.
    EXPECT_NEAR(node->getCurrent(0)->trackTime, 0.5f, 0.02);
}

TEST_F(SkeletonNode, BrokenOrMissingFilesGiveAnEmptyDrawableNode) {
    // Each pair fails differently: bad JSON with a good atlas, good JSON with a bad atlas, and
    // neither file there. One good half is not enough to fill the node.
    const std::pair<const char*, const char*> files[] = {
        {"broken.json", "hands.atlas"}, {"hands.json", "broken.atlas"}, {"nothing.json", "nothing.atlas"}};
    for (auto [json, atlas] : files) {
        std::vector<std::string> warnings;
        auto old = setLogSink([&](LogLevel l, const std::string&, const std::string& t) {
            if (l >= LogLevel::Warn) warnings.push_back(t);
        });
        auto node = SkeletonAnimation::createWithJsonFile(json, atlas);
        setLogSink(old);
        // Creation never gives back null here, so a game can go on using the node without
        // checking.
        ASSERT_TRUE(node);
        EXPECT_TRUE(node->isEmpty()) << json << " " << atlas;
        EXPECT_FALSE(warnings.empty()) << json << " " << atlas;
        // An empty node has to take the usual calls without crashing. The normal sink is back by
        // now, so what these calls log does not count towards the warnings checked above.
        node->setSkin("default");
        node->setAnimation(1, "Idle", true);
        node->addAnimation(1, "Idle", true, 0);
        node->setToSetupPose();
        node->setPosition(100, 100);
        scene->addChild(node);
        h->advance(0.1);
        director().render();
        // With no picture to measure, the box shrinks to a point at the node's position.
        EXPECT_EQ(node->getBoundingBox(), Rect(100, 100, 0, 0));
        node->removeFromParent();
    }
    EXPECT_TRUE(calls.empty());
}

}  // namespace
