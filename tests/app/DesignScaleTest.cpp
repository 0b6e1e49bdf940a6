/*
 * Checks the factors from the 1024 x 768 design size to a screen size, the smaller of the two,
 * their mean, and that into() hands out the same values.
 */
#include "app/DesignScale.h"

#include <gtest/gtest.h>

namespace {

TEST(DesignScaleTest, FactorsOfTheScreenShapes) {
    struct Case {
        float width, height;
        float scaleX, scaleY, minScale;
    };
    // At 1136 x 640 the factors are about 1.109 and 0.833, so minScale takes the height's; at 960
    // x 800 they are 0.9375 and about 1.042, so it takes the width's.
    const Case cases[] = {
        {1024, 768, 1, 1, 1},
        {1136, 640, 1136.0f / 1024, 640.0f / 768, 640.0f / 768},  // wide: the height is the smaller
        {960, 800, 960.0f / 1024, 800.0f / 768, 960.0f / 1024},   // tall: the width is
        {2048, 1536, 2, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const DesignScale d = DesignScale::of(engine::Size(c.width, c.height));
        EXPECT_FLOAT_EQ(d.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(d.scaleY, c.scaleY);
        EXPECT_FLOAT_EQ(d.minScale, c.minScale);
        EXPECT_FLOAT_EQ(d.average(), (c.scaleX + c.scaleY) / 2);
        float sx = 0, sy = 0, min = 0;
        d.into(sx, sy, min);
        EXPECT_EQ(sx, d.scaleX);
        EXPECT_EQ(sy, d.scaleY);
        EXPECT_EQ(min, d.minScale);
    }
}

}  // namespace
