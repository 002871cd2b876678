// The launch handler, the display classes, the design grid, the splash and the background and
// foreground handlers, on the headless game.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/PlatformSide.hpp"
#include "engine/engine.hpp"
#include "shell/DisplayClass.hpp"
#include "shell/Fonts.hpp"
#include "shell/Globals.hpp"
#include "shell/Layout.hpp"
#include "shell/MultiLanguage.hpp"
#include "shell/ScreenDirectory.hpp"
#include "shell/SplashScreen.hpp"
#include "tests/support/harness.hpp"

namespace {

using harness::Harness;

// What the launch did, in order: platform calls, volume changes and scenes entering.
std::vector<std::string> launchTrace(const Harness& h) {
    std::vector<std::string> out;
    for (const auto& e : h.events().all()) {
        // The argument is added only when the call carried one, so "platform hideMore" stands bare
        // while the language report ends in its number.
        if (e.kind == "platform") out.push_back("platform " + e.method + (e.arg ? " " + *e.arg : ""));
        // The cast cuts off the fraction, which does no harm to the volumes 0 and 1 that these
        // tests meet: they come out as exactly 0 and 100.
        if (e.kind == "volume") out.push_back("volume " + e.target + " " + std::to_string(int(e.value * 100)));
        if (e.kind == "scene") out.push_back("scene " + e.name);
    }
    return out;
}

// Making the harness already runs the launch, so the trace is read with no frame advanced. The
// whole list is compared: a platform call, volume change or scene that is added, dropped or moved
// fails the test, while events of other kinds are ignored by the trace.
TEST(Launch, RunsItsStepsInOrderAndShowsTheSplash) {
    Harness h;
    EXPECT_EQ(launchTrace(h), (std::vector<std::string>{
                                  std::string("platform setTrackerWithTrackingId ") + analyticsPropertyId(),
                                  "platform call_multilang 13",
                                  "volume music 0",
                                  "platform hideMore",
                                  "platform mainScreenFalse",
                                  "scene SplashScreen",
                              }));
    auto& director = eng::director();
    EXPECT_FALSE(director.isDisplayStats());
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(director.getWinSize(), eng::Size(1024, 768));
    // The layout factors are worked out from this global and not from the director, so the launch
    // has to set it as well.
    EXPECT_EQ(My_ScreenSize, eng::Size(1024, 768));

    auto* splash = h.find<SplashScreen>();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isTouchEnabled());
    auto* picture = h.findSprite("Default~ipad 2.png");
    ASSERT_NE(picture, nullptr);
    // The picture is looked up by its file name and then compared by pointer, which proves that
    // the member of the splash is the very node on the screen.
    EXPECT_EQ(picture, splash->splash);
    // The middle of the 1024 x 768 grid. With both scales at 1 the picture is drawn without
    // stretching on the grid itself.
    EXPECT_EQ(picture->getPosition(), eng::Vec2(512, 384));
    EXPECT_EQ(picture->getScaleX(), 1.0f);
    EXPECT_EQ(picture->getScaleY(), 1.0f);
}

TEST(Launch, SplashGivesWayToTheMainScreenAfterHalfASecond) {
    Harness h;
    registerScreen(ScreenId::Main_Screen, [] {
        auto scene = eng::Scene::create();
        scene->setSceneName("Main_Screen");
        return scene;
    });
    // Stops one frame short of the half second, so that the single frame after it pins the change
    // to exactly that moment, neither earlier nor later.
    h.advance(0.5 - Harness::kFrame);
    EXPECT_EQ(h.sceneName(), "SplashScreen");
    h.frames(1);
    EXPECT_EQ(h.sceneName(), "Main_Screen");
    // The main screen replaces the splash at once, with no transition running between them.
    EXPECT_FALSE(eng::director().isInTransition());
}

TEST(Launch, TheSplashReadsTheStringTableAfterItsFirstFrameNotTheMainScreen) {
    // The kept table outlives a harness, so an earlier test in the same process could have left it
    // loaded. Clearing it has to come before the harness is made, or the check after the launch
    // would say nothing about the launch.
    resetMultiLanguageCache();
    Harness h;
    EXPECT_FALSE(multiLanguageTableKept()) << "the launch and the splash's first frame read no texts";
    h.frames(1);
    EXPECT_FALSE(multiLanguageTableKept());
    h.frames(1);
    EXPECT_TRUE(multiLanguageTableKept()) << "read in the second frame, while the splash stands still";
    EXPECT_EQ(h.sceneName(), "SplashScreen");
    // The text differs from its key by one letter, so a lookup that merely handed the key back
    // would not pass.
    EXPECT_EQ(TeskMultiLanguageString1("Kindergarden"), "Kindergarten") << "the table it read is the pack's";
}

