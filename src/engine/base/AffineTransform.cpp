/*
 * Boxes, composes, inverts and builds 2D affine maps. In the six floats, (a, b) is where the x
 * axis goes, (c, d) where the y axis goes and (tx, ty) where the origin lands. The builders start
 * from the default identity and overwrite just the fields they need, and results come back as new
 * values, so the operands stay unchanged. Order matters in concat: translation(10,
 * 0).concat(scaling(2, 2)) scales first and takes (1, 0) to (12, 0).
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// All four corners are needed because a rotation can make a different one extreme on each side: a
// clockwise quarter turn takes the box (0, 0, 2, 1) to origin (0, -2), size 1 by 2.
Rect AffineTransform::apply(const Rect& r) const {
    Vec2 corners[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
                       apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    AffineTransform r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    // The inner offset goes through this map's linear part before this map's own offset is added.
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A zero scale has no inverse; the identity keeps callers away from NaN.
    if (det == 0.0f) return IDENTITY;
    float inv = 1.0f / det;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Minus the inverted linear part applied to (tx, ty): scale 2 with tx 10 gives -20 * 0.25 =
    // -5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

AffineTransform AffineTransform::translation(float x, float y) {
    AffineTransform r;
    r.tx = x;
    r.ty = y;
    return r;
}

AffineTransform AffineTransform::scaling(float sx, float sy) {
    AffineTransform r;
    r.a = sx;
    r.d = sy;
    return r;
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
    // Exact values at the quarter turns keep bounding boxes free of rounding dust.
    double rad = static_cast<double>(degrees) * std::numbers::pi / 180.0;
    float s = static_cast<float>(std::sin(rad));
    float co = static_cast<float>(std::cos(rad));
    double turns = static_cast<double>(degrees) / 90.0;
    if (turns == std::floor(turns)) {
        // The remainder keeps the sign of turns, so -90 degrees gives -1, moved up to 3: sine -1,
        // cosine 0.
        long q = static_cast<long>(turns) % 4;
        if (q < 0) q += 4;
        const float sines[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        const float cosines[4] = {1.0f, 0.0f, -1.0f, 0.0f};
        s = sines[q];
        co = cosines[q];
    }
    AffineTransform r;
    // Clockwise with y up: (1,0) goes to (cos, -sin).
    r.a = co;
    r.b = -s;
    r.c = s;
    r.d = co;
    return r;
}

}  // namespace engine
