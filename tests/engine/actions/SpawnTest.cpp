// Spawn: children run together and the spawn ends with the longest.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"

using engine::Vec2;
using testing_support::runFrames;

// Starts children of different lengths together and checks the node both when a short child
// finishes and when the longest one does. Frames are a sixtieth of a second, so 0.5 s is 30
// frames. A child that is done leaves its result in place while the others go on, and the node
// counts the whole spawn as one running action.
class SpawnTest : public ActionTestFixture {};

TEST_F(SpawnTest, EndsWithItsLongestChild) {
    engine::Node* node = addNode();
    auto* spawn = engine::Spawn::create(engine::MoveBy::create(0.5f, Vec2(30, 0)),
                                        engine::RotateBy::create(1.0f, 360.0f), engine::FadeOut::create(0.25f));
    EXPECT_FLOAT_EQ(1.0f, spawn->getDuration());
    node->runAction(spawn);
    // At 0.5 s the move is just complete, the turn is half done (180 of 360), and the fade, over
    // since frame 15, still holds opacity 0.
    runFrames(30);
    EXPECT_NEAR(30.0f, node->getPositionX(), 1e-4f);
    EXPECT_NEAR(180.0f, node->getRotation(), 1e-3f);
    EXPECT_EQ(0, node->getOpacity());
    // Frame 59 is the last one before the end, and the spawn is still running although two
    // children finished long ago.
    runFrames(29);
    EXPECT_EQ(1u, running(node));
    runFrames(1);
    EXPECT_EQ(0u, running(node));
    EXPECT_NEAR(360.0f, node->getRotation(), 1e-3f);
}

TEST_F(SpawnTest, NextInASequenceStartsWhenTheLongestEnds) {
    // The play box of the title screen: delay, show, then pairs of scale and spin.
    engine::Node* box = addNode();
    box->setVisible(false);
    box->setScale(0.0f);
    std::vector<int> calledAt;
    // Declared outside the loop because the call-back reads it by reference to record the current
    // frame.
    int frame = 0;
    box->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.2f), engine::Show::create(),
        engine::Spawn::create(engine::ScaleTo::create(0.1f, 2.0f), engine::RotateBy::create(0.2f, 360.0f)),
        engine::Spawn::create(engine::ScaleTo::create(0.05f, 1.4f), engine::RotateBy::create(0.05f, -360.0f)),
        engine::CallFunc::create([&] { calledAt.push_back(frame); })));
    for (frame = 1; frame <= 40; ++frame) {
        runFrames(1);
        // The delay of 0.2 s is 12 frames, and Show runs in the frame the delay ends.
        if (frame == 11) {
            EXPECT_FALSE(box->isVisible());
        }
        if (frame == 12) {
            EXPECT_TRUE(box->isVisible());
        }
        // The scale child needs 6 frames and is done at 18, while the spin goes on to 24. The next
        // spawn must wait for the spin.
        if (frame == 18) {
            EXPECT_NEAR(2.0f, box->getScale(), 1e-5f);
        }
    }
    // 12 + 12 + 3 = 27 frames.
    EXPECT_EQ((std::vector<int>{27}), calledAt);  // 0.2 + 0.2 + 0.05 s
    EXPECT_NEAR(1.4f, box->getScale(), 1e-5f);
    // The two spins, +360 and -360, cancel out.
    EXPECT_NEAR(0.0f, box->getRotation(), 1e-3f);
}

TEST_F(SpawnTest, InstantChildrenRunInTheFirstFrame) {
    engine::Node* node = addNode();
    int calls = 0;
    node->runAction(engine::Spawn::create({engine::CallFunc::create([&calls] { ++calls; }),
                                           engine::MoveBy::create(0.1f, Vec2(6, 0))}));
    runFrames(1);
    EXPECT_EQ(1, calls);
    // The instant child must not run again while the move keeps the spawn alive.
    runFrames(10);
    EXPECT_EQ(1, calls);
    EXPECT_NEAR(6.0f, node->getPositionX(), 1e-4f);
}

TEST_F(SpawnTest, StoppingItStopsEveryChild) {
    engine::Node* node = addNode();
    auto* spawn = engine::Spawn::create(engine::MoveBy::create(1.0f, Vec2(60, 0)),
                                        engine::RotateBy::create(1.0f, 60.0f));
    spawn->setTag(5);
    node->runAction(spawn);
    runFrames(10);
    // One tag on the spawn stops both children. After 10 of 60 frames each has reached 10; ten
    // more frames would have taken them to 20.
    node->stopActionByTag(5);
    runFrames(10);
    EXPECT_NEAR(10.0f, node->getPositionX(), 1e-3f);
    EXPECT_NEAR(10.0f, node->getRotation(), 1e-3f);
}