TEST(Launch, SplashStaysWhenNoMainScreenIsRegistered) {
    Harness h;
    // A null maker leaves the splash with nothing to change to. After twice its normal time it
    // must still be the running scene.
    registerScreen(ScreenId::Main_Screen, nullptr);
    h.advance(1.0);
    EXPECT_EQ(h.sceneName(), "SplashScreen");
}

struct WindowCase {
    int w, h;
    DisplayClass expected;
};

// The launch classifies the window the engine reports and always lays out on 1024 x 768.
TEST(Launch, ClassifiesTheWindowAndStretchesTheDesignGridOverIt) {
    // Turning a window can change its class: 480 x 800 counts as small, 800 x 480 gets no class.
    // The 44 moves to the other offset when 1136 x 640 is turned.
    const WindowCase cases[] = {
        {1280, 720, {}},
        {1136, 640, {false, true, 44, 0}},
        {640, 1136, {false, true, 0, 44}},
        {800, 480, {}},
        {480, 800, {true, false, 0, 0}},
        {2048, 1536, {}},
        {1536, 2048, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // A new harness for each case runs the launch again with that window, so the globals below
        // are the work of this launch alone.
        Harness h({.width = c.w, .height = c.h});
        EXPECT_EQ(isIphone, c.expected.isIphone);
        EXPECT_EQ(isIphone5, c.expected.isIphone5);
        EXPECT_EQ(I5_Width, c.expected.I5_Width);
        EXPECT_EQ(I5_Height, c.expected.I5_Height);
        EXPECT_EQ(eng::director().getWinSize(), eng::Size(1024, 768));
        // The factors stay 1 for every window because they follow the design size. Stretching to
        // the real window is left to the engine; if the factors followed the window too, positions
        // would be scaled twice.
        EXPECT_EQ(POSX(), 1.0f);
        EXPECT_EQ(POSY(), 1.0f);
        EXPECT_EQ(SCALEXY(), 1.0f);
        EXPECT_EQ(atPos(267, 400), eng::Vec2(267, 400));
        // Exact fit: each axis stretched on its own.
        EXPECT_EQ(eng::director().convertToUI(eng::Vec2(1024, 0)), eng::Vec2(float(c.w), float(c.h)));
        // For 1280 x 720 the centre (512, 384) becomes (640, 360): 1.25 times across and 0.9375
        // times down. The corner checked before shows that the vertical axis is turned over, as
        // design y 0 lands on the bottom edge of the window.
        EXPECT_EQ(eng::director().convertToUI(eng::Vec2(512, 384)), eng::Vec2(c.w / 2.0f, c.h / 2.0f));
    }
}

struct ForegroundCase {
    int music, effects;
    std::vector<std::string> heard;
};

TEST(Launch, BackgroundPausesEverythingAndForegroundRestoresTheSwitches) {
    // Music and effects are resumed in all four cases: a switch that is off shows only as volume
    // 0. The order matters to the comparison, with the music volume set before the resumes and the
    // effects volume after them.
    const ForegroundCase cases[] = {
        {0, 1, {"volume music 0", "music resume", "effect resumeAll", "volume effects 100"}},
        {1, 1, {"volume music 100", "music resume", "effect resumeAll", "volume effects 100"}},
        {1, 0, {"volume music 100", "music resume", "effect resumeAll", "volume effects 0"}},
        {0, 0, {"volume music 0", "music resume", "effect resumeAll", "volume effects 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("music " + std::to_string(c.music) + ", effects " + std::to_string(c.effects));
        Harness h;
        // The switches are set after the launch and before the pause, so the volumes heard on
        // return can only come from the foreground handler reading them again.
        isBackground_SoundOn = c.music;
        isEffect_SoundOn = c.effects;
        // Collects the audio events from an index onwards, which leaves out the launch's own
        // volume change. An index stays good while the log grows, where an iterator might not.
        auto audioTrace = [&](size_t from) {
            std::vector<std::string> out;
            const auto& all = h.events().all();
            for (size_t i = from; i < all.size(); ++i) {
                const auto& e = all[i];
                if (e.kind == "volume") out.push_back("volume " + e.target + " " + std::to_string(int(e.value * 100)));
                if (e.kind == "music" || e.kind == "effect") out.push_back(e.kind + " " + e.op);
            }
            return out;
        };
        size_t mark = h.events().all().size();
        h.background();
        EXPECT_TRUE(eng::director().isPaused());
        EXPECT_EQ(audioTrace(mark), (std::vector<std::string>{"music pause", "effect pauseAll"}));
        h.advance(2.0);
        EXPECT_EQ(h.sceneName(), "SplashScreen");  // nothing ran meanwhile

        mark = h.events().all().size();
        h.foreground();
        EXPECT_FALSE(eng::director().isPaused());
        EXPECT_EQ(audioTrace(mark), c.heard);
        EXPECT_EQ(eng::audio().getBackgroundMusicVolume(), float(c.music));
    }
}

TEST(DisplayClass, ClassifiesBothOrientationsByExactPixelSizes) {
    const DisplayClass none{}, small{true, false, 0, 0}, tallPortrait{false, true, 0, 44},
        tallLandscape{false, true, 44, 0};
    // In the portrait rows an unlisted window is small up to a height of 1000 and has no class
    // above it: 1000 x 1000 is small, 1001 x 1001 is not. Squares go with portrait. In the
    // landscape rows only an exact listed size gets a class, so 480 x 320 is small but 481 x 320
    // is not.
    const struct {
        float w, h;
        DisplayClass expected;
    } cases[] = {
        // portrait
        {320, 480, small}, {640, 960, small},
        {320, 568, tallPortrait}, {640, 1136, tallPortrait}, {750, 1334, tallPortrait}, {1242, 2208, tallPortrait},
        {1536, 2048, none}, {1536, 1600, none}, {900, 2048, none},
        {768, 1024, none}, {1000, 1001, none}, {1001, 1001, none}, {800, 1280, none},
        {480, 800, small}, {600, 1000, small}, {1000, 1000, small}, {320, 320, small}, {0, 0, small},
        {320.5f, 480, small},  // near a listed size: an unlisted small window
        // landscape
        {480, 320, small}, {960, 640, small},
        {568, 320, tallLandscape}, {1136, 640, tallLandscape}, {1334, 750, tallLandscape}, {2208, 1242, tallLandscape},
        {2048, 1536, none}, {1280, 720, none}, {800, 480, none}, {1024, 768, none}, {481, 320, none},
        {1136.5f, 640, none}, {1536, 900, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(classifyDisplay(c.w, c.h), c.expected);
    }
}

TEST(Layout, FactorsFollowTheScreenSizeByTheirFormulas) {
    // The longer side is divided by 1024 and the shorter by 768, whichever way the screen is
    // turned, and the uniform factor is the mean of the two. For 1280 x 720 that is 1280 / 1024 =
    // 1.25, 720 / 768 = 0.9375 and (1.25 + 0.9375) / 2 = 1.09375. A square divides both sides by
    // 1024: 800 / 1024 = 0.78125.
    const struct {
        eng::Size screen;
        float posx, posy, scalexy;
    } cases[] = {
        {{1024, 768}, 1.0f, 1.0f, 1.0f},
        {{768, 1024}, 1.0f, 1.0f, 1.0f},
        {{2048, 1536}, 2.0f, 2.0f, 2.0f},
        {{1280, 720}, 1.25f, 0.9375f, 1.09375f},
        {{720, 1280}, 0.9375f, 1.25f, 1.09375f},
        {{800, 800}, 0.78125f, 0.78125f, 0.78125f},  // square: neither side is the shorter one
        {{0, 0}, 0.0f, 0.0f, 0.0f},                  // before the launch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.width) + " x " + std::to_string(c.screen.height));
        // No harness is needed, since the factors are worked out from this global at each call.
        My_ScreenSize = c.screen;
        EXPECT_FLOAT_EQ(POSX(), c.posx);
        EXPECT_FLOAT_EQ(POSY(), c.posy);
        EXPECT_FLOAT_EQ(SCALEXY(), c.scalexy);
        EXPECT_EQ(atPos(267, 400), eng::Vec2(c.posx * 267, c.posy * 400));
        auto node = eng::Node::create();
        setScaledBy(*node, 0.5f);
        EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f * c.posx);
        EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f * c.posy);
        // Sets the scale afresh and does not multiply the 0.5 set before. Both axes get the same
        // factor, so a picture keeps its shape: at 1280 x 720 each becomes 2 x 1.09375 = 2.1875.
        setUniformlyScaledBy(*node, 2.0f);
        EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f * c.scalexy);
        EXPECT_FLOAT_EQ(node->getScaleY(), 2.0f * c.scalexy);
        fillScreen(*node);
        EXPECT_EQ(node->getPosition(), eng::Vec2(c.screen.width / 2, c.screen.height / 2));
        EXPECT_FLOAT_EQ(node->getScaleX(), c.posx);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.posy);
    }
    // The screen size is shared by the whole process, so the globals go back to their start values
    // for the tests that follow.
    resetGlobalsForNewProcess();
}

