// Instant actions: each runs once, in its first frame; removal of the node from
// inside a sequence; call-backs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/ActionTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/CallFuncN.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FlipX.h"
#include "engine/actions/Hide.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Place.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/actions/Spawn.h"

using engine::Vec2;
using testing_support::runFrames;

namespace {

/// A node that says when it is freed.
class ProbeNode : public engine::Node {
public:
    // The new node holds just an autoreleased reference, so it must be added to a parent before
    // the pool drains. The flag must outlive the node, because the destructor writes through the
    // pointer.
    static ProbeNode* create(bool* freed) {
        auto* n = new ProbeNode(freed);
        n->init();
        n->autorelease();
        return n;
    }
    ~ProbeNode() override { *freed_ = true; }

private:
    explicit ProbeNode(bool* freed) : freed_(freed) {}
    bool* freed_;
};

}  // namespace

class ActionInstantTest : public ActionTestFixture {};

TEST_F(ActionInstantTest, EachSetsItsStateInTheFirstFrame) {
    // The factories and checks are plain function pointers, so the lambdas can't capture anything.
    // The casts are needed because a lambda converts to a function pointer only when the return
    // types match exactly, and a derived action pointer would not.
    struct Case {
        const char* name;
        engine::FiniteTimeAction* (*make)();
        bool (*check)(engine::Sprite*);
    } cases[] = {
        {"Show", [] { return static_cast<engine::FiniteTimeAction*>(engine::Show::create()); },
         [](engine::Sprite* s) { return s->isVisible(); }},
        {"Hide", [] { return static_cast<engine::FiniteTimeAction*>(engine::Hide::create()); },
         [](engine::Sprite* s) { return !s->isVisible(); }},
        {"Place", [] { return static_cast<engine::FiniteTimeAction*>(engine::Place::create(Vec2(12, -3))); },
         [](engine::Sprite* s) { return s->getPosition() == Vec2(12, -3); }},
        {"FlipX on", [] { return static_cast<engine::FiniteTimeAction*>(engine::FlipX::create(true)); },
         [](engine::Sprite* s) { return s->isFlippedX(); }},
        {"FlipX off", [] { return static_cast<engine::FiniteTimeAction*>(engine::FlipX::create(false)); },
         [](engine::Sprite* s) { return !s->isFlippedX(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trying both visibilities runs Show and Hide once as a real change and once on a sprite
        // already in the wanted state.
        for (bool startVisible : {false, true}) {
            engine::Sprite* sprite = addSprite("thing.png");
            sprite->setVisible(startVisible);
            // FlipX off starts from a flipped sprite and FlipX on from an unflipped one, so
            // neither check can pass without the action having done something.
            sprite->setFlippedX(std::string(c.name) == "FlipX off");
            engine::FiniteTimeAction* action = c.make();
            EXPECT_EQ(0.0f, action->getDuration());
            // Running a clone also proves that copying keeps the parameters, such as Place's (12,
            // -3) or the FlipX flag.
            sprite->runAction(action->clone());
            runFrames(1);
            EXPECT_TRUE(c.check(sprite));
            // The action must also be gone by the end of the frame it took effect in, not one
            // frame later.
            EXPECT_EQ(0u, running(sprite));
            sprite->removeFromParent();
        }
    }
}

TEST_F(ActionInstantTest, CallFuncIsCalledOnceInTheNextFrame) {
    engine::Node* node = addNode();
    int calls = 0;
    node->runAction(engine::CallFunc::create([&calls] { ++calls; }));
    // runAction just queues the action; the call-back waits for the next frame.
    EXPECT_EQ(0, calls);
    runFrames(1);
    EXPECT_EQ(1, calls);
    runFrames(10);
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0u, running(node));
}

TEST_F(ActionInstantTest, CallFuncNGetsTheNode) {
    engine::Node* node = addNode();
    engine::Node* got = nullptr;
    node->runAction(engine::CallFuncN::create([&got](engine::Node* n) { got = n; }));
    runFrames(1);
    EXPECT_EQ(node, got);
}

TEST_F(ActionInstantTest, EmptyCallBackDoesNothing) {
    engine::Node* node = addNode();
    // Hide comes after the empty call-back, so a hidden node after one frame shows that the
    // sequence stepped past it without losing a frame.
    node->runAction(engine::Sequence::create(engine::CallFunc::create(nullptr), engine::Hide::create()));
    runFrames(1);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionInstantTest, RemoveSelfInASequenceFreesTheNodeAndRunsNothingAfter) {
    bool freed = false;
    ProbeNode* node = ProbeNode::create(&freed);
    scene_->addChild(node);
    std::vector<const char*> calls;
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create([&] { calls.push_back("before"); }),
        engine::RemoveSelf::create(), engine::CallFunc::create([&] { calls.push_back("after"); }),
        engine::MoveBy::create(0.1f, Vec2(10, 0))));
    // This action has no end of its own, so the node being freed also shows that removal does not
    // wait for running actions to finish.
    node->runAction(engine::RepeatForever::create(engine::MoveBy::create(0.05f, Vec2(1, 0))));
    // The 0.1 s delay is 6 frames at 60 per second, so the delay, the first call-back and the
    // removal all complete in the sixth frame.
    runFrames(6);
    EXPECT_EQ(0u, scene_->getChildrenCount());
    runFrames(2);  // the autorelease pool has had its turn
    EXPECT_TRUE(freed);
    EXPECT_EQ((std::vector<const char*>{"before"}), calls);
    runFrames(10);
    // Looks again ten frames later, in case the rest of the sequence was merely postponed.
    EXPECT_EQ(1u, calls.size());
}

