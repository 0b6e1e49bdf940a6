// Sequence: hand-over of leftover frame time, instants in the frame they are
// reached, and the frame the sequence ends in.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Place.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"

using engine::Vec2;
using testing_support::runFrames;

// Runs chains of moves, delays and instant actions and checks in which frame each child acts. At
// 60 frames a second, moves of 0.1 s end on a whole frame, and moves of 0.025 s end halfway
// through one, which shows whether unused time reaches the next child. Tests that record
// call-backs must step with frames(), because recordFrame() stores the counter that frames()
// advances; the others step with runFrames or framesUntil and leave the counter alone.
class SequenceTest : public ActionTestFixture {
protected:
    /// Frame number (counted from the test's start) at which each call-back ran.
    engine::CallFunc* recordFrame(std::vector<int>& into) {
        // The call-back keeps a reference to the vector and to this test, so both must live as
        // long as it can still run.
        return engine::CallFunc::create([this, &into] { into.push_back(frame_); });
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the frame runs, so a call-back in the first frame records 1, not 0.
            ++frame_;
            runFrames(1);
        }
    }
    int frame_ = 0;
};

TEST_F(SequenceTest, ThreeShortMovesTakeTheSumOfTheirDurations) {
    engine::Node* node = addNode();
    node->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, Vec2(10, 0)),
                                             engine::MoveBy::create(0.1f, Vec2(10, 0)),
                                             engine::MoveBy::create(0.1f, Vec2(10, 0))));
    int frames = framesUntil([&] { return running(node) == 0; });
    // 0.3 s is 18 frames. One frame either way is allowed for rounding in the summed durations.
    EXPECT_NEAR(18, frames, 1) << "a frame lost at each hand-over gives 21";
    EXPECT_NEAR(30.0f, node->getPositionX(), 1e-4f);
}

TEST_F(SequenceTest, LeftoverTimeCarriesIntoTheNextChild) {
    // Each move lasts a frame and a half: without the carry every one would take two frames.
    engine::Node* node = addNode();
    // Ten moves of 1.5 frames take 15 frames with the carry and 20 without it.
    std::vector<engine::FiniteTimeAction*> moves;
    for (int i = 0; i < 10; ++i) moves.push_back(engine::MoveBy::create(0.025f, Vec2(1, 0)));
    node->runAction(engine::Sequence::create(moves));
    runFrames(3);  // 0.05 s: two moves done exactly
    EXPECT_NEAR(2.0f, node->getPositionX(), 1e-3f);
    // 0.0667 / 0.025 = 2.667: two moves are complete and the third is two thirds done.
    runFrames(1);  // 0.0667 s: 2.667 moves
    EXPECT_NEAR(2.0f + 2.0f / 3.0f, node->getPositionX(), 1e-3f);
    int more = framesUntil([&] { return running(node) == 0; });
    EXPECT_NEAR(15, 4 + more, 1);
    EXPECT_NEAR(10.0f, node->getPositionX(), 1e-4f);
}

TEST_F(SequenceTest, NextChildAdvancesInTheFrameThePreviousOneEnds) {
    engine::Node* node = addNode();
    node->runAction(engine::Sequence::create(engine::MoveBy::create(0.1f, Vec2(10, 0)),
                                             engine::MoveBy::create(0.1f, Vec2(0, 60))));
    // The first move ends exactly on frame 6, so nothing is left over and y is still 0. Frame 7
    // then brings a sixth of 60 units.
    runFrames(6);
    EXPECT_NEAR(10.0f, node->getPositionX(), 1e-4f);
    EXPECT_NEAR(0.0f, node->getPositionY(), 1e-3f);
    runFrames(1);
    EXPECT_NEAR(10.0f, node->getPositionY(), 1e-3f);  // a full frame's worth, not zero
}

TEST_F(SequenceTest, InstantsRunInTheFrameTheyAreReached) {
    engine::Node* node = addNode();
    node->setVisible(false);
    std::vector<int> calls;
    node->runAction(engine::Sequence::create(
        {recordFrame(calls), engine::Show::create(), recordFrame(calls),
         engine::MoveBy::create(0.1f, Vec2(10, 0)), recordFrame(calls), recordFrame(calls),
         engine::Place::create(Vec2(-5, -5)), recordFrame(calls)}));
    // The two call-backs around Show take no time, so the move also starts in frame 1 and ends in
    // frame 6. The last three call-backs then all record 6.
    frames(1);
    EXPECT_EQ((std::vector<int>{1, 1}), calls) << "leading instants run in the first frame";
    EXPECT_TRUE(node->isVisible());
    frames(5);
    EXPECT_EQ((std::vector<int>{1, 1, 6, 6, 6}), calls) << "instants after a move run as it ends";
    // Place comes after the move, so its position replaces the x of 10 that the move reached.
    EXPECT_EQ(Vec2(-5, -5), node->getPosition());
    EXPECT_EQ(0u, running(node));
    frames(3);
    EXPECT_EQ(5u, calls.size()) << "each call-back runs once";
}

