// Repeat and RepeatForever: round counts, carried time (no drift over many
// rounds), zero-length rounds and the largest count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"

using engine::Vec2;
using testing_support::runFrames;

// Runs repeated actions for a counted number of frames and checks the node's state, the number of
// call-backs or the rounds done. At 60 frames a second the rounds are picked either to fill whole
// frames, which gives exact check points, or to last a frame and a half, which exposes time lost
// between rounds. Rounds of zero length are the special case: they take one frame each.
class RepeatTest : public ActionTestFixture {};

TEST_F(RepeatTest, RunsItsCountOfRoundsEachFromTheStateThen) {
    struct Case {
        uint32_t times;
        int frames;  // 0.1 s a round
    } cases[] = {{1, 6}, {3, 18}, {7, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        engine::Node* node = addNode();
        auto* repeat = engine::Repeat::create(engine::MoveBy::create(0.1f, Vec2(10, 0)), c.times);
        EXPECT_NEAR(0.1f * static_cast<float>(c.times), repeat->getDuration(), 1e-5f);
        node->runAction(repeat);
        int frames = framesUntil([&] { return running(node) == 0; });
        EXPECT_EQ(c.frames, frames);
        // Each round moves on from where the last one stopped, so 7 rounds of 10 units end at 70,
        // not at 10.
        EXPECT_NEAR(10.0f * static_cast<float>(c.times), node->getPositionX(), 1e-4f);
        node->removeFromParent();
    }
}

TEST_F(RepeatTest, CallBackRoundsRunOncePerFrameAndTheCountIsKept) {
    engine::Node* node = addNode();
    int calls = 0;
    node->runAction(engine::Repeat::create(engine::CallFunc::create([&calls] { ++calls; }), 3));
    runFrames(1);
    EXPECT_EQ(1, calls);
    // Two of these ten frames finish the count of 3; the other eight show that no further round
    // runs.
    runFrames(10);
    EXPECT_EQ(3, calls);
    EXPECT_EQ(0u, running(node));
}

TEST_F(RepeatTest, ZeroTimesRunsNothing) {
    engine::Node* node = addNode();
    int calls = 0;
    // Starting the action must not run even one round, and it still has to be removed from the
    // node.
    node->runAction(engine::Repeat::create(engine::CallFunc::create([&calls] { ++calls; }), 0));
    runFrames(3);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0u, running(node));
}

TEST_F(RepeatTest, LargestCountNeverEndsAndKeepsCounting) {
    // A pulse repeated 2^32 - 1 times: its length must stay a finite, huge number and
    // the rounds must keep their timing (a float elapsed time would stall after hours).
    engine::Node* node = addNode();
    auto* pulse = engine::Repeat::create(
        engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 1.0f)),
        4294967295u);
    EXPECT_TRUE(std::isfinite(pulse->getDuration()));
    // 4294967295 rounds of 1 s come to about 4.29e9 s, which a float can hold.
    EXPECT_GT(pulse->getDuration(), 4.0e9f);
    node->runAction(pulse);
    runFrames(60 * 100);
    // 6000 frames are 100 s, one round a second.
    EXPECT_EQ(100u, pulse->getRoundsDone());
    EXPECT_EQ(1u, running(node));
    // Half a second more ends the growing half of round 101, so the scale is at its top of 1.1.
    runFrames(30);
    EXPECT_NEAR(1.1f, node->getScale(), 1e-4f);
}

TEST_F(RepeatTest, RepeatInsideASequenceHandsOnItsLeftover) {
    engine::Node* node = addNode();
    node->runAction(engine::Sequence::create(
        engine::Repeat::create(engine::MoveBy::create(0.025f, Vec2(1, 0)), 4),  // 6 frames in all
        engine::MoveBy::create(0.1f, Vec2(0, 6))));
    // The four rounds of 1.5 frames use up 6 frames. Frame 7 is then the first of the six frames
    // of the second move, worth 6 / 6 = 1 unit. Rounds stretched to two frames would still be
    // moving along x.
    runFrames(7);
    EXPECT_NEAR(4.0f, node->getPositionX(), 1e-4f);
    EXPECT_NEAR(1.0f, node->getPositionY(), 1e-3f);
}