TEST_F(ActionInstantTest, RemoveSelfWithoutCleanupKeepsActionsForLater) {
    engine::Node* node = addNode();
    // The test needs its own reference, as removal from the scene drops the parent's and would
    // otherwise leave nothing to add back.
    node->retain();
    node->runAction(engine::Sequence::create(engine::RemoveSelf::create(false), engine::MoveBy::create(0.1f, Vec2(6, 0))));
    runFrames(1);
    EXPECT_EQ(nullptr, node->getParent());
    scene_->addChild(node);
    // The node was put back before another frame ran. The move lasts 0.1 s, or 6 frames, so these
    // frames are enough for it to reach x = 6.
    runFrames(6);
    EXPECT_NEAR(6.0f, node->getPositionX(), 1e-4f);
    node->release();
}

// The victim's moves need 12 frames but the killer strikes at frame 6. The sequence's call-back
// waits behind its move and is lost, while the spawn starts its call-back alongside its move, so
// it has already run in frame 1. That leaves a count of 1.
TEST_F(ActionInstantTest, NodeRemovedMidSequenceByAnotherStopsItSafely) {
    bool freed = false;
    ProbeNode* victim = ProbeNode::create(&freed);
    scene_->addChild(victim);
    engine::Node* killer = addNode();
    int later = 0;
    victim->runAction(engine::Sequence::create(engine::MoveBy::create(0.2f, Vec2(10, 0)),
                                               engine::CallFunc::create([&later] { ++later; })));
    victim->runAction(engine::Spawn::create(engine::MoveBy::create(0.2f, Vec2(0, 10)),
                                            engine::CallFunc::create([&later] { ++later; })));
    killer->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([&] {
                                                   // This removal happens from inside another node's
                                                   // action, while the frame's actions are being
                                                   // stepped.
                                                   scene_->removeChild(victim, true);
                                               })));
    runFrames(30);
    EXPECT_TRUE(freed);
    EXPECT_EQ(1, later) << "only the spawn's call-back, in the first frame";
}

TEST_F(ActionInstantTest, CallBackThatRemovesItsOwnNodeEndsTheSequence) {
    bool freed = false;
    ProbeNode* node = ProbeNode::create(&freed);
    scene_->addChild(node);
    int later = 0;
    node->runAction(engine::Sequence::create(
        engine::CallFuncN::create([](engine::Node* n) { n->removeFromParent(); }),
        engine::CallFunc::create([&later] { ++later; })));
    runFrames(3);
    EXPECT_TRUE(freed);
    EXPECT_EQ(0, later);
}
