// RotateTo: turns the short way round and ends on the angle asked for.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/RotateTo.h"

using testing_support::runFrames;

class RotateToTest : public ActionTestFixture {};

TEST_F(RotateToTest, TurnsTheShortWayRound) {
    struct Case {
        float from, to;
        float midway;  // after half the time
    } cases[] = {
        {350, 10, 360},    // +20 through 0, not -340
        {10, 350, 0},      // -20
        {0, 90, 45},       {90, 0, 45},
        {0, 180, 90},      // a half turn goes clockwise
        {0, -180, 90},     // the same half turn
        {-170, 170, -180}, // -20 across -180
        {720, 30, 735},    // from two whole turns: +30
        {0, 540, 90},      // an angle past a turn: +180
        {45, 45, 45},      // nothing to turn
        {-45, 315, -45},   // the same angle written differently
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        engine::Node* node = addNode();
        node->setRotation(c.from);
        node->runAction(engine::RotateTo::create(0.5f, c.to));
        runFrames(15);
        EXPECT_NEAR(c.midway, node->getRotation(), 1e-3f);
        runFrames(15);
        EXPECT_EQ(c.to, node->getRotation());
        EXPECT_EQ(0u, running(node));
        node->removeFromParent();
    }
}

TEST_F(RotateToTest, EachFrameMovesTheSameWay) {
    engine::Node* node = addNode();
    node->setRotation(350.0f);
    node->runAction(engine::RotateTo::create(1.0f, 10.0f));
    float previous = 350.0f;
    for (int i = 0; i < 59; ++i) {
        runFrames(1);
        EXPECT_GT(node->getRotation(), previous);
        EXPECT_LT(node->getRotation() - previous, 0.5f);
        previous = node->getRotation();
    }
}
