/*
 * Runs an item's call-back and tests whether a touch point hits it.
 */
#include "engine/ui/MenuItem.h"

namespace engine {

bool MenuItem::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    Callback callback = callback_;  // the call-back may replace itself
    callback(this);
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    // The point is converted to the item's own space, where the rectangle starts at zero.
    return Rect(Vec2::ZERO, getContentSize()).containsPoint(convertToNodeSpace(worldPoint));
}

}  // namespace engine
