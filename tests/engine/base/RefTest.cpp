/*
 * Follows reference counts from creation to deletion, using the live object count to tell when
 * something is really freed. A new node starts with one reference owned by the autorelease pool,
 * which the end of a frame releases; whatever should live longer must be retained by a parent, the
 * director or the test itself.
 */
#include "engine/base/Ref.h"

#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/TestClock.h"

namespace {

using engine::AutoreleasePool;
using engine::Node;
using engine::Ref;
using testing_support::runFrames;

class RefTest : public testing_support::DirectorTest {};

TEST_F(RefTest, CreateHandsItsReferenceToThePool) {
    long before = Ref::liveObjectCount();
    Node* n = Node::create();
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::current().contains(n));
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    runFrames(1);  // nothing kept it: gone at the end of the frame
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(RefTest, RetainOutlivesTheDrainAndReleaseFrees) {
    long before = Ref::liveObjectCount();
    Node* n = Node::create();
    n->retain();
    runFrames(1);
    // The count was 2 after retain(); the pool has given up its share, and the test's own is left.
    EXPECT_EQ(n->getReferenceCount(), 1u);
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    n->release();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(RefTest, ParentKeepsItsChildrenAndDirectorItsScene) {
    long before = Ref::liveObjectCount();
    auto* scene = engine::Scene::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    engine::Director::getInstance()->runWithScene(scene);
    runFrames(2);
    // With the pool drained, each object has a single owner: the director holds the scene, the
    // scene holds parent, and parent holds child.
    EXPECT_EQ(Ref::liveObjectCount(), before + 3);
    EXPECT_EQ(child->getReferenceCount(), 1u);

    // Without this reference, removeChild would free the child and the checks below would read a
    // dead object.
    child->retain();
    parent->removeChild(child);
    EXPECT_EQ(child->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), nullptr);
    child->release();
    EXPECT_EQ(Ref::liveObjectCount(), before + 2);

    engine::Director::getInstance()->reset();  // the director lets go of the scene: the tree goes
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(RefTest, AssignRetainedSwapsReferences) {
    // No frame runs in this test, so the pool keeps one reference to each node and the counts read
    // one higher than what member holds.
    Node* a = Node::create();
    Node* b = Node::create();
    Node* member = nullptr;
    engine::assignRetained(member, a);
    EXPECT_EQ(a->getReferenceCount(), 2u);
    engine::assignRetained(member, a);  // same object: must not free it on the way
    EXPECT_EQ(a->getReferenceCount(), 2u);
    engine::assignRetained(member, b);
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(b->getReferenceCount(), 2u);
    engine::assignRetained(member, static_cast<Node*>(nullptr));
    EXPECT_EQ(b->getReferenceCount(), 1u);
    EXPECT_EQ(member, nullptr);
}

}  // namespace
