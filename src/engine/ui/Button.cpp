/*
 * Turns one touch at a time into a pressed look and, on release, a click. touchBegan claims the
 * touch, touchMoved refreshes the look, and touchEnded and touchCancelled both finish in endTouch.
 * If the enclosing scroll view accepts the touch too, its moves and its end are passed on to that
 * view. After abandonPress the touch is still tracked and forwarded, but its release no longer
 * clicks.
 */
#include "engine/ui/Button.h"

#include <new>

#include "engine/ui/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"

namespace engine {

Button* Button::create(const std::string& normalImage, const std::string& pressedImage) {
    auto* button = new (std::nothrow) Button();
    if (!button || !button->init()) {
        delete button;
        return nullptr;
    }
    button->loadTextures(normalImage, pressedImage);
    button->autorelease();
    return button;
}

Button::~Button() {
    if (forwardTo_) forwardTo_->release();
    if (normal_) normal_->release();
    if (pressed_) pressed_->release();
}

bool Button::init() {
    if (!Widget::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    return true;
}

// The slot keeps its own reference beside the child list's, so the pointer stays valid until it is
// released here or in the destructor.
void Button::setImage(Sprite*& slot, const std::string& fileName) {
    if (slot) {
        removeChild(slot, true);
        slot->release();
        slot = nullptr;
    }
    if (fileName.empty()) return;
    slot = Sprite::create(fileName);
    if (!slot) return;
    slot->retain();
    slot->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    slot->setPosition(Vec2::ZERO);
    addChild(slot);
    slot->updateDisplayedOpacity(getDisplayedOpacity());
}

void Button::loadTextures(const std::string& normalImage, const std::string& pressedImage) {
    loadTextureNormal(normalImage);
    loadTexturePressed(pressedImage);
}

void Button::loadTextureNormal(const std::string& normalImage) {
    setImage(normal_, normalImage);
    setContentSize(normal_ ? normal_->getContentSize() : Size::ZERO);
    // The state does not change here, so the zoom is left alone and only the visibility of the new
    // sprite is set.
    setHighlighted(highlighted_);
}

void Button::loadTexturePressed(const std::string& pressedImage) {
    setImage(pressed_, pressedImage);
    setHighlighted(highlighted_);
}

void Button::setHighlighted(bool on) {
    if (on != highlighted_) {
        highlighted_ = on;
        if (on && pressedActionEnabled_ && zoomScale_ != 0.0f) {
            restScaleX_ = getScaleX();
            restScaleY_ = getScaleY();
            // With a rest scale of 2 and a zoom of 0.1 the button grows to 2.2. Release restores
            // the saved scale instead of dividing, so changing the zoom during a press does no
            // harm.
            setScale(restScaleX_ * (1.0f + zoomScale_), restScaleY_ * (1.0f + zoomScale_));
            zoomed_ = true;
        } else if (!on && zoomed_) {
            setScale(restScaleX_, restScaleY_);
            zoomed_ = false;
        }
    }
    bool showPressed = highlighted_ && pressed_;
    if (normal_) normal_->setVisible(!showPressed);
    if (pressed_) pressed_->setVisible(showPressed);
}

bool Button::touchBegan(Touch* touch) {
    Vec2 at = touch->getLocation();
    if (trackedTouch_ || !isReachableAt(at) || !hitTest(at)) return false;
    trackedTouch_ = touch;
    armed_ = true;
    setHighlighted(true);
    ScrollView* view = getEnclosingScrollView();
    if (view && view->childTouchBegan(this, touch)) {
        forwardTo_ = view;
        view->retain();
    }
    return true;
}

void Button::touchMoved(Touch* touch) {
    if (touch != trackedTouch_) return;
    if (forwardTo_) forwardTo_->childTouchMoved(this, touch);
    // Tested after the forward, so a press abandoned during that call is not highlighted again by
    // the same move.
    if (!armed_) return;
    Vec2 at = touch->getLocation();
    setHighlighted(isReachableAt(at) && hitTest(at));
}

void Button::touchEnded(Touch* touch) { endTouch(touch, false); }

void Button::touchCancelled(Touch* touch) { endTouch(touch, true); }

void Button::endTouch(Touch* touch, bool cancelled) {
    if (touch != trackedTouch_) return;
    Vec2 at = touch->getLocation();
    // Decided before the reset below clears armed_.
    bool click = !cancelled && armed_ && isEnabled() && isTouchEnabled() && isReachableAt(at) && hitTest(at);
    ScrollView* view = forwardTo_;
    // The fields are cleared before any outside call, so a nested call finds no touch in progress;
    // the local pointer takes over the reference made in touchBegan.
    forwardTo_ = nullptr;
    trackedTouch_ = nullptr;
    armed_ = false;
    setHighlighted(false);
    if (view) {
        view->childTouchEnded(this, touch);
        view->release();
    }
    // Runs last: no member is used once the call-back returns.
    if (click && click_) {
        ClickCallback callback = click_;  // the call-back may replace itself
        callback(this);
    }
}

void Button::abandonPress() {
    armed_ = false;
    setHighlighted(false);
}

void Button::dropTouch() {
    Touch* touch = trackedTouch_;
    ScrollView* view = forwardTo_;
    forwardTo_ = nullptr;
    trackedTouch_ = nullptr;
    abandonPress();
    if (view) {
        view->childTouchEnded(this, touch);
        view->release();
    }
}

}  // namespace engine
