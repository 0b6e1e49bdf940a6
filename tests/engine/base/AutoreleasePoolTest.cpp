#include "engine/base/AutoreleasePool.h"

#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "support/TestClock.h"

namespace {

using engine::AutoreleasePool;
using engine::Node;
using engine::Ref;

// Hands a fresh node to the pool from its destructor, as objects freeing
// their parts sometimes do.
class Handover : public Node {
public:
    static Handover* create() {
        auto* h = new Handover();
        h->autorelease();
        return h;
    }
    ~Handover() override { Node::create(); }
};

class AutoreleasePoolTest : public testing_support::DirectorTest {};

TEST_F(AutoreleasePoolTest, DrainReleasesOncePerHandover) {
    AutoreleasePool& pool = AutoreleasePool::current();
    pool.drain();
    long before = Ref::liveObjectCount();
    Node* twice = Node::create();
    twice->retain();
    twice->autorelease();  // both references now belong to the pool
    Node* kept = Node::create();
    kept->retain();
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_TRUE(pool.contains(kept));
    pool.drain();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);  // only the one we kept
    kept->release();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(AutoreleasePoolTest, ObjectsAddedWhileDrainingWaitForTheNextDrain) {
    AutoreleasePool& pool = AutoreleasePool::current();
    pool.drain();
    long before = Ref::liveObjectCount();
    Handover::create();
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    pool.drain();
    EXPECT_EQ(pool.size(), 1u);  // the node made by the destructor
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    pool.drain();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

TEST_F(AutoreleasePoolTest, NullIsIgnored) {
    AutoreleasePool& pool = AutoreleasePool::current();
    size_t size = pool.size();
    pool.add(nullptr);
    EXPECT_EQ(pool.size(), size);
}

}  // namespace
