/*
 * A window clips a row or column of cells that hang on one content node, and scrolling moves that
 * node. The local origin is the window's centre; offset 0 is the list's start, from which a column
 * scrolls towards positive y and a row towards negative x. reArrange() places the cells and
 * measures the list, which sets the offset's range. A press stops the motion and readies the bar,
 * moves shift the content, and the release leaves the last step's speed to update(), which plays
 * the fling, springs back from beyond an end and places the bar.
 */
#include "menus/VEScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/actions.hpp"
#include "engine/backend/renderer.hpp"
#include "engine/engine.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"

namespace {

constexpr const char* kTag = "menus";

// Which end of a squeezed bar stays fixed. One value for every scroll view of the program: a bar
// flips its anchor to the far end once the offset passes the middle, and back.
bool g_barAnchoredAtStart = true;

bool validDirection(int d) { return d == VEScrollView::kHorizontal || d == VEScrollView::kVertical; }

void logWrongType() { ENG_LOGD(kTag, "wrong scroll type"); }

}  // namespace

bool VEScrollView::isBarAnchoredAtStart() { return g_barAnchoredAtStart; }

std::shared_ptr<VEScrollView> VEScrollView::create() { return eng::createNode<VEScrollView>(); }

bool VEScrollView::init() {
    direction_ = 0;
    dragging_ = false;
    overscroll_ = 0;
    barFactor_ = 0;
    bar_.reset();
    scrollContentSize_ = eng::Size(0, 0);
    auto content = eng::Node::create();
    content_ = content.get();
    addChild(content, 0);
    scheduleUpdate();
    setTouchEnabled(true);
    callbackTarget_.reset();
    callback_ = nullptr;
    return true;
}

// Cells are laid out from the edges of viewSize_, and this call does not lay them out again: set
// the size before adding cells, or let a later reArrange() follow. It needs the content node that
// init() makes.
void VEScrollView::setViewSize(const eng::Size& size) {
    viewSize_ = size;
    setContentSize(size);
    content_->setPositionY(0);
}

void VEScrollView::addCell(std::shared_ptr<eng::Node> cell) {
    if (!cell) return;
    content_->addChild(std::move(cell));
    reArrange();
}

void VEScrollView::removeCell(eng::Node* cell) {
    if (!cell) return;
    content_->removeChild(cell, true);
    reArrange();
}

void VEScrollView::removeAllCells() { content_->removeAllChildren(true); }

const std::vector<std::shared_ptr<eng::Node>>& VEScrollView::getAllCells() const { return content_->getChildren(); }

eng::Vec2 VEScrollView::getContentOffset() const { return content_->getPosition(); }

void VEScrollView::setContentOffset(const eng::Vec2& offset) {
    content_->setPosition(offset);
    reArrange();
}

// The flag also gates update(), so switching touches off freezes a running fling or spring back
// where it stands.
void VEScrollView::setTouchEnabled(bool on) {
    touchEnabled_ = on;
    eng::Layer::setTouchEnabled(on);
    reArrange();
}

// Lays the cells end to end from the window's left or top edge; the screen factors scale the space
// a cell takes, not the cell. With a window 400 high, factor 1 and three cells 200 high, the
// centres come to 100, -100 and -300, edge ends at -400, and the measured height is |-400 - 200| =
// 600.
void VEScrollView::reArrange() {
    if (!validDirection(direction_)) {
        logWrongType();
        return;
    }
    const eng::Size win = eng::director().getWinSize();
    const bool landscape = win.width > win.height;
    const float fx = win.width / (landscape ? 1024.0f : 768.0f);
    const float fy = win.height / (landscape ? 768.0f : 1024.0f);

    float edge = direction_ == kHorizontal ? -viewSize_.width / 2 : viewSize_.height / 2;
    for (auto& cell : content_->getChildren()) {
        float w = cell->getContentSize().width;
        float h = cell->getContentSize().height;
        ENG_LOGD(kTag, "node width %f node height %f", w, h);
        w *= fx;
        h *= fy;
        ENG_LOGD(kTag, "node width %f node height %f", w, h);
        cell->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        if (direction_ == kHorizontal) {
            cell->setPositionX(edge + w / 2);
            edge += w;
        } else {
            cell->setPositionY(edge - h / 2);
            edge -= h;
        }
    }
    if (direction_ == kHorizontal) {
        scrollContentSize_ = eng::Size(std::fabs(std::trunc(edge + viewSize_.width / 2)), viewSize_.height);
    } else {
        scrollContentSize_ = eng::Size(viewSize_.width, std::fabs(std::trunc(edge - viewSize_.height / 2)));
    }
}

