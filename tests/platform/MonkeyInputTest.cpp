/*
 * Checks the random player that makes up touches and key releases from a seed. A caller asks for
 * the events of frame 0, 1, 2 and so on, and a gesture can stretch over several frames, so the
 * generator keeps state between calls. The tests compare whole runs and then follow one run event
 * by event.
 */
#include "platform/MonkeyInput.h"

#include <gtest/gtest.h>

namespace {

using platform::InputEvent;
using platform::MonkeyInput;

// Collects a whole run from a new generator, so two calls share no state and only the arguments
// can make them differ.
std::vector<InputEvent> run(uint64_t seed, uint64_t frames, float w = 1024, float h = 768) {
    MonkeyInput monkey(seed, w, h);
    std::vector<InputEvent> all;
    for (uint64_t f = 0; f < frames; ++f)
        for (const auto& e : monkey.eventsForFrame(f)) all.push_back(e);
    return all;
}

TEST(MonkeyInput, SameSeedSameGesturesOtherSeedOthers) {
    EXPECT_EQ(run(7, 3600), run(7, 3600));
    EXPECT_NE(run(7, 3600), run(8, 3600));
}

TEST(MonkeyInput, AFewGesturesASecondInsideTheViewWithWellFormedTouches) {
    const float w = 1136, h = 640;
    MonkeyInput monkey(42, w, h);
    bool down = false;
    uint64_t downs = 0, keys = 0;
    for (uint64_t f = 0; f < 60 * 60; ++f) {
        for (const auto& e : monkey.eventsForFrame(f)) {
            // Times follow from the frame number at 60 frames a second: frame 90 is 1.5 s.
            EXPECT_NEAR(e.time, static_cast<double>(f) / 60.0, 1e-9);
            switch (e.kind) {
                case InputEvent::Kind::Down:
                    EXPECT_FALSE(down) << "second finger at frame " << f;
                    down = true;
                    ++downs;
                    break;
                case InputEvent::Kind::Move: EXPECT_TRUE(down); break;
                case InputEvent::Kind::Up:
                    EXPECT_TRUE(down);
                    down = false;
                    break;
                case InputEvent::Kind::Key:
                    EXPECT_FALSE(down) << "key release in the middle of a touch";
                    ++keys;
                    break;
            }
            // The far edges are outside: x may be 0 but not 1136.
            if (e.kind != InputEvent::Kind::Key) {
                EXPECT_GE(e.x, 0.0f);
                EXPECT_LT(e.x, w);
                EXPECT_GE(e.y, 0.0f);
                EXPECT_LT(e.y, h);
            }
        }
    }
    EXPECT_EQ(monkey.touchesBegun(), downs);
    EXPECT_EQ(monkey.keyReleases(), keys);
    // 3600 frames are 60 seconds, so this allows more than 60 and fewer than 360 gestures.
    const double perSecond = static_cast<double>(downs + keys) / 60.0;
    EXPECT_GT(perSecond, 1.0);
    EXPECT_LT(perSecond, 6.0);
    EXPECT_GT(keys, 0u);
}

}  // namespace
