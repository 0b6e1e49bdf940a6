#include "engine/actions/EaseBounceOut.h"

#include <algorithm>
#include <new>

namespace engine {

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* a = new (std::nothrow) EaseBounceOut();
    if (!a || !a->initWithDuration(action->getDuration())) {
        delete a;
        return nullptr;
    }
    action->retain();
    a->inner_ = action;
    a->autorelease();
    return a;
}

EaseBounceOut::~EaseBounceOut() {
    if (inner_) inner_->release();
}

float EaseBounceOut::bounceTime(float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Four arcs of one parabola shape: the first rises from 0 to 1, each later one
    // dips from 1 and comes back, a quarter as deep as the one before.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return std::min(1.0f, k * t * t);
    float v;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        v = k * t * t + 0.75f;
    } else if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        v = k * t * t + 0.9375f;
    } else {
        t -= 2.625f / 2.75f;
        v = k * t * t + 0.984375f;
    }
    // Rounding at the tops must not carry a move past its end.
    return std::min(1.0f, v);
}

EaseBounceOut* EaseBounceOut::clone() const { return create(inner_->clone()); }

void EaseBounceOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseBounceOut::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void EaseBounceOut::update(float t) {
    if (target_) inner_->update(bounceTime(t));
}

}  // namespace engine
