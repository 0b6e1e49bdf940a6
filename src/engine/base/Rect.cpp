/*
 * Hit tests and union for axis-aligned rectangles, worked out from their min and max edges;
 * touching counts as a hit, and sizes are expected not to be negative.
 */
#include "engine/base/Rect.h"

#include <algorithm>

namespace engine {

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

bool Rect::intersectsCircle(const Vec2& centre, float radius) const {
    // Distance from the centre to the nearest point of the rectangle.
    float nx = std::clamp(centre.x, getMinX(), getMaxX());
    // For the rectangle (0, 0, 10, 10) and centre (13, 14) the nearest point is (10, 10), so 9 +
    // 16 = 25 and radius 5 just touches.
    float ny = std::clamp(centre.y, getMinY(), getMaxY());
    float dx = centre.x - nx, dy = centre.y - ny;
    return dx * dx + dy * dy <= radius * radius;
}

// An empty rectangle still counts as a point: a union with ZERO stretches to the origin.
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX());
    float minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX());
    float maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
