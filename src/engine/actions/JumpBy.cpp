/*
 * Reads the node's position at start, then places the node on each update from that fixed point, a
 * share of the offset and a hop height, so steps do not add up rounding errors.
 */
#include "engine/actions/JumpBy.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, unsigned int jumps) {
    auto* a = new (std::nothrow) JumpBy();
    if (!a || !a->init(duration, delta, height, jumps)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool JumpBy::init(float duration, const Vec2& delta, float height, unsigned int jumps) {
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return initWithDuration(duration);
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

Vec2 JumpBy::positionAt(float t) const {
    // Each hop is the parabola 4h·f·(1 − f) over its own fraction f, so it peaks at h halfway.
    float hop = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    // With height 40 and 2 jumps, t = 0.25 gives hop 0.5 and lift 40. At t = 1 fmod gives 0, so
    // the lift is gone and the node lands on start_ + delta_.
    float lift = height_ * 4.0f * hop * (1.0f - hop);
    return start_ + Vec2(delta_.x * t, delta_.y * t + lift);
}

void JumpBy::update(float t) {
    if (!target_) return;
    target_->setPosition(positionAt(t));
}

}  // namespace engine
