/*
 * Tests a node's geometry, its place in the tree and its life in a running scene. Geometry cases
 * work on loose nodes and compare boxes and points with worked values. The others hang nodes on a
 * scene from runScene, step frames of 1/60 s and watch ticks, actions and enter or exit lines.
 * Pooled references go at the end of a frame, so a test that takes a node out of its parent after
 * that retains it first. Cleanup, pause and destruction are told apart by what still runs or is
 * still counted afterwards.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/DelayTime.h"
#include "engine/scene/Director.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/base/Log.h"
#include "engine/actions/MoveBy.h"
#include "engine/scene/Scene.h"
#include "support/TestClock.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using testing_support::runFrames;

/// Records enter and exit calls into a shared journal.
class Probe : public Node {
public:
    static Probe* create(const std::string& name, std::vector<std::string>* journal) {
        auto* p = new Probe();
        p->init();
        p->setName(name);
        p->journal_ = journal;
        p->autorelease();
        return p;
    }
    void onEnter() override {
        // Written before the base call, which carries the enter on to the children, so a parent's
        // line comes before theirs. onExit keeps the same order.
        if (journal_) journal_->push_back("enter " + getName());
        Node::onEnter();
    }
    void onExit() override {
        if (journal_) journal_->push_back("exit " + getName());
        Node::onExit();
    }

private:
    std::vector<std::string>* journal_ = nullptr;
};

class NodeTest : public testing_support::DirectorTest {
protected:
    /// A running scene to hang nodes on.
    engine::Scene* runScene() {
        // The director holds the scene once it runs, so the bare pointer stays good across frames
        // until the scene is replaced or the director reset.
        auto* scene = engine::Scene::create();
        Director::getInstance()->runWithScene(scene);
        return scene;
    }
};

// Turns and scales leave small rounding errors, so each part may be off by 0.001.
void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3f);
    EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3f);
    EXPECT_NEAR(got.size.width, want.size.width, 1e-3f);
    EXPECT_NEAR(got.size.height, want.size.height, 1e-3f);
}

void expectPoint(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

TEST_F(NodeTest, TheLiveNodeCountFollowsNodesNotOtherObjects) {
    const long nodes = Node::liveNodeCount();
    const long objects = engine::Ref::liveObjectCount();
    {
        // Three nodes in all: the parent, a child and a scene, which is a node too. The action
        // brings the object count to four.
        Node* parent = Node::create();
        parent->retain();
        parent->addChild(Node::create());
        parent->addChild(engine::Scene::create());
        // An action is an engine object but no node.
        auto* wait = engine::DelayTime::create(1.0f);
        wait->retain();
        runFrames(1);  // the pool drains; what is retained stays
        EXPECT_EQ(Node::liveNodeCount(), nodes + 3);
        EXPECT_EQ(engine::Ref::liveObjectCount(), objects + 4);
        wait->release();
        parent->release();  // and its children with it
    }
    EXPECT_EQ(Node::liveNodeCount(), nodes);
    EXPECT_EQ(engine::Ref::liveObjectCount(), objects);
}

// The anchor point sits at the node's position, and scale and turn work about it. With anchor (1,
// 1), scale 2 and a clockwise quarter turn, the 100 x 40 box lies left of and below the anchor,
// then turns to lie 40 to the left and 100 above it: (60, 100, 40, 100).
TEST_F(NodeTest, BoundingBoxFollowsAnchorScaleAndRotation) {
    struct Case {
        const char* title;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        // With the anchor ignored, the position places the unscaled corner, but scaling still
        // works about the anchor. The centre is (125, 110), and half size gives 25 x 10 around it,
        // from (112.5, 105).
        bool ignoreAnchor, visible;
        Rect box;
    };
    // Every node: position (100, 100), content 50 x 20.
    const std::vector<Case> cases = {
        {"plain", {0, 0}, 1, 1, 0, false, true, {100, 100, 50, 20}},
        {"centred anchor", {0.5f, 0.5f}, 1, 1, 0, false, true, {75, 90, 50, 20}},
        {"top-right anchor", {1, 1}, 1, 1, 0, false, true, {50, 80, 50, 20}},
        {"scaled about the anchor", {0.5f, 0.5f}, 2, 2, 0, false, true, {50, 80, 100, 40}},
        {"mirrored about the centre", {0.5f, 0.5f}, -1, 1, 0, false, true, {75, 90, 50, 20}},
        {"mirrored about the left edge", {0, 0}, -1, 1, 0, false, true, {50, 100, 50, 20}},
        {"flipped and stretched in y", {0, 0}, 1, -2, 0, false, true, {100, 60, 50, 40}},
        {"quarter turn clockwise", {0, 0}, 1, 1, 90, false, true, {100, 50, 20, 50}},
        {"quarter turn about the centre", {0.5f, 0.5f}, 1, 1, 90, false, true, {90, 75, 20, 50}},
        {"half turn", {0, 0}, 1, 1, 180, false, true, {50, 80, 50, 20}},
        {"turn and scale about a corner", {1, 1}, 2, 2, 90, false, true, {60, 100, 40, 100}},
        {"anchor ignored for position", {0.5f, 0.5f}, 0.5f, 0.5f, 0, true, true, {112.5f, 105, 25, 10}},
        {"hidden keeps its box", {0.5f, 0.5f}, 1, 1, 0, false, false, {75, 90, 50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Node* n = Node::create();
        n->setPosition(100, 100);
        n->setContentSize(Size(50, 20));
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setVisible(c.visible);
        expectRect(n->getBoundingBox(), c.box);
    }
}

// A point passes through the child's transform and then the parent's. In the first case (1, 0)
// turns to (0, -1), moves to (10, 9), doubles to (20, 18) and lands at (120, 68). Each case is
// also run backwards from world to node.
TEST_F(NodeTest, ConvertsBetweenNodeAndWorldSpace) {
    struct Setup {
        Vec2 position;
        Vec2 anchor;
        Size size;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
    };
    struct Case {
        const char* title;
        Setup parent, child;
        Vec2 nodePoint, worldPoint;
    };
    const std::vector<Case> cases = {
        {"scaled parent, turned child",
         {{100, 50}, {0, 0}, {0, 0}, 2, 2, 0, false}, {{10, 10}, {0, 0}, {0, 0}, 1, 1, 90, false}, {1, 0}, {120, 68}},
        {"turned parent, mirrored child",
         {{0, 0}, {0, 0}, {0, 0}, 1, 1, 180, false}, {{10, 0}, {0, 0}, {0, 0}, -1, 1, 0, false}, {1, 0}, {-9, 0}},
        {"half-size layer-like parent",
         {{0, 0}, {0.5f, 0.5f}, {100, 100}, 0.5f, 0.5f, 0, true}, {{100, 100}, {0, 0}, {0, 0}, 1, 1, 0, false},
         {0, 0}, {75, 75}},
        {"centred child",
         {{0, 0}, {0, 0}, {0, 0}, 1, 1, 0, false}, {{50, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, false}, {10, 5}, {50, 50}},
        {"centred child, its corner",
         {{0, 0}, {0, 0}, {0, 0}, 1, 1, 0, false}, {{50, 50}, {0.5f, 0.5f}, {20, 10}, 1, 1, 0, false}, {0, 0}, {40, 45}},
    };
    auto apply = [](Node* n, const Setup& s) {
        n->setPosition(s.position);
        n->setAnchorPoint(s.anchor);
        n->setContentSize(s.size);
        n->setScale(s.scaleX, s.scaleY);
        n->setRotation(s.rotation);
        n->setIgnoreAnchorPointForPosition(s.ignoreAnchor);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Node* parent = Node::create();
        Node* child = Node::create();
        apply(parent, c.parent);
        apply(child, c.child);
        parent->addChild(child);
        expectPoint(child->convertToWorldSpace(c.nodePoint), c.worldPoint);
        expectPoint(child->convertToNodeSpace(c.worldPoint), c.nodePoint);
        // The AR variants measure from the anchor instead of the corner. For the centred child the
        // anchor is (10, 5), so its corner is (-10, -5) there and must still land at (40, 45).
        Vec2 anchor = child->getAnchorPointInPoints();
        expectPoint(child->convertToWorldSpaceAR(c.nodePoint - anchor), c.worldPoint);
        expectPoint(child->convertToNodeSpaceAR(c.worldPoint), c.nodePoint - anchor);
    }
}

// Children are kept sorted by z, and equal z keeps the order of arrival: b and c share 1, so b
// comes first. Setting a z that is already in force does not count as a new arrival.
TEST_F(NodeTest, ChildrenSortByZThenArrival) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    parent->addChild(a, 2);
    parent->addChild(b, 1, 7);
    parent->addChild(c, 1, std::string("cee"));
    ASSERT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a}));
    EXPECT_EQ(parent->getChildByTag(7), b);
    EXPECT_EQ(parent->getChildByName("cee"), c);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);

    b->setLocalZOrder(3);  // moves after a
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{c, a, b}));
    c->setLocalZOrder(1);  // unchanged z: stays where it is
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{c, a, b}));

    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{c, a}));
    // No frame has run, so the pool still holds b and it can be read after its parent let go.
    EXPECT_EQ(b->getParent(), nullptr);
}

// Each of the four bad adds is refused with one log line and leaves the tree as it was: a child
// with a parent, an ancestor, the node itself, and null.
TEST_F(NodeTest, RefusesBadChildrenWithALogLine) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* other = Node::create();
    parent->addChild(child);
    other->addChild(child, 0, 5);  // has a parent already
    child->addChild(parent);       // would make a loop
    parent->addChild(parent);
    parent->addChild(nullptr);
    // The sink writes to a local vector, so it has to be taken out before the test returns.
    engine::setLogSink(nullptr);
    EXPECT_EQ(child->getParent(), parent);
    // A refused add must not leave its tag on the child either.
    EXPECT_NE(child->getTag(), 5);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(lines.size(), 4u);
}

// Entering and leaving run from the top down and reach a node added to an already running branch.
// A subtree built outside the scene stays idle until its top node is added.
TEST_F(NodeTest, EnterAndExitReachTheWholeSubtree) {
    std::vector<std::string> journal;
    auto* scene = runScene();
    Probe* a = Probe::create("a", &journal);
    Probe* a1 = Probe::create("a1", &journal);
    a->addChild(a1);
    EXPECT_FALSE(a->isRunning());
    scene->addChild(a);  // a running parent: enters at once
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(a1->isRunning());
    EXPECT_EQ(a->getScene(), scene);

    Probe* late = Probe::create("late", &journal);
    a1->addChild(late);
    EXPECT_TRUE(late->isRunning());

    a->retain();
    // Leaving without cleanup still exits the subtree. It also has to happen before the test
    // returns, because a later exit would write to the local journal.
    a->removeFromParentAndCleanup(false);
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(late->isRunning());
    EXPECT_EQ(a->getScene(), nullptr);
    a->release();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter a", "enter a1", "enter late", "exit a", "exit a1",
                                                 "exit late"}));
}

// The displayed opacity is a node's own, multiplied by its parent's displayed one over 255 when
// the parent cascades: 128 * 128 / 255 gives 64. Each node decides for its direct children, so the
// grandchild stays at 255 while child does not cascade.
TEST_F(NodeTest, OpacityCascadesOnlyWhenSwitchedOn) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // child does not cascade
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);

    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
    parent->removeChild(late);
    // Leaving the parent takes its share away again, as does switching the cascade off below; a
    // node's own opacity is not touched by either.
    EXPECT_EQ(late->getDisplayedOpacity(), 255);

    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

// Cleanup removes actions and schedules for good and reaches the children too.
TEST_F(NodeTest, RemovalWithCleanupStopsTheSubtree) {
    auto* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, "tick");
    child->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    parent->runAction(engine::DelayTime::create(5.0f));
    runFrames(1);
    EXPECT_EQ(ticks, 1);

    // The frame above emptied the pool, so the scene holds the last reference and the removal
    // would free parent without this.
    parent->retain();
    scene->removeChild(parent);  // cleanup by default
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    // Added again to tell stopped from paused: a paused schedule would start ticking now, but the
    // count stays at 1.
    scene->addChild(parent);
    runFrames(3);
    EXPECT_EQ(ticks, 1);
    parent->release();
}

// Without cleanup the action and the schedule are kept but stand still outside the scene. Time
// spent outside is not made up: the node is at 10 when it leaves, still at 10 five frames later,
// and at 15 after five frames back inside.
TEST_F(NodeTest, RemovalWithoutCleanupPausesAndKeeps) {
    auto* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    n->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    runFrames(10);  // scheduled between frames: counts from the next one
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 0.01f);

    n->retain();
    n->removeFromParentAndCleanup(false);
    runFrames(5);
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 0.01f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);

    scene->addChild(n);
    // The scene took its own reference in addChild, so the one that carried n between parents can
    // go.
    n->release();
    runFrames(5);
    EXPECT_EQ(ticks, 15);
    EXPECT_NEAR(n->getPositionX(), 15.0f, 0.01f);
}

// Schedules and actions can be set up before a node is in a scene. They are registered at once but
// take no time until it enters, so the ten idle frames leave both the tick count and the position
// at 0.
TEST_F(NodeTest, NodeNotRunningWaitsForEnter) {
    auto* scene = runScene();
    Node* n = Node::create();
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    n->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    EXPECT_TRUE(n->isScheduled("tick"));
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->retain();
    runFrames(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    scene->addChild(n);
    n->release();
    runFrames(10);
    EXPECT_EQ(ticks, 10);
    EXPECT_NEAR(n->getPositionX(), 10.0f, 0.01f);
}

TEST_F(NodeTest, PauseAndResumeFreezeOneNode) {
    auto* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    int ticks = 0;
    n->schedule([&](float) { ++ticks; }, "tick");
    runFrames(2);
    n->pause();
    // A schedule added to a paused node is paused as well. After resume, one frame adds 1 from the
    // first and 100 from the second: 2 + 101 = 103.
    n->schedule([&](float) { ticks += 100; }, "added while paused");
    runFrames(3);
    EXPECT_EQ(ticks, 2);
    n->resume();
    runFrames(1);
    EXPECT_EQ(ticks, 103);
}

TEST_F(NodeTest, ActionsByTagAndCount) {
    auto* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    auto* move = engine::MoveBy::create(1.0f, Vec2(10, 0));
    move->setTag(4);
    n->runAction(move);
    n->runAction(engine::DelayTime::create(1.0f));
    EXPECT_EQ(n->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(n->getActionByTag(4), move);
    // Takes out the tagged move and leaves the delay running, so the count falls from 2 to 1.
    n->stopActionByTag(4);
    EXPECT_EQ(n->getActionByTag(4), nullptr);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAllActions();
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

// 30 frames of 1/60 s add up to 0.5 s. The small tolerance covers the rounding of 30 float
// additions.
TEST_F(NodeTest, UpdateRunsEveryFrameWhenScheduled) {
    struct Counter : Node {
        static Counter* create() {
            auto* c = new Counter();
            c->autorelease();
            return c;
        }
        void update(float dt) override { total += dt; }
        float total = 0;
    };
    auto* scene = runScene();
    Counter* c = Counter::create();
    scene->addChild(c);
    c->scheduleUpdate();
    runFrames(30);
    EXPECT_NEAR(c->total, 0.5f, 1e-4f);
    c->unscheduleUpdate();
    runFrames(5);
    EXPECT_NEAR(c->total, 0.5f, 1e-4f);
}

TEST_F(NodeTest, DestroyedNodeLeavesNothingBehind) {
    Director* d = Director::getInstance();
    // The counts are compared with these starting values rather than with zero, so timers, actions
    // or listeners that exist already do not matter.
    size_t timers = d->getScheduler()->timerCount();
    size_t actions = d->getActionManager()->getNumberOfRunningActions();
    size_t listeners = d->getEventDispatcher()->listenerCount();
    auto* scene = runScene();
    Node* n = Node::create();
    scene->addChild(n);
    n->schedule([](float) {}, "tick");
    n->runAction(engine::MoveBy::create(1.0f, Vec2(10, 0)));
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(engine::EventListenerTouchAllAtOnce::create(), n);
    // This frame empties the pool, so the release further down drops the last reference and runs
    // the destructor on the spot.
    runFrames(1);
    EXPECT_EQ(d->getScheduler()->timerCount(), timers + 1);

    // Taken out without cleanup, then freed: the destructor must still clear up.
    n->retain();
    n->removeFromParentAndCleanup(false);
    n->release();
    EXPECT_EQ(d->getScheduler()->timerCount(), timers);
    EXPECT_EQ(d->getActionManager()->getNumberOfRunningActions(), actions);
    EXPECT_EQ(d->getEventDispatcher()->listenerCount(), listeners);
    runFrames(2);  // and nothing dangles in the next frames
}

}  // namespace
