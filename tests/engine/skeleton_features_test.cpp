// The skeleton runtime's features on small skeletons of our own (tests/engine/data/skeletons,
// made by content/tools/test_skeletons.py): IK, weighted and deformed meshes, linked meshes,
// sequences, draw-order and event keys, clipping, the dark tint, transform and path constraints,
// and the check of what a file holds that cannot be shown. Positions are checked against values
// worked out by hand in the comments; pictures by pixels read back from SDL's software renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/backend/image.hpp"
#include "engine/engine.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

const std::string kDir = LUMIRROW_SOURCE_DIR "/tests/engine/data/skeletons/";

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::shared_ptr<SkeletonData> load(const std::string& name) {
    auto d = std::make_shared<SkeletonData>();
    std::string why;
    EXPECT_TRUE(parseSkeletonJson(readText(kDir + name), *d, 1, &why)) << name << ": " << why;
    return d;
}

Atlas featuresAtlas() {
    Atlas a;
    EXPECT_TRUE(parseAtlas(readText(kDir + "features.atlas"), a));
    return a;
}

// Poses a skeleton at a time of one animation (or the setup pose for "").
void pose(Skeleton& s, const std::string& animation, float time) {
    s.setToSetupPose();
    if (!animation.empty()) {
        const auto* a = s.data().findAnimation(animation);
        ASSERT_TRUE(a) << animation;
        applyAnimation(*a, s, time);
    }
    s.updateWorldTransform();
}

Vec2 tipOf(const Skeleton& s, const std::string& bone) {
    const Bone* b = s.findBone(bone);
    return b->localToWorld({s.data().bones[s.data().findBone(bone)].length, 0});
}

float worldRotation(const Bone& b) { return std::atan2(b.c, b.a) * 180 / kPi; }

::testing::AssertionResult vecNear(Vec2 v, float x, float y, float tol) {
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x << ", " << v.y << ") is not (" << x << ", " << y << ")";
}
#define EXPECT_VEC_NEAR(v, ex, ey, tol) EXPECT_TRUE(vecNear((v), float(ex), float(ey), float(tol)))

// --- IK ---------------------------------------------------------------------------------------------

TEST(SkeletonIk, TwoBoneArmReachesItsTarget) {
    // Shoulder at the origin, both bones 100 long. A target at (160, 0) makes a 100-100-160
    // triangle: cos α = 160 / 200, α = 36.87°, so the elbow is at 100·(cos α, ∓sin α) = (80, ∓60)
    // (below the line when the arm bends the positive way, above when it bends back).
    Skeleton s(load("arm_ik.json"));
    struct Case {
        const char* animation;
        float time;
        Vec2 elbow, tip;
    } cases[] = {
        {"", 0, {80, -60}, {160, 0}},
        {"bend-back", 0, {80, 60}, {160, 0}},
        // Half mix: the shoulder turns half of −36.87°, the forearm half of its 73.74° bend, so
        // the arm ends at 2·100·cos 18.43° = 189.74 on the x axis.
        {"half", 0, {94.868f, -31.623f}, {189.737f, 0}},
        // The target moves to 160 + 90 = 250: out of reach, the arm points straight at it.
        {"reach", 1, {100, 0}, {200, 0}},
        {"reach", 0.5f, {100, 0}, {200, 0}},
    };
    for (const Case& c : cases) {
        pose(s, c.animation, c.time);
        EXPECT_VEC_NEAR(s.findBone("forearm")->worldPosition(), c.elbow.x, c.elbow.y, 0.01) << c.animation << " " << c.time;
        EXPECT_VEC_NEAR(tipOf(s, "forearm"), c.tip.x, c.tip.y, 0.01) << c.animation << " " << c.time;
    }
    // On the way out (target at 182.5 after 0.25 s) the tip stays on the target and the bones
    // keep their lengths.
    pose(s, "reach", 0.25f);
    EXPECT_VEC_NEAR(tipOf(s, "forearm"), 182.5, 0, 0.01);
    EXPECT_NEAR(s.findBone("forearm")->worldPosition().length(), 100, 0.01);
}

