/*
 * Feeds FixedStepClock chosen frame times and checks how many whole steps advance() returns and
 * how much time it carries to the next call. The constructor takes the step length and the most
 * steps one call may return.
 */
#include "platform/FixedStepClock.h"

#include <gtest/gtest.h>

namespace {

using platform::FixedStepClock;
constexpr double kStep = 1.0 / 60.0;

TEST(FixedStepClock, LeftoverTimeCarriesIntoTheNextFrame) {
    FixedStepClock clock(kStep, 5);
    EXPECT_EQ(clock.advance(kStep * 0.6), 0);
    EXPECT_EQ(clock.advance(kStep * 0.6), 1);  // 1.2 steps so far
    EXPECT_NEAR(clock.carried(), kStep * 0.2, 1e-12);
    EXPECT_EQ(clock.advance(kStep * 1.8), 2);  // 2.0 steps
    EXPECT_NEAR(clock.carried(), 0.0, 1e-9);
}

TEST(FixedStepClock, RealTimeAtSixtyHertzGivesOneStepAFrame) {
    FixedStepClock clock(kStep, 5);
    int steps = 0;
    for (int i = 0; i < 600; ++i) steps += clock.advance(kStep);
    EXPECT_EQ(steps, 600);
}

TEST(FixedStepClock, ALongStallRunsAtMostFiveStepsAndDropsTheBacklog) {
    FixedStepClock clock(kStep, 5);
    // Two seconds are 120 steps; 115 of them are dropped, not spread over later frames.
    EXPECT_EQ(clock.advance(2.0), 5);
    EXPECT_LT(clock.carried(), kStep);
    EXPECT_LE(clock.advance(0.0), 1);
}

TEST(FixedStepClock, BackwardsOrGarbageTimeAddsNothing) {
    FixedStepClock clock(kStep, 5);
    EXPECT_EQ(clock.advance(-1.0), 0);
    EXPECT_EQ(clock.advance(std::numeric_limits<double>::quiet_NaN()), 0);
    // Infinity is refused like NaN, not capped at five steps, and must not spoil the carried time
    // for the normal step that follows.
    EXPECT_EQ(clock.advance(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(clock.carried(), 0.0);
    EXPECT_EQ(clock.advance(kStep), 1);
}

TEST(FixedStepClock, ResetForgetsCarriedTime) {
    FixedStepClock clock(kStep, 5);
    clock.advance(kStep * 0.9);
    EXPECT_NEAR(clock.untilNextStep(), kStep * 0.1, 1e-12);
    clock.reset();
    EXPECT_EQ(clock.advance(kStep * 0.5), 0);
}

}  // namespace
