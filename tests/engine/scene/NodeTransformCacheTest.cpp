// Kept transforms must always equal the ones computed afresh from every
// ancestor's geometry, whatever was moved, re-parented or read in between.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "support/TestClock.h"

namespace {

using engine::AffineTransform;
using engine::Node;
using engine::Vec2;

// The node-to-parent transform from the node's public geometry, as drawn.
AffineTransform localFromGeometry(const Node* n) {
    // Both points are in the parent's units: the anchor is measured from the node's own corner,
    // while the position says where that anchor lands in the parent.
    Vec2 anchor = n->getAnchorPointInPoints();
    Vec2 place = n->getPosition();
    // In this mode the position places the node's corner, not its anchor. Adding the anchor here
    // cancels the final shift by -anchor when there is no scale or rotation, so the corner lands
    // exactly on the position.
    if (n->isIgnoreAnchorPointForPosition()) place += anchor;
    // The rightmost transform acts on a point first: shift the anchor to the origin, scale, turn,
    // then move into place. With position (100, 100), anchor (20, 5), scale 2 and no rotation,
    // local (0, 0) goes to (-20, -5), then (-40, -10), then (60, 90).
    return AffineTransform::translation(place.x, place.y)
        .concat(AffineTransform::rotationClockwise(n->getRotation()))
        .concat(AffineTransform::scaling(n->getScaleX(), n->getScaleY()))
        .concat(AffineTransform::translation(-anchor.x, -anchor.y));
}

AffineTransform worldFromGeometry(const Node* n) {
    AffineTransform t = localFromGeometry(n);
    // Each parent goes on the left, so it acts after everything below it. The walk ends at the
    // node without a parent and reads no kept transform.
    for (const Node* p = n->getParent(); p; p = p->getParent()) t = localFromGeometry(p).concat(t);
    return t;
}

void expectSame(const AffineTransform& got, const AffineTransform& want, const char* what, int step) {
    const float g[6] = {got.a, got.b, got.c, got.d, got.tx, got.ty};
    const float w[6] = {want.a, want.b, want.c, want.d, want.tx, want.ty};
    // The tolerance grows with the value, since float error does: about 0.001 near zero, about 0.3
    // at 300. A failed ASSERT leaves only this helper, so the calling test runs on.
    for (int i = 0; i < 6; ++i)
        ASSERT_NEAR(g[i], w[i], 1e-3f * (1.0f + std::fabs(w[i]))) << what << " component " << i << " at step " << step;
}

class NodeTransformCacheTest : public testing_support::DirectorTest {
protected:
    void TearDown() override {
        for (Node* n : nodes_) n->release();
        nodes_.clear();
        DirectorTest::TearDown();
    }
    // The extra reference keeps a node alive while it has no parent, so the raw pointers in the
    // tests stay valid through any removeFromParent.
    template <typename T>
    T* keep(T* node) {
        node->retain();
        nodes_.push_back(node);
        return node;
    }
    std::vector<Node*> nodes_;
};

TEST_F(NodeTransformCacheTest, ADescendantReadBeforeFollowsEveryLaterChangeAbove) {
    Node* root = keep(Node::create());
    Node* mid = keep(Node::create());
    Node* leaf = keep(Node::create());
    root->addChild(mid);
    mid->addChild(leaf);
    leaf->setPosition(10, 0);
    // This read matters: it leaves a kept transform that the changes below must make stale.
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(10, 0));

    root->setPosition(100, 50);  // two levels up
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(110, 50));
    // The leaf's offset of 10 doubles inside mid, so its x becomes 100 + 2 * 10 = 120, while y
    // stays 50.
    mid->setScale(2.0f);
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(120, 50));

    // Re-parented under a node elsewhere, then that node moves.
    Node* other = keep(Node::create());
    other->setPosition(-5, -5);
    EXPECT_EQ(other->convertToWorldSpace(Vec2::ZERO), Vec2(-5, -5));
    leaf->removeFromParent();
    // Without a parent only the leaf's own position counts; neither root's offset nor mid's scale
    // may linger.
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(10, 0));
    other->addChild(leaf);
    // Now -5 + 10 = 5 across and -5 up, although both nodes had been read before they were joined.
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(5, -5));
    other->setPositionY(5);
    EXPECT_EQ(leaf->convertToWorldSpace(Vec2::ZERO), Vec2(5, 5));
}

TEST_F(NodeTransformCacheTest, RandomChangesAndReadsAlwaysMatchAFreshComputation) {
    // A forest of plain nodes, sprites and layers, changed and read in random order.
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3) keep(engine::Layer::create());
        else if (i % 3 == 1) keep(engine::Sprite::create());
        else keep(Node::create());
    }
    // The fixed seed makes a failing step repeatable. It must not be zero, because the shifts and
    // xors below would then give zero forever.
    uint64_t state = 0x2545f4914f6cdd1dull;
    auto next = [&state](uint64_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % n;
    };
    // Dividing by 999, the largest draw, lets both ends of the range occur.
    auto value = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(next(1000)) / 999.0f; };
    auto isAncestorOrSelf = [](const Node* a, const Node* n) {
        for (; n; n = n->getParent())
            if (n == a) return true;
        return false;
    };
    for (int step = 0; step < 5000; ++step) {
        Node* n = nodes_[next(nodes_.size())];
        // Ten of the twelve draws change something and the last two read, so changes pile up
        // between reads of the same node.
        switch (next(12)) {
            case 0: n->setPosition(value(-300, 300), value(-300, 300)); break;
            case 1: n->setRotation(value(-360, 360)); break;
            case 2: n->setScale(value(0.2f, 3)); break;
            // Unlike case 2, this scales one axis alone and can mirror it or bring it close to
            // zero.
            case 3: n->setScaleX(value(-2, 2)); break;
            case 4: n->setAnchorPoint(Vec2(value(0, 1), value(0, 1))); break;
            case 5: n->setContentSize(engine::Size(value(0, 200), value(0, 200))); break;
            case 6: n->setIgnoreAnchorPointForPosition(next(2) == 0); break;
            case 7: n->removeFromParent(); break;
            case 8: {
                Node* parent = nodes_[next(nodes_.size())];
                // Hanging a node under itself or its own descendant would close a loop, and the
                // walks up through getParent would never end.
                if (isAncestorOrSelf(n, parent)) break;
                n->removeFromParent();
                parent->addChild(n);
                break;
            }
            case 9: n->setPositionX(n->getPositionX() + 1.0f); break;
            default: {  // reads: what gets kept
                expectSame(n->getNodeToWorldTransform(), worldFromGeometry(n), "world", step);
                expectSame(n->getNodeToParentTransform(), localFromGeometry(n), "local", step);
                break;
            }
        }
        // Sweeps every node at steps 499, 999 and so on up to 4999, catching stale transforms on
        // nodes the random reads have missed.
        if (step % 500 == 499)
            for (Node* each : nodes_) expectSame(each->getNodeToWorldTransform(), worldFromGeometry(each), "world", step);
    }
}

}  // namespace
