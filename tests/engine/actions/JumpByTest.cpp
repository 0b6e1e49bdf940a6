// JumpBy and JumpTo: the height and timing of each hop along the line of travel.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/JumpTo.h"

using engine::Vec2;
using testing_support::runFrames;

// Steps jumping nodes one frame at a time and compares each position with the straight line of
// travel. What is left above that line is the lift, which must peak at the asked height and return
// to zero at each landing. Both tests run for exactly the action's duration, so the final position
// can be compared without a tolerance.
class JumpByTest : public ActionTestFixture {};

TEST_F(JumpByTest, EachHopRisesToItsHeightAndLandsOnTheLine) {
    struct Case {
        unsigned int jumps;
        float height;
        Vec2 delta;
    } cases[] = {{1, 40, {0, 0}}, {2, 15, {0, 0}}, {3, 30, {120, 0}}, {4, 25, {60, 60}}, {5, 10, {-50, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jumps);
        const Vec2 start(100, 200);
        engine::Node* node = addNode(start);
        node->runAction(engine::JumpBy::create(1.0f, c.delta, c.height, c.jumps));
        std::vector<float> lift;
        for (int frame = 1; frame <= 60; ++frame) {
            runFrames(1);
            float t = static_cast<float>(frame) / 60.0f;
            // Taking the line away first lets one check serve every case, also {60, 60}, where the
            // line itself climbs.
            Vec2 onLine = start + c.delta * t;
            EXPECT_NEAR(onLine.x, node->getPositionX(), 1e-3f) << "frame " << frame;
            lift.push_back(node->getPositionY() - onLine.y);
        }
        // The top can fall between two frames: 4 hops take 15 frames each, so the first peaks at
        // frame 7.5. The 2% covers that.
        EXPECT_NEAR(c.height, *std::max_element(lift.begin(), lift.end()), c.height * 0.02f);
        EXPECT_GE(*std::min_element(lift.begin(), lift.end()), -1e-3f) << "never below the line";
        for (unsigned int k = 1; k < c.jumps; ++k) {
            // For 3 jumps the first landing is frame 60 x 1 / 3 = 20, held at index 19 because
            // frame 1 is at index 0.
            size_t landingFrame = 60u * k / c.jumps;  // whole frames for every count in the table
            EXPECT_NEAR(0.0f, lift[landingFrame - 1], 1e-3f) << "landing " << k;
        }
        EXPECT_EQ(start + c.delta, node->getPosition());
        node->removeFromParent();
    }
}

TEST_F(JumpByTest, HopsInPlaceOverAndOver) {
    // A bin hopping on its spot: 20 hops of 25 units in 10 s.
    const Vec2 spot(577, 294);
    engine::Node* bin = addNode(spot);
    bin->runAction(engine::JumpTo::create(10.0f, spot, 25.0f, 20));
    int peaks = 0;
    float previous = spot.y;
    bool rising = true;
    for (int frame = 1; frame <= 600; ++frame) {
        runFrames(1);
        float y = bin->getPositionY();
        EXPECT_EQ(spot.x, bin->getPositionX());
        // A peak is counted in the first falling frame after a rise. The flag starts true because
        // the first hop begins upwards.
        if (rising && y < previous) ++peaks;
        rising = y >= previous;
        previous = y;
        // 10 s / 20 hops = 30 frames a hop, so the top comes at frame 15.
        if (frame == 15) {
            EXPECT_NEAR(spot.y + 25.0f, y, 1e-2f);  // the top of the first hop
        }
    }
    EXPECT_EQ(20, peaks);
    EXPECT_EQ(spot, bin->getPosition());
}
