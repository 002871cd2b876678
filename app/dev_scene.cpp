/*
 * Builds small scenes that exercise drawing, input and skeleton animation on the engine alone.
 * makeDevScene picks a builder by name; the drawing scenes first paint their pictures into the
 * texture cache and then create sprites by those same names, so the painting has to come first.
 * The input scene draws nothing and turns touches, keys and typed text into effect names and store
 * writes. The finished scene goes back to the caller, which runs it.
 */
#include "app/dev_scene.hpp"

#include "engine/actions.hpp"
#include "engine/clipping.hpp"
#include "engine/engine.hpp"
#include "engine/label.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/sprite.hpp"

namespace lumirrow {
namespace {

// Puts a picture made in memory into the texture cache under `name`.
void addPicture(const std::string& name, const eng::Image& img) {
    auto& e = eng::Engine::get();
    auto tex = e.renderer().createTexture(img);
    if (!tex) {
        // The null renderer makes no textures; a stand-in of the right size keeps the layout.
        tex = std::make_shared<eng::Texture>();
        tex->width = img.width;
        tex->height = img.height;
    }
    tex->name = name;
    e.textures().add(name, tex);
}

void makePictures() {
    addPicture("dev/background.png", eng::Image::filled(4, 4, {230, 230, 220, 255}));
    // The whole picture starts blue and the left 50 columns are painted red; alpha keeps its 255
    // because only three bytes are written. Two unlike halves make a flip or a turn visible.
    eng::Image arrow = eng::Image::filled(100, 60, {40, 40, 220, 255});
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 50; ++x) {
            uint8_t* p = arrow.pixel(x, y);
            p[0] = 220;
            p[1] = 40;
            p[2] = 40;
        }
    addPicture("dev/arrow.png", arrow);
    // The white middle covers pixels 10 to 19 both ways, the same square renderTest names as the
    // stretching centre of its nine-slice. Change one and the other must follow, or the green
    // border would stretch.
    eng::Image frame = eng::Image::filled(30, 30, {20, 120, 20, 255});
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            uint8_t* p = frame.pixel(x, y);
            p[0] = p[1] = p[2] = 255;
        }
    addPicture("dev/frame.png", frame);
    const eng::Color4B bars[] = {{240, 220, 0, 255}, {0, 220, 220, 255}, {220, 0, 220, 255}, {250, 140, 0, 255}};
    for (int i = 0; i < 4; ++i) addPicture("dev/bar" + std::to_string(i) + ".png", eng::Image::filled(200, 50, bars[i]));
}

std::shared_ptr<eng::Scene> renderTest() {
    makePictures();
    auto scene = eng::Scene::create();
    scene->setSceneName("DevRenderTest");
    auto layer = eng::Layer::create();
    scene->addChild(layer);

    auto bg = eng::Sprite::create("dev/background.png");
    bg->setPosition(512, 384);
    // The picture is 4 × 4, so factors of 256 and 192 spread it over 1024 × 768.
    bg->setScale(1024 / 4.0f, 768 / 4.0f);
    layer->addChild(bg, -1);

    // Returns the sprite so that a call can change one property of it; the layer already holds it
    // by then.
    auto sprite = [&](float x, float y) {
        auto s = eng::Sprite::create("dev/arrow.png");
        s->setPosition(x, y);
        layer->addChild(s);
        return s;
    };
    sprite(150, 620);
    sprite(400, 620)->setRotation(90);
    sprite(620, 620)->setScale(1.5f);
    sprite(150, 450)->setFlippedX(true);
    sprite(400, 450)->setOpacity(128);
    sprite(650, 450)->runAction(eng::RepeatForever::create(eng::RotateBy::create(4.0f, 360)));

    auto nine = eng::Scale9Sprite::create("dev/frame.png", eng::Rect(10, 10, 10, 10));
    nine->setPreferredSize(eng::Size(300, 100));
    nine->setPosition(860, 620);
    layer->addChild(nine);

    auto clip = eng::ClippingRect::create(eng::Size(200, 150));
    clip->setPosition(40, 60);
    layer->addChild(clip);
    // With the anchor in the lower left corner, a position is where a bar starts. In the 200 × 150
    // rectangle, bar 0 runs from x 150 to 350 and shows 50 of its 200 pixels, bar 2 (y 105 to 155)
    // loses its top 5, and bar 3 starts at y 155 and is cut away whole.
    for (int i = 0; i < 4; ++i) {
        auto bar = eng::Sprite::create("dev/bar" + std::to_string(i) + ".png");
        bar->setAnchorPoint(eng::Vec2(0, 0));
        bar->setPosition(i == 0 ? 150.0f : 0.0f, 5.0f + 50.0f * float(i));
        clip->addChild(bar);
    }

    auto label = [&](const char* text, float x, float y) {
        auto l = eng::Label::create(text, "GROBOLD", 40);
        l->setTextColor(eng::Color3B{20, 20, 120});
        l->setPosition(x, y);
        layer->addChild(l);
    };
    // Four scripts with different needs: Latin, Arabic (right to left, with joined letters),
    // Devanagari (combined signs) and Chinese.
    label("Hello", 400, 300);
    label("مرحبا", 650, 300);
    label("नमस्ते", 400, 180);
    label("你好", 650, 180);
    return scene;
}

