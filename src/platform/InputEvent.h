// InputEvent: one timed input of a replayed script or of the monkey.
#pragma once

namespace platform {

struct InputEvent {
    enum class Kind { Down, Move, Up, Key };

    double time = 0.0;  ///< game time in seconds
    Kind kind = Kind::Key;
    float x = 0.0f;  ///< view pixels from the left (touches only)
    float y = 0.0f;  ///< view pixels from the top (touches only)

    bool operator==(const InputEvent&) const = default;
};

}  // namespace platform
