// ScreenBounds: the box around the screen points of one shape, and whether the
// shape is worth handing to SDL at all.
//
// A shape with a corner that is not finite, or one lying wholly outside the
// target, draws nothing; a corner very far out (a particle thrown at 1e9 units
// a second) makes SDL's software path allocate or step through space no one
// sees. Both are dropped before they reach SDL.
#pragma once
#include <algorithm>
#include <cmath>

namespace engine {

class ScreenBounds {
public:
    /// How far past the target's edges a corner may lie, in target pixels.
    static constexpr float kFarOutside = 32768.0f;

    void add(float x, float y) {
        if (!std::isfinite(x) || !std::isfinite(y)) finite_ = false;
        minX_ = std::min(minX_, x);
        maxX_ = std::max(maxX_, x);
        minY_ = std::min(minY_, y);
        maxY_ = std::max(maxY_, y);
    }
    /// True when the shape may show on a width x height target and no corner is far outside it.
    bool drawableOn(float width, float height) const {
        if (!finite_ || minX_ > maxX_) return false;
        if (maxX_ < 0.0f || maxY_ < 0.0f || minX_ > width || minY_ > height) return false;
        return minX_ >= -kFarOutside && minY_ >= -kFarOutside && maxX_ <= width + kFarOutside &&
               maxY_ <= height + kFarOutside;
    }

private:
    bool finite_ = true;
    float minX_ = INFINITY, maxX_ = -INFINITY, minY_ = INFINITY, maxY_ = -INFINITY;
};

}  // namespace engine
