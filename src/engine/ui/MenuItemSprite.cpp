/*
 * Shows one of two child sprites according to the pressed state. Both setters swap the stored
 * sprite, hand the new one to adopt and end in updateImages, which alone decides visibility. The
 * item holds its own reference to each sprite beside the child list's.
 */
#include "engine/ui/MenuItemSprite.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

MenuItemSprite* MenuItemSprite::create(Sprite* normal, Sprite* selected, Callback callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (!item || !item->initWithSprites(normal, selected, std::move(callback))) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

MenuItemSprite::~MenuItemSprite() {
    if (normal_) normal_->release();
    if (selected_) selected_->release();
}

bool MenuItemSprite::initWithSprites(Sprite* normal, Sprite* selected, Callback callback) {
    if (!MenuItem::init()) return false;
    setCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    return true;
}

void MenuItemSprite::adopt(Sprite* image) {
    image->retain();
    // A bottom-left anchor at zero lines the sprite up with the item's content rectangle.
    image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    image->setPosition(Vec2::ZERO);
    addChild(image);
    image->updateDisplayedOpacity(getDisplayedOpacity());
}

void MenuItemSprite::setNormalImage(Sprite* image) {
    // Setting the same sprite again must stop here, or the steps below could release it for the
    // last time before adopting it.
    if (!image || image == normal_) return;
    // One sprite in both slots would be shown and hidden by the same updateImages call.
    if (image == selected_) {
        log("MenuItemSprite: one sprite cannot be both images; kept the old normal image");
        return;
    }
    if (normal_) {
        removeChild(normal_, true);
        normal_->release();
    }
    normal_ = image;
    adopt(image);
    setContentSize(image->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Sprite* image) {
    if (image == selected_) return;
    if (image && image == normal_) {
        log("MenuItemSprite: one sprite cannot be both images; kept the old selected image");
        return;
    }
    if (selected_) {
        removeChild(selected_, true);
        selected_->release();
    }
    selected_ = image;
    if (image) adopt(image);
    // Called for null too, so that removing the selected sprite during a press brings the normal
    // one back.
    updateImages();
}

void MenuItemSprite::selected() {
    // The base call comes first because updateImages reads the flag it sets.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::updateImages() {
    bool showSelected = isSelected() && selected_;
    if (normal_) normal_->setVisible(!showSelected);
    if (selected_) selected_->setVisible(showSelected);
}

}  // namespace engine
