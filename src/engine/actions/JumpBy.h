// JumpBy: moves a node by an offset in a number of parabolic hops.
#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

namespace engine {

class JumpBy : public ActionInterval {
public:
    /// Moves by delta (design units) in duration seconds, in `jumps` equal hops that
    /// each rise `height` units above the straight line (0 jumps: a straight move).
    static JumpBy* create(float duration, const Vec2& delta, float height, unsigned int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    bool init(float duration, const Vec2& delta, float height, unsigned int jumps);
    /// The position at t along the hops from start_ by delta_.
    Vec2 positionAt(float t) const;

    Vec2 start_;
    Vec2 delta_;
    float height_ = 0.0f;
    unsigned int jumps_ = 1;
};

}  // namespace engine
