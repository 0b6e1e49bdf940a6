/*
 * Implements the clock behind timed and instant actions: advance() uses up frame time, calls
 * update() with a fraction and returns the unused part. startWithTarget() has to come first, since
 * it binds the node and rewinds the clock.
 */
#include "engine/actions/Action.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

bool Action::haltedDuringStep(bool nodeWasRunning) const {
    return !target_ || (nodeWasRunning && !target_->isRunning());
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0.0;
    done_ = false;
}

bool ActionInterval::initWithDuration(float d) {
    duration_ = (std::isnan(d) || d < 0.0f) ? 0.0f : d;
    return true;
}

float ActionInterval::advance(float dt) {
    if (done_) return dt;
    // With duration 1, elapsed 0.9 and dt 0.25, elapsed becomes 1.15, update(1) runs and about
    // 0.15 is returned.
    elapsed_ += dt;
    if (reachedEnd()) {
        // Work out the leftover first: update() may end this action's life.
        float left = static_cast<float>(elapsed_ - static_cast<double>(duration_));
        done_ = true;
        update(1.0f);
        return left;
    }
    // Getting here means the duration exceeds elapsed by more than the epsilon, so a positive
    // elapsed never divides by zero.
    update(elapsed_ > 0.0 ? static_cast<float>(elapsed_ / static_cast<double>(duration_)) : 0.0f);
    return 0.0f;
}

void ActionInterval::seek(float t) {
    if (!target_ || done_) return;
    double duration = static_cast<double>(duration_);
    if (t >= 1.0f) {
        // A little past the end, so children that each end within rounding all end.
        advance(static_cast<float>(duration - elapsed_ + 1e-3));
        return;
    }
    double goal = static_cast<double>(t) * duration;
    // A goal at or behind the elapsed time is ignored, which keeps seeking forward only.
    if (goal > elapsed_) advance(static_cast<float>(goal - elapsed_));
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

float ActionInstant::advance(float dt) {
    if (done_) return dt;
    done_ = true;
    update(1.0f);
    return dt;
}

}  // namespace engine
