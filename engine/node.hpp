// The scene graph: Node and the basic containers Scene and Layer.
//
// A parent owns its children (shared_ptr). Timers and actions belong to their node and only run
// while the node is part of the running scene (or of the scene a transition leads into) and is not
// paused. A node that leaves the tree with clean-up drops its timers, actions and input listeners,
// so no callback ever reaches a node that is gone; it takes no new ones until it is added again.
// Misuse (a null child, removing a node that is not a child, timers or actions on a node that left
// its tree with clean-up) is refused with an error line naming the check's file and line.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/math.hpp"

namespace eng {

class Action;
class Renderer;
class Scene;
class Scheduler;
class Touch;

using ActionPtr = std::shared_ptr<Action>;

// The unqualified name of a member function given as a template argument, at compile time:
// memberName<&Game::SpeakSound>() is "SpeakSound" (read from the compiler's own spelling of the
// template argument, which GCC and Clang both write as "&Game::SpeakSound").
template <auto Member>
constexpr std::string_view memberName() {
    std::string_view f = __PRETTY_FUNCTION__;
    constexpr std::string_view key = "Member = ";
    const auto at = f.find(key);
    if (at == std::string_view::npos) return {};
    f.remove_prefix(at + key.size());
    f = f.substr(0, f.find_first_of(";]"));
    const auto scope = f.rfind("::");
    if (scope != std::string_view::npos) f.remove_prefix(scope + 2);
    return f;
}

namespace detail {
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...) noexcept> {
    using type = C;
};
}  // namespace detail

inline constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;
inline constexpr int kInvalidTag = -1;

struct DrawContext {
    Renderer& renderer;
};

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create();

    // --- tree ---------------------------------------------------------------------------------
    // Children are kept in drawing order: by local z-order, then by the order they were added.
    virtual void addChild(std::shared_ptr<Node> child, int localZOrder = 0, int tag = kInvalidTag);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    void reorderChild(Node* child, int localZOrder);
    Scene* getScene() const;
    // Index in the order a child was added (drawing order among equal z-orders).
    uint64_t getOrderOfArrival() const { return arrival_; }

    // --- geometry -----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // When set, the position places the node's lower-left corner instead of its anchor point;
    // scaling and rotation still turn about the anchor point. Scenes and layers work this way.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return size_; }

    void setScale(float s) { setScale(s, s); }
    virtual void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, positive turns clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    // Opacity 0..255. With cascading on, children are drawn with their own opacity multiplied by
    // this node's displayed opacity.
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    // The opacity the node is drawn with: its own times the cascading parents'.
    uint8_t getDisplayedOpacity() const;

    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    void setLocalZOrder(int z);
    int getLocalZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Transform from this node's space to its parent's.
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    // Returns false when the node is scaled to nothing (no point maps into it).
    bool getWorldToNodeTransform(AffineTransform& out) const;
    // World (scene) point into this node's space; a node scaled to 0 maps everything to a point
    // far away, so nothing hits it.
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // Content rectangle (0, 0, width, height) mapped into the parent's space.
    virtual Rect getBoundingBox() const;

    // --- actions --------------------------------------------------------------------------------
    Action* runAction(ActionPtr action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------------------------------
    // Timers are keyed by name per node; scheduling an existing name replaces it. interval 0 means
    // every frame. A timer fires `repeat + 1` times (kRepeatForever: endlessly), the first time
    // after `delay` (or after `interval` when delay is 0).
    using TimerCallback = std::function<void(float dt)>;
    void schedule(const std::string& name, TimerCallback callback, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& name, TimerCallback callback, float delay);
    void unschedule(const std::string& name);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& name) const;
    // Timers named after the member they call, which is written once: scheduleOnce<&Game::Speak>(1.5f)
    // calls Speak() (or Speak(dt)) in 1.5 s under the key "Speak", so logs, tests and unschedule
    // speak the method's own name and the key cannot drift from it.
    template <auto Member>
    void scheduleOnce(float delay) {
        scheduleOnce(std::string(memberKey<Member>()), memberCallback<Member>(), delay);
    }
    template <auto Member>
    void schedule(float interval = 0, unsigned repeat = kRepeatForever, float delay = 0) {
        schedule(std::string(memberKey<Member>()), memberCallback<Member>(), interval, repeat, delay);
    }
    template <auto Member>
    void unschedule() {
        unschedule(std::string(memberKey<Member>()));
    }
    template <auto Member>
    bool isScheduled() const {
        return isScheduled(std::string(memberKey<Member>()));
    }

    // Calls the virtual update(dt) every frame under the name "update".
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt) {}

    // Pausing stops this node's timers, actions and input (not its children's).
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return paused_; }
    // Part of a scene that has entered and not yet exited.
    bool isRunning() const { return running_; }
    // The scheduler of the running tree the node is part of; null outside one. The director hands
    // it to a scene as the scene enters, and a node entering a running parent takes its parent's.
    Scheduler* getScheduler() const { return scheduler_; }

    // --- life cycle -----------------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Drops timers and actions (calling each running action's stop), recursively.
    virtual void cleanup();

    // --- drawing --------------------------------------------------------------------------------
    // Draws children of negative z, then this node, then the others.
    virtual void visit(DrawContext& ctx, const AffineTransform& parentToWorld, uint8_t parentOpacity);
    virtual void draw(DrawContext& ctx, const AffineTransform& nodeToWorld, uint8_t opacity) {}

    // Internal: used by the scheduler and action manager.
    struct Internals;
    Internals& internals() { return *internals_; }
    const Internals& internals() const { return *internals_; }

