// EaseBounceOut: the curve's end points and shape, and an eased move on a node.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/EaseBounceOut.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"

using engine::EaseBounceOut;
using engine::Vec2;
using testing_support::runFrames;

// Checks the bounce curve by calling bounceTime directly, then checks what the same easing does to
// actions on a node. The curve tests need no scene and use plain TEST, while the node tests step
// the running scene frame by frame. Input outside 0 to 1 is held to the end values.
TEST(EaseBounceOutCurveTest, EndPointsTopsAndDips) {
    EXPECT_EQ(0.0f, EaseBounceOut::bounceTime(0.0f));
    EXPECT_EQ(1.0f, EaseBounceOut::bounceTime(1.0f));
    EXPECT_EQ(0.0f, EaseBounceOut::bounceTime(-0.5f));
    EXPECT_EQ(1.0f, EaseBounceOut::bounceTime(1.5f));
    // The tops lie at 1, 2 and 2.5 over 2.75, with a dip halfway between each pair and before the
    // end. The dips get shallower by a factor of four: 1 - 1/4, 1 - 1/16, 1 - 1/64.
    struct Point {
        float t, value;
    } points[] = {
        {1.0f / 2.75f, 1.0f},       {1.5f / 2.75f, 0.75f},   {2.0f / 2.75f, 1.0f},
        {2.25f / 2.75f, 0.9375f},   {2.5f / 2.75f, 1.0f},    {2.625f / 2.75f, 0.984375f},
    };
    for (const Point& p : points) EXPECT_NEAR(p.value, EaseBounceOut::bounceTime(p.t), 1e-4f) << p.t;
}

TEST(EaseBounceOutCurveTest, StaysInRangeRisesFirstAndHasNoJumps) {
    float previous = 0.0f;
    int turns = 0;
    bool rising = true;
    for (int i = 1; i <= 1000; ++i) {
        float t = static_cast<float>(i) / 1000.0f;
        float v = EaseBounceOut::bounceTime(t);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        ASSERT_LT(std::abs(v - previous), 0.02f) << "jump at " << t;
        if (t <= 1.0f / 2.75f) {
            ASSERT_GE(v, previous) << "the first arc only rises";
        }
        // A flat step counts as rising, so only a real change of direction adds a turn.
        bool nowRising = v >= previous;
        if (nowRising != rising) ++turns;
        rising = nowRising;
        previous = v;
    }
    EXPECT_EQ(6, turns) << "three bounces: down and up three times";
}

class EaseBounceOutTest : public ActionTestFixture {};

TEST_F(EaseBounceOutTest, EasedMoveLandsOnItsEndAndNeverPassesIt) {
    // The rate-us button dropping onto its place.
    engine::Node* item = addNode(Vec2(512, 800));
    item->runAction(EaseBounceOut::create(engine::MoveTo::create(0.5f, Vec2(512, 50))));
    std::vector<float> ys;
    for (int i = 0; i < 30; ++i) {
        runFrames(1);
        ys.push_back(item->getPositionY());
    }
    EXPECT_EQ(50.0f, ys.back());
    EXPECT_EQ(0u, running(item));
    // The node comes down from 800, so passing the end would show as a height below 50.
    EXPECT_GE(*std::min_element(ys.begin(), ys.end()), 50.0f);
    // It first gets there after 1/2.75 of the time (frame 11), then comes back up.
    auto first = std::find_if(ys.begin(), ys.end(), [](float y) { return y < 60.0f; });
    // 0.5 s / 2.75 is 10.9 frames, so frame 11 is the first near 50. It is stored at index 10.
    EXPECT_NEAR(10, first - ys.begin(), 1);
    // The first bounce gives back a quarter of the 750 units, up to about 237, well over 150.
    EXPECT_GT(*std::max_element(ys.begin() + 12, ys.end()), 150.0f);
}

TEST_F(EaseBounceOutTest, EasingASequenceFinishesItOnce) {
    engine::Node* node = addNode();
    int calls = 0;
    // Easing makes the progress run backwards in each bounce, and the call-back must still run
    // once. The move takes 12 frames; the other 8 would reveal a second call.
    node->runAction(EaseBounceOut::create(engine::Sequence::create(
        engine::MoveBy::create(0.2f, Vec2(10, 0)), engine::CallFunc::create([&calls] { ++calls; }))));
    runFrames(20);
    EXPECT_EQ(1, calls);
    EXPECT_NEAR(10.0f, node->getPositionX(), 1e-3f);
    EXPECT_EQ(0u, running(node));
}