TEST_F(RepeatTest, ForeverKeepsItsPhaseOverManyRounds) {
    // A round of a frame and a half: a lost remainder per round would stretch it to two frames.
    engine::Node* node = addNode();
    node->runAction(engine::RepeatForever::create(engine::MoveBy::create(0.025f, Vec2(1, 0))));
    runFrames(600);
    // 10 s / 0.025 s = 400 rounds of one unit. At two frames a round it would be only 300.
    EXPECT_NEAR(400.0f, node->getPositionX(), 1e-2f);
    EXPECT_EQ(1u, running(node));
}

TEST_F(RepeatTest, ForeverSequenceIsExactAfterEachWholeRound) {
    engine::Node* node = addNode(Vec2(0, 10));
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.7f, Vec2(7, 0)), engine::DelayTime::create(0.3f))));
    runFrames(60 * 100);
    // A round lasts 0.7 + 0.3 = 1 s, so 100 rounds of 7 units give 700. The next 21 frames are
    // 0.35 s, half of the move, and add 3.5.
    EXPECT_NEAR(700.0f, node->getPositionX(), 1e-3f);
    runFrames(21);  // halfway through the next move
    EXPECT_NEAR(703.5f, node->getPositionX(), 1e-3f);
    EXPECT_EQ(10.0f, node->getPositionY());
}

TEST_F(RepeatTest, ForeverBobbingReturnsExactlyHome) {
    engine::Node* node = addNode(Vec2(50, 100));
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(0.7f, Vec2(50, 120)), engine::MoveTo::create(0.7f, Vec2(50, 100)))));
    for (int round = 1; round <= 50; ++round) {
        // Two moves of 0.7 s make a round of 84 frames. The check sits on the round's last frame,
        // so any drift would show as a distance from home.
        runFrames(84);
        ASSERT_TRUE(node->getPosition().fuzzyEquals(Vec2(50, 100), 1e-3f)) << "round " << round;
    }
    runFrames(42);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(50, 120), 1e-3f));
}

TEST_F(RepeatTest, ForeverWithAZeroLengthRoundRunsOncePerFrame) {
    engine::Node* node = addNode();
    int calls = 0;
    // A zero-length round uses up no frame time, so without the limit of one round a frame it
    // would repeat without end inside the first frame. Both call-backs run in each round: 5 frames
    // x 2 = 10.
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::CallFunc::create([&calls] { ++calls; }), engine::CallFunc::create([&calls] { ++calls; }))));
    runFrames(5);
    EXPECT_EQ(10, calls);
    // This action never ends by itself; the two frames after the stop must add no calls.
    node->stopAllActions();
    runFrames(2);
    EXPECT_EQ(10, calls);
}

TEST_F(RepeatTest, ForeverTurnsAFullCircleEverySecond) {
    engine::Node* wheel = addNode();
    wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, -360.0f)));
    // 615 frames are 10.25 s, and 10.25 x -360 = -3690. The angle adds up and is not brought back
    // into one turn.
    runFrames(60 * 10 + 15);
    EXPECT_NEAR(-3690.0f, wheel->getRotation(), 1e-2f);
}

TEST_F(RepeatTest, ClonesRepeatTheSame) {
    auto* original = engine::Repeat::create(engine::MoveBy::create(0.1f, Vec2(2, 0)), 2);
    engine::Repeat* copy = original->clone();
    EXPECT_EQ(2u, copy->getTimes());
    // The copy needs an inner action of its own, because the inner action carries the progress of
    // a round. Two rounds of 6 frames then move the node by 4.
    EXPECT_NE(original->getInnerAction(), copy->getInnerAction());
    engine::Node* node = addNode();
    node->runAction(copy);
    runFrames(12);
    EXPECT_NEAR(4.0f, node->getPositionX(), 1e-4f);
}
