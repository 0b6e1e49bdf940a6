/*
 * Restarts one retained inner action each time it finishes, passing the unused part of the frame
 * to the next round. It overrides step itself and reports no leftover time, as it has no end.
 */
#include "engine/actions/RepeatForever.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) return nullptr;
    auto* a = new (std::nothrow) RepeatForever();
    if (!a) return nullptr;
    action->retain();
    a->inner_ = action;
    a->autorelease();
    return a;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // A finished round is followed at once by a new start, so while target_ is set the inner
    // action is taken to be running.
    if (target_) inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    const bool wasRunning = target_->isRunning();
    const bool instantaneous =
        static_cast<double>(inner_->getDuration()) <= FiniteTimeAction::TIME_EPSILON;
    float left = dt;
    for (;;) {
        left = inner_->advance(left);
        // A halt must return before the restart below, or a stopped action would be started again.
        if (haltedDuringStep(wasRunning) || !inner_->isDone()) return;
        inner_->stop();
        inner_->startWithTarget(target_);
        // A round that takes no time would otherwise loop for ever inside this frame.
        if (instantaneous) return;
    }
}

}  // namespace engine
