/*
 * Drives one inner action through a counted series of start, advance and stop, carrying unused
 * frame time from round to round. The inner action is retained for the life of the repeat and
 * restarted on the same target for each round. The flag innerRunning_ records whether it is
 * between start and stop, so that stop() ends it once at most.
 */
#include "engine/actions/Repeat.h"

#include <cfloat>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

Repeat* Repeat::create(FiniteTimeAction* action, uint32_t times) {
    if (!action) return nullptr;
    auto* a = new (std::nothrow) Repeat();
    if (!a || !a->init(action, times)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool Repeat::init(FiniteTimeAction* action, uint32_t times) {
    // Retained before the duration is set: if init fails, create deletes the object and the
    // destructor gives this reference back.
    action->retain();
    inner_ = action;
    times_ = times;
    // In double: a float product of a duration and a count near 2^32 loses whole rounds.
    double total = static_cast<double>(action->getDuration()) * static_cast<double>(times);
    return initWithDuration(total < FLT_MAX ? static_cast<float>(total) : FLT_MAX);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    rounds_ = 0;
    innerRunning_ = times_ > 0;
    if (innerRunning_) inner_->startWithTarget(target);
}

void Repeat::stop() {
    // After the last round the inner action is already stopped, and with 0 times it was not
    // started; the flag skips both cases.
    if (target_ && innerRunning_) inner_->stop();
    innerRunning_ = false;
    ActionInterval::stop();
}

float Repeat::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    const bool wasRunning = target_ && target_->isRunning();
    if (times_ == 0) {
        done_ = true;
        return dt;
    }
    const bool instantaneous = static_cast<double>(inner_->getDuration()) <= TIME_EPSILON;
    float left = dt;
    for (;;) {
        left = inner_->advance(left);
        // Checked before anything else is touched, since the inner step may have stopped this
        // action.
        if (haltedDuringStep(wasRunning)) return 0.0f;
        if (!inner_->isDone()) return 0.0f;
        inner_->stop();
        innerRunning_ = false;
        // With 3 rounds of 0.5 s, a first dt of 1.2 finishes two rounds and puts the last 0.2 into
        // the third.
        if (++rounds_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->startWithTarget(target_);
        innerRunning_ = true;
        // A round that takes no time would otherwise run all its rounds in this one frame.
        if (instantaneous) return 0.0f;
    }
}

}  // namespace engine
