/*
 * Checks the vector and size types, partly at compile time, so a break in their constexpr
 * arithmetic stops the build rather than failing a test.
 */
#include "engine/base/Vec2.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "engine/base/Size.h"

namespace {

using engine::Size;
using engine::Vec2;

// Value types: cheap to copy and usable in constant expressions.
static_assert(std::is_trivially_copyable_v<Vec2>);
static_assert(std::is_trivially_copyable_v<Size>);
static_assert((Vec2(1, 2) + Vec2(3, 4)) == Vec2(4, 6));
static_assert(Vec2(1, 2) * 2.0f - Vec2(2, 4) == Vec2::ZERO);
static_assert(Size(2, 3) * 2.0f == Size(4, 6));

TEST(Vec2Test, LengthsAndDistances) {
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5.0f);
    // The difference is (3, 4), hence 5.
    EXPECT_FLOAT_EQ(Vec2(1, 1).distance(Vec2(4, 5)), 5.0f);
    // 2 * 4 + 3 * -1 = 5.
    EXPECT_FLOAT_EQ(Vec2(2, 3).dot(Vec2(4, -1)), 5.0f);
    EXPECT_TRUE(Vec2(1, 1).fuzzyEquals(Vec2(1.05f, 0.95f), 0.1f));
    // x differs by 0.2, twice the tolerance.
    EXPECT_FALSE(Vec2(1, 1).fuzzyEquals(Vec2(1.2f, 1), 0.1f));
}

}  // namespace
