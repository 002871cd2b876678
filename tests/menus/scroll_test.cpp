// VEScrollView: layout, drag with resistance, fling, eased return, scroll bar, taps and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "menus/VEScrollView.hpp"
#include "tests/support/harness.hpp"

using eng::Size;
using eng::Vec2;

namespace {

// Receives the scroll view's tap callback.
class TapRecorder : public eng::Node {
public:
    // Keeps bare pointers in call order, so a test can check both how many taps were reported and
    // which cell each one named; it does not keep the cells alive.
    void onCell(eng::Node* cell) { tapped.push_back(cell); }
    std::vector<eng::Node*> tapped;
};

// Forwards to the null renderer and keeps the clip rectangles it is given.
class ClipRecorder : public eng::Renderer {
public:
    // Takes ownership of a fresh null renderer but only borrows the vector, which has to outlive
    // this object.
    explicit ClipRecorder(std::vector<eng::Rect>* clips) : inner_(eng::makeNullRenderer()), clips_(clips) {}
    void setViewport(const eng::Viewport& v) override { inner_->setViewport(v); }
    std::shared_ptr<eng::Texture> loadTexture(const std::string& p) override { return inner_->loadTexture(p); }
    std::shared_ptr<eng::Texture> createTexture(const eng::Image& i) override { return inner_->createTexture(i); }
    void beginFrame(eng::Color4B c) override { inner_->beginFrame(c); }
    void endFrame() override { inner_->endFrame(); }
    void drawTriangles(const eng::Texture* t, const eng::Vertex* v, int vc, const uint16_t* i, int ic,
                       eng::BlendFunc b) override {
        inner_->drawTriangles(t, v, vc, i, ic, b);
    }
    // The rectangle is stored exactly as it arrives, before forwarding, so a test sees the
    // coordinates the drawing code really asked for.
    void pushClip(const eng::Rect& r) override {
        clips_->push_back(r);
        inner_->pushClip(r);
    }
    void popClip() override { inner_->popClip(); }
    std::unique_ptr<eng::RenderTarget> createTarget(int w, int h) override { return inner_->createTarget(w, h); }
    void pushTarget(eng::RenderTarget* t, eng::Color4B c, Vec2 o) override { inner_->pushTarget(t, c, o); }
    void popTarget() override { inner_->popTarget(); }
    bool readPixels(eng::RenderTarget* t, eng::Image& out) override { return inner_->readPixels(t, out); }
    bool drawsPixels() const override { return true; }  // so the director draws a frame

private:
    std::unique_ptr<eng::Renderer> inner_;
    std::vector<eng::Rect>* clips_;
};

// A bare engine with one layer holding a scroll view whose window is centred at (512, 384).
class ScrollTest : public ::testing::Test {
protected:
    // Declared before the harness because the renderer made there holds its address. Members are
    // destroyed in reverse order, so the vector is still there while the harness shuts down.
    std::vector<eng::Rect> clips;
    harness::Harness h{{.bootGame = false, .renderer = [this] { return std::make_unique<ClipRecorder>(&clips); }}};
    std::shared_ptr<eng::Scene> scene = eng::Scene::create();
    std::shared_ptr<eng::Layer> screen = eng::Layer::create();
    std::shared_ptr<TapRecorder> recorder = std::make_shared<TapRecorder>();
    // Null until build() runs. It does not own the view: the layer's child list keeps it alive
    // once build() returns.
    VEScrollView* view = nullptr;
    std::vector<eng::Node*> cells;

