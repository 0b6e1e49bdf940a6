// FlipX: mirrors a sprite left to right (or back), at once. Other nodes are left alone.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class FlipX : public ActionInstant {
public:
    /// Sets the sprite's horizontal flip to flipped.
    static FlipX* create(bool flipped);
    FlipX* clone() const override;
    void update(float t) override;

protected:
    FlipX() = default;

private:
    bool flipped_ = false;
};

}  // namespace engine
