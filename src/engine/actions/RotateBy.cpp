/*
 * Reads the node's rotation at start and sets it on each update to that angle plus a share of the
 * turn.
 */
#include "engine/actions/RotateBy.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

RotateBy* RotateBy::create(float duration, float angle) {
    auto* a = new (std::nothrow) RotateBy();
    if (!a || !a->init(duration, angle)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool RotateBy::init(float duration, float angle) {
    angle_ = angle;
    return initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return create(duration_, angle_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (!target_) return;
    // The sum is not folded into one turn: 350 turned by 20 ends at 370, and an angle of 720 gives
    // two full turns.
    target_->setRotation(start_ + angle_ * t);
}

}  // namespace engine
