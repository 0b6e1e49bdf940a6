/*
 * Checks when actions start, how they end and what keeps them alive, mostly by running moves of 60
 * units in 1 s, so that x counts the frames an action has been stepped. Most tests go through
 * nodes of a running scene, with the director's frames driving the manager; the last one updates a
 * manager of its own by hand. Live object counts taken before and after show whether nodes and
 * actions are released. Order matters in several tests, because actions on a node are stepped in
 * the order they were added.
 */
#include "engine/actions/ActionManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/actions/MoveBy.h"
#include "engine/scene/Node.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RotateBy.h"
#include "engine/scene/Scene.h"
#include "engine/actions/Sequence.h"
#include "support/TestClock.h"

namespace {

using engine::Director;
using engine::MoveBy;
using engine::Node;
using engine::Vec2;
using testing_support::runFrames;

// Gives each test a running scene with one node. Both pointers are plain and own nothing: the node
// lives through its scene, and the scene through the director.
class ActionManagerTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        scene_ = engine::Scene::create();
        Director::getInstance()->runWithScene(scene_);
        node_ = Node::create();
        scene_->addChild(node_);
    }
    engine::ActionManager* manager() { return Director::getInstance()->getActionManager(); }

    engine::Scene* scene_ = nullptr;
    Node* node_ = nullptr;
};

TEST_F(ActionManagerTest, StartsInTheNextFrameWhereverItWasRun) {
    enum class From { BetweenFrames, PostedWork, ScheduledCallback, ActionCallback };
    struct Case { const char* title; From from; };
    const std::vector<Case> cases = {
        {"between frames", From::BetweenFrames},
        {"posted work (before the actions step)", From::PostedWork},
        {"scheduled callback (after the actions step)", From::ScheduledCallback},
        {"another action's callback (during the step)", From::ActionCallback},
    };
    // An action must have the same timing wherever in the frame it was added: not stepped in the
    // frame it is run in, then one step in each frame after that.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Node* n = Node::create();
        scene_->addChild(n);
        bool started = false;
        uint64_t startedIn = 0;
        // Captures this iteration's locals by reference and may be called later from a queue or
        // call-back, so it has to run before the iteration ends. The loop and the ASSERT below see
        // to that.
        auto start = [&] {
            started = true;
            startedIn = Director::getInstance()->getTotalFrames();
            n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
        };
        switch (c.from) {
            case From::BetweenFrames: start(); break;
            case From::PostedWork: Director::getInstance()->getGameThreadQueue()->post(start); break;
            case From::ScheduledCallback: n->scheduleOnce([&](float) { start(); }, 0, "start"); break;
            case From::ActionCallback: n->runAction(engine::CallFunc::create(start)); break;
        }
        // Run to the frame the move started in, then count.
        for (int guard = 0; guard < 5 && !started; ++guard) runFrames(1);
        ASSERT_TRUE(started);
        // Still 0 although a frame may have run since the start. Posted work is the telling case:
        // it adds the move before that frame's actions step, yet the move must wait for the next
        // one.
        EXPECT_EQ(n->getPositionX(), 0.0f);
        // After 59 steps the move is 1 unit short and still running; the sixtieth must both land
        // it and remove it.
        runFrames(59);
        EXPECT_NEAR(n->getPositionX(), 59.0f, 0.01f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
        runFrames(1);  // frame startedIn + 60
        EXPECT_NEAR(n->getPositionX(), 60.0f, 1e-4f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(ActionManagerTest, SeveralActionsOnOneNodeAtOnce) {
    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node_->runAction(engine::RotateBy::create(0.5f, 90.0f));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 2u);
    // 0.5 s is 30 frames, so the rotation is finished and gone while the move is halfway.
    runFrames(30);
    EXPECT_NEAR(node_->getPositionX(), 30.0f, 0.01f);
    EXPECT_NEAR(node_->getRotation(), 90.0f, 0.01f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 1u);
    runFrames(30);
    EXPECT_NEAR(node_->getPositionX(), 60.0f, 1e-3f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, RunsOnHiddenNodes) {
    node_->setVisible(false);
    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    runFrames(60);
    EXPECT_NEAR(node_->getPositionX(), 60.0f, 1e-4f);
}

TEST_F(ActionManagerTest, RemoveSelfFreesTheNodeSafely) {
    // Taken before the node is made, so coming back to this number means the node, the sequence
    // with its parts and the second move have all been freed.
    long before = engine::Ref::liveObjectCount();
    Node* n = Node::create();
    scene_->addChild(n);
    n->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::RemoveSelf::create()));
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));  // stepped after the removal in the same frame
    runFrames(10);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    // Two more frames give references still waiting in the autorelease pool time to go before the
    // objects are counted.
    runFrames(2);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);  // only node_
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StopsFromInsideAStep) {
    auto* later = MoveBy::create(1.0f, Vec2(60, 0));
    // The call-back is added first and so stepped first. It stops an action that is next in line
    // in the same pass, which must then be skipped.
    node_->runAction(engine::CallFunc::create([&] { node_->stopAction(later); }));
    node_->runAction(later);  // stepped after the call in the same frame: must not move
    runFrames(5);
    EXPECT_EQ(node_->getPositionX(), 0.0f);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);

    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    // Here the order is reversed: the move is stepped once, reaching x = 1, before the call-back
    // stops it. stopAllActions also covers the call-back's own action while that is still being
    // stepped.
    node_->runAction(engine::CallFunc::create([&] { node_->stopAllActions(); }));
    runFrames(5);
    EXPECT_NEAR(node_->getPositionX(), 1.0f, 0.01f);  // the move got its one step first
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, EveryRemovalStopsTheAction) {
    enum class How { One, ByTag, AllOfNode, Cleanup, Everything };
    for (How how : {How::One, How::ByTag, How::AllOfNode, How::Cleanup, How::Everything}) {
        Node* n = Node::create();
        n->retain();  // outlives its removal below
        scene_->addChild(n);
        auto* move = MoveBy::create(1.0f, Vec2(60, 0));
        move->setTag(3);
        // The test reads the action after the manager has let go of it, so it needs a reference of
        // its own.
        move->retain();
        n->runAction(move);
        runFrames(2);
        ASSERT_EQ(move->getTarget(), n);
        switch (how) {
            case How::One: n->stopAction(move); break;
            case How::ByTag: n->stopActionByTag(3); break;
            case How::AllOfNode: n->stopAllActions(); break;
            // Takes the node out of its scene instead of naming the action; leaving must stop the
            // action just as a direct stop does.
            case How::Cleanup: n->removeFromParent(); break;
            case How::Everything: manager()->removeAllActions(); break;
        }
        EXPECT_EQ(move->getTarget(), nullptr) << static_cast<int>(how);  // stopped: lets go of the node
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        move->release();
        // The cleanup case has already detached the node; in the others it is still a child and
        // would stay in the scene for the next round.
        if (n->getParent()) n->removeFromParent();
        n->release();
    }
}