TEST(SkeletonIk, SoftnessEasesAndStretchReaches) {
    Skeleton s(load("arm_ik.json"));
    // Softness 20 with the target at 190: the easing starts at 200 − 20 = 180; 10 past it counts
    // as 10 − 10²/80 = 8.75, so the tip stops at 188.75 and the elbow at (94.375, −33.07).
    s.setToSetupPose();
    s.bones()[s.data().findBone("target")].x = 190;
    s.ikConstraints()[0].softness = 20;
    s.updateWorldTransform();
    EXPECT_VEC_NEAR(tipOf(s, "forearm"), 188.75, 0, 0.01);
    EXPECT_VEC_NEAR(s.findBone("forearm")->worldPosition(), 94.375, -33.066, 0.01);
    // Two softness lengths out of reach the arm is straight.
    s.bones()[s.data().findBone("target")].x = 240;
    s.updateWorldTransform();
    EXPECT_VEC_NEAR(tipOf(s, "forearm"), 200, 0, 0.01);
    // Stretch: the shoulder lengthens by 250 / 200 and the forearm with it.
    s.ikConstraints()[0].softness = 0;
    s.ikConstraints()[0].stretch = true;
    s.bones()[s.data().findBone("target")].x = 250;
    s.updateWorldTransform();
    EXPECT_VEC_NEAR(s.findBone("forearm")->worldPosition(), 125, 0, 0.01);
    EXPECT_VEC_NEAR(tipOf(s, "forearm"), 250, 0, 0.01);
}

TEST(SkeletonIk, OneBoneAimsAndStretches) {
    Skeleton s(load("arm_ik.json"));
    // The head at (−100, 0) looks at (−100, 50): straight up, exactly its length away.
    pose(s, "", 0);
    EXPECT_NEAR(worldRotation(*s.findBone("head")), 90, 0.01);
    EXPECT_VEC_NEAR(tipOf(s, "head"), -100, 50, 0.01);
    // The look bone moves up to (−100, 100): the head stretches to twice its length.
    pose(s, "stretch", 0);
    EXPECT_VEC_NEAR(tipOf(s, "head"), -100, 100, 0.01);
    EXPECT_NEAR(s.findBone("head")->ascaleX, 2, 1e-4);
    // Mix 0 leaves the animated pose.
    s.setToSetupPose();
    s.ikConstraints()[1].mix = 0;
    s.updateWorldTransform();
    EXPECT_NEAR(worldRotation(*s.findBone("head")), 0, 1e-4);
}

// --- meshes -------------------------------------------------------------------------------------------

TEST(SkeletonMesh, WeightedVerticesFollowTheirBonesInBothLayouts) {
    // "right" (at (100, 0) on "left") turns 90°. The right column's positions (100, ∓20) in its
    // space go to (100 ± 20, 100); the middle column is half (100, ∓20) on "left" and half (0, ∓20)
    // on "right" = (100 ± 20, 0), giving (110, −10) and (90, 10); the left column stays.
    const float bent[] = {0, -20, 110, -10, 120, 100, 80, 100, 90, 10, 0, 20};
    const float straight[] = {0, -20, 100, -20, 200, -20, 200, 20, 100, 20, 0, 20};
    for (const char* file : {"bend_mesh.json", "bend_mesh_38.json"}) {
        Skeleton s(load(file));
        int slot = s.data().findSlot("strip");
        const Attachment* strip = s.slots()[slot].attachment;
        ASSERT_TRUE(strip && strip->type == AttachmentType::Mesh && strip->weighted()) << file;
        EXPECT_EQ(strip->triangles.size(), 12u);
        EXPECT_EQ(strip->hull, 6);
        std::vector<float> v;
        pose(s, "", 0);
        s.computeWorldVertices(slot, *strip, v);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], straight[i], 1e-3) << file << " " << i;
        pose(s, "bend", 1);
        s.computeWorldVertices(slot, *strip, v);
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(v[i], bent[i], 1e-3) << file << " " << i;
    }
}

