// Touch and back-key dispatch.
//
// Two kinds of listener. Single-touch *swallowing* targets (menus, edit boxes) are asked first,
// topmost first; the first that claims a touch's begin owns the touch. Touches nobody claimed go
// to every touch-enabled layer of the running scene (multi-touch, not swallowed), topmost first.
// A touch's moves and end go to whoever took its begin. The back key goes to every layer whose
// back key is enabled, topmost first. Paused nodes and nodes outside the running scene get nothing.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/event_source.hpp"
#include "engine/math.hpp"
#include "engine/node.hpp"

namespace eng {

class Layer;

class Touch {
public:
    Touch(int id, Vec2 location) : id_(id), location_(location), previous_(location), start_(location) {}
    int getID() const { return id_; }
    // Design coordinates (origin lower-left, y up).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

// Implemented by nodes that take single touches and swallow them (Menu, EditBox).
class TouchClaimer {
public:
    virtual ~TouchClaimer() = default;
    // Return true to own the touch (its moves and end then come here, and layers never see it).
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* touch) {}
    virtual void onTouchEnded(Touch* touch) {}
    virtual void onTouchCancelled(Touch* touch) { onTouchEnded(touch); }
};

// Implemented by the node that holds the keyboard focus (an edit box being edited).
class TextInputTarget {
public:
    virtual ~TextInputTarget() = default;
    virtual void onTextInput(const std::string& utf8) = 0;
    virtual void onBackspace() = 0;
    // The return key. (Not onEnter: the target is a Node too, whose onEnter means entering the scene.)
    virtual void onReturnKey() = 0;
    // Focus taken away (another box, a touch elsewhere, the scene left).
    virtual void onFocusLost() {}
};

class InputDispatcher {
public:
    // Converts and dispatches one event for the given scene. Touch events carry design
    // coordinates here (the director converts window pixels before calling).
    void touchDown(Scene& scene, int id, Vec2 location);
    void touchMove(int id, Vec2 location);
    void touchUp(int id, Vec2 location, bool cancelled = false);
    void backKey(Scene& scene);
    void text(const InputEvent& e);

    // Keyboard focus for text input; the node must also implement TextInputTarget.
    void setTextFocus(const std::shared_ptr<Node>& node);
    void clearTextFocus(const Node* node);
    Node* getTextFocus() const;

    // Drops every touch in progress (a transition starts, the scene changes).
    void cancelAll();

private:
    struct Active {
        std::unique_ptr<Touch> touch;
        std::weak_ptr<Node> claimer;               // the swallowing owner, if any
        std::vector<std::weak_ptr<Node>> layers;   // layers that saw its begin
    };
    std::map<int, Active> touches_;
    std::weak_ptr<Node> focus_;
};

// Nodes in visiting (drawing) order, topmost last. Only running, visible-or-not nodes of `root`.
void collectInDrawOrder(Node& root, std::vector<Node*>& out);

}  // namespace eng
