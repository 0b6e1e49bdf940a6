/*
 * Checks rectangle hit tests and unions against small hand-worked cases. Edges count as part of
 * the rectangle throughout, so the cases sit just on and just beyond them.
 */
#include "engine/base/Rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Rect;
using engine::Vec2;

TEST(RectTest, ContainsPointIncludesTheEdges) {
    const Rect r(10, 20, 30, 40);
    struct Case { Vec2 p; bool inside; };
    // The rectangle spans x 10 to 40 and y 20 to 60, so the first two points are opposite corners.
    const std::vector<Case> cases = {
        {{10, 20}, true},  {{40, 60}, true},  {{25, 40}, true},   {{9.9f, 30}, false},
        {{40.1f, 30}, false}, {{20, 19.9f}, false}, {{20, 60.1f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(RectTest, IntersectsRectWhenOverlappingOrTouching) {
    const Rect r(0, 0, 10, 10);
    struct Case { Rect other; bool hits; };
    const std::vector<Case> cases = {
        {{5, 5, 10, 10}, true}, {{10, 0, 5, 5}, true}, {{2, 2, 1, 1}, true}, {{-5, -5, 30, 30}, true},
        {{10.5f, 0, 5, 5}, false}, {{0, -6, 5, 5}, false},
    };
    // Each pair is tried both ways round, since the answer must not depend on which rectangle
    // asks.
    for (const Case& c : cases) {
        EXPECT_EQ(r.intersectsRect(c.other), c.hits);
        EXPECT_EQ(c.other.intersectsRect(r), c.hits);
    }
}

TEST(RectTest, IntersectsCircleByNearestPoint) {
    const Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.intersectsCircle({5, 5}, 1));     // centre inside
    EXPECT_TRUE(r.intersectsCircle({12, 5}, 2));    // touches the right edge
    EXPECT_FALSE(r.intersectsCircle({12, 5}, 1.9f));
    // The nearest point is the corner (10, 10), 3 away on each axis: sqrt(9 + 9) = 4.24.
    EXPECT_FALSE(r.intersectsCircle({13, 13}, 4));  // near the corner, yet 4.24 away
    EXPECT_TRUE(r.intersectsCircle({13, 13}, 4.3f));
}

TEST(RectTest, UnionHoldsBoth) {
    // The union spans x 0 to 15 and y -5 to 10.
    EXPECT_EQ(Rect(0, 0, 10, 10).unionWithRect(Rect(5, -5, 10, 10)), Rect(0, -5, 15, 15));
    EXPECT_EQ(Rect(0, 0, 1, 1).unionWithRect(Rect(0, 0, 1, 1)), Rect(0, 0, 1, 1));
}

}  // namespace
