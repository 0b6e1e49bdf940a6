/*
 * Reuses the hop curve of JumpBy, with an offset worked out at start from the stored end point.
 */
#include "engine/actions/JumpTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, unsigned int jumps) {
    auto* a = new (std::nothrow) JumpTo();
    // The zero offset only fills the slot until startWithTarget knows where the node stands.
    if (!a || !a->init(duration, Vec2::ZERO, height, jumps)) {
        delete a;
        return nullptr;
    }
    a->end_ = position;
    a->autorelease();
    return a;
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // Has to follow the base call, which sets start_.
    delta_ = end_ - start_;
}

void JumpTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1.0f ? end_ : positionAt(t));
}

}  // namespace engine
