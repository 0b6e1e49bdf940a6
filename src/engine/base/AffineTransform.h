// AffineTransform: a 2D affine map  x' = a*x + c*y + tx,  y' = b*x + d*y + ty.
#pragma once
#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace engine {

struct AffineTransform {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static const AffineTransform IDENTITY;

    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// The axis-aligned box holding the four transformed corners of r.
    Rect apply(const Rect& r) const;
    /// this applied after other: result(p) = this(other(p)).
    AffineTransform concat(const AffineTransform& other) const;
    AffineTransform inverse() const;

    static AffineTransform translation(float x, float y);
    static AffineTransform scaling(float sx, float sy);
    /// Rotation by degrees clockwise (y axis pointing up).
    static AffineTransform rotationClockwise(float degrees);
};

inline constexpr AffineTransform AffineTransform::IDENTITY{};

}  // namespace engine