TEST(SkeletonMesh, DeformKeysAndLinkedMeshes) {
    for (const char* file : {"bend_mesh.json", "bend_mesh_38.json"}) {
        Skeleton s(load(file));
        int slot = s.data().findSlot("flag");
        std::vector<float> v;
        // Vertex 2 of the flag (340, 40) moves by (10, 5) over one second.
        for (auto [time, x, y] : {std::tuple{0.0f, 340.0f, 40.0f}, {0.5f, 345.0f, 42.5f}, {1.0f, 350.0f, 45.0f}}) {
            pose(s, "wave", time);
            s.computeWorldVertices(slot, *s.slots()[slot].attachment, v);
            EXPECT_NEAR(v[4], x, 1e-3) << file << " at " << time;
            EXPECT_NEAR(v[5], y, 1e-3) << file << " at " << time;
            EXPECT_NEAR(v[0], 300, 1e-3);  // the others stay
        }
        // The "blue" skin's linked mesh: the flag's shape with the blue picture, and its keys.
        ASSERT_TRUE(s.setSkin("blue"));
        const Attachment* linked = s.slots()[slot].attachment;
        ASSERT_TRUE(linked);
        EXPECT_EQ(linked->path, "blue");
        EXPECT_EQ(linked->vertexCount, 4);
        pose(s, "wave", 1);
        s.computeWorldVertices(slot, *s.slots()[slot].attachment, v);
        EXPECT_NEAR(v[4], 350, 1e-3) << file;
        EXPECT_NEAR(v[5], 45, 1e-3) << file;
    }
}

// --- sequences, draw order, events -----------------------------------------------------------------

