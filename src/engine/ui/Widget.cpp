/*
 * Ties one touch listener to a node's time in the scene. init builds the listener and routes its
 * callbacks to the virtual hooks, onEnter registers it and onExit removes it. The enabled flags
 * are tested only when a touch begins, so switching either off calls dropTouch to let the subclass
 * end a touch already claimed.
 */
#include "engine/ui/Widget.h"

#include "engine/scene/Director.h"
#include "engine/input/EventListenerTouchOneByOne.h"
#include "engine/ui/ScrollView.h"
#include "engine/input/Touch.h"

namespace engine {

Widget::~Widget() {
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

bool Widget::init() {
    if (!Node::init()) return false;
    listener_ = EventListenerTouchOneByOne::create();
    if (!listener_) return false;
    // Kept for the widget's whole life, so the same listener can be registered again after an exit
    // and a new enter.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* touch, Event*) {
        return enabled_ && touchEnabled_ && touchBegan(touch);
    };
    listener_->onTouchMoved = [this](Touch* touch, Event*) { touchMoved(touch); };
    listener_->onTouchEnded = [this](Touch* touch, Event*) { touchEnded(touch); };
    listener_->onTouchCancelled = [this](Touch* touch, Event*) { touchCancelled(touch); };
    return true;
}

void Widget::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled) dropTouch();
}

void Widget::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) return;
    touchEnabled_ = enabled;
    if (!enabled) dropTouch();
}

void Widget::setSwallowTouches(bool swallow) {
    if (listener_) listener_->setSwallowTouches(swallow);
}

bool Widget::isSwallowTouches() const { return listener_ && listener_->isSwallowTouches(); }

bool Widget::hitTest(const Vec2& worldPoint) const {
    // Testing in node space lets the plain rectangle hold for a moved or scaled widget.
    Vec2 p = convertToNodeSpace(worldPoint);
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(p);
}

bool Widget::isReachableAt(const Vec2& worldPoint) const {
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        // The widget's own visibility counts, but a scroll view is not tested against its own
        // flags and rectangle here.
        if (node == this) continue;
        if (auto* view = dynamic_cast<const ScrollView*>(node)) {
            if (!view->isEnabled() || !view->isTouchEnabled()) return false;
            if (view->isClippingEnabled() && !view->containsWorldPoint(worldPoint)) return false;
        }
    }
    return true;
}

ScrollView* Widget::getEnclosingScrollView() const {
    // The search starts at the parent, so a scroll view never finds itself.
    for (Node* node = getParent(); node; node = node->getParent())
        if (auto* view = dynamic_cast<ScrollView*>(node)) return view;
    return nullptr;
}

void Widget::onEnter() {
    Node::onEnter();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Widget::onExit() {
    // The touch is dropped while the widget is still registered and in the scene.
    dropTouch();
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    Node::onExit();
}

}  // namespace engine
