// JumpTo: hops a node to a position (its own position: hopping in place).
#pragma once
#include "engine/actions/JumpBy.h"

namespace engine {

class JumpTo : public JumpBy {
public:
    /// Hops to position (design units) in duration seconds, `jumps` hops of `height` units.
    static JumpTo* create(float duration, const Vec2& position, float height, unsigned int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpTo() = default;

private:
    Vec2 end_;
};

}  // namespace engine