TEST(SkeletonKeys, SequenceFramesFollowTheirModeAndDelay) {
    Skeleton s(load("sequence.json"));
    pose(s, "", 0);
    EXPECT_EQ(s.sequenceFrame(0), 1);  // the setup frame
    struct Case {
        const char* animation;
        std::vector<int> frames;  // at 0, 0.1, 0.2, ... s
    } cases[] = {
        {"burn", {0, 1, 2, 0, 1, 2, 0}},
        {"flicker", {0, 1, 2, 1, 0, 1, 2}},
        {"hold", {2, 2, 2, 2}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < c.frames.size(); ++i) {
            // Each frame starts exactly at its delay and lasts until the next.
            for (float within : {0.0f, 0.099f}) {
                pose(s, c.animation, float(i) * 0.1f + within);
                EXPECT_EQ(s.sequenceFrame(0), c.frames[i]) << c.animation << " at " << float(i) * 0.1f + within;
            }
        }
    const Attachment* flame = s.slots()[0].attachment;
    ASSERT_TRUE(flame && flame->sequence);
    EXPECT_EQ(flame->sequence->frameName("flame", 2), "flame3");
    AttachmentSequence padded{2, 1, 2, 0};
    EXPECT_EQ(padded.frameName("wing", 0), "wing01");
}

TEST(SkeletonKeys, DrawOrderKeysSwapAndReset) {
    Skeleton s(load("draw_order.json"));
    for (auto [time, order] : {std::pair{0.0f, std::vector<int>{0, 1}}, {0.49f, {0, 1}}, {0.5f, {1, 0}}, {0.99f, {1, 0}},
                               {1.0f, {0, 1}}}) {
        pose(s, "swap", time);
        EXPECT_EQ(s.drawOrder(), order) << time;
    }
    // The offsets of a key, as written: a slot moves that many places from its setup place.
    EXPECT_EQ(drawOrderFromOffsets(4, {{0, 2}}), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(drawOrderFromOffsets(4, {{3, -3}, {1, 1}}), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_TRUE(drawOrderFromOffsets(3, {{0, 5}}).empty());        // off the end
    EXPECT_TRUE(drawOrderFromOffsets(3, {{0, 1}, {0, 1}}).empty());  // a slot twice
}

TEST(SkeletonKeys, EventsArriveAtTheirTimesOncePerLoop) {
    auto data = load("events.json");
    AnimationState state;
    struct Got {
        std::string name;
        float at;  // the track time when it arrived
        int i;
        float f;
        std::string s;
    };
    std::vector<Got> got;
    state.setEventListener([&](int track, const TrackEntry& e, const EventKey& k) {
        EXPECT_EQ(track, 2);
        got.push_back({k.name, e.trackTime, k.intValue, k.floatValue, k.stringValue});
    });
    state.setAnimation(2, data->findAnimation("walk"), true);
    for (int frame = 0; frame < 140; ++frame) state.update(1.0f / 60);  // 2.33 s
    // Per loop: start at 0 (the first one on the first step), step at 0.25, shout at 0.5, step at 0.75.
    std::vector<std::pair<std::string, float>> want;
    for (int loop = 0; loop < 3; ++loop)
        for (auto [name, t] : {std::pair{"start", 0.0f}, {"step", 0.25f}, {"shout", 0.5f}, {"step", 0.75f}})
            if (loop + t <= 2.33f) want.push_back({name, loop + t});
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].first) << i;
        // Delivered by the update that reaches the key's time.
        EXPECT_GE(got[i].at, want[i].second - 1e-4f) << i;
        EXPECT_LT(got[i].at, want[i].second + 1.0f / 60 + 1e-4f) << i;
    }
    // Values: the key's own, else the event's.
    EXPECT_EQ(got[1].i, 1);
    EXPECT_EQ(got[2].i, 3);
    EXPECT_FLOAT_EQ(got[2].f, 0.5f);
    EXPECT_EQ(got[2].s, "ho");
    EXPECT_EQ(got[3].i, 2);

    // One long step delivers every key it passes, in order; a listener may change the tracks.
    got.clear();
    state.setEventListener([&](int, const TrackEntry& e, const EventKey& k) {
        got.push_back({k.name, e.trackTime, 0, 0, ""});
        if (got.size() == 2) state.setAnimation(2, data->findAnimation("walk"), false);
    });
    state.setAnimation(2, data->findAnimation("walk"), true);
    state.update(1.6f);
    ASSERT_EQ(got.size(), 7u);  // 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5
    EXPECT_EQ(got[4].name, "start");
    EXPECT_EQ(got[6].name, "shout");
}

// --- constraints and the check --------------------------------------------------------------------

TEST(SkeletonConstraints, TransformAndPathConstraints) {
    Skeleton s(load("constraints.json"));
    pose(s, "", 0);
    // The follower takes the leader's rotation 30° plus the 10° offset, its x, and half its y.
    const Bone& f = *s.findBone("follower");
    EXPECT_NEAR(worldRotation(f), 40, 1e-3);
    EXPECT_VEC_NEAR(f.worldPosition(), 50, 20, 1e-3);
    EXPECT_NEAR(f.arotation, 40, 1e-3);  // its applied pose agrees with its world transform
    // The car rides the diagonal rail (0, 0)–(300, 300): half way at the setup position, turned 45°.
    EXPECT_VEC_NEAR(s.findBone("car")->worldPosition(), 150, 150, 0.05);
    EXPECT_NEAR(worldRotation(*s.findBone("car")), 45, 0.01);
    for (auto [time, at] : {std::pair{0.0f, 0.0f}, {0.25f, 75.0f}, {1.0f, 300.0f}}) {
        pose(s, "move", time);
        EXPECT_VEC_NEAR(s.findBone("car")->worldPosition(), at, at, 0.05) << time;
    }
}

