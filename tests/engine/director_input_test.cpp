// Scene replacement, transitions and input dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions.hpp"
#include "engine/engine.hpp"
#include "engine/menu.hpp"
#include "tests/support/harness.hpp"

using namespace eng;

namespace {

// A touch-enabled layer that writes what it receives into a shared log.
class Recorder : public Layer {
public:
    // The log is borrowed and must outlive the layer. Touches are switched on here but the keypad
    // is not, so tests of the back key enable that themselves.
    Recorder(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {
        setTouchEnabled(true);
    }
    // The handlers ignore the touches themselves, so the tests compare only who was called and in
    // what order.
    void onTouchesBegan(const std::vector<Touch*>&) override { log_->push_back(name_ + ":began"); }
    void onTouchesMoved(const std::vector<Touch*>&) override { log_->push_back(name_ + ":moved"); }
    void onTouchesEnded(const std::vector<Touch*>&) override { log_->push_back(name_ + ":ended"); }
    void onKeyBackClicked() override { log_->push_back(name_ + ":back"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// Gives each test a running scene with two recording layers that share one log, so a single list
// shows the order across both.
class InputTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse. The harness therefore exists
    // before any node and outlasts them, and the log likewise outlives the recorders that hold its
    // address.
    harness::Harness h{{.bootGame = false, .resources = LUMIRROW_SOURCE_DIR "/tests/engine/data"}};
    std::shared_ptr<Scene> scene = Scene::create();
    std::vector<std::string> log;
    std::shared_ptr<Recorder> lower = std::make_shared<Recorder>("lower", &log);
    std::shared_ptr<Recorder> upper = std::make_shared<Recorder>("upper", &log);
    void SetUp() override {
        scene->addChild(lower, 0);
        // The higher z order puts this layer in front, which is what makes it first in line for
        // input.
        scene->addChild(upper, 5);
        h.run(scene);
    }
    // A menu whose one item covers the whole screen (like the loading screen's background).
    std::shared_ptr<Menu> coverMenu(int* taps) {
        // The counter's address is copied into the callback, so the caller's variable has to live
        // as long as the menu can be tapped.
        auto item = MenuItemImage::create("cover.png", "cover.png", [taps](MenuItem*) { ++*taps; });
        item->setPosition(512, 384);
        // Each axis is scaled separately to reach 1024 by 768 from the image's own size. The image
        // must load with a non-zero size, or the division has no usable result.
        item->setScale(1024.0f / item->getContentSize().width, 768.0f / item->getContentSize().height);
        return Menu::create({item});
    }
};

TEST_F(InputTest, LayersGetUnclaimedTouchesTopmostFirst) {
    h.tap(Vec2(100, 100));
    // Neither layer claims the touch, so both hear the whole tap, and each phase runs through all
    // layers before the next phase begins.
    EXPECT_EQ(log, (std::vector<std::string>{"upper:began", "lower:began", "upper:ended", "lower:ended"}));
}

TEST_F(InputTest, AFullScreenMenuSwallowsTouchesUntilItIsRemoved) {
    int taps = 0;
    auto menu = coverMenu(&taps);
    lower->addChild(menu, -10);  // even drawn below everything, the menu is asked first
    h.tap(Vec2(300, 300));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(log.empty());
    menu->removeFromParent();
    h.tap(Vec2(300, 300));
    EXPECT_EQ(taps, 1);
    // Four entries are a began and an ended for each of the two layers, which shows the touch
    // passes through again once the menu is gone.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(InputTest, AMenuScaledToNothingOrDisabledClaimsNothing) {
    int taps = 0;
    auto menu = coverMenu(&taps);
    auto holder = Layer::create();
    holder->addChild(menu);
    scene->addChild(holder, 10);
    // The scale is set on the parent, not on the menu, so the hit test has to take the ancestors'
    // scale into account.
    holder->setScale(0);  // the hidden loading screen
    h.tap(Vec2(300, 300));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(log.size(), 4u);
    // The size is restored first, so that being disabled is the only reason left for the menu to
    // ignore the tap.
    holder->setScale(1);
    menu->setEnabled(false);
    log.clear();
    h.tap(Vec2(300, 300));
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(InputTest, MovesAndEndFollowWhoeverTookTheBegin) {
    h.touchDown(Vec2(10, 10));
    // This frame delivers the began event before the layers change. Without it the receivers might
    // be chosen from the altered scene.
    h.frames(1);
    upper->setTouchEnabled(false);  // switched off mid-touch: it hears nothing more
    auto late = std::make_shared<Recorder>("late", &log);
    // At z 9 it lies in front of both others, so it would head the log if receivers were looked up
    // again for each event.
    scene->addChild(late, 9);  // arrives mid-touch: never sees this touch
    h.touchMove(Vec2(20, 20));
    h.touchUp(Vec2(20, 20));
    h.frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"upper:began", "lower:began", "lower:moved", "lower:ended"}));
}

TEST_F(InputTest, BackKeyReachesEveryEnabledLayerAndPausedNodesGetNothing) {
    lower->setKeypadEnabled(true);
    upper->setKeypadEnabled(true);
    h.back();
    EXPECT_EQ(log, (std::vector<std::string>{"upper:back", "lower:back"}));
    log.clear();
    // Pausing leaves both input switches on, so this shows that the paused state alone holds back
    // touches and the back key.
    upper->pause();
    h.tap(Vec2(1, 1));
    h.back();
    EXPECT_EQ(log, (std::vector<std::string>{"lower:began", "lower:ended", "lower:back"}));
}

TEST_F(InputTest, NoInputDuringATransitionAndTheLastRequestWins) {
    auto a = Scene::create(), b = Scene::create();
    std::vector<std::string> other;
    a->addChild(std::make_shared<Recorder>("a", &other));
    b->addChild(std::make_shared<Recorder>("b", &other));
    director().replaceScene(Scene::create(), FadeTransition{1.0f});
    // The fade has to be under way before the next two requests, so that they arrive during a
    // transition.
    h.frames(1);
    director().replaceScene(a);  // both wait for the fade's end
    // Only one request is kept waiting, so b takes the place of a, and a is not entered even
    // briefly.
    director().replaceScene(b);
    h.tap(Vec2(50, 50));
    h.back();
    EXPECT_TRUE(log.empty());
    h.advance(1.0);
    EXPECT_EQ(director().getRunningScene(), b.get());
    EXPECT_FALSE(a->isRunning());
    h.tap(Vec2(50, 50));
    // Both scenes write to the same list, so the absence of any "a:" entry also confirms that a
    // received nothing.
    EXPECT_EQ(other, (std::vector<std::string>{"b:began", "b:ended"}));
    // The scene log names each scene that entered.
    auto scenes = h.eventsOf("scene");
    ASSERT_FALSE(scenes.empty());
    // The scene itself is a plain Scene; the logged name comes from the class of the layer inside
    // it.
    EXPECT_EQ(scenes.back().name, "Recorder");
}

TEST_F(InputTest, DesignCoordinatesStretchOverAnyWindow) {
    director().setFrameSize(Size(1280, 720));
    director().setDesignResolutionSize(Size(1024, 768));
    // The axes stretch independently and y is flipped: x is 1280 * 1024 / 1280 = 1024, and pixel
    // row 0 becomes the design's top, 768.
    Vec2 p = director().convertToGL(Vec2(1280, 0));  // top-right pixel
    EXPECT_NEAR(p.x, 1024, 1e-3);
    EXPECT_NEAR(p.y, 768, 1e-3);
    Vec2 back = director().convertToUI(Vec2(512, 384));
    EXPECT_NEAR(back.x, 640, 1e-3);
    EXPECT_NEAR(back.y, 360, 1e-3);
}

// The game laid itself out for a 16:9 window; the window is then resized. The picture keeps 16:9,
// centred, and window pixels map to design points through it both ways.
TEST_F(InputTest, AResizedWindowKeepsThePicturesShape) {
    director().setFrameSize(Size(1280, 720));
    // The shape is fixed by the window size in force at this call. Later setFrameSize calls change
    // only the window, so swapping these two lines would keep a different shape.
    director().setDesignResolutionSize(Size(1024, 768));
    // Picture rectangles are whole pixels, rounded down. A 720 wide square gives a height of 720 *
    // 9 / 16 = 405 and an offset of 157.5, cut to 157. A height of 300 gives a width of 533.3, cut
    // to 533, and an offset of 533.5, cut to 533.
    const struct {
        Size window;
        Rect picture;
    } cases[] = {
        {{640, 360}, {0, 0, 640, 360}},       // the same shape, smaller: the whole window
        {{720, 720}, {0, 157, 720, 405}},     // a square: bars above and below
        {{1600, 300}, {533, 0, 533, 300}},    // a wide strip: bars left and right
        {{1281, 720}, {0, 0, 1281, 720}},     // within a pixel of the shape: the whole window
    };
    for (const auto& c : cases) {
        director().setFrameSize(c.window);
        const Rect p = director().getPictureRect();
        EXPECT_EQ(p.origin.x, c.picture.origin.x) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(p.origin.y, c.picture.origin.y) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(p.size.width, c.picture.size.width) << c.window.width << "x" << c.window.height;
        EXPECT_EQ(p.size.height, c.picture.size.height) << c.window.width << "x" << c.window.height;
        // The picture's corners are the design grid's; a point in a bar lies outside the grid.
        Vec2 topLeft = director().convertToGL(p.origin);
        EXPECT_NEAR(topLeft.x, 0, 1e-3);
        EXPECT_NEAR(topLeft.y, 768, 1e-3);
        Vec2 bottomRight = director().convertToGL(Vec2(p.getMaxX(), p.getMaxY()));
        EXPECT_NEAR(bottomRight.x, 1024, 1e-3);
        EXPECT_NEAR(bottomRight.y, 0, 1e-3);
        // Going to pixels and back must return the same point, which holds only if both
        // conversions use the same picture rectangle.
        Vec2 there = director().convertToUI(Vec2(300, 200));
        Vec2 again = director().convertToGL(there);
        EXPECT_NEAR(again.x, 300, 1e-3);
        EXPECT_NEAR(again.y, 200, 1e-3);
    }
    director().setFrameSize(Size(720, 720));
    // The top bar is 157 pixels high, so row 10 lies inside it and maps to about 1047. The result
    // is not clamped to the grid, so a touch there cannot land on a node at the edge.
    EXPECT_GT(director().convertToGL(Vec2(360, 10)).y, 768) << "a touch in the top bar lies above the grid";
}

TEST(Director, PauseStopsTheClockOfEveryNode) {
    harness::Harness h({.bootGame = false});
    auto scene = Scene::create();
    auto n = Node::create();
    scene->addChild(n);
    h.run(scene);
    int fired = 0;
    n->scheduleOnce("t", [&](float) { ++fired; }, 0.5f);
    director().pause();
    // The wait is four times the timer's delay, so a clock that kept running would have fired it.
    h.advance(2.0);
    EXPECT_EQ(fired, 0);
    director().resume();
    // The whole 0.5 s is still owed after resuming, since paused time does not count toward the
    // delay.
    h.advance(0.5);
    EXPECT_EQ(fired, 1);
}

TEST(Director, ReplacingWithoutATransitionEntersAtOnceAndDropsTheOldScene) {
    harness::Harness h({.bootGame = false});
    auto first = Scene::create();
    auto n = Node::create();
    first->addChild(n);
    h.run(first);
    int fired = 0;
    n->scheduleOnce("t", [&](float) { ++fired; }, 0.5f);
    auto second = Scene::create();
    director().replaceScene(second);
    h.frames(1);
    EXPECT_EQ(director().getRunningScene(), second.get());
    // The test keeps its own pointer to the node, so it can still be queried after its scene was
    // replaced. Its pending timer must be gone too, or it would fire during the wait below.
    EXPECT_FALSE(n->isRunning());
    EXPECT_FALSE(n->isScheduled("t"));
    h.advance(1.0);
    EXPECT_EQ(fired, 0);
}

// Screens whose init succeeds or fails, for sceneWith.
class ReadyScreen : public Layer {
public:
    static std::shared_ptr<ReadyScreen> create() { return createNode<ReadyScreen>(); }
    bool init() { return true; }
};
class BrokenScreen : public Layer {
public:
    static std::shared_ptr<BrokenScreen> create() { return createNode<BrokenScreen>(); }
    // A false result makes creation yield no layer, and sceneWith then returns an empty pointer
    // instead of a scene without content.
    bool init() { return false; }
};

TEST(Director, SceneWithHoldsOneNewLayerOrNothingWhenTheLayerFails) {
    harness::Harness h({.bootGame = false});
    auto scene = sceneWith<ReadyScreen>();
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<ReadyScreen*>(scene->getChildren().front().get()), nullptr);
    EXPECT_EQ(scene->sceneName(), "ReadyScreen");
    EXPECT_NE(sceneWith<ReadyScreen>(), scene) << "a new scene every time";

