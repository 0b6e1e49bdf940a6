#include "platform/FixedStepClock.h"

#include <cmath>

namespace platform {

FixedStepClock::FixedStepClock(double step, int maxSteps)
    : step_(step > 0.0 ? step : 1.0 / 60.0), maxSteps_(maxSteps > 0 ? maxSteps : 1) {}

int FixedStepClock::advance(double elapsedSeconds) {
    // A clock that went backwards or a garbage reading adds nothing.
    if (std::isfinite(elapsedSeconds) && elapsedSeconds > 0.0) accumulator_ += elapsedSeconds;
    // A tiny tolerance keeps 1/60 s of real time from rounding down to no step.
    const double epsilon = step_ * 1e-6;
    int steps = 0;
    while (accumulator_ + epsilon >= step_ && steps < maxSteps_) {
        accumulator_ -= step_;
        ++steps;
    }
    if (accumulator_ < 0.0) accumulator_ = 0.0;
    if (steps == maxSteps_ && accumulator_ >= step_) accumulator_ = std::fmod(accumulator_, step_);
    return steps;
}

}  // namespace platform
