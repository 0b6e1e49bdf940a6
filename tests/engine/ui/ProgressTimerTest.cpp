/*
 * Checks the values a ProgressTimer keeps: its percentage, its type and bar settings, and the
 * sprite it draws from. The setters are tested by reading back what was stored, including input
 * outside the range. The last test follows reference counts to show that the timer owns its
 * sprite.
 */
#include "engine/ui/ProgressTimer.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/scene/Sprite.h"
#include "engine/ui/UiTestScene.h"

using namespace engine;
using namespace testing_support;

namespace {

using ProgressTimerTest = ui_testing::UiTest;

TEST_F(ProgressTimerTest, KeepsThePercentageBetweenNoneAndFull) {
    struct Case {
        float given;
        float kept;
    };
    // Values in range are kept exactly, with no rounding: 0.2 stays 0.2, while 100.2 becomes 100.
    // NaN needs care in the setter because every ordered comparison with it is false, so a plain
    // clamp can let it through.
    const Case cases[] = {{-5.0f, 0.0f},  {0.0f, 0.0f},    {0.2f, 0.2f},
                          {50.0f, 50.0f}, {100.0f, 100.0f}, {100.2f, 100.0f},
                          {1e9f, 100.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    ProgressTimer* bar = ProgressTimer::create(ui_testing::sizedSprite(200, 20));
    EXPECT_EQ(bar->getPercentage(), 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        bar->setPercentage(c.given);
        EXPECT_EQ(bar->getPercentage(), c.kept);
    }
}

TEST_F(ProgressTimerTest, HoldsTheBarStateTheRendererDrawsFrom) {
    Sprite* inside = ui_testing::sizedSprite(200, 20);
    ProgressTimer* bar = ProgressTimer::create(inside);
    EXPECT_STREQ(bar->className(), "ProgressTimer");
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::RADIAL);
    EXPECT_EQ(bar->getSprite(), inside);
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    EXPECT_EQ(bar->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    bar->setType(ProgressTimer::Type::BAR);
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setMidpoint(Vec2(0, 1));
    EXPECT_EQ(bar->getType(), ProgressTimer::Type::BAR);
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(1, 0));
    EXPECT_EQ(bar->getMidpoint(), Vec2(0, 1));
    // Clamping each coordinate to 0 to 1 turns -1 into 0 and 3 into 1.
    bar->setMidpoint(Vec2(-1, 3));
    EXPECT_EQ(bar->getMidpoint(), Vec2(0, 1));
}

TEST_F(ProgressTimerTest, KeepsItsSpriteAliveAndLetsGoWithIt) {
    // Counted before the timer and sprite exist, so the comparison at the end covers both.
    long before = Ref::liveObjectCount();
    {
        ProgressTimer* bar = ProgressTimer::create(ui_testing::sizedSprite(10, 10));
        scene->addChild(bar);
        runFrames(1);  // the pool has let go: only the timer holds the sprite now
        ASSERT_NE(bar->getSprite(), nullptr);
        EXPECT_EQ(bar->getSprite()->getReferenceCount(), 1u);
        // The sprite is not a child of the timer, so the single reference is the timer's own and
        // must be released by it.
        EXPECT_EQ(bar->getSprite()->getParent(), nullptr);
        bar->removeFromParent();
    }
    // One more frame lets go of whatever the pool still holds before the final count.
    runFrames(1);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

}  // namespace
