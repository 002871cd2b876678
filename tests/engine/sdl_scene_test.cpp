// Engine nodes drawn by the SDL software renderer through the harness: what a window would show,
// off-screen pictures saved as RGB PNG files, and label widths from the real rasteriser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/backend/sdl/sdl_backends.hpp"
#include "engine/clipping.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/sprite.hpp"
#include "tests/support/harness.hpp"

namespace {

class SdlScene : public ::testing::Test {
protected:
    void SetUp() override {
        h = std::make_unique<harness::Harness>(harness::Options{.width = 512, .height = 384, .bootGame = false, .screenshots = true});
        eng::director().setDesignResolutionSize(eng::Size(1024, 768));
        auto tex = eng::Engine::get().renderer().createTexture(eng::Image::filled(100, 100, {200, 30, 30, 255}));
        ASSERT_TRUE(tex);
        tex->name = "red.png";
        eng::textures().add("red.png", tex);
        scene = eng::Scene::create();
        auto s = eng::Sprite::create("red.png");
        s->setPosition(200, 200);  // design units; the window is half the design size
        scene->addChild(s);
        sprite = s.get();
        auto l = eng::Label::create("Hello", "GROBOLD", 40);
        l->setPosition(700, 600);
        scene->addChild(l);
        label = l.get();
        h->run(scene);
        h->frames(1);
    }
    std::unique_ptr<harness::Harness> h;
    std::shared_ptr<eng::Scene> scene;
    eng::Sprite* sprite = nullptr;
    eng::Label* label = nullptr;
};

TEST_F(SdlScene, ScreenshotsShowTheFrameStretchedOverTheWindow) {
    eng::Image img = h->screenshot();
    ASSERT_EQ(img.width, 512);
    ASSERT_EQ(img.height, 384);
    // Design (200, 200) is window pixel (100, 384 - 100).
    const uint8_t* in = img.pixel(100, 284);
    EXPECT_EQ(in[0], 200);
    EXPECT_EQ(in[1], 30);
    const uint8_t* out = img.pixel(140, 284);  // design x 280: right of the 100-wide sprite
    EXPECT_EQ(out[0], 0);
    // White glyphs of the label around design (700, 600) = pixel (350, 84).
    int ink = 0;
    for (int y = 70; y < 100; ++y)
        for (int x = 320; x < 380; ++x) ink += img.pixel(x, y)[0] > 128;
    EXPECT_GT(ink, 40);
}

TEST_F(SdlScene, LabelWidthsAreTheRasterisersOnEveryBackend) {
    auto fonts = eng::makeTtfFontRasteriser(harness::packDir() + "/fonts");
    EXPECT_EQ(label->getRenderedWidth(), fonts->measure("GROBOLD", 40, "Hello").width);
    EXPECT_GT(label->getRenderedWidth(), 60);
    label->setFontSize(20);
    EXPECT_EQ(label->getRenderedWidth(), fonts->measure("GROBOLD", 20, "Hello").width);
}

TEST_F(SdlScene, RenderTexturesSaveRgbPngsOfTheirPart) {
    auto rt = eng::RenderTexture::create(300, 200);
    // The picture's lower-left corner at design (100, 100): the sprite (150..250) lies inside.
    ASSERT_TRUE(rt->renderNode(*scene, {100, 100}, {10, 20, 30, 255}));
    const eng::Image& img = rt->image();
    ASSERT_EQ(img.width, 300);
    ASSERT_EQ(img.height, 200);
    EXPECT_EQ(img.pixel(100, 100)[0], 200) << "sprite centre at (100, 100) of the picture";
    EXPECT_EQ(img.pixel(10, 10)[2], 30) << "clear colour around it";
    auto path = std::filesystem::path(h->dataDir()) / "Image_Save.png";
    ASSERT_TRUE(rt->saveToFile(path.string()));
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(int(uint8_t(bytes[25])), 2) << "RGB without alpha";
    // The screen frame afterwards is untouched by the off-screen drawing.
    eng::Image frame = h->screenshot();
    EXPECT_EQ(frame.pixel(100, 284)[0], 200);
    EXPECT_EQ(frame.pixel(5, 5)[2], 0);
}

}  // namespace
