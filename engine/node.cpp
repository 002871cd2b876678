/*
 * Implements the scene tree: child order, transforms, actions, timers, life cycle and drawing. A
 * parent owns its children through shared_ptr, and a child points back with a raw pointer that is
 * cleared when the two part. Entering a running tree hands the scheduler down from parent to child
 * and registers what was set up earlier; leaving it takes the scheduler away again. Actions and
 * timers removed by name, tag or pointer are first marked as removed, so that code walking the
 * lists is not disturbed. Drawing passes the world transform and the opacity down in one walk over
 * the sorted children.
 */
#include "engine/node.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/action.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/scheduler.hpp"

namespace eng {
namespace {
// Numbers children in the order they were added or reordered, across all nodes, to break ties
// between equal z values.
uint64_t g_arrival = 0;
// One counter for actions and timers alike, so their stamps can be compared with each other.
uint64_t g_stamp = 0;
}  // namespace

uint64_t Node::Internals::nextStamp() { return ++g_stamp; }
uint64_t Node::Internals::lastStamp() { return g_stamp; }

Node::Node() : internals_(std::make_unique<Internals>()) {}

Node::~Node() {
    // Children held elsewhere may outlive this node and must not keep a dangling parent pointer.
    for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<Node> Node::create() { return std::make_shared<Node>(); }

// --- tree ---------------------------------------------------------------------------------------

void Node::insertChild(std::shared_ptr<Node> child) {
    // Keep drawing order: by z, then by arrival (a new child goes after its equals).
    auto it = std::upper_bound(children_.begin(), children_.end(), child,
                               [](const std::shared_ptr<Node>& a, const std::shared_ptr<Node>& b) {
                                   // With children at z 0, 0 and 1, a new child at z 0 lands
                                   // third, after its equals and below the one at z 1.
                                   if (a->z_ != b->z_) return a->z_ < b->z_;
                                   return a->arrival_ < b->arrival_;
                               });
    children_.insert(it, std::move(child));
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder, int tag) {
    ENG_FAIL_IF(!child, "node", "addChild: the child is null");
    ENG_FAIL_IF(child.get() == this, "node", "addChild: a %s cannot be its own child", nodeClassName(*this).c_str());
    if (child->parent_) {
        ENG_LOGW("node", "addChild: the node already has a parent; it is moved");
        // Moved without clean-up, so its actions and timers survive the change of parent.
        child->removeFromParent(false);
    }
    child->z_ = localZOrder;
    if (tag != kInvalidTag) child->tag_ = tag;
    // Set before insertChild(), which sorts by z and arrival.
    child->arrival_ = ++g_arrival;
    child->parent_ = this;
    Node* raw = child.get();
    insertChild(std::move(child));
    // `child` has been moved from, hence the raw pointer. The node enters after it is linked in,
    // so its onEnter() can already reach its parent. Under a parent that is not running it waits
    // for the parent's own onEnter().
    if (running_) raw->enterTree(scheduler_);
}

void Node::removeChild(Node* child, bool cleanup) {
    ENG_FAIL_IF(!child, "node", "removeChild: the child is null");
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    ENG_FAIL_IF(it == children_.end(), "node", "removeChild: the %s is not a child of this %s",
                nodeClassName(*child).c_str(), nodeClassName(*this).c_str());
    std::shared_ptr<Node> keep = *it;  // alive until we are done with it
    children_.erase(it);
    // Exit comes before clean-up, and parent_ is cleared last, so overrides of either can still
    // reach the parent although the child has already left its list.
    if (keep->running_) keep->onExit();
    if (cleanup) keep->cleanup();
    keep->parent_ = nullptr;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // The list is taken out first, so exit handlers see a node without children, and a child they
    // add stays in the tree.
    auto old = std::move(children_);
    children_.clear();
    for (auto& c : old) {
        if (c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
    }
}

Node* Node::getChildByTag(int tag) const {
    for (auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

void Node::reorderChild(Node* child, int localZOrder) {
    ENG_FAIL_IF(!child, "node", "reorderChild: the child is null");
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    ENG_FAIL_IF(it == children_.end(), "node", "reorderChild: the %s is not a child of this %s",
                nodeClassName(*child).c_str(), nodeClassName(*this).c_str());
    std::shared_ptr<Node> keep = *it;
    children_.erase(it);
    keep->z_ = localZOrder;
    // A fresh arrival number puts the child after its equals, even when its z does not change.
    keep->arrival_ = ++g_arrival;
    insertChild(std::move(keep));
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        z_ = z;
    }
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // Null when the topmost node is not a Scene, as in a tree that is not yet attached to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- geometry -------------------------------------------------------------------------------------

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
void Node::setContentSize(const Size& s) { size_ = s; }
void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}
void Node::setRotation(float degrees) { rotation_ = degrees; }

uint8_t Node::getDisplayedOpacity() const {
    float o = opacity_ / 255.0f;
    for (const Node* p = parent_; p; p = p->parent_) {
        // The first ancestor that does not cascade ends the chain, and its own opacity is left
        // out. A node at 128 under a cascading parent at 128 shows at 64.
        if (!p->cascadeOpacity_) break;
        o *= p->opacity_ / 255.0f;
    }
    return static_cast<uint8_t>(std::lround(o * 255.0f));
}

AffineTransform Node::getNodeToParentTransform() const {
    // Scale, then rotate (clockwise for positive degrees with y up), about the anchor point.
    float r = -degToRad(rotation_);
    // The angle is negated because the plain matrix turns counter-clockwise with y up. At 90
    // degrees c is 0 and s is -1, so (1, 0) maps to (0, -1): right becomes down.
    float c = std::cos(r), s = std::sin(r);
    AffineTransform t{c * scaleX_, s * scaleX_, -s * scaleY_, c * scaleY_, 0, 0};
    Vec2 ap = getAnchorPointInPoints();
    Vec2 pos = position_;
    // Shifts the node so that, unscaled and unrotated, its lower-left corner sits on the position;
    // scaling and rotation still work about the anchor.
    if (ignoreAnchor_) pos += ap;
    // Picks the translation that puts the anchor on `pos`. With anchor point (50, 25), scale 2 and
    // position (200, 100) the offset is (100, 50), so the translation is (100, 50) and the anchor
    // maps to (200, 100).
    Vec2 off = t.applyVector(ap);
    t.tx = pos.x - off.x;
    t.ty = pos.y - off.y;
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Goes from the node outwards: each step appends the next ancestor's transform after those
    // already applied.
    for (const Node* p = parent_; p; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

bool Node::getWorldToNodeTransform(AffineTransform& out) const { return getNodeToWorldTransform().invert(out); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    AffineTransform inv;
    // A node scaled to 0 has no inverse. The far-off point makes hit tests against its rectangle
    // miss.
    if (!getWorldToNodeTransform(inv)) return {-1e30f, -1e30f};
    return inv.apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    // The node's own content rectangle in its parent's coordinates; children that stick out are
    // not included.
    return getNodeToParentTransform().applyRect(Rect(0, 0, size_.width, size_.height));
}

// --- actions --------------------------------------------------------------------------------------

Action* Node::runAction(ActionPtr action) {
    if (!action) return nullptr;
    ENG_FAIL_IF_V(cleanedUp_, nullptr, "node", "runAction: the %s has left the tree and was cleaned up",
                  nodeClassName(*this).c_str());
    auto& in = *internals_;
    // Stored before it starts, so code that runs during the start already finds the action by tag.
    in.actions.push_back({action, Internals::nextStamp(), false});
    // Outside a running tree the action waits; the node registers it when it enters.
    if (scheduler_) scheduler_->addActionNode(*this);
    action->startWithTarget(this);
    return action.get();
}

void Node::stopAllActions() {
    auto& in = *internals_;
    // Stop in start order; an action's stop may start or stop others, so walk by index.
    for (size_t i = 0; i < in.actions.size(); ++i) {
        if (in.actions[i].removed) continue;
        // Marked before stop() runs, so a nested call from inside stop() skips this entry. Actions
        // started by a stop are appended and then stopped by this same loop.
        in.actions[i].removed = true;
        ActionPtr a = in.actions[i].action;
        if (a->isRunning()) a->stop();
    }
    // While the list is being iterated, entries stay in place, merely marked.
    if (in.actionIterating == 0) in.actions.clear();
}

void Node::stopAction(Action* action) {
    auto& in = *internals_;
    for (auto& e : in.actions) {
        if (e.removed || e.action.get() != action) continue;
        e.removed = true;
        // Stopping may change the list and invalidate `e`, so the action is held by its own
        // pointer and the loop ends right afterwards.
        ActionPtr keep = e.action;
        if (keep->isRunning()) keep->stop();
        break;
    }
    if (in.actionIterating == 0)
        std::erase_if(in.actions, [](const Internals::ActionEntry& e) { return e.removed; });
}

void Node::stopActionByTag(int tag) {
    for (auto& e : internals_->actions) {
        if (!e.removed && e.action->getTag() == tag) {
            stopAction(e.action.get());
            return;
        }
    }
}

Action* Node::getActionByTag(int tag) const {
    for (auto& e : internals_->actions)
        if (!e.removed && e.action->getTag() == tag) return e.action.get();
    return nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    size_t n = 0;
    for (auto& e : internals_->actions)
        if (!e.removed) ++n;
    return n;
}

// --- scheduling -----------------------------------------------------------------------------------

void Node::schedule(const std::string& name, TimerCallback callback, float interval, unsigned repeat, float delay) {
    // A node that left its tree with clean-up never runs again unless it is added anew.
    ENG_FAIL_IF(cleanedUp_, "node", "schedule \"%s\": the %s has left the tree and was cleaned up", name.c_str(),
                nodeClassName(*this).c_str());
    auto& in = *internals_;
    for (auto& t : in.timers) {
        if (!t->removed && t->name == name) t->removed = true;  // replaced
    }
    std::erase_if(in.timers, [](auto& t) { return t->removed; });
    auto t = std::make_shared<Internals::Timer>();
    t->name = name;
    t->callback = std::move(callback);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    // A positive delay replaces the first interval: interval 0.5 with delay 2 starts the countdown
    // at 2, while without a delay it starts at 0.5.
    t->remaining = delay > 0 ? delay : t->interval;
    t->seq = Internals::nextStamp();
    // A timer counts as per-frame if it has no interval, no delay and no repeat limit.
    t->perFrame = t->interval <= 0 && delay <= 0 && repeat == kRepeatForever;
    in.timers.push_back(std::move(t));
    // Outside a running tree the timer waits; the node registers it when it enters.
    if (scheduler_) scheduler_->addTimerNode(*this);
}

void Node::scheduleOnce(const std::string& name, TimerCallback callback, float delay) {
    // Shares the names of schedule(), so it replaces a timer of the same name and unschedule() can
    // cancel it.
    schedule(name, std::move(callback), 0, 0, delay);
}

void Node::unschedule(const std::string& name) {
    // The timer is just marked here; schedule() erases marked ones on its next call.
    for (auto& t : internals_->timers)
        if (t->name == name) t->removed = true;
}

void Node::unscheduleAllCallbacks() {
    for (auto& t : internals_->timers) t->removed = true;
}

bool Node::isScheduled(const std::string& name) const {
    for (auto& t : internals_->timers)
        if (!t->removed && t->name == name) return true;
    return false;
}

void Node::scheduleUpdate() {
    // An ordinary timer named "update": calling this twice leaves one timer, and scheduling
    // another callback under that name replaces it.
    schedule("update", [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { unschedule("update"); }

// Sets the flag of this node alone; its children keep their own.
void Node::pause() { paused_ = true; }
void Node::resume() { paused_ = false; }

// --- life cycle -----------------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    cleanedUp_ = false;
    // Timers and actions set up while the node was outside a running tree register now.
    auto& in = *internals_;
    if (scheduler_) {
        if (!in.actions.empty()) scheduler_->addActionNode(*this);
        if (!in.timers.empty()) scheduler_->addTimerNode(*this);
    }
    // Children added during onEnter are entered by addChild itself; walk a copy.
    auto kids = children_;
    for (auto& c : kids) {
        // An earlier sibling's onEnter() may have removed this child or already caused it to
        // enter.
        if (c->parent_ != this || c->running_) continue;
        c->enterTree(scheduler_);
    }
}

void Node::enterTree(Scheduler* scheduler) {
    // Set before onEnter, so that an override may schedule before it calls the base.
    scheduler_ = scheduler;
    // Also reset before onEnter(), because runAction() and schedule() refuse a node marked as
    // cleaned up.
    cleanedUp_ = false;
    onEnter();
}

// Actions and timers are kept, so a node removed without clean-up registers them again when it
// next enters. Children exit before this node lets go of its scheduler, and the copy lets their
// handlers change the child list.
void Node::onExit() {
    running_ = false;
    auto kids = children_;
    for (auto& c : kids)
        if (c->running_) c->onExit();
    scheduler_ = nullptr;
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    // From here on runAction() and schedule() refuse the node until it enters a tree again.
    cleanedUp_ = true;
    auto kids = children_;
    for (auto& c : kids) c->cleanup();
}

// --- drawing --------------------------------------------------------------------------------------

void Node::visit(DrawContext& ctx, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    // Skips the whole subtree, not just this node.
    if (!visible_) return;
    AffineTransform world = getNodeToParentTransform().concat(parentToWorld);
    // Adding 127 rounds to the nearest value: 10 and 20 give 327 / 255 = 1, where plain division
    // would give 0.
    uint8_t displayed = static_cast<uint8_t>((opacity_ * parentOpacity + 127) / 255);
    // A node that does not cascade passes full opacity on, so its children show at their own.
    uint8_t forChildren = cascadeOpacity_ ? displayed : 255;
    size_t i = 0;
    // Relies on the children being sorted by z: those below 0 come first and are drawn behind this
    // node, the others over it.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(ctx, world, forChildren);
    draw(ctx, world, displayed);
    for (; i < children_.size(); ++i) children_[i]->visit(ctx, world, forChildren);
}

// --- Scene, Layer (their constructors, which take the design size, are in scene.cpp) --------------

std::shared_ptr<Scene> Scene::create() { return std::make_shared<Scene>(); }

std::string Scene::sceneName() const {
    // An explicit name wins, then the class of the first Layer child, then the class of the first
    // child, and "Scene" for an empty scene.
    if (!sceneName_.empty()) return sceneName_;
    for (auto& c : getChildren())
        if (dynamic_cast<Layer*>(c.get())) return nodeClassName(*c);
    return getChildren().empty() ? "Scene" : nodeClassName(*getChildren().front());
}

std::shared_ptr<Layer> Layer::create() { return std::make_shared<Layer>(); }

std::string nodeClassName(const Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The demangled text is allocated with malloc and belongs to the caller; it has been copied
    // into `name` by now, and freeing null does nothing.
    std::free(demangled);
    auto pos = name.rfind("::");
    // Drops the namespaces: "eng::Label" becomes "Label".
    if (pos != std::string::npos) name = name.substr(pos + 2);
    return name;
}

}  // namespace eng