// --- touches --------------------------------------------------------------------------------------

bool VEScrollView::onTouchBegan(eng::Touch* touch) {
    // getBoundingBox() is in the parent's coordinates, so the touch has to be converted to the
    // parent's space, not to this node's.
    eng::Vec2 p = getParent() ? getParent()->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    if (!getBoundingBox().containsPoint(p)) return false;
    speed_ = 0;
    overscroll_ = 0;
    dragging_ = true;
    makeScrollBar();
    return true;
}

void VEScrollView::onTouchMoved(eng::Touch* touch) {
    if (!dragging_) return;
    const eng::Vec2 delta = touch->getLocation() - touch->getPreviousLocation();
    const eng::Vec2 p = content_->getPosition();
    if (direction_ == kVertical) {
        const float last = scrollContentSize_.height - viewSize_.height;
        if (p.y < 0) overscroll_ = std::fabs(std::trunc(p.y));
        else if (p.y > last) overscroll_ = p.y - last;
        // The further the list is pulled past an end, the less it follows the finger: in a window
        // 400 high, 50 past the end gives factor 0.75, so a 10 unit move shifts the content 7.5.
        float factor = overscroll_ > 0 ? 1 - 2 * overscroll_ / viewSize_.height : 1;
        // The pull stops at half the window: a further pull must not push the list back the other way.
        factor = std::max(0.0f, factor);
        speed_ = delta.y;
        content_->setPositionY(p.y + factor * delta.y);
    } else if (direction_ == kHorizontal) {
        const float last = -(scrollContentSize_.width - viewSize_.width);
        if (p.x > 0) overscroll_ = p.x;
        else if (p.x < last) overscroll_ = std::fabs(std::trunc(p.x + scrollContentSize_.width - viewSize_.width));
        float factor = overscroll_ > 0 ? 1 - 2 * overscroll_ / viewSize_.width : 1;
        factor = std::max(0.0f, factor);
        speed_ = delta.x;
        content_->setPositionX(p.x + factor * delta.x);
    }
}

void VEScrollView::onTouchEnded(eng::Touch* touch) {
    if (!dragging_) return;
    fadeScrollBar();
    // During the drag speed_ is the signed last step; from here on it is a magnitude with the sign
    // apart, so that update() can count it down to 0. A last step of -12 becomes direction -1 and
    // speed 12.
    if (speed_ != 0) {
        flingDirection_ = speed_ > 0 ? 1 : -1;
        speed_ = std::fabs(speed_);
    }
    dragging_ = false;
    // This stays the last step: the callback may drop the view, which touchCheck() keeps alive
    // only until it returns.
    if (touch->getStartLocation().distance(touch->getLocation()) < 5) touchCheck(touch->getLocation());
}

void VEScrollView::onTouchesBegan(const std::vector<eng::Touch*>& touches) {
    if (!touches.empty()) onTouchBegan(touches.front());
}

void VEScrollView::onTouchesMoved(const std::vector<eng::Touch*>& touches) {
    if (!touches.empty()) onTouchMoved(touches.front());
}

void VEScrollView::onTouchesEnded(const std::vector<eng::Touch*>& touches) {
    if (!touches.empty()) onTouchEnded(touches.front());
}

void VEScrollView::touchCheck(const eng::Vec2& worldPoint) {
    // The callback may remove this view (and its owner) from the scene: keep both alive until it
    // returns.
    auto self = shared_from_this();
    const eng::Vec2 p = content_->convertToNodeSpace(worldPoint);
    // A copy of the list, not a reference: the callback may add or remove cells, and the copied
    // pointers also keep the tapped cell alive during the call.
    const auto cells = content_->getChildren();
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]->getBoundingBox().containsPoint(p)) continue;
        ENG_LOGD(kTag, "click node %d %p", static_cast<int>(i), static_cast<void*>(cells[i].get()));
        auto target = callbackTarget_.lock();
        if (target && callback_) callback_(target.get(), cells[i].get());
        return;
    }
}