    // Call once per test, before using view or cells. With the default window the list covers x
    // 212 to 812 and y 100 to 668 on screen, which is where the tests' touch points come from. The
    // cells are added before the scene runs, and the closing frame gives the view one update
    // before the test begins.
    void build(int direction, int count, Size cell, Size window = {600, 568}) {
        auto v = VEScrollView::create();
        v->setPosition(512, 384);
        v->setViewSize(window);
        v->setDirection(direction);
        v->setCallback(recorder.get(), &TapRecorder::onCell);
        view = v.get();
        for (int i = 0; i < count; ++i) {
            auto c = eng::Node::create();
            c->setContentSize(cell);
            c->setTag(100 + i);
            cells.push_back(c.get());
            view->addCell(c);
        }
        screen->addChild(v, 20);
        scene->addChild(screen);
        scene->addChild(recorder);
        h.run(scene);
        h.frames(1);
    }
    // Picks the scrolling axis, so one test body can serve both directions. Any direction other
    // than vertical reads x.
    float along(Vec2 p) const { return view->getDirection() == VEScrollView::kVertical ? p.y : p.x; }
    float offset() const { return along(view->getContentOffset()); }
};

// --- layout -----------------------------------------------------------------------------------------

TEST_F(ScrollTest, VerticalCellsRunDownFromTheWindowTopAndKeepTheirX) {
    // Starts empty so that two cells of different heights can be added by hand, which a uniform
    // build() could not show.
    build(VEScrollView::kVertical, 0, {});
    auto a = eng::Node::create();
    a->setContentSize(Size(580, 84));
    a->setPositionX(7);
    auto b = eng::Node::create();
    b->setContentSize(Size(580, 50));
    view->addCell(a);
    view->addCell(b);

    // Positions are measured from the window's centre, so the top edge is 568 / 2 = 284. The first
    // centre lies half a cell below it at 242, the second a whole cell and a half lower at 284 -
    // 84 - 25 = 175.
    EXPECT_FLOAT_EQ(a->getPositionY(), 284 - 42);
    EXPECT_FLOAT_EQ(b->getPositionY(), 284 - 84 - 25);
    EXPECT_FLOAT_EQ(a->getPositionX(), 7);  // the cross axis keeps the cell's own value
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Along the scroll axis the heights add up, 84 + 50. Across it the size is the window's 600,
    // not the cells' 580.
    EXPECT_EQ(view->getScrollContentSize(), Size(600, 134));
    EXPECT_EQ(view->getContentSize(), Size(600, 568));  // the window is the view's own size

    // Removing a cell lays out the rest again: the second cell moves up from 175 to 259 and takes
    // the first place.
    view->removeCell(a.get());
    EXPECT_FLOAT_EQ(b->getPositionY(), 284 - 25);
    EXPECT_EQ(view->getScrollContentSize(), Size(600, 50));
    view->removeAllCells();
    EXPECT_TRUE(view->getAllCells().empty());
}

TEST_F(ScrollTest, HorizontalCellsRunRightFromTheWindowLeftEdge) {
    build(VEScrollView::kHorizontal, 5, Size(150, 80), Size(400, 100));
    // The left edge is -400 / 2 = -200, so the centres are -125, 25, 175, 325 and 475. The last
    // three reach past the right edge at 200 and are still laid out.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(cells[i]->getPositionX(), -200 + 75 + 150 * i) << i;
    EXPECT_EQ(view->getScrollContentSize(), Size(750, 100));
}

TEST_F(ScrollTest, AnUnknownDirectionLaysNothingOutAndStopsTheUpdate) {
    std::vector<std::string> lines;
    // The sink and the level are changed before build(), since the message may come from any step
    // there or in the frames after it. Debug lets it through whatever its level. Both are put back
    // before the checks, because the sink refers to the local vector.
    auto old = eng::setLogSink([&](eng::LogLevel, const std::string&, const std::string& text) { lines.push_back(text); });
    eng::LogLevel level = eng::logLevel();
    eng::setLogLevel(eng::LogLevel::Debug);
    build(3, 2, Size(100, 100));
    h.frames(2);
    eng::setLogLevel(level);
    eng::setLogSink(old);

    // The second cell is the telling one: in a vertical layout it would have been moved below the
    // first, whereas here it keeps its initial 0.
    EXPECT_FLOAT_EQ(cells[1]->getPositionY(), 0);
    EXPECT_EQ(view->getScrollContentSize(), Size(0, 0));
    EXPECT_FALSE(view->isScheduled("update"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "wrong scroll type"), lines.end());
}

// --- fling --------------------------------------------------------------------------------------

struct FlingCase {
    const char* name;
    int direction;
    Vec2 step;  // each finger move
};

class FlingTest : public ScrollTest, public ::testing::WithParamInterface<FlingCase> {};

// Two moves of 12 units, then the release: the list goes on by 11, 10, ... 1 units, one step per
// frame from the release frame on, 66 units in all, then stops.
TEST_P(FlingTest, ReleaseFlingsOnSlowingByOneUnitPerFrame) {
    const FlingCase& c = GetParam();
    // Forty cells give 3360 units of content vertically and 6000 horizontally, so the 90 units
    // travelled stay well inside the range and neither resistance nor the eased return disturbs
    // the steps.
    build(c.direction, 40, Size(150, 84), Size(600, 568));
    const Vec2 start(512, 300);
    h.touchDown(start);
    h.frames(1);
    h.touchMove(start + c.step);
    h.frames(1);
    h.touchMove(start + c.step * 2);
    h.frames(1);
    // The offset follows the finger: moving up makes it grow, moving left makes it negative. The
    // sign lets both directions share the same expected numbers.
    const float sign = along(c.step) > 0 ? 1.0f : -1.0f;
    EXPECT_FLOAT_EQ(offset(), 24 * sign);

    h.touchUp(start + c.step * 2);
    std::vector<float> steps;
    float last = offset();
    // Thirteen samples cover the eleven moving frames and two more that must read zero, which
    // shows that the list stays stopped. The total is 24 dragged + 66 flung = 90.
    for (int i = 0; i < 13; ++i) {
        h.frames(1);
        steps.push_back(std::fabs(offset() - last));
        last = offset();
    }
    // Exact comparison of floats works here because each step is a small whole number.
    EXPECT_EQ(steps, (std::vector<float>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0}));
    EXPECT_FLOAT_EQ(offset(), 90 * sign);
    EXPECT_EQ(view->getSpeed(), 0);
    EXPECT_TRUE(recorder->tapped.empty());
}