TEST(SkeletonConstraints, SkinBonesAndConstraintsActOnlyInTheirSkin) {
    // "cape" (and its child) and the IK "lift" belong to the skin "hero".
    auto d = std::make_shared<SkeletonData>();
    ASSERT_TRUE(parseSkeletonJson(R"({"skeleton":{"spine":"4.2.22"},
      "bones":[{"name":"root"},{"name":"arm","parent":"root","length":10},{"name":"goal","parent":"root","y":10},
               {"name":"cape","parent":"root","skin":true},{"name":"hem","parent":"cape"}],
      "ik":[{"name":"lift","bones":["arm"],"target":"goal","skin":true}],
      "skins":[{"name":"default"},{"name":"hero","bones":["cape"],"ik":["lift"]}]})",
                                  *d));
    Skeleton s(d);
    auto active = [&](const char* bone) { return s.findBone(bone)->active; };
    EXPECT_FALSE(active("cape"));
    EXPECT_FALSE(active("hem"));
    EXPECT_FALSE(s.ikConstraints()[0].active);
    pose(s, "", 0);
    EXPECT_NEAR(worldRotation(*s.findBone("arm")), 0, 1e-4);
    ASSERT_TRUE(s.setSkin("hero"));
    EXPECT_TRUE(active("cape"));
    EXPECT_TRUE(active("hem"));
    pose(s, "", 0);
    EXPECT_NEAR(worldRotation(*s.findBone("arm")), 90, 1e-3);  // lifted to the goal above it
}

TEST(SkeletonCheck, NamesWhatCannotBeShown) {
    Atlas atlas = featuresAtlas();
    auto unshown = describeUnshown(*load("unshown.json"), atlas);
    std::string all;
    for (const auto& u : unshown) all += u + "|";
    EXPECT_NE(all.find("2 × physics constraint|"), std::string::npos) << all;
    EXPECT_NE(all.find("physics keys|"), std::string::npos) << all;
    EXPECT_NE(all.find("attachment type \"hologram\"|"), std::string::npos) << all;
    EXPECT_NE(all.find("missing atlas regions \"wing01\", \"wing02\"|"), std::string::npos) << all;
    for (const char* file : {"arm_ik.json", "bend_mesh.json", "bend_mesh_38.json", "sequence.json", "draw_order.json",
                             "events.json", "clip_tint.json", "constraints.json", "crowd.json"}) {
        auto d = load(file);
        EXPECT_TRUE(describeUnshown(*d, atlas).empty()) << file << ": " << describeUnshown(*d, atlas).front();
    }
}

TEST(SkeletonCheck, OddPartsAreBoundedAndNamed) {
    // Parts that would cost without bound, or do not fit together, are left out and named; the
    // rest of the file plays.
    std::string clip = "[";
    for (int i = 0; i < 300; ++i) clip += std::string(i ? "," : "") + std::to_string(i % 7) + "," + std::to_string(i % 5);
    clip += "]";
    std::string json = R"({"skeleton":{"spine":"4.2.22"},
      "bones":[{"name":"root"}],
      "slots":[{"name":"a","bone":"root","attachment":"m"},{"name":"b","bone":"root"}],
      "skins":[{"name":"default","attachments":{
        "a":{"m":{"type":"mesh","uvs":[0,0,1,0,0,1],"triangles":[0,1,2,0,1,9],"vertices":[0,0,10,0,0,10]},
             "w":{"type":"mesh","uvs":[0,0,1,0,0,1],"triangles":[0,1,2],"vertices":[1,7,0,0,1, 1,0,1,0,1, 1,0,0,1,1]},
             "s":{"width":4,"height":4,"sequence":{"count":5000}}},
        "b":{"c":{"type":"clipping","vertexCount":300,"vertices":)" + clip + R"(}}}}],
      "animations":{"go":{
        "attachments":{"default":{"a":{"m":{"deform":[{"offset":1000000000,"vertices":[1,2]},{"time":1,"offset":-3,"vertices":[5,5,5,5,5]}]}}}},
        "drawOrder":[{"time":0.5,"offsets":[{"slot":"a","offset":1},{"slot":"a","offset":1}]}]}}})";
    auto d = std::make_shared<SkeletonData>();
    std::string why;
    ASSERT_TRUE(parseSkeletonJson(json, *d, 1, &why)) << why;
    for (const char* what : {"clipping polygon of more than 256 points", "sequence of more than 4096 frames",
                             "malformed mesh", "malformed draw-order key"})
        EXPECT_EQ(d->unsupported.count(what), 1u) << what;
    const Attachment* m = d->defaultSkin()->find(0, "m");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->triangles.size(), 3u);  // the triangle naming vertex 9 is left out
    // The deform key far past the mesh gives nothing; the second key's values 3 and on count.
    Skeleton s(d);
    pose(s, "go", 1);
    ASSERT_EQ(s.slots()[0].deform.size(), 6u);
    EXPECT_EQ(s.slots()[0].deform, (std::vector<float>{5, 5, 0, 0, 0, 0}));
    pose(s, "go", 0);
    EXPECT_EQ(s.slots()[0].deform, (std::vector<float>(6, 0.0f)));
    EXPECT_EQ(s.drawOrder(), (std::vector<int>{0, 1}));
}

