// Menus of image items: a menu claims (swallows) a touch that begins on one of its enabled,
// visible items and calls that item's callback when the touch ends on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.hpp"
#include "engine/node.hpp"
#include "engine/sprite.hpp"

namespace eng {

// An entry with an enabled flag, a pressed flag and a callback. It does no touch handling itself:
// a Menu calls selected(), unselected() and activate() on it.
class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;
    MenuItem();
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    // Overrides must call the base, since it keeps the flag that isSelected() reports.
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void activate();

protected:
    bool enabled_ = true;
    bool selected_ = false;
    Callback callback_;
};

// Build it with create(): the other methods rely on normal_ being set.
class MenuItemImage : public MenuItem {
public:
    // An empty `selected` name means there is no pressed picture; setSelectedImage() can add one
    // later.
    static std::shared_ptr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                 Callback callback = {});
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    Sprite* getNormalImage() const { return normal_.get(); }
    Sprite* getSelectedImage() const { return selectedSprite_.get(); }
    const std::string& getNormalFile() const { return normal_->getFileName(); }
    void selected() override;
    void unselected() override;

private:
    void refresh();
    // Also held in the child list, which draws them. selectedSprite_ is null while no pressed
    // picture is set.
    std::shared_ptr<Sprite> normal_, selectedSprite_;
};

class Menu : public Node, public TouchClaimer {
public:
    Menu();
    static std::shared_ptr<Menu> create(std::vector<std::shared_ptr<MenuItem>> items = {});
    // Disabling the menu during a touch does not end the selection, but the item is then not
    // activated on release.
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool enabled_ = true;
    // The item under the current touch. It is weak, so an item removed in mid-touch simply
    // expires.
    std::weak_ptr<Node> selected_;
};

}  // namespace eng
