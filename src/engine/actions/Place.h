// Place: puts a node at a position, at once.
#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

namespace engine {

class Place : public ActionInstant {
public:
    /// Sets the node's position (parent space, design units).
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

protected:
    Place() = default;

private:
    Vec2 position_;
};

}  // namespace engine
