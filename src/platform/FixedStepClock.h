// FixedStepClock: turns real elapsed time into whole game steps of a fixed
// length. Time left over from one frame carries into the next; after a long
// stall (a debugger, a dragged window) at most maxSteps run and the rest of
// the backlog is dropped, so the game slows down instead of racing to catch up.
#pragma once

namespace platform {

class FixedStepClock {
public:
    /// step in seconds (1/60 for the game); maxSteps per call of advance().
    explicit FixedStepClock(double step = 1.0 / 60.0, int maxSteps = 5);

    /// Adds real seconds since the last call; returns how many steps to run now.
    int advance(double elapsedSeconds);
    /// Forgets any carried-over time (after the app comes back from the background).
    void reset() { accumulator_ = 0.0; }

    double step() const { return step_; }
    int maxSteps() const { return maxSteps_; }
    /// Real seconds carried over, always below one step.
    double carried() const { return accumulator_; }
    /// Seconds until the next step is due (0 when one is due now).
    double untilNextStep() const { return accumulator_ >= step_ ? 0.0 : step_ - accumulator_; }

private:
    double step_;
    int maxSteps_;
    double accumulator_ = 0.0;
};

}  // namespace platform