// --- motion ---------------------------------------------------------------------------------------

float VEScrollView::barExtent() const {
    // The floor of 0 gives a list shorter than the window a single resting offset, 0, and keeps
    // the bounds of the clamps in placeScrollBar() in order.
    if (direction_ == kHorizontal) return std::max(0.0f, scrollContentSize_.width - viewSize_.width);
    return std::max(0.0f, scrollContentSize_.height - viewSize_.height);
}

// Each call covers a fifth of the remaining gap, so from -50 towards 0 the offset goes to -40,
// then -32. Such steps alone would only creep up on the target, hence the jump onto it once the
// gap is under 0.1.
bool VEScrollView::easing(float target) {
    const bool vertical = direction_ == kVertical;
    const float v = vertical ? content_->getPositionY() : content_->getPositionX();
    float next = v + (target - v) * 0.2f;
    const bool arrived = std::fabs(target - v) < 0.1f;
    if (arrived) next = target;
    if (vertical) content_->setPositionY(next);
    else content_->setPositionX(next);
    return arrived;
}

void VEScrollView::update(float) {
    if (!touchEnabled_) return;
    // The direction must be valid by the first enabled update; otherwise the update is
    // unscheduled, and fling, spring back and bar placement stop with it.
    if (!validDirection(direction_)) {
        ENG_LOGW(kTag, "wrong scroll type");
        unscheduleUpdate();
        return;
    }
    if (!dragging_) {
        const eng::Vec2 p = content_->getPosition();
        const float d = barExtent();
        if (direction_ == kVertical) {
            if (p.y < 0) {
                easing(0);
                speed_ = 0;
            }
            if (p.y > d) {
                easing(d);
                speed_ = 0;
            }
            // Speed is in units per update call, not per second, and drops by 1 before each step:
            // a release at 12 moves 11, 10 and so on, 66 in all. Beyond an end it was just set to
            // 0, so fling and spring back do not compete.
            if (speed_ != 0) {
                speed_ = std::max(0.0f, speed_ - 1);
                content_->setPositionY(content_->getPositionY() + flingDirection_ * speed_);
            }
        } else {
            if (p.x > 0) {
                easing(0);
                speed_ = 0;
            }
            if (p.x < -d) {
                easing(-d);
                speed_ = 0;
            }
            if (speed_ != 0) {
                speed_ = std::max(0.0f, speed_ - 1);
                content_->setPositionX(content_->getPositionX() + flingDirection_ * speed_);
            }
        }
    }
    if (bar_ && bar_->getOpacity() != 0) placeScrollBar();
}

// --- scroll bar -----------------------------------------------------------------------------------

void VEScrollView::makeScrollBar() {
    if (!validDirection(direction_)) {
        logWrongType();
        return;
    }
    const bool vertical = direction_ == kVertical;
    const float v = vertical ? viewSize_.height : viewSize_.width;
    const float c = vertical ? scrollContentSize_.height : scrollContentSize_.width;
    // An empty list has nothing to scroll: treat it like a list that fits.
    const float r = c > 0 ? v / c : 1.0f;
    const float length = v * r;
    const float barLength = length < 30 ? 30.0f : std::trunc(length);
    // The bar's travel per unit of offset, reduced when the bar is held at its minimum of 30. For
    // a window of 200 and a list of 4000, the true length is 10 and the factor 0.05 - 20 / 4000 =
    // 0.045; over the range of 3800 the bar travels 171, close to the 170 it has free. With 0.05
    // it would run 20 too far.
    barFactor_ = c > 0 ? r - (barLength - std::trunc(length)) / c : 0.0f;

    if (r >= 1) {
        if (bar_) bar_->setVisible(false);
        return;
    }
    if (!bar_) {
        // Made at the first press that needs it and then reused. Of the position set below only
        // the distance from the side edge lasts; placeScrollBar() rewrites the coordinate along
        // the list.
        bar_ = eng::Scale9Sprite::create(vertical ? "scrollbar_vertical.png" : "scrollbar_horizontal.png",
                                         eng::Rect(5, 5, 1, 1));
        addChild(bar_, 2);
        if (vertical) {
            bar_->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
            bar_->setPosition(viewSize_.width / 2 - 6, viewSize_.height);
        } else {
            bar_->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
            bar_->setPosition(-viewSize_.width / 2, -viewSize_.height / 2 + 6);
        }
    }
    eng::Size s = bar_->getContentSize();
    if (vertical) s.height = barLength;
    else s.width = barLength;
    bar_->setContentSize(s);
    barSize_ = bar_->getContentSize();

    bar_->setVisible(true);
    // A fade left from the last release must stop before the opacity is restored, or it would go
    // on to hide the bar under the finger.
    bar_->stopAllActions();
    bar_->setOpacity(255);
}