protected:
    void setParent(Node* p) { parent_ = p; }

    template <auto Member>
    static constexpr std::string_view memberKey() {
        constexpr std::string_view name = memberName<Member>();
        static_assert(!name.empty(), "the compiler did not spell the member's name");
        return name;
    }
    template <auto Member>
    TimerCallback memberCallback() {
        using C = typename detail::MemberClass<decltype(Member)>::type;
        static_assert(std::is_base_of_v<Node, C>, "a timer calls a member of a node");
        C* self = static_cast<C*>(this);
        if constexpr (std::is_invocable_v<decltype(Member), C*, float>) {
            return [self](float dt) { (self->*Member)(dt); };
        } else {
            return [self](float) { (self->*Member)(); };
        }
    }
    void insertChild(std::shared_ptr<Node> child);

    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    int z_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool paused_ = false;

private:
    friend class Director;  // hands the scheduler to a scene that enters
    // Joins a running tree: takes its scheduler, then onEnter().
    void enterTree(Scheduler* scheduler);

    Node* parent_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    bool cleanedUp_ = false;  // left a running tree with its timers and actions dropped
    std::vector<std::shared_ptr<Node>> children_;
    uint64_t arrival_ = 0;
    std::unique_ptr<Internals> internals_;
};

using NodePtr = std::shared_ptr<Node>;

// A screen root. Its content size is the design size; it is placed at the origin.
class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create();
    // The name the event log reports when the scene enters: the class name of its first child
    // layer unless set explicitly.
    std::string sceneName() const;
    void setSceneName(std::string n) { sceneName_ = std::move(n); }

private:
    std::string sceneName_;
};

// A full-screen container that can take touches (multi-touch) and the back key.
class Layer : public Node {
public:
    Layer();
    static std::shared_ptr<Layer> create();

    void setTouchEnabled(bool on) { touchEnabled_ = on; }
    bool isTouchEnabled() const { return touchEnabled_; }
    // The back key (Escape on the desktop, the Android back key).
    void setKeypadEnabled(bool on) { keypadEnabled_ = on; }
    bool isKeypadEnabled() const { return keypadEnabled_; }

    // Touches that no menu claimed. Locations are in design coordinates (Touch::getLocation).
    virtual void onTouchesBegan(const std::vector<Touch*>& touches) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches) { onTouchesEnded(touches); }
    virtual void onKeyBackClicked() {}

private:
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
};

// Creates a node of type T with its two-phase init. T needs a constructor without arguments and a
// bool init(); returns nullptr when init fails.
template <class T, class... Args>
std::shared_ptr<T> createNode(Args&&... args) {
    auto n = std::make_shared<T>();
    if (!n->init(std::forward<Args>(args)...)) return nullptr;
    return n;
}

// A new scene holding one new layer made by T::create() (a screen's createScene()); nullptr when the
// layer cannot be made, which the director ignores.
template <class T>
std::shared_ptr<Scene> sceneWith() {
    auto layer = T::create();
    if (!layer) return nullptr;
    auto scene = Scene::create();
    scene->addChild(std::move(layer));
    return scene;
}

// Type name of a node without namespaces ("Main_Screen").
std::string nodeClassName(const Node& node);

}  // namespace eng
