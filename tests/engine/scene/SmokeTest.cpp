/*
 * Checks that seeding the random generator again with the same number replays its sequence.
 */
#include <gtest/gtest.h>

#include "engine/base/Random.h"

TEST(RandomTest, SameSeedGivesSameSequence) {
    engine::seedRandom(42);
    uint32_t a = engine::random32(), b = engine::random32();
    engine::seedRandom(42);
    EXPECT_EQ(a, engine::random32());
    EXPECT_EQ(b, engine::random32());
}
