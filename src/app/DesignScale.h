// DesignScale: the 1024 x 768 design frame that every screen, pop-up and level
// lays out in, and the factors that take it to the screen: positions are design
// points times (scaleX, scaleY), buttons and objects are scaled by minScale,
// backgrounds by (scaleX, scaleY).
#pragma once
#include "engine/base/Size.h"

struct DesignScale {
    static constexpr float kWidth = 1024.0f;
    static constexpr float kHeight = 768.0f;

    float scaleX = 1.0f;    ///< visible width / 1024
    float scaleY = 1.0f;    ///< visible height / 768
    float minScale = 1.0f;  ///< the smaller of the two

    /// The factors of a visible size (screen units, as the director gives them).
    static DesignScale of(const engine::Size& visible) {
        DesignScale d;
        d.scaleX = visible.width / kWidth;
        d.scaleY = visible.height / kHeight;
        d.minScale = d.scaleX < d.scaleY ? d.scaleX : d.scaleY;
        return d;
    }
    /// The mean of scaleX and scaleY.
    float average() const { return (scaleX + scaleY) / 2.0f; }
    /// Copies the factors into a scene's own members (set-up).
    void into(float& sx, float& sy, float& min) const {
        sx = scaleX;
        sy = scaleY;
        min = minScale;
    }
};
