/*
 * Routes touches, the back key and typed text to nodes of the scene. A touch's begin creates a
 * record under its id and notes who took it; moves and the end find their receivers through that
 * record. Handlers can end touches or change the scene while they run, so records are looked up
 * again after calls and nodes are held weakly between events. Text follows a separate focus
 * pointer.
 */
#include "engine/input.hpp"

#include <algorithm>

#include "engine/log.hpp"
#include "engine/node.hpp"

namespace eng {

// Relies on the children being sorted by z-order: with -1, 0 and 2, the first goes before root and
// the other two after it.
void collectInDrawOrder(Node& root, std::vector<Node*>& out) {
    const auto& kids = root.getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(*kids[i], out);
    out.push_back(&root);
    for (; i < kids.size(); ++i) collectInDrawOrder(*kids[i], out);
}

namespace {

bool active(const Node& n) { return n.isRunning() && !n.isPaused(); }

// Returns strong references, so a node that a handler removes stays alive until the caller's loop
// is done. Nodes not owned by a shared_ptr are left out.
std::vector<std::shared_ptr<Node>> topmostFirst(Scene& scene) {
    std::vector<Node*> order;
    collectInDrawOrder(scene, order);
    std::vector<std::shared_ptr<Node>> out;
    out.reserve(order.size());
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto sp = (*it)->weak_from_this().lock();
        if (sp) out.push_back(std::move(sp));
    }
    return out;
}

}  // namespace

void InputDispatcher::touchDown(Scene& scene, int id, Vec2 location) {
    if (touches_.count(id)) touchUp(id, location, true);  // a lost end: cancel the old touch first
    Active a;
    a.touch = std::make_unique<Touch>(id, location);
    // The Touch lives on the heap, so this pointer stays valid when the record moves into the map.
    Touch* touch = a.touch.get();
    touches_[id] = std::move(a);

    auto nodes = topmostFirst(scene);
    for (auto& n : nodes) {
        auto* claimer = dynamic_cast<TouchClaimer*>(n.get());
        if (!claimer || !active(*n)) continue;
        if (claimer->onTouchBegan(touch)) {
            // Looked up again because the handler may have dropped the record, for instance
            // through cancelAll.
            auto it = touches_.find(id);
            if (it != touches_.end()) it->second.claimer = n;
            // A touch taken by anything but the focused edit box ends its editing.
            if (auto focus = focus_.lock(); focus && focus != n) clearTextFocus(focus.get());
            return;
        }
    }
    if (auto focus = focus_.lock()) clearTextFocus(focus.get());
    std::vector<std::weak_ptr<Node>> layers;
    for (auto& n : nodes) {
        auto* layer = dynamic_cast<Layer*>(n.get());
        if (!layer || !layer->isTouchEnabled() || !active(*n)) continue;
        layers.push_back(n);
        std::vector<Touch*> set{touch};
        layer->onTouchesBegan(set);
        // Erasing the record also frees the Touch, so no further layer may be given the pointer.
        if (!touches_.count(id)) return;  // the handler ended it (scene change)
    }
    auto it = touches_.find(id);
    if (it != touches_.end()) it->second.layers = std::move(layers);
}

void InputDispatcher::touchMove(int id, Vec2 location) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    it->second.touch->moveTo(location);
    Touch* touch = it->second.touch.get();
    // A claimed touch has no layers recorded, so if its claimer is destroyed the moves reach
    // nobody. A paused claimer misses them too.
    if (auto c = it->second.claimer.lock()) {
        if (active(*c)) dynamic_cast<TouchClaimer*>(c.get())->onTouchMoved(touch);
        return;
    }
    // Copied because a handler may erase the record, and with it the vector being walked.
    auto layers = it->second.layers;
    for (auto& w : layers) {
        auto n = w.lock();
        auto* layer = dynamic_cast<Layer*>(n.get());
        if (!layer || !layer->isTouchEnabled() || !active(*n)) continue;
        std::vector<Touch*> set{touch};
        layer->onTouchesMoved(set);
        if (!touches_.count(id)) return;
    }
}

void InputDispatcher::touchUp(int id, Vec2 location, bool cancelled) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // Taken out of the map before any handler runs: the Touch lives until this function returns,
    // and a handler may call cancelAll or begin a touch with the same id.
    Active a = std::move(it->second);
    touches_.erase(it);
    // An end at the same place keeps the last delta: after a move from x 10 to x 20, an end at 20
    // still reports 10 rather than 0.
    if (location != a.touch->getLocation()) a.touch->moveTo(location);
    Touch* touch = a.touch.get();
    if (auto c = a.claimer.lock()) {
        if (active(*c)) {
            auto* claimer = dynamic_cast<TouchClaimer*>(c.get());
            if (cancelled) claimer->onTouchCancelled(touch);
            else claimer->onTouchEnded(touch);
        }
        return;
    }
    for (auto& w : a.layers) {
        auto n = w.lock();
        auto* layer = dynamic_cast<Layer*>(n.get());
        if (!layer || !layer->isTouchEnabled() || !active(*n)) continue;
        std::vector<Touch*> set{touch};
        if (cancelled) layer->onTouchesCancelled(set);
        else layer->onTouchesEnded(set);
    }
}

void InputDispatcher::backKey(Scene& scene) {
    for (auto& n : topmostFirst(scene)) {
        auto* layer = dynamic_cast<Layer*>(n.get());
        // Checked as each layer is reached, so one that an earlier handler paused or stopped is
        // skipped.
        if (!layer || !layer->isKeypadEnabled() || !active(*n)) continue;
        layer->onKeyBackClicked();
    }
}

void InputDispatcher::text(const InputEvent& e) {
    auto node = focus_.lock();
    auto* target = dynamic_cast<TextInputTarget*>(node.get());
    if (!target || !node->isRunning()) return;
    switch (e.type) {
        case InputEvent::Type::Text: target->onTextInput(e.text); break;
        case InputEvent::Type::Backspace: target->onBackspace(); break;
        case InputEvent::Type::Enter: target->onReturnKey(); break;
        default: break;
    }
}

void InputDispatcher::setTextFocus(const std::shared_ptr<Node>& node) {
    auto old = focus_.lock();
    if (old == node) return;
    // Switched before the old node is told, so if it answers with clearTextFocus on itself, the
    // new focus stays.
    focus_ = node;
    if (auto* t = dynamic_cast<TextInputTarget*>(old.get())) t->onFocusLost();
}

void InputDispatcher::clearTextFocus(const Node* node) {
    auto cur = focus_.lock();
    // A null node clears whatever has the focus; otherwise only the current holder can give it up.
    if (!cur || (node && cur.get() != node)) return;
    // Reset first, so a nested call from onFocusLost finds no focus and returns.
    focus_.reset();
    if (auto* t = dynamic_cast<TextInputTarget*>(cur.get())) t->onFocusLost();
}

Node* InputDispatcher::getTextFocus() const { return focus_.lock().get(); }

void InputDispatcher::cancelAll() {
    // Owners are not told: the scene they belong to is going away or input is off.
    touches_.clear();
}

}  // namespace eng
