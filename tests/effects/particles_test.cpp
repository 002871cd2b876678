// ParticleSetup: which burst each timer fires, where, with which sound, and the one pending timer
// per operation.
#include <gtest/gtest.h>

#include "effects/ParticleSetup.hpp"
#include "engine/particles/particle_system.hpp"
#include "tests/effects/effects_fixture.hpp"

namespace {

// Puts one ParticleSetup on the fixture's layer. The bursts it fires become its own children,
// which is where the tests look for them.
class ParticleSetupTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        auto p = ParticleSetup::create();
        particles = p.get();
        // The layer's child list keeps the object alive after `p` goes out of scope; `particles`
        // is only a plain pointer to it.
        layer->addChild(p, 100);
    }
    // Bursts come in child order: lower z first, and among equal z the one that fired first. The
    // tests index into the result and rely on this.
    std::vector<eng::ParticleSystem*> bursts() const {
        std::vector<eng::ParticleSystem*> out;
        for (auto& c : particles->getChildren())
            if (auto* s = dynamic_cast<eng::ParticleSystem*>(c.get())) out.push_back(s);
        return out;
    }
    std::vector<std::string> sounds(double since) const { return h.effectsPlayed(since); }

    ParticleSetup* particles = nullptr;
};

// Each row makes one call with a 0.5 s delay, finds nothing at 0.45 s, and at 0.55 s finds exactly
// one burst with the row's file, place, z order and sound.
TEST_F(ParticleSetupTest, EachTimerFiresItsBurst) {
    struct Row {
        const char* name;
        int operation;  // 0 ResetParticle, 1 ResetParticle1, 2 SoundParticle
        bool big;
        int game;
        std::vector<std::string> sound;
        const char* file;
        eng::Vec2 at;
        int z;
    };
    // The point passed in every call. The big burst of operation 0 ignores it and appears at (512,
    // 384), the middle of the 1024 x 768 grid.
    const eng::Vec2 p(100, 100);
    const Row rows[] = {
        {"small burst", 0, false, 2, {"particle 1.mp3"}, "ToolCompleteParticle.plist", p, 10000},
        {"big burst", 0, true, 2, {"particle 2.mp3"}, "PhaseCompleteParticle.plist", {512, 384}, 100000},
        {"sparkle in game 7", 1, false, 7, {"match sparkle.mp3"}, "ToolCompleteParticle.plist", p, 10000},
        {"sparkle in game 1", 1, false, 1, {"tap sparkle.mp3"}, "ToolCompleteParticle.plist", p, 10000},
        {"sparkle in game 6", 1, false, 6, {"tap sparkle.mp3"}, "ToolCompleteParticle.plist", p, 10000},
        {"big sparkle", 1, true, 7, {}, "ToolCompleteParticle.plist", p, 100000},
        {"notes", 2, false, 4, {}, "SoundParticle.plist", p, 10000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The burst of the previous row would otherwise still be a child and break the check that
        // nothing has fired yet.
        particles->removeAllChildren();
        // The game number picks the sound of a small sparkle: "match sparkle.mp3" for 7, "tap
        // sparkle.mp3" for 1 and 6. A big sparkle is silent even in game 7.
        Selected_Level = r.game;
        const double t0 = h.time();
        if (r.operation == 0) particles->ResetParticle(r.big, p, 0.5f);
        else if (r.operation == 1) particles->ResetParticle1(r.big, p, 0.5f);
        else particles->SoundParticle(r.big, p, 0.5f);
        h.advance(0.45);
        EXPECT_TRUE(bursts().empty());
        EXPECT_TRUE(sounds(t0).empty());
        h.advance(0.1);
        EXPECT_EQ(sounds(t0), r.sound);
        // This has to be an assertion, since the next line takes the first element.
        ASSERT_EQ(bursts().size(), 1u);
        eng::ParticleSystem* b = bursts()[0];
        EXPECT_EQ(b->getFileName(), r.file);
        EXPECT_EQ(b->getPosition(), r.at);
        EXPECT_EQ(b->getLocalZOrder(), r.z);
        EXPECT_EQ(b->getScaleX(), 1.0f);  // POSX and POSY of the 1024 x 768 grid
    }
}

// Both calls share one pending timer, so after a full second there is one burst and one sound, and
// the second point has replaced the first.
TEST_F(ParticleSetupTest, TwoCallsInOneFrameGiveOneBurstAtTheSecondPoint) {
    const double t0 = h.time();
    particles->ResetParticle(false, {100, 100}, 0.2f);
    particles->ResetParticle(false, {300, 400}, 0.2f);
    h.advance(1.0);
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_EQ(bursts()[0]->getPosition(), eng::Vec2(300, 400));
    EXPECT_EQ(sounds(t0), std::vector<std::string>{"particle 1.mp3"});
}

TEST_F(ParticleSetupTest, AWaitingCallKeepsItsTimeAndTakesTheNewestPoint) {
    const double t0 = h.time();
    particles->ResetParticle1(false, {100, 100}, 0.5f);
    h.advance(0.2);
    // This comes at 0.2 s and asks for 1.0 s, which would mean 1.2 s. The burst is nevertheless
    // expected at 0.5 s, the time set by the first call.
    particles->ResetParticle1(true, {200, 200}, 1.0f);  // flag and point replaced, the time kept
    h.advance(0.35);
    ASSERT_EQ(bursts().size(), 1u);
    EXPECT_EQ(bursts()[0]->getPosition(), eng::Vec2(200, 200));
    EXPECT_EQ(bursts()[0]->getLocalZOrder(), 100000);
    // The silence shows that the replaced flag counts: a small sparkle would have played a sound.
    EXPECT_TRUE(sounds(t0).empty());
    // The clock is now at 1.55 s, past the 1.2 s of the second call, so a timer of its own would
    // have given a second burst.
    h.advance(1.0);
    EXPECT_EQ(bursts().size(), 1u);

    // Once it has fired, the next call gets a burst of its own; the finished one stays.
    particles->ResetParticle1(false, {50, 60}, 0.0f);
    h.frames(2);
    ASSERT_EQ(bursts().size(), 2u);
    eng::ParticleSystem* second = bursts()[0];  // drawn below the big one (z 10000)
    EXPECT_EQ(second->getPosition(), eng::Vec2(50, 60));
    EXPECT_EQ(second->getLocalZOrder(), 10000);
}

// The delays of 0.3, 0.1 and 0.2 s differ from the call order. All three bursts have z 10000, so
// their child order is the firing order: notes, sparkle, small burst.
TEST_F(ParticleSetupTest, TheOperationsKeepTheirPendingPointsApart) {
    particles->ResetParticle(false, {100, 100}, 0.3f);
    particles->SoundParticle(false, {800, 600}, 0.1f);
    particles->ResetParticle1(false, {400, 300}, 0.2f);
    h.advance(0.5);
    auto b = bursts();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0]->getFileName(), "SoundParticle.plist");
    EXPECT_EQ(b[0]->getPosition(), eng::Vec2(800, 600));
    EXPECT_EQ(b[1]->getPosition(), eng::Vec2(400, 300));
    EXPECT_EQ(b[2]->getPosition(), eng::Vec2(100, 100));
}

}  // namespace