INSTANTIATE_TEST_SUITE_P(Directions, FlingTest,
                         ::testing::Values(FlingCase{"VerticalUp", VEScrollView::kVertical, Vec2(0, 12)},
                                           FlingCase{"HorizontalLeft", VEScrollView::kHorizontal, Vec2(-12, 0)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, AFlingPastTheEndStopsAndEasesBack) {
    build(VEScrollView::kVertical, 10, Size(580, 84));  // content 840, last offset 272
    // The first 30-unit move already takes the list from 250 to 280, past the last offset of 272,
    // so the finger lets go beyond the end. The 120 frames leave ample time to settle.
    view->setContentOffset(Vec2(0, 250));
    h.drag({Vec2(512, 300), Vec2(512, 330), Vec2(512, 360)});
    h.frames(120);
    EXPECT_FLOAT_EQ(offset(), 272);
}

// --- resistance and the return ----------------------------------------------------------------------

struct PullCase {
    const char* name;
    float startOffset;
    float move;
    float expected;
};

class PullTest : public ScrollTest, public ::testing::WithParamInterface<PullCase> {};

// The expected values fit a factor of 1 - overscroll / 284, with 284 being half the window. At 142
// beyond, a move of 10 counts for 5. At 400 beyond, the factor would be about -0.41 and push the
// list backwards, so it has to stop at zero.
TEST_P(PullTest, PullingPastAnEndMeetsGrowingResistance) {
    const PullCase& c = GetParam();
    build(VEScrollView::kVertical, 10, Size(580, 84));
    // No frame may run between this and the touch: without a finger down, a list beyond its end
    // would begin to ease back and spoil the starting offset.
    view->setContentOffset(Vec2(0, c.startOffset));
    h.touchDown(Vec2(512, 400));
    h.frames(1);
    h.touchMove(Vec2(512, 400 + c.move));
    h.frames(1);
    EXPECT_NEAR(offset(), c.expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PullTest,
    ::testing::Values(
        // Inside the range a move moves the list one to one.
        PullCase{"InRange", 100, -10, 90},
        // The first move out of range is still free: the overscroll is measured before the move.
        PullCase{"FirstStepOut", 0, -20, -20},
        // A quarter of the window beyond the top: the list follows at half the finger's pace.
        PullCase{"QuarterBeyondTop", -142, -10, -147},
        // The same beyond the bottom end (last offset 272).
        PullCase{"QuarterBeyondBottom", 272 + 142, 10, 272 + 142 + 5},
        // Half the window beyond the end the pull stops; further beyond it does not turn around.
        PullCase{"HalfBeyond", -284, -10, -284}, PullCase{"FarBeyond", -400, -10, -400}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, ReleasedBeyondTheTopItEasesBackAFifthPerFrameAndSnaps) {
    build(VEScrollView::kVertical, 10, Size(580, 84));
    view->setContentOffset(Vec2(0, -142));
    h.touchDown(Vec2(512, 400));
    h.frames(1);
    h.touchMove(Vec2(512, 390));
    h.frames(1);
    ASSERT_FLOAT_EQ(offset(), -147);
    h.touchUp(Vec2(512, 390));
    // The return begins in the first frame after the release. The last move's speed adds no fling
    // here, or the offset would not be exactly four fifths of -147.
    h.frames(1);
    EXPECT_NEAR(offset(), -147 * 0.8, 1e-3);
    h.frames(1);
    EXPECT_NEAR(offset(), -147 * 0.8 * 0.8, 1e-3);
    // After 42 frames the easing alone would still leave about -0.01. The remainder falls below
    // 0.1 at the 33rd frame, so the exact zero checked next depends on the snap.
    h.frames(40);
    EXPECT_EQ(offset(), 0);  // snapped exactly once closer than 0.1
}

TEST_F(ScrollTest, WithTouchesOffTheListTakesNoTouchAndDoesNotMove) {
    build(VEScrollView::kVertical, 10, Size(580, 84));
    view->setContentOffset(Vec2(0, -100));
    // Switching touches off also holds back the eased return: the list stays at -100, beyond its
    // top, until touches are on again.
    view->setTouchEnabled(false);
    h.drag({Vec2(512, 400), Vec2(512, 450)});
    h.frames(10);
    EXPECT_FLOAT_EQ(offset(), -100);
    view->setTouchEnabled(true);
    h.frames(60);
    EXPECT_EQ(offset(), 0);
}

// --- taps -------------------------------------------------------------------------------------------

struct TapCase {
    const char* name;
    std::vector<Vec2> path;
    int expectedCell;  // index of the reported cell, -1 for none
    float expectedOffset;
};

class TapTest : public ScrollTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapTest, OnlyATouchThatBarelyMovesSelects) {
    const TapCase& c = GetParam();
    build(VEScrollView::kVertical, 10, Size(580, 84));  // cell i spans y 584 - 84 i .. 668 - 84 i on screen
    h.drag(c.path);
    // Long enough for the longest fling here, 19 frames slowing from 19 units to 1.
    h.frames(30);
    if (c.expectedCell < 0) {
        EXPECT_TRUE(recorder->tapped.empty());
    } else {
        ASSERT_EQ(recorder->tapped.size(), 1u);
        EXPECT_EQ(recorder->tapped[0], cells[c.expectedCell]);
    }
    EXPECT_NEAR(offset(), c.expectedOffset, 1e-3);
}

// The tap limit lies between 4 and 5 units of travel. The fling depends on the last step alone:
// two steps of 2 add 1, one step of 5 adds 4 + 3 + 2 + 1. A touch that starts below y 100 is
// ignored even after it enters the window. The cells span x 222 to 802, so x 807 is inside the
// window but on no cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapTest,
    ::testing::Values(TapCase{"Tap", {Vec2(512, 460)}, 2, 0},
                      // 4 units: still a tap; the list moved 4 and flings on by 1.
                      TapCase{"MovesFour", {Vec2(512, 460), Vec2(512, 462), Vec2(512, 464)}, 2, 4 + 1},
                      TapCase{"MovesFive", {Vec2(512, 460), Vec2(512, 465)}, -1, 5 + 4 + 3 + 2 + 1},
                      TapCase{"Drag", {Vec2(512, 460), Vec2(512, 480), Vec2(512, 500)}, -1, 40 + 190},
                      TapCase{"BeginsOutsideTheWindow", {Vec2(512, 90), Vec2(512, 130), Vec2(512, 170)}, -1, 0},
                      TapCase{"BesideTheCells", {Vec2(807, 460)}, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, ATapAfterTheTargetIsGoneCallsNothing) {
    build(VEScrollView::kVertical, 3, Size(580, 84));
    TapRecorder* raw = recorder.get();
    // The scene and the fixture each hold a reference, so both must let go before the recorder is
    // destroyed. The assertion below then proves that the view keeps no owning reference of its
    // own.
    raw->removeFromParent();
    std::weak_ptr<TapRecorder> weak = recorder;
    recorder.reset();
    ASSERT_TRUE(weak.expired());
    // This point lies on the first cell, which spans y 584 to 668, so the tap does select
    // something and the view has to notice that its target is gone. Getting past this call is the
    // whole check.
    h.tap(Vec2(512, 600));
    SUCCEED();
}

// --- scroll bar -------------------------------------------------------------------------------------

struct BarCase {
    const char* name;
    int cells;
    bool shown;
    float length;
};

class BarTest : public ScrollTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarTest, TheBarIsMadeAtTheFirstTouchInsideTheWindow) {
    const BarCase& c = GetParam();
    build(VEScrollView::kVertical, c.cells, Size(580, 84));
    EXPECT_EQ(view->getScrollBar(), nullptr);
    h.touchDown(Vec2(512, 400));
    h.frames(1);
    auto* bar = view->getScrollBar();
    if (!c.shown) {
        // Either outcome will do when there is nothing to scroll: no bar made, or one kept hidden.
        // The length of such a case is never read.
        EXPECT_TRUE(bar == nullptr || !bar->isVisible());
        return;
    }
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getOpacity(), 255);
    EXPECT_EQ(bar->getFileName(), "scrollbar_vertical.png");
    // The length is the window squared over the content, in whole units: 568 * 568 / 840 = 384.08
    // gives 384.
    EXPECT_FLOAT_EQ(bar->getContentSize().height, c.length);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 300 - 6);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 284);  // its top at the window's top
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 1.0f));
}