TEST_F(SequenceTest, ChildrenStartFromTheStateWhenTheyAreReached) {
    engine::Node* node = addNode(Vec2(3, 4));
    node->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, Vec2(100, 0)),
                                             engine::MoveBy::create(0.2f, Vec2(0, 50)),
                                             engine::Hide::create()));
    runFrames(24);
    // The second move starts from (100, 0), where the first one ended, and reaches (100, 50). Had
    // it taken its start when the sequence began, it would end at (3, 54).
    EXPECT_NEAR(100.0f, node->getPositionX(), 1e-4f);
    EXPECT_NEAR(50.0f, node->getPositionY(), 1e-4f);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(SequenceTest, DurationIsTheSumAndNestingKeepsTheCarry) {
    // Two inner sequences of 0.1 s and a spawn of 0.025 s make 0.225 s, or 13.5 frames. The second
    // use is a clone because each child needs its own progress. Each part moves 5 units, 15 in
    // all.
    auto* inner = engine::Sequence::create(engine::DelayTime::create(0.05f),
                                           engine::MoveBy::create(0.05f, Vec2(5, 0)));
    auto* outer = engine::Sequence::create(inner, engine::Spawn::create(engine::MoveBy::create(0.025f, Vec2(5, 0))),
                                           inner->clone());
    EXPECT_NEAR(0.225f, outer->getDuration(), 1e-6f);
    engine::Node* node = addNode();
    node->runAction(outer);
    int frames = framesUntil([&] { return running(node) == 0; });
    EXPECT_NEAR(13.5, frames, 1);
    EXPECT_NEAR(15.0f, node->getPositionX(), 1e-4f);
}

TEST_F(SequenceTest, EmptyAndSingleCallBackSequences) {
    engine::Node* node = addNode();
    // A sequence without children is accepted as an action and must be gone after one frame, like
    // the one holding only a call-back.
    node->runAction(engine::Sequence::create(std::vector<engine::FiniteTimeAction*>{}));
    std::vector<int> calls;
    node->runAction(engine::Sequence::create(recordFrame(calls)));
    EXPECT_TRUE(calls.empty()) << "nothing runs in the frame an action is started";
    frames(1);
    EXPECT_EQ((std::vector<int>{1}), calls);
    EXPECT_EQ(0u, running(node));
}

TEST_F(SequenceTest, NullChildrenAreSkipped) {
    engine::Node* node = addNode();
    auto* seq = engine::Sequence::create({engine::MoveBy::create(0.1f, Vec2(1, 0)), nullptr,
                                          engine::MoveBy::create(0.1f, Vec2(1, 0))});
    ASSERT_NE(nullptr, seq);
    // The null entry is dropped at creation and not kept as a gap, so the moves follow each other
    // directly and finish in 12 frames.
    EXPECT_EQ(2u, seq->getActions().size());
    node->runAction(seq);
    runFrames(12);
    EXPECT_NEAR(2.0f, node->getPositionX(), 1e-4f);
}

TEST_F(SequenceTest, StoppedByTagMidwayRunsNoLaterChild) {
    engine::Node* node = addNode();
    std::vector<int> calls;
    auto* seq = engine::Sequence::create(engine::MoveBy::create(0.5f, Vec2(30, 0)), recordFrame(calls));
    seq->setTag(3);
    node->runAction(seq);
    // 15 frames are half of the 30-frame move, hence x = 15. The 60 frames after the stop go far
    // beyond frame 30, where the call-back would have run.
    frames(15);
    node->stopActionByTag(3);
    frames(60);
    EXPECT_TRUE(calls.empty());
    EXPECT_NEAR(15.0f, node->getPositionX(), 1e-3f);
}

TEST_F(SequenceTest, ActionStartedInsideAFrameAdvancesFromTheNext) {
    engine::Node* mover = addNode();
    engine::Node* starter = addNode();
    starter->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f),
        engine::CallFunc::create([mover] { mover->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0))); })));
    runFrames(6);  // the call-back runs in frame 6
    // The new move counts as running at once but has not advanced. Its first step is frame 7,
    // worth 60 / 60 = 1 unit.
    EXPECT_EQ(1u, running(mover));
    EXPECT_EQ(0.0f, mover->getPositionX());
    runFrames(1);
    EXPECT_NEAR(1.0f, mover->getPositionX(), 1e-4f);
}

TEST_F(SequenceTest, StoppedFromItsOwnCallBackRunsNoLaterChild) {
    // A call-back that stops everything on its own node and starts something new there:
    // the rest of the old sequence must not run, not even in the same frame.
    engine::Node* node = addNode();
    std::vector<int> calls;
    node->runAction(engine::Sequence::create(
        engine::MoveBy::create(0.1f, Vec2(10, 0)),
        engine::CallFunc::create([node] {
            // This removes the very sequence that is being stepped. Its next child is an instant
            // that would otherwise still run in this frame, and the 1000-unit move after it would
            // drag x away from 500.
            node->stopAllActions();
            node->setPosition(Vec2(500, 500));
            // Starts after the position is set, so it runs from (500, 500), with its first step in
            // the next frame.
            node->runAction(engine::MoveBy::create(0.1f, Vec2(0, 6)));
        }),
        recordFrame(calls), engine::MoveBy::create(0.1f, Vec2(1000, 0))));
    frames(6);
    EXPECT_EQ(Vec2(500, 500), node->getPosition());
    // Six frames complete the new move, 500 + 6 = 506. The empty list and the unchanged x show
    // that the old sequence stayed stopped.
    frames(6);
    EXPECT_TRUE(calls.empty());
    EXPECT_NEAR(500.0f, node->getPositionX(), 1e-4f);
    EXPECT_NEAR(506.0f, node->getPositionY(), 1e-4f);
    EXPECT_EQ(0u, running(node));
}
