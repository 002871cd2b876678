/*
 * Tracks one pressed item from the start of a touch to its end. onTouchBegan() finds the item
 * under the finger and remembers it in selected_, onTouchMoved() shifts the selection as the
 * finger enters or leaves items, and onTouchEnded() activates whichever item is selected then.
 * Image items mirror their selected state by switching between two child sprites.
 */
#include "engine/menu.hpp"

namespace eng {

MenuItem::MenuItem() {
    anchor_ = {0.5f, 0.5f};
    // Fading the item fades the images it holds as children.
    cascadeOpacity_ = true;
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        auto cb = callback_;  // the callback may replace it
        cb(this);
    }
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normal, const std::string& selected,
                                                     Callback callback) {
    auto item = std::make_shared<MenuItemImage>();
    item->normal_ = Sprite::create(normal);
    // Both images sit with their lower-left corner on the item's origin, so switching between them
    // does not shift the picture.
    item->normal_->setAnchorPoint({0, 0});
    item->addChild(item->normal_);
    if (!selected.empty()) {
        item->selectedSprite_ = Sprite::create(selected);
        item->selectedSprite_->setAnchorPoint({0, 0});
        item->addChild(item->selectedSprite_);
    }
    item->callback_ = std::move(callback);
    item->refresh();
    return item;
}

void MenuItemImage::setNormalImage(const std::string& file) {
    normal_->setTexture(file);
    refresh();
}

void MenuItemImage::setSelectedImage(const std::string& file) {
    if (!selectedSprite_) {
        selectedSprite_ = Sprite::create(file);
        selectedSprite_->setAnchorPoint({0, 0});
        addChild(selectedSprite_);
    } else {
        selectedSprite_->setTexture(file);
    }
    refresh();
}

void MenuItemImage::selected() {
    MenuItem::selected();
    refresh();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    refresh();
}

void MenuItemImage::refresh() {
    // The normal image alone sets the size, and so the touch area, even while the selected image
    // shows.
    setContentSize(normal_->getContentSize());
    // Without a selected image the normal one stays visible while pressed.
    bool showSelected = selected_ && selectedSprite_;
    normal_->setVisible(!showSelected);
    if (selectedSprite_) selectedSprite_->setVisible(showSelected);
}

Menu::Menu() {
    ignoreAnchor_ = true;
    anchor_ = {0.5f, 0.5f};
    cascadeOpacity_ = true;
}

std::shared_ptr<Menu> Menu::create(std::vector<std::shared_ptr<MenuItem>> items) {
    auto m = std::make_shared<Menu>();
    for (auto& i : items)
        if (i) m->addChild(i);
    return m;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const auto& kids = getChildren();
    // Children are kept in drawing order, so walking backwards finds the topmost of overlapping
    // items first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(touch->getLocation());
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    if (!enabled_ || !isRunning() || isPaused()) return false;
    // An invisible ancestor hides the menu too; itemForTouch() checks just the items' own flags.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    item->selected();
    selected_ = item->weak_from_this();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    MenuItem* now = itemForTouch(touch);
    auto old = std::dynamic_pointer_cast<MenuItem>(selected_.lock());
    // Nothing changes while the finger stays on the same item or stays off all items. Sliding off
    // deselects, and sliding back selects again.
    if (old.get() == now) return;
    if (old) old->unselected();
    if (now) now->selected();
    selected_ = now ? now->weak_from_this() : std::weak_ptr<Node>();
}

void Menu::onTouchEnded(Touch* touch) {
    auto item = std::dynamic_pointer_cast<MenuItem>(selected_.lock());
    selected_.reset();
    if (!item) return;
    // Deselected first, so the callback already sees the item in its normal state. The local
    // shared_ptr keeps the item alive should the callback remove it from the menu.
    item->unselected();
    if (enabled_ && item->isEnabled()) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
    if (auto item = std::dynamic_pointer_cast<MenuItem>(selected_.lock())) item->unselected();
    selected_.reset();
}

}  // namespace eng