INSTANTIATE_TEST_SUITE_P(Cases, BarTest,
                         ::testing::Values(
                             // 568 / 840 of the window: 384 units.
                             BarCase{"Proportional", 10, true, 384},
                             // 200 cells: 568 * 568 / 16800 = 19.2 units, raised to 30.
                             BarCase{"AtLeastThirty", 200, true, 30},
                             BarCase{"ContentThatFits", 3, false, 0},
                             // No cells at all: nothing to scroll, and no bar of an undefined size.
                             BarCase{"Empty", 0, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrollTest, TheBarFollowsTheOffsetSqueezesBeyondTheEndsAndFadesAfterRelease) {
    build(VEScrollView::kVertical, 200, Size(580, 84));  // content 16800, last offset 16232
    const float last = 16800 - 568;
    h.touchDown(Vec2(512, 400));
    h.frames(1);
    auto* bar = view->getScrollBar();
    ASSERT_NE(bar, nullptr);
    const float k = view->getBarFactor();
    // The factor turns list offset into bar travel. Raising the bar from 19 to 30 units takes 11
    // from its travel, so the factor shrinks to 557 / 16800. Without that the bar would end about
    // 11 units below the window.
    EXPECT_NEAR(k, 568.0f / 16800 - (30 - 19) / 16800.0f, 1e-7);

    // Beyond the last offset: anchored at its far end, its bottom at the window's bottom, squeezed.
    view->setContentOffset(Vec2(0, last + 142));
    h.frames(1);
    EXPECT_FALSE(VEScrollView::isBarAnchoredAtStart());
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 0.0f));
    // The position stops at the last offset and ignores the extra 142: 284 - 538.17 - 30 =
    // -284.17. That is why the next check allows a whole unit.
    EXPECT_NEAR(bar->getPositionY(), 284 - last * k - 30, 1e-2);
    EXPECT_NEAR(bar->getPositionY(), -284, 1.0);
    EXPECT_FLOAT_EQ(bar->getScaleY(), 0.75f);

    // Back beyond the top: anchored at the start again, squeezed the other way.
    view->setContentOffset(Vec2(0, -142));
    h.frames(1);
    EXPECT_TRUE(VEScrollView::isBarAnchoredAtStart());
    EXPECT_EQ(bar->getAnchorPoint(), Vec2(0.5f, 1.0f));
    EXPECT_FLOAT_EQ(bar->getPositionY(), 284);
    EXPECT_FLOAT_EQ(bar->getScaleY(), 0.75f);

    h.touchUp(Vec2(512, 400));
    // The fade is bracketed rather than timed exactly: still visible after 30 frames, gone after
    // 61.
    h.frames(30);
    EXPECT_GT(bar->getOpacity(), 0);
    h.frames(31);
    EXPECT_EQ(bar->getOpacity(), 0);
    // Faded out, it no longer follows.
    const float y = bar->getPositionY();
    // A bar that still followed would move about 166 units down for this offset, so an unchanged
    // position is clear evidence.
    view->setContentOffset(Vec2(0, 5000));
    h.frames(1);
    EXPECT_FLOAT_EQ(bar->getPositionY(), y);
}

// --- drawing ----------------------------------------------------------------------------------------

TEST_F(ScrollTest, CellsAreDrawnClippedToTheWindow) {
    build(VEScrollView::kVertical, 10, Size(580, 84));
    screen->setPosition(10, 20);
    // The frame inside build() has already recorded clips, so they are dropped to count those of a
    // single render.
    clips.clear();
    eng::director().render();
    ASSERT_EQ(clips.size(), 1u);
    // The clip includes the layer's shift of (10, 20), while the bounding box below stays in the
    // layer's own coordinates. One clip serves all ten cells.
    EXPECT_EQ(clips[0], eng::Rect(10 + 212, 20 + 100, 600, 568));
    EXPECT_EQ(view->getBoundingBox(), eng::Rect(212, 100, 600, 568));
}

}  // namespace
