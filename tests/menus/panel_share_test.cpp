// The panel's share: the screen under the panel saved as "Image_Save.png" (RGB, no alpha), the
// screen paused until the platform reports the end, the menu back after 3.0 s in any case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "bridge/NativeCallbacks.hpp"
#include "engine/actions.hpp"
#include "engine/backend/image.hpp"
#include "engine/backend/sdl/sdl_backends.hpp"
#include "shell/Globals.hpp"
#include "tests/menus/panel_support.hpp"

using panel_test::hostWithPanel;
using panel_test::PanelHost;
using panel_test::show;

namespace {

const eng::Color4B kBackground{200, 40, 60, 255};

// A screen-filling sprite of one colour, so the picture shows what was drawn.
void addBackground(PanelHost& host) {
    eng::Image img;
    img.width = img.height = 4;
    img.rgba.resize(4 * 4 * 4);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = kBackground.r;
        img.rgba[i + 1] = kBackground.g;
        img.rgba[i + 2] = kBackground.b;
        img.rgba[i + 3] = kBackground.a;
    }
    auto sprite = eng::Sprite::create();
    sprite->setTexture(eng::Engine::get().renderer().createTexture(img));
    sprite->setAnchorPoint({0, 0});
    sprite->setScale(1024 / 4.0f, 768 / 4.0f);
    host.addChild(sprite, -1);
}

// The PNG colour type in the header chunk (2: RGB, 6: RGBA).
int pngColourType(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[26] = {};
    in.read(head, sizeof head);
    return in ? static_cast<unsigned char>(head[25]) : -1;
}

}  // namespace

class PanelShare : public ::testing::Test {
protected:
    explicit PanelShare(bool pixels = true)
        : h(pixels ? harness::Options{.renderer = [] { return eng::makeSoftwareRenderer(1024, 768); }}
                   : harness::Options{}) {}

    void SetUp() override {
        host = hostWithPanel(false, false, 0);
        addBackground(*host);
        panel = host->panel;
        show(h, host);
        h.advance(5.0);
        h.tap(panel->gearPlace());
        h.advance(1.0);
        host->mover->runAction(eng::RepeatForever::create(eng::MoveBy::create(1.0f, {10, 0})));
        h.frames(1);
    }

    std::string picturePath() const { return eng::Engine::get().writablePath() + "Image_Save.png"; }

    // Share-sheet requests among the events logged after the first `mark` ones.
    int shareSheetCalls(size_t mark) {
        int n = 0;
        const auto& all = h.events().all();
        for (size_t i = mark; i < all.size(); ++i)
            if (all[i].kind == "platform" && all[i].method == "SaveImageAndroidJNI") ++n;
        return n;
    }
    size_t mark() const { return h.events().all().size(); }

    panel_test::SilentPlatform platform;  // the share sheet answers only when a test says so
    harness::Harness h;
    std::shared_ptr<PanelHost> host;
    SettingPanel* panel = nullptr;
};

TEST_F(PanelShare, SavesTheScreenWithoutThePanelAsAnRgbPicture) {
    const size_t since = mark();
    h.tap(panel->button(5));

    const std::string path = picturePath();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(pngColourType(path), 2) << "RGB without alpha";
    eng::Image picture;
    ASSERT_TRUE(eng::loadImage(path, picture));
    ASSERT_EQ(picture.width, 1024);
    ASSERT_EQ(picture.height, 768);
    // The gear's place shows the screen's background: the panel was hidden while it was drawn.
    const eng::Vec2 G = panel->gearPlace();
    const size_t at = (size_t(768 - int(G.y)) * 1024 + size_t(G.x)) * 4;
    EXPECT_EQ(picture.rgba[at], kBackground.r);
    EXPECT_EQ(picture.rgba[at + 1], kBackground.g);
    EXPECT_EQ(picture.rgba[at + 2], kBackground.b);
    EXPECT_TRUE(panel->isVisible()) << "shown again afterwards";

    EXPECT_EQ(shareSheetCalls(since), 1);
    EXPECT_EQ(h.eventsOf("effect").back().op, "pauseAll");
}

TEST_F(PanelShare, PausesTheScreenUntilThePlatformReportsTheEnd) {
    h.tap(panel->button(5));
    const int ticks = host->ticks;
    const float x = host->mover->getPositionX();
    EXPECT_TRUE(panel->isSharing());
    EXPECT_FALSE(panel->menu()->isEnabled());

    // A second share while one runs is ignored.
    const size_t since = mark();
    panel->ActionOnSettingPanel(panel->button(5));
    EXPECT_EQ(shareSheetCalls(since), 0);

    h.advance(2.0);
    EXPECT_EQ(host->ticks, ticks) << "the screen's timers wait";
    EXPECT_EQ(host->mover->getPositionX(), x) << "its children's actions wait";
    h.tap(eng::Vec2(512, 384));
    EXPECT_EQ(host->touchesSeen, 0) << "and it takes no touch";

    nativeSaveShareCallback();
    const size_t answered = mark();
    h.frames(2);
    EXPECT_GT(host->ticks, ticks);
    EXPECT_GT(host->mover->getPositionX(), x);
    ASSERT_GT(mark(), answered);
    EXPECT_EQ(h.events().all()[answered].op, "resumeAll");
    EXPECT_FALSE(isShareDoen.load()) << "the watcher took the report";
    EXPECT_FALSE(panel->isScheduled("ChangeLabelSelector"));

    // The menu comes back 3.0 s after the share tap, not with the report.
    EXPECT_FALSE(panel->menu()->isEnabled());
    h.advance(1.0);
    EXPECT_TRUE(panel->menu()->isEnabled());
    EXPECT_FALSE(panel->isSharing());
}

TEST_F(PanelShare, GivesTheMenuBackAfterThreeSecondsWithoutAnAnswer) {
    h.tap(panel->button(5));
    const double tapped = h.time();
    h.frames(int(3.0 * 60) - 1);
    EXPECT_FALSE(panel->menu()->isEnabled());
    h.frames(1);
    EXPECT_NEAR(h.time() - tapped, 3.0, 1e-6);
    EXPECT_TRUE(panel->menu()->isEnabled());
    EXPECT_FALSE(panel->isSharing());

    // Another share can start.
    const size_t since = mark();
    h.tap(panel->button(5));
    EXPECT_EQ(shareSheetCalls(since), 1);
}

TEST_F(PanelShare, APictureThatCannotBeSavedIsNotSharedAndNothingPauses) {
    std::filesystem::create_directory(picturePath());  // a folder in the picture's place
    const size_t since = mark();
    h.tap(panel->button(5));
    EXPECT_EQ(shareSheetCalls(since), 0);
    const int ticks = host->ticks;
    h.frames(2);
    EXPECT_GT(host->ticks, ticks);
    h.advance(3.0);
    EXPECT_TRUE(panel->menu()->isEnabled());
    EXPECT_FALSE(panel->isSharing());
}

// A run that draws no pixels (the null renderer) cannot picture the screen: it shares nothing
// rather than a black picture, and nothing pauses.
class PanelShareWithoutPixels : public PanelShare {
protected:
    PanelShareWithoutPixels() : PanelShare(false) {}
};

TEST_F(PanelShareWithoutPixels, SharesNothingAndNothingPauses) {
    const size_t since = mark();
    h.tap(panel->button(5));
    EXPECT_EQ(shareSheetCalls(since), 0);
    EXPECT_FALSE(std::filesystem::exists(picturePath()));
    const int ticks = host->ticks;
    h.frames(2);
    EXPECT_GT(host->ticks, ticks);
}
