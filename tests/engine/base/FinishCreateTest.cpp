/*
 * Checks both outcomes of finishCreate with a node whose init() can be told to fail. Success gives
 * an object whose one reference belongs to the autorelease pool; a failed init() or a null pointer
 * gives null.
 */
#include "engine/base/FinishCreate.h"

#include <gtest/gtest.h>

#include <new>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"
#include "support/TestClock.h"

namespace {

using engine::Ref;

/// A node whose set-up fails on request.
class Picky : public engine::Node {
public:
    static Picky* create(bool ok) {
        auto* p = new (std::nothrow) Picky();
        // Must be set before finishCreate, because init() reads it there.
        if (p) p->ok_ = ok;
        return engine::finishCreate(p);
    }
    bool init() override { return ok_ && Node::init(); }

private:
    Picky() = default;
    bool ok_ = false;
};

class FinishCreateTest : public testing_support::DirectorTest {};

TEST_F(FinishCreateTest, SetUpDecidesBetweenAutoreleasedAndGone) {
    const long before = Ref::liveObjectCount();
    Picky* good = Picky::create(true);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getReferenceCount(), 1u);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(good));

    EXPECT_EQ(Picky::create(false), nullptr);
    EXPECT_EQ(Ref::liveObjectCount(), before + 1) << "the failed one is deleted at once";
    EXPECT_EQ(engine::finishCreate<Picky>(nullptr), nullptr);

    // The pool holds the only reference, so this frame frees good and the pointer must not be used
    // afterwards.
    testing_support::runFrames(1);
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

}  // namespace