void VEScrollView::fadeScrollBar() {
    if (bar_) bar_->runAction(eng::FadeOut::create(1.0f));
}

void VEScrollView::placeScrollBar() {
    const float k = barFactor_;
    const float d = barExtent();
    const eng::Vec2 raw = content_->getPosition();
    if (direction_ == kVertical) {
        // The clamped offset places the bar, so it stays on its track while the list is pulled
        // past an end; the raw offset is kept for the squeeze.
        const float py = std::clamp(raw.y, 0.0f, d);
        if (py > d / 2 && g_barAnchoredAtStart) {
            g_barAnchoredAtStart = false;
            bar_->setAnchorPoint(eng::Vec2(0.5f, 0.0f));
        } else if (py < d / 2 && !g_barAnchoredAtStart) {
            g_barAnchoredAtStart = true;
            bar_->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
        }
        // y is first the bar's top edge; with the anchor at the bottom, the bar's length is taken
        // off, so the flip does not make it jump. With window 400, factor 0.25 and bar 100, offset
        // 800 gives top 0 and anchor -100.
        float y = viewSize_.height / 2 - py * k;
        if (!g_barAnchoredAtStart) y -= barSize_.height;
        bar_->setPositionY(y);

        const float last = scrollContentSize_.height - viewSize_.height;
        float squeeze = 1;
        // Pulling 100 past an end of a window 400 high shrinks the bar to 0.75 of its length,
        // towards its anchored end.
        if (raw.y < 0) squeeze = 1 - std::fabs(raw.y) / viewSize_.height;
        else if (raw.y > last) squeeze = 1 - (raw.y - last) / viewSize_.height;
        bar_->setScaleY(squeeze);
    } else {
        const float px = std::clamp(raw.x, -d, 0.0f);
        if (px < -d / 2 && g_barAnchoredAtStart) {
            g_barAnchoredAtStart = false;
            bar_->setAnchorPoint(eng::Vec2(1.0f, 0.5f));
        } else if (px > -d / 2 && !g_barAnchoredAtStart) {
            g_barAnchoredAtStart = true;
            bar_->setAnchorPoint(eng::Vec2(0.0f, 0.5f));
        }
        // px is zero or negative, so subtracting it moves the bar right as the list moves left.
        float x = -viewSize_.width / 2 - px * k;
        if (!g_barAnchoredAtStart) x += barSize_.width;
        bar_->setPositionX(x);

        const float last = -(scrollContentSize_.width - viewSize_.width);
        float squeeze = 1;
        if (raw.x > 0) squeeze = 1 - raw.x / viewSize_.width;
        else if (raw.x < last) squeeze = 1 - std::fabs(raw.x + scrollContentSize_.width - viewSize_.width) / viewSize_.width;
        bar_->setScaleX(squeeze);
    }
}

// --- drawing --------------------------------------------------------------------------------------

eng::Rect VEScrollView::getBoundingBox() const {
    // The box is centred on the position whatever the anchor point, matching the cell layout and
    // the clip in visit().
    const eng::Vec2 p = getPosition();
    return eng::Rect(p.x - viewSize_.width / 2, p.y - viewSize_.height / 2, viewSize_.width, viewSize_.height);
}

void VEScrollView::visit(eng::DrawContext& ctx, const eng::AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!isVisible()) return;
    const eng::Vec2 corner = parentToWorld.apply(getPosition() - eng::Vec2(viewSize_.width / 2, viewSize_.height / 2));
    // The clip must be popped after the children are drawn, or it would also cut nodes drawn
    // later; the return for a hidden view comes before the push, which keeps the two paired.
    ctx.renderer.pushClip(eng::Rect(corner, viewSize_));
    eng::Layer::visit(ctx, parentToWorld, parentOpacity);
    ctx.renderer.popClip();
}