// --- drawn --------------------------------------------------------------------------------------------

// The features atlas page, every region painted so that a pixel names what was drawn.
struct Paint {
    const char* region;
    Color4B left, right;  // the left and right halves
};
const Paint kPaint[] = {
    {"strip", {255, 0, 0, 255}, {0, 0, 255, 255}},      {"square", {0, 255, 0, 255}, {0, 255, 0, 255}},
    {"flame1", {255, 255, 0, 255}, {255, 255, 0, 255}}, {"flame2", {255, 0, 255, 255}, {255, 0, 255, 255}},
    {"flame3", {0, 255, 255, 255}, {0, 255, 255, 255}}, {"red", {255, 0, 0, 255}, {255, 0, 0, 255}},
    {"blue", {0, 0, 255, 255}, {0, 0, 255, 255}},       {"grey", {0, 0, 0, 255}, {255, 255, 255, 255}},
};

class SkeletonPixels : public ::testing::Test {
protected:
    static constexpr int kW = 512, kH = 384;
    void SetUp() override {
        dir = harness::makeTempDir();
        for (const auto& e : std::filesystem::directory_iterator(kDir))
            std::filesystem::copy_file(e.path(), dir + "/" + e.path().filename().string());
        Image page = Image::filled(256, 256, {0, 0, 0, 0});
        Atlas atlas = featuresAtlas();
        for (const Paint& p : kPaint) {
            const AtlasRegion* r = atlas.findRegion(p.region);
            ASSERT_TRUE(r) << p.region;
            for (int y = r->y; y < r->y + r->height; ++y)
                for (int x = r->x; x < r->x + r->width; ++x) {
                    Color4B c = x - r->x < r->width / 2 ? p.left : p.right;
                    uint8_t* px = page.pixel(x, y);
                    px[0] = c.r, px[1] = c.g, px[2] = c.b, px[3] = c.a;
                }
        }
        ASSERT_TRUE(savePng(page, dir + "/features.png", true));
        h = std::make_unique<harness::Harness>(
            harness::Options{.width = kW, .height = kH, .bootGame = false, .resources = dir, .screenshots = true});
        director().setDesignResolutionSize(Size(kW, kH));
        scene = Scene::create();
        h->run(scene);
    }
    void TearDown() override {
        h.reset();
        std::filesystem::remove_all(dir);
    }
    SkeletonAnimation* add(const std::string& json, Vec2 at) {
        auto node = SkeletonAnimation::createWithJsonFile(json, "features.atlas");
        EXPECT_FALSE(node->isEmpty()) << json;
        node->setPosition(at);
        scene->addChild(node);
        return node.get();
    }
    // The colour at a design point (y up) of the last frame.
    Color4B at(Vec2 p) {
        const uint8_t* px = shot.pixel(int(p.x), kH - 1 - int(p.y));
        return {px[0], px[1], px[2], px[3]};
    }
    void snap() { shot = h->screenshot(); }
    static std::string name(Color4B c) {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }

    std::string dir;
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<Scene> scene;
    Image shot;
};

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

#define EXPECT_COLOUR(got, want) EXPECT_EQ(name(got), name(want))

TEST_F(SkeletonPixels, AWeightedMeshBendsWhereItsBonesBend) {
    SkeletonAnimation* s = add("bend_mesh.json", {100, 100});
    snap();
    EXPECT_COLOUR(at({150, 100}), kRed);   // the strip's left half, on "left"
    EXPECT_COLOUR(at({250, 100}), kBlue);  // its right half, still straight
    s->setAnimation(0, "bend", false);
    h->advance(1.0);
    snap();
    // Bent up: the right half now stands over x 180..220 from y 110 to 200; where it lay is empty.
    EXPECT_COLOUR(at({150, 100}), kRed);
    EXPECT_COLOUR(at({200, 160}), kBlue);
    EXPECT_COLOUR(at({260, 100}), kBlack);
    EXPECT_COLOUR(at({200, 195}), kBlue);
}

TEST_F(SkeletonPixels, SequenceFramesFlipAtTheirDelay) {
    SkeletonAnimation* s = add("sequence.json", {100, 100});
    const Color4B yellow{255, 255, 0, 255}, magenta{255, 0, 255, 255}, cyan{0, 255, 255, 255};
    snap();
    EXPECT_COLOUR(at({100, 100}), magenta);  // the setup frame, flame2
    s->setAnimation(0, "burn", true);
    const Color4B frames[] = {yellow, magenta, cyan, yellow};
    for (int step = 0; step < 4; ++step) {
        h->frames(1);
        snap();
        EXPECT_COLOUR(at({100, 100}), frames[step]) << "just after " << step * 0.1 << " s";
        h->frames(4);  // 5/60 s into the frame: still the same picture
        snap();
        EXPECT_COLOUR(at({100, 100}), frames[step]) << "late in frame " << step;
        h->frames(1);  // 6/60 s = the delay
    }
}

TEST_F(SkeletonPixels, DrawOrderKeysSwapTheSquares) {
    SkeletonAnimation* s = add("draw_order.json", {100, 100});
    s->setAnimation(0, "swap", false);
    double start = h->time();
    // Red spans x 80..120 and blue 100..140 around the origin (100, 100); they overlap at 100..120.
    for (auto [seconds, colour] : {std::pair{0.25, kBlue}, {0.55, kRed}, {1.05, kBlue}}) {
        h->advance(start + seconds - h->time());
        snap();
        EXPECT_COLOUR(at({110, 100}), colour) << seconds;
        EXPECT_COLOUR(at({90, 100}), kRed);
        EXPECT_COLOUR(at({130, 100}), kBlue);
    }
}

TEST_F(SkeletonPixels, ClippingAndTheDarkTint) {
    add("clip_tint.json", {100, 100});
    snap();
    // The square (green, 80..120) shows only inside the L of x 80..90 and y 80..90.
    EXPECT_COLOUR(at({85, 110}), kGreen);
    EXPECT_COLOUR(at({110, 85}), kGreen);
    EXPECT_COLOUR(at({110, 110}), kBlack);
    EXPECT_COLOUR(at({95, 95}), kBlack);  // in the L's corner notch
    EXPECT_COLOUR(at({200, 100}), kGreen);  // after the clipping's end slot: whole
    // The tinted region: light red over its white half, dark green over its black half.
    EXPECT_COLOUR(at({292, 100}), kGreen);
    EXPECT_COLOUR(at({308, 100}), kRed);
}

