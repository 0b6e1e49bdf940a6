/*
 * Works out at start the signed turn that leads to the end angle, then adds a share of it to the
 * start rotation on each update.
 */
#include "engine/actions/RotateTo.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

RotateTo* RotateTo::create(float duration, float angle) {
    auto* a = new (std::nothrow) RotateTo();
    if (!a || !a->init(duration, angle)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool RotateTo::init(float duration, float angle) {
    end_ = angle;
    return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return create(duration_, end_); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
    // The difference folded into (-180, 180]: the way round that is at most half a turn.
    float turn = std::fmod(end_ - start_, 360.0f);
    // From 10 to 350 the remainder is 340, which becomes -20. A remainder of -180 becomes 180 on
    // the next line.
    if (turn > 180.0f) turn -= 360.0f;
    if (turn <= -180.0f) turn += 360.0f;
    turn_ = turn;
}

void RotateTo::update(float t) {
    if (!target_) return;
    // The sum can end a whole turn away from end_ (350 + 20 is 370, not 10), so the last step
    // writes end_ itself.
    target_->setRotation(t >= 1.0f ? end_ : start_ + turn_ * t);
}

}  // namespace engine