TEST(Layout, WrapTextShrinksOnlyTooWideTextsToTheWholeFittingSize) {
    Harness h({.bootGame = false});
    auto label = eng::Label::create("GREAT WORK", "Arial Rounded MT Bold", 40);
    const float wide = label->getRenderedWidth();
    ASSERT_GT(wide, 0.0f);

    wrapText(*label, wide + 1, 10);  // fits: unchanged, whatever the height
    EXPECT_EQ(label->getFontSize(), 40.0f);
    // A box exactly as wide as the text still counts as fitting.
    wrapText(*label, wide, 10);
    EXPECT_EQ(label->getFontSize(), 40.0f);

    // The new size comes from the ratio of the widths, rounded down: 40 x 0.61 = 24.4 gives 24.
    // Rounding up could make the text wider than its box.
    const float box = wide * 0.61f;
    wrapText(*label, box, 1000);
    EXPECT_EQ(label->getFontSize(), std::floor(40.0f * box / wide));
    EXPECT_EQ(label->getString(), "GREAT WORK");  // not broken into lines
}

// shrinkToFit leaves a text that fits as it is, sets a wider one in the largest whole size that
// fits (never one that does not), and stops at the smallest size allowed.
TEST(Layout, ShrinkToFitTakesTheLargestSizeThatFitsDownToTheSmallest) {
    Harness h({.bootGame = false});
    const std::string word = "დამეხმარე";  // a long Georgian word, drawn by a fallback face
    // Measures on a fresh label each time, so the label under test is not touched by the search
    // for the next larger size.
    auto widthAt = [&](float size) { return eng::Label::create(word, kWordFont, size)->getRenderedWidth(); };
    const float full = widthAt(20);
    ASSERT_GT(full, 0.0f);
    struct Case {
        float room, smallest;
        bool fits;
    };
    // If width grows about in step with size, 0.8 of the room calls for a size near 16 and 0.66
    // for one near 13, both above the limit of 12. At 0.3 it would take about 6, so the limit
    // stops it and the result is false.
    const Case cases[] = {{full, 12, true}, {full + 5, 12, true}, {full * 0.8f, 12, true}, {full * 0.66f, 12, true},
                          {full * 0.3f, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        auto label = eng::Label::create(word, kWordFont, 20);
        EXPECT_EQ(shrinkToFit(*label, c.room, c.smallest), c.fits);
        const float size = label->getFontSize();
        if (c.room >= full) {
            EXPECT_EQ(size, 20.0f);  // untouched
        } else if (c.fits) {
            EXPECT_LT(size, 20.0f);
            EXPECT_LE(label->getRenderedWidth(), c.room);
            // Together with the check before it this pins the size: the chosen one fits and the
            // next whole size does not.
            EXPECT_GT(widthAt(size + 1), c.room) << "one size larger would have fitted";
        } else {
            // False does not mean the label was left alone: it now has the smallest size and still
            // sticks out of its room.
            EXPECT_EQ(size, c.smallest);
            EXPECT_GT(label->getRenderedWidth(), c.room);
        }
        EXPECT_EQ(label->getString(), word);
    }
}

}  // namespace