TEST_F(SkeletonPixels, APageIsKeptOnlyAsFarAsItsPartsReachAndDrawsTheSamePixels) {
    // Regions, meshes, sequence frames, clipping and the dark tint (its negative page is trimmed
    // alike), posed mid-animation; drawn once from trimmed pages and once from whole ones.
    auto drawAll = [&] {
        scene = Scene::create();
        h->run(scene);
        add("bend_mesh.json", {100, 100})->setAnimation(0, "bend", false);
        add("sequence.json", {100, 300})->setAnimation(0, "burn", true);
        add("draw_order.json", {300, 300})->setAnimation(0, "swap", false);
        add("clip_tint.json", {100, 200});
        h->advance(0.3);
        return h->screenshot();
    };
    Image trimmed = drawAll();
    // The parts reach x 200 (the strip) and y 136 (the red and blue squares): one texel more.
    auto page = textures().find("features.png");
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->trimmed);
    EXPECT_EQ(page->width, 201);
    EXPECT_EQ(page->height, 137);
    EXPECT_EQ(page->bytes(), 201u * 137 * 4);

    page.reset();
    director().replaceScene(Scene::create());
    h->frames(2);
    textures().removeAll();
    textures().setTrimPages(false);
    Image whole = drawAll();
    ASSERT_EQ(textures().find("features.png")->width, 256);
    ASSERT_EQ(trimmed.width, whole.width);
    ASSERT_EQ(trimmed.height, whole.height);
    size_t differ = 0;
    for (size_t i = 0; i < trimmed.rgba.size(); ++i) differ += trimmed.rgba[i] != whole.rgba[i];
    EXPECT_EQ(differ, 0u) << "bytes that differ between the trimmed and the whole page";
}

TEST_F(SkeletonPixels, AnAtlasReachingFurtherIntoATrimmedPageGetsItWhole) {
    // Another atlas naming the same picture, with a part below what the page's own atlas reaches.
    {
        std::string text = readText(dir + "/features.atlas");
        if (!text.empty() && text.back() != '\n') text += '\n';  // a blank line would start a page
        std::ofstream(dir + "/further.atlas") << text << "far\nbounds: 0, 200, 16, 16\n";
    }
    add("draw_order.json", {100, 100});
    auto trimmed = textures().find("features.png");
    ASSERT_TRUE(trimmed && trimmed->trimmed);
    auto further = SkeletonAnimation::createWithJsonFile("draw_order.json", "further.atlas");
    scene->addChild(further);
    auto now = textures().find("features.png");
    ASSERT_TRUE(now);
    EXPECT_FALSE(now->trimmed);
    EXPECT_EQ(now->width, 256);
    EXPECT_TRUE(trimmed->trimmed) << "the first skeleton keeps the trimmed one it draws with";
    h->frames(2);
    snap();
    EXPECT_COLOUR(at({90, 100}), kRed);
}

TEST_F(SkeletonPixels, AWindowDrawsEveryFrameOfAMovingMeshAndNoneOfAStillOne) {
    director().setRenderEveryFrame(true);  // as a window does: frames that show nothing new are skipped
    SkeletonAnimation* s = add("bend_mesh.json", {100, 100});
    h->frames(2);
    auto drawnOver = [&](int n) {
        uint64_t before = director().getFramesDrawn();
        h->frames(n);
        return director().getFramesDrawn() - before;
    };
    EXPECT_EQ(drawnOver(10), 0u);  // the setup pose stands still
    s->setAnimation(0, "bend", false);
    EXPECT_EQ(drawnOver(10), 10u);  // the weighted mesh bends: every frame is new
    h->advance(1.0);                // the bend is over and holds its last pose
    EXPECT_EQ(drawnOver(10), 0u);
}

TEST_F(SkeletonPixels, EventsReachTheNodesListener) {
    SkeletonAnimation* s = add("events.json", {100, 100});
    std::vector<std::pair<std::string, double>> got;
    s->setEventListener([&](int, const EventKey& k) { got.push_back({k.name, h->time()}); });
    s->setAnimation(0, "walk", false);
    double start = h->time();
    h->advance(1.0);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[2].first, "shout");
    EXPECT_NEAR(got[2].second - start, 0.5, 1.0 / 60 + 1e-6);
}

}  // namespace
