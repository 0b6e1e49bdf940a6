// Animate: which frame shows when, the last frame at the end, restoring the
// original image, and looping without drift.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/Animate.h"
#include "engine/actions/Animation.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"

using testing_support::runFrames;

// Plays short animations on sprites in the running scene and reads the shown file name after a
// counted number of frames. The clock runs at 60 frames a second, so a delay of 0.1 s holds a
// picture for 6 frames and every expected change can be worked out by counting. Most tests get
// their action from abc(), which builds a new one per call, so a second run calls it again instead
// of reusing a finished action.
class AnimateTest : public ActionTestFixture {
protected:
    static engine::Animate* abc(float delay, bool restore = false) {
        return engine::Animate::create(engine::Animation::create({"a.png", "b.png", "c.png"}, delay, restore));
    }
};

TEST_F(AnimateTest, FramesChangeOnTimeAndTheLastOneStays) {
    engine::Sprite* sprite = addSprite("still.png");
    sprite->runAction(abc(0.1f));
    EXPECT_EQ("still.png", sprite->getFileName()) << "nothing changes in the frame it starts";
    // With 6 frames a picture, b.png is due at frame 6 and c.png at frame 12. The rows at 5, 11
    // and 17 pin the last frame before each boundary, and 40 lies well past the end at 18.
    struct Step {
        int frame;
        const char* shown;
    } steps[] = {{1, "a.png"}, {5, "a.png"}, {6, "b.png"}, {11, "b.png"},
                 {12, "c.png"}, {17, "c.png"}, {18, "c.png"}, {40, "c.png"}};
    int frame = 0;
    for (const Step& s : steps) {
        // Only the distance from the previous row is run, so the frame numbers in the table must
        // rise.
        runFrames(s.frame - frame);
        frame = s.frame;
        EXPECT_EQ(s.shown, sprite->getFileName()) << "frame " << s.frame;
        // The last picture gets its full delay: the action is still alive at frame 17 and is gone
        // at 18 (3 x 0.1 s).
        if (s.frame == 17) {
            EXPECT_EQ(1u, running(sprite));
        }
        if (s.frame == 18) {
            EXPECT_EQ(0u, running(sprite));
        }
    }
}

TEST_F(AnimateTest, DurationIsFramesTimesDelay) {
    auto* animation = engine::Animation::create(0.35f);
    for (int i = 1; i <= 13; ++i) animation->addFrame("street" + std::to_string(i) + ".png");
    // 13 pictures x 0.35 s = 4.55 s. An animation without pictures has length zero, while a null
    // animation gives no action at all.
    EXPECT_NEAR(4.55f, engine::Animate::create(animation)->getDuration(), 1e-5f);
    EXPECT_EQ(0.0f, engine::Animate::create(engine::Animation::create())->getDuration());
    EXPECT_EQ(nullptr, engine::Animate::create(nullptr));
}

TEST_F(AnimateTest, RestoresTheOriginalImageWhenAsked) {
    engine::Sprite* sprite = addSprite("still.png");
    sprite->runAction(abc(0.1f, true));
    runFrames(17);
    EXPECT_EQ("c.png", sprite->getFileName());
    runFrames(1);
    EXPECT_EQ("still.png", sprite->getFileName());

    // The sprite is back on still.png here. Seven frames reach b.png, which differs from the
    // original, so a restore on stopping would show up.
    sprite->runAction(abc(0.1f, true));
    runFrames(7);
    sprite->stopAllActions();
    runFrames(1);
    EXPECT_EQ("b.png", sprite->getFileName()) << "stopped early, it stays where it was";
}

TEST_F(AnimateTest, RepeatedFramesAndAnEndCallBack) {
    // The sprayer: two pictures, three times over, then the sequence goes on.
    engine::Sprite* sprayer = addSprite("sprayer.png");
    std::vector<std::string> seen;
    sprayer->runAction(engine::Sequence::create(
        engine::Animate::create(engine::Animation::create(
            {"spray1.png", "spray0.png", "spray1.png", "spray0.png", "spray1.png", "spray0.png"}, 0.1f)),
        engine::CallFunc::create([&] { seen.push_back("end:" + sprayer->getFileName()); })));
    for (int frame = 1; frame <= 40; ++frame) {
        runFrames(1);
        // Records changes only. The call-back pushes its "end:" entry during runFrames, so the
        // last entry no longer equals the file name and spray0.png is added once more; that is why
        // the expected list ends with it.
        if (seen.empty() || seen.back() != sprayer->getFileName()) seen.push_back(sprayer->getFileName());
    }
    std::vector<std::string> want = {"spray1.png", "spray0.png", "spray1.png", "spray0.png",
                                     "spray1.png", "spray0.png", "end:spray0.png", "spray0.png"};
    EXPECT_EQ(want, seen);
}

TEST_F(AnimateTest, LoopsForeverWithoutDrift) {
    engine::Sprite* water = addSprite("water1.png");
    water->runAction(engine::RepeatForever::create(abc(0.2f)));
    // One round is 36 frames. The first round shows its first frame from frame 1; every later
    // one from the frame the round before ends in, so after 100 rounds it is still on time.
    runFrames(36 * 100 - 1);
    // Frame 3599 is the last of round 100. Frame 3600 opens the next round with a.png, and b.png
    // follows 12 frames later, at 3612.
    EXPECT_EQ("c.png", water->getFileName());
    runFrames(1);
    EXPECT_EQ("a.png", water->getFileName());
    runFrames(11);
    EXPECT_EQ("a.png", water->getFileName());
    runFrames(1);
    EXPECT_EQ("b.png", water->getFileName());
}

TEST_F(AnimateTest, TaggedAnimationIsFoundWhileItRuns) {
    engine::Sprite* sprite = addSprite("still.png");
    auto* animate = abc(0.1f);
    animate->setTag(1);
    sprite->runAction(animate);
    runFrames(10);
    EXPECT_EQ(animate, sprite->getActionByTag(1));
    // 10 + 8 = 18 frames, the frame in which the action ends and its tag stops being found.
    runFrames(8);
    EXPECT_EQ(nullptr, sprite->getActionByTag(1));
}

TEST_F(AnimateTest, PlainNodesAreLeftAlone) {
    engine::Node* node = addNode();
    // A plain node has no picture to change, yet the action must still run out and be removed
    // within the 20 frames.
    node->runAction(abc(0.1f));
    runFrames(20);
    EXPECT_EQ(0u, running(node));
}