TEST_F(ActionManagerTest, FinishedActionsAreReleased) {
    long before = engine::Ref::liveObjectCount();
    // The durations run from 0.1 s to 1 s, which is 6, 12, 18 and so on up to 60 frames. After 31
    // frames the first five are over, leaving 5, and after 61 none is left. The odd first frame
    // keeps the counts clear of the exact frames where actions end.
    for (int i = 1; i <= 10; ++i) node_->runAction(engine::DelayTime::create(0.1f * static_cast<float>(i)));
    runFrames(1);
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 10);
    runFrames(30);
    EXPECT_EQ(engine::Ref::liveObjectCount(), before + 5);
    runFrames(30);
    EXPECT_EQ(engine::Ref::liveObjectCount(), before);
}

TEST_F(ActionManagerTest, PausedDirectorFreezesActions) {
    node_->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    runFrames(10);
    Director::getInstance()->pause();
    // Frames that pass during the pause must not count: 10 before and 50 after make up the 60 that
    // the move needs.
    runFrames(30);
    EXPECT_NEAR(node_->getPositionX(), 10.0f, 0.01f);
    Director::getInstance()->resume();
    runFrames(50);
    EXPECT_NEAR(node_->getPositionX(), 60.0f, 1e-4f);
}

TEST_F(ActionManagerTest, OneActionRunsOnOneNodeOnly) {
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it is taken out again before the vector goes out of
    // scope.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    Node* other = Node::create();
    scene_->addChild(other);
    auto* move = MoveBy::create(1.0f, Vec2(60, 0));
    node_->runAction(move);
    // The second node is refused with a single log line and gets no action, while the run on the
    // first node goes on undisturbed to its end.
    other->runAction(move);
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    runFrames(60);
    EXPECT_NEAR(node_->getPositionX(), 60.0f, 1e-4f);
    EXPECT_EQ(other->getPositionX(), 0.0f);
}

TEST(ActionManagerAloneTest, EachUpdateIsAFrameWithoutTheDirectorsClock) {
    engine::ActionManager m;
    Node* n = Node::create();
    // No scene holds this node, so the test keeps it alive itself.
    n->retain();
    m.addAction(MoveBy::create(1.0f, Vec2(60, 0)), n, false);
    // 30 updates of 1/60 s must give 30 units, so the first update already counts as a full step
    // and no director frame is needed in between.
    for (int i = 0; i < 30; ++i) m.update(1.0f / 60.0f);
    EXPECT_NEAR(n->getPositionX(), 30.0f, 0.01f);
    // The move is only halfway, so it is taken off explicitly before the test gives up its node.
    m.removeAllActionsFromTarget(n);
    EXPECT_EQ(m.getNumberOfRunningActions(), 0u);
    n->release();
}

}  // namespace