// Answers every input with something the event log shows, so recorded games can be checked.
class InputTestLayer : public eng::Layer, public eng::TextInputTarget {
public:
    // Focus is taken here and not in a constructor, since shared_from_this works only once a
    // shared_ptr owns the layer; inputTest makes it with make_shared for that reason.
    void onEnter() override {
        eng::Layer::onEnter();
        setTouchEnabled(true);
        setKeypadEnabled(true);
        eng::Engine::get().input().setTextFocus(shared_from_this());
    }
    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override {
        for (auto* t : touches) {
            auto p = t->getLocation();
            // The random draw shows whether a replay reproduces the game's random choices.
            eng::audio().playEffect(eng::formatv("down %d %.0f %.0f r%u.mp3", t->getID(), p.x, p.y,
                                                 unsigned(eng::random32() % 1000)));
        }
    }
    // Draws no random number, unlike a touch going down, so the count of move events does not
    // shift the random sequence.
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override {
        for (auto* t : touches) {
            auto p = t->getLocation();
            eng::audio().playEffect(eng::formatv("move %d %.0f %.0f.mp3", t->getID(), p.x, p.y));
        }
    }
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override {
        for (auto* t : touches) {
            auto p = t->getLocation();
            eng::audio().playEffect(eng::formatv("up %d %.0f %.0f.mp3", t->getID(), p.x, p.y));
        }
        // A touch takes the keyboard focus away; the layer takes it back.
        eng::Engine::get().input().setTextFocus(shared_from_this());
    }
    void onKeyBackClicked() override { eng::audio().playEffect("back.mp3"); }
    // Stores the whole text so far, not just the new piece.
    void onTextInput(const std::string& utf8) override {
        typed_ += utf8;
        eng::store().setStringForKey("typed", typed_);
    }
    void onBackspace() override {
        // Drops the last character (all of its UTF-8 bytes).
        while (!typed_.empty()) {
            unsigned char c = static_cast<unsigned char>(typed_.back());
            typed_.pop_back();
            // Bytes of the form 10xxxxxx continue a character, any other byte starts one. For "é"
            // (C3 A9), A9 is dropped and the loop goes on, then C3 is dropped and ends it.
            if ((c & 0xC0) != 0x80) break;
        }
        eng::store().setStringForKey("typed", typed_);
    }
    void onReturnKey() override { eng::store().flush(); }

private:
    std::string typed_;
};

std::shared_ptr<eng::Scene> inputTest() {
    auto scene = eng::Scene::create();
    scene->setSceneName("DevInputTest");
    scene->addChild(std::make_shared<InputTestLayer>());
    return scene;
}

// Twenty mesh characters (the test skeleton "crowd.json" over "features.atlas", found on the
// resource path) in a 5 × 4 grid, each in its own phase of the idle loop.
std::shared_ptr<eng::Scene> skeletonCrowd() {
    // The atlas page, painted in memory: the strip the meshes show, red and blue halves.
    eng::Image page = eng::Image::filled(256, 256, {0, 0, 0, 0});
    // Only this 200 × 40 strip is opaque; the rest of the page stays transparent. Green rises with
    // y from 60 to 177, which still fits a byte.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            uint8_t* p = page.pixel(x, y);
            p[0] = x < 100 ? 230 : 40;
            p[1] = uint8_t(60 + y * 3);
            p[2] = x < 100 ? 40 : 230;
            p[3] = 255;
        }
    addPicture("features.png", page);
    makePictures();
    auto scene = eng::Scene::create();
    scene->setSceneName("DevSkeletonCrowd");
    auto bg = eng::Sprite::create("dev/background.png");
    bg->setPosition(512, 384);
    bg->setScale(1024 / 4.0f, 768 / 4.0f);
    scene->addChild(bg);
    for (int i = 0; i < 20; ++i) {
        auto c = eng::SkeletonAnimation::createWithJsonFile("crowd.json", "features.atlas");
        // Column is i % 5 and row is i / 5: character 0 stands at (110, 30), character 7 at (510,
        // 220) and character 19 at (910, 600).
        c->setPosition(float(110 + (i % 5) * 200), float(30 + (i / 5) * 190));
        c->setScale(0.7f);
        c->setAnimation(0, "idle", true);
        // Moves character i ahead by i tenths of a second, from 0 to 1.9 s, so that the crowd does
        // not move in step.
        c->getState().update(0.1f * float(i));
        scene->addChild(c);
    }
    return scene;
}

}  // namespace

// Gives null for an unknown name. The command line refuses names that devSceneNames does not list,
// so a new scene has to be added in both places.
std::shared_ptr<eng::Scene> makeDevScene(const std::string& name) {
    if (name == "render-test") return renderTest();
    if (name == "input-test") return inputTest();
    if (name == "skeleton-crowd") return skeletonCrowd();
    return nullptr;
}

std::vector<std::string> devSceneNames() { return {"render-test", "input-test", "skeleton-crowd"}; }

}  // namespace lumirrow
