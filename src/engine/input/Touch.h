// Touch: one finger of a touch event. Locations are in GL space (bottom-left
// origin, design units); the "InView" forms are in view pixels (top-left origin).
#pragma once
#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& viewPoint, const Vec2& glPoint);

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    Vec2 getLocationInView() const { return locationInView_; }

    /// Moves the touch to a new point (previous becomes the old location).
    void moveTo(const Vec2& viewPoint, const Vec2& glPoint);

protected:
    Touch() = default;

private:
    int id_ = 0;
    Vec2 location_;
    Vec2 previous_;
    Vec2 start_;
    Vec2 locationInView_;
};

}  // namespace engine