    h.run(scene);
    auto broken = sceneWith<BrokenScreen>();
    EXPECT_FALSE(broken);
    director().replaceScene(broken, FadeTransition{1.0f});
    // The wait is longer than the 1 s fade, so a transition to the empty scene would have finished
    // by now.
    h.advance(1.5);
    EXPECT_EQ(director().getRunningScene(), scene.get()) << "the running screen stays";
}

}  // namespace

namespace {

TEST(HitTests, ANodeScaledToNothingIsNeverHit) {
    auto n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(300, 200);
    // With a centred anchor the box spans x 250 to 350 and y 175 to 225.
    EXPECT_TRUE(n->getBoundingBox().containsPoint(Vec2(300, 200)));
    EXPECT_TRUE(n->getBoundingBox().containsPoint(Vec2(350, 225)));  // edges count
    // Because edges count, a box of zero width at x = 300 would still contain a point at x = 300
    // by plain comparison, so zero size needs its own rule.
    n->setScale(0, 1);  // a card folded to a line
    EXPECT_FALSE(n->getBoundingBox().containsPoint(Vec2(300, 200)));
    n->setScale(0);  // shrunk to a point
    EXPECT_FALSE(n->getBoundingBox().containsPoint(Vec2(300, 200)));
}

}  // namespace
