// Rect: an axis-aligned rectangle, origin at its bottom-left corner.
#pragma once
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    /// True when p lies inside or on the edge.
    bool containsPoint(const Vec2& p) const;
    /// True when the two rectangles overlap or touch.
    bool intersectsRect(const Rect& r) const;
    /// True when the circle (centre, radius) overlaps the rectangle.
    bool intersectsCircle(const Vec2& centre, float radius) const;
    /// The smallest rectangle holding both.
    Rect unionWithRect(const Rect& r) const;

    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static const Rect ZERO;
};

inline constexpr Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
