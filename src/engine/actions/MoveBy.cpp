/*
 * Reads the node's position at start and sets it on each update to that point plus a share of the
 * offset.
 */
#include "engine/actions/MoveBy.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new (std::nothrow) MoveBy();
    if (!a || !a->init(duration, delta)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Counted from start_, not from the current position, so a position set elsewhere during the
    // move is overwritten. From x = 10 by 100, t = 0.5 gives 60.
    target_->setPosition(start_ + delta_ * t);
}

}  // namespace engine
