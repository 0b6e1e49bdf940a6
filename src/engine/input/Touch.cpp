/*
 * Creates touches and moves them, keeping the previous GL point so that getDelta() covers just the
 * last move.
 */
#include "engine/input/Touch.h"

#include <new>

namespace engine {

Touch* Touch::create(int id, const Vec2& viewPoint, const Vec2& glPoint) {
    auto* touch = new (std::nothrow) Touch();
    if (!touch) return nullptr;
    touch->id_ = id;
    touch->location_ = touch->previous_ = touch->start_ = glPoint;
    touch->locationInView_ = viewPoint;
    touch->autorelease();
    return touch;
}

void Touch::moveTo(const Vec2& viewPoint, const Vec2& glPoint) {
    // Must run before location_ changes, or getDelta() would be zero.
    previous_ = location_;
    location_ = glPoint;
    locationInView_ = viewPoint;
}

}  // namespace engine
