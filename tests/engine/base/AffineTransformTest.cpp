/*
 * Pushes points and boxes through 2D transforms and compares them with results worked out by hand.
 * Points are checked by a helper with a tolerance of 1e-4 per axis, since rotation yields rounded
 * values. The cases cover turning, the order of joined transforms, undoing them and the box around
 * a turned box.
 */
#include "engine/base/AffineTransform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::AffineTransform;
using engine::Rect;
using engine::Vec2;

void expectNear(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST(AffineTransformTest, RotationIsClockwiseWithYUp) {
    struct Case { float degrees; Vec2 from; Vec2 to; };
    const std::vector<Case> cases = {
        {90, {1, 0}, {0, -1}},   {90, {0, 1}, {1, 0}},   {180, {1, 2}, {-1, -2}},
        {-90, {1, 0}, {0, 1}},   {270, {1, 0}, {0, 1}},  {45, {1, 0}, {0.70710678f, -0.70710678f}},
        {450, {1, 0}, {0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        expectNear(AffineTransform::rotationClockwise(c.degrees).apply(c.from), c.to);
    }
}

TEST(AffineTransformTest, ConcatAppliesTheRightOperandFirst) {
    AffineTransform move = AffineTransform::translation(10, 0);
    AffineTransform grow = AffineTransform::scaling(2, 3);
    expectNear(move.concat(grow).apply({1, 1}), {12, 3});  // scale, then move
    // The move comes first here, so the scale doubles the offset as well: (1, 1) becomes (11, 1),
    // then (22, 3).
    expectNear(grow.concat(move).apply({1, 1}), {22, 3});  // move, then scale
}

TEST(AffineTransformTest, InverseUndoes) {
    AffineTransform t = AffineTransform::translation(5, -7)
                            .concat(AffineTransform::rotationClockwise(33))
                            .concat(AffineTransform::scaling(-2, 0.5f));
    for (Vec2 p : {Vec2(0, 0), Vec2(3, 4), Vec2(-100, 250)}) expectNear(t.inverse().apply(t.apply(p)), p);
}

TEST(AffineTransformTest, SingularInverseIsIdentityNotNaN) {
    // Scaling x by 0 gives a determinant of 0 * 1 = 0, so no true inverse exists. The point must
    // come back unchanged.
    AffineTransform flat = AffineTransform::scaling(0, 1);
    Vec2 p = flat.inverse().apply({3, 4});
    expectNear(p, {3, 4});
}

TEST(AffineTransformTest, RectThroughRotationIsTheAxisAlignedHull) {
    Rect box = AffineTransform::rotationClockwise(90).apply(Rect(0, 0, 4, 2));
    // A clockwise quarter turn maps (x, y) to (y, -x), so corner (4, 2) lands on (2, -4) and width
    // and height trade places.
    EXPECT_EQ(box, Rect(0, -4, 2, 4));
    Rect diamond = AffineTransform::rotationClockwise(45).apply(Rect(-1, -1, 2, 2));
    EXPECT_NEAR(diamond.size.width, 2.8284271f, 1e-4f);
    EXPECT_NEAR(diamond.getMidX(), 0.0f, 1e-5f);
}

}  // namespace
