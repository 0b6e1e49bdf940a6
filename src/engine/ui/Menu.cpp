/*
 * Follows one touch from press to release over the menu's child items and activates the pressed
 * item if the finger lifts on it. The listener made in initWithArray is registered in onEnter and
 * removed in onExit, and passes its events to the touch methods. pressedItem_ is the item the
 * touch began on and is retained; selectedItem_ is either that same item or null, when the finger
 * has slid off. letGo ends a press on every path.
 */
#include "engine/ui/Menu.h"

#include <new>

#include "engine/scene/Director.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/input/Touch.h"

namespace engine {

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (!menu || !menu->initWithArray(items)) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

Menu::~Menu() {
    if (pressedItem_) pressedItem_->release();
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    setPosition(Vec2::ZERO);
    setCascadeOpacityEnabled(true);
    listener_ = EventListenerTouchOneByOne::create();
    if (!listener_) return false;
    listener_->retain();
    listener_->setSwallowTouches(true);
    // The lambdas hold a bare pointer to the menu, so the listener has to be unregistered before
    // the menu is gone; the destructor does so as well as onExit.
    listener_->onTouchBegan = [this](Touch* touch, Event*) { return touchBegan(touch); };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { touchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { touchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { touchCancelled(touch); };
    for (MenuItem* item : items)
        if (item) addChild(item);
    return true;
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) letGo();
}

void Menu::onEnter() {
    Layer::onEnter();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    // Done first, since no end event will arrive once the listener is removed.
    letGo();
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    Layer::onExit();
}

bool Menu::isShownWithAncestors() const {
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // top-most first
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A hidden or disabled item is passed over, so an item beneath it can still be hit.
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    if (trackedTouch_ || !enabled_ || !isShownWithAncestors()) return false;
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) return false;
    trackedTouch_ = touch;
    item->retain();
    pressedItem_ = item;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (touch != trackedTouch_) return;
    // Compared with the pressed item only: sliding onto another item selects nothing, and sliding
    // back selects the first one again.
    bool over = itemAt(touch->getLocation()) == pressedItem_;
    if (over && !selectedItem_) {
        selectedItem_ = pressedItem_;
        selectedItem_->selected();
    } else if (!over && selectedItem_) {
        selectedItem_->unselected();
        selectedItem_ = nullptr;
    }
}

void Menu::touchEnded(Touch* touch) {
    if (touch != trackedTouch_) return;
    MenuItem* item = pressedItem_;
    bool over = enabled_ && isShownWithAncestors() && itemAt(touch->getLocation()) == item;
    // letGo drops the menu's reference, so this one keeps the item alive through its call-back.
    // Letting go first also means the call-back finds no press in progress.
    item->retain();
    letGo();
    if (over) item->activate();
    item->release();
}

void Menu::touchCancelled(Touch* touch) {
    if (touch == trackedTouch_) letGo();
}

void Menu::letGo() {
    // Comes before the release, which may drop the last reference to the same item. With no press
    // held, letGo changes nothing.
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    if (pressedItem_) pressedItem_->release();
    pressedItem_ = nullptr;
    trackedTouch_ = nullptr;
}

}  // namespace engine
