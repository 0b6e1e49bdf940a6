// MonkeyInput: random taps, drags and key releases, a few a second, for soak
// runs. It counts in frames, not real time, and draws from its own generator,
// so one seed gives the same gestures on every machine and at any speed.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/InputEvent.h"

namespace platform {

class MonkeyInput {
public:
    /// width, height: the view in pixels the gestures land in.
    MonkeyInput(uint64_t seed, float width, float height);

    /// The events due at the start of frame `frame` (0-based, frames asked in order).
    /// Their time field is the frame's start time.
    std::vector<InputEvent> eventsForFrame(uint64_t frame);

    uint64_t seed() const { return seed_; }
    uint64_t touchesBegun() const { return touches_; }
    uint64_t keyReleases() const { return keys_; }

private:
    struct Planned {
        uint64_t frame;
        InputEvent event;
    };

    uint64_t next();
    /// Uniform in [lo, hi].
    uint64_t between(uint64_t lo, uint64_t hi);
    float coordinate(float extent);
    void planGesture(uint64_t start);

    uint64_t seed_;
    uint64_t state_;
    float width_;
    float height_;
    uint64_t nextGesture_;
    std::deque<Planned> planned_;
    uint64_t touches_ = 0;
    uint64_t keys_ = 0;
};

}  // namespace platform
