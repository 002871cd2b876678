// A clipped window onto a column (or a row) of cells: the user drags the cells, with resistance
// past either end; a released drag flings on and slows down by one design unit per frame; content
// outside its range eases back; a thin scroll bar shows while dragging and fades out after; a touch
// that barely moves is a tap and reports the cell under it.
//
// Geometry: the window (view size) is centred on the scroll view's position. The cells are the
// children of the content node, whose position is the scroll offset; reArrange lays them out from
// the window's left edge to the right (horizontal) or from its top edge downwards (vertical), so the
// offset is 0 when the first cell sits at the window's start. Valid offsets are
// x in [-(content width - view width), 0] (horizontal) and y in [0, content height - view height]
// (vertical); a negative extent counts as 0.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/math.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

namespace eng {
class Touch;
}

class VEScrollView : public eng::Layer {
public:
    static constexpr int kHorizontal = 1;
    static constexpr int kVertical = 2;

    static std::shared_ptr<VEScrollView> create();
    virtual bool init();

    // The creator sets it after creation: 1 horizontal, 2 vertical. Any other value makes layout,
    // scroll bar and update log "wrong scroll type" and do nothing (the update also stops).
    void setDirection(int direction) { direction_ = direction; }
    int getDirection() const { return direction_; }

    // Stores the window size, makes it the scroll view's own content size, and puts the content's
    // y at 0.
    void setViewSize(const eng::Size& size);
    const eng::Size& getViewSize() const { return viewSize_; }
    // Extent of the cells, as reArrange last computed it.
    const eng::Size& getScrollContentSize() const { return scrollContentSize_; }

    // Adds the node to the content and lays the cells out again.
    void addCell(std::shared_ptr<eng::Node> cell);
    // Removes the node from the content (with clean-up) and lays the cells out again.
    void removeCell(eng::Node* cell);
    // Removes every cell, without a new layout.
    void removeAllCells();
    const std::vector<std::shared_ptr<eng::Node>>& getAllCells() const;

    eng::Vec2 getContentOffset() const;
    void setContentOffset(const eng::Vec2& offset);
    eng::Node* getContainer() const { return content_; }

    // Stores the switch, switches the layer's touches and lays the cells out again. While it is off
    // the per-frame update does nothing.
    void setTouchEnabled(bool on);

    // The tap callback: `method` is called on `target` with the tapped cell. The target is observed,
    // not owned: once it is gone no call is made.
    template <class T>
    void setCallback(T* target, void (T::*method)(eng::Node* cell)) {
        callbackTarget_ = target ? target->weak_from_this() : std::weak_ptr<eng::Node>();
        callback_ = [method](eng::Node* t, eng::Node* cell) { (static_cast<T*>(t)->*method)(cell); };
    }

    virtual void reArrange();
    virtual void makeScrollBar();
    void fadeScrollBar();
    // Moves the content 20 % of the way to `target` along the axis; snaps and returns true once the
    // distance (before the step) is below 0.1.
    bool easing(float target);
    // Reports the first cell whose bounding box holds `worldPoint`.
    void touchCheck(const eng::Vec2& worldPoint);

    // Single-touch handling; the layer's multi-touch handlers pass the first touch of a set here.
    virtual bool onTouchBegan(eng::Touch* touch);
    virtual void onTouchMoved(eng::Touch* touch);
    virtual void onTouchEnded(eng::Touch* touch);

    void onTouchesBegan(const std::vector<eng::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<eng::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<eng::Touch*>& touches) override;

    void update(float dt) override;
    // Draws the scroll view and its cells clipped to the window.
    void visit(eng::DrawContext& ctx, const eng::AffineTransform& parentToWorld, uint8_t parentOpacity) override;
    // The window: view size centred on the position, in the parent's coordinates.
    eng::Rect getBoundingBox() const override;

    // State, for the owner and for tests.
    bool isDragging() const { return dragging_; }
    float getSpeed() const { return speed_; }
    int getFlingDirection() const { return flingDirection_; }
    float getOverscroll() const { return overscroll_; }
    eng::Scale9Sprite* getScrollBar() const { return bar_.get(); }
    float getBarFactor() const { return barFactor_; }
    const eng::Size& getBarSize() const { return barSize_; }
    // Which end of the bar stays put while it is squeezed; one value shared by every scroll view.
    static bool isBarAnchoredAtStart();

private:
    void placeScrollBar();
    float barExtent() const;  // the part of the content beyond the window (>= 0)

    int direction_ = 0;
    eng::Node* content_ = nullptr;
    eng::Size viewSize_;
    eng::Size scrollContentSize_;
    bool dragging_ = false;
    bool touchEnabled_ = true;
    float speed_ = 0;
    int flingDirection_ = 0;
    float overscroll_ = 0;
    std::shared_ptr<eng::Scale9Sprite> bar_;
    float barFactor_ = 0;
    eng::Size barSize_;
    std::weak_ptr<eng::Node> callbackTarget_;
    std::function<void(eng::Node* target, eng::Node* cell)> callback_;
};
