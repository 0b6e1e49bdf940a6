#include "platform/MonkeyInput.h"

#include <algorithm>

namespace platform {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Gesture mix out of 100: mostly taps, as children mostly tap; some drags for
// the tools; now and then a key release (the Back key opens prompts).
constexpr uint64_t kTapShare = 70;
constexpr uint64_t kDragShare = 24;

// Pause between gestures in frames: 12..36 frames is about two to five a second.
constexpr uint64_t kMinGap = 12;
constexpr uint64_t kMaxGap = 36;

}  // namespace

MonkeyInput::MonkeyInput(uint64_t seed, float width, float height)
    : seed_(seed), state_(seed), width_(width), height_(height) {
    nextGesture_ = between(kMinGap, kMaxGap);
}

// splitmix64: small, fast, and its output is fixed by the seed alone.
uint64_t MonkeyInput::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t MonkeyInput::between(uint64_t lo, uint64_t hi) { return lo + next() % (hi - lo + 1); }

float MonkeyInput::coordinate(float extent) {
    // Whole pixels keep the numbers exact in any summary or log.
    uint64_t span = extent > 1.0f ? static_cast<uint64_t>(extent) : 1;
    return static_cast<float>(next() % span);
}

void MonkeyInput::planGesture(uint64_t start) {
    auto plan = [this](uint64_t frame, InputEvent::Kind kind, float x, float y) {
        planned_.push_back({frame, {static_cast<double>(frame) * kFrameSeconds, kind, x, y}});
    };
    uint64_t roll = next() % 100;
    uint64_t end = start;
    if (roll < kTapShare) {
        float x = coordinate(width_), y = coordinate(height_);
        end = start + between(2, 6);
        plan(start, InputEvent::Kind::Down, x, y);
        plan(end, InputEvent::Kind::Up, x, y);
    } else if (roll < kTapShare + kDragShare) {
        float x0 = coordinate(width_), y0 = coordinate(height_);
        float x1 = coordinate(width_), y1 = coordinate(height_);
        uint64_t moves = between(5, 20);
        plan(start, InputEvent::Kind::Down, x0, y0);
        for (uint64_t i = 1; i <= moves; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(moves);
            plan(start + 2 * i, InputEvent::Kind::Move, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        }
        end = start + 2 * moves + 1;
        plan(end, InputEvent::Kind::Up, x1, y1);
    } else {
        plan(start, InputEvent::Kind::Key, 0.0f, 0.0f);
    }
    nextGesture_ = end + between(kMinGap, kMaxGap);
}

std::vector<InputEvent> MonkeyInput::eventsForFrame(uint64_t frame) {
    while (planned_.empty() && nextGesture_ <= frame) planGesture(std::max(nextGesture_, frame));
    std::vector<InputEvent> due;
    while (!planned_.empty() && planned_.front().frame <= frame) {
        const InputEvent& e = planned_.front().event;
        if (e.kind == InputEvent::Kind::Down) ++touches_;
        if (e.kind == InputEvent::Kind::Key) ++keys_;
        due.push_back(e);
        planned_.pop_front();
    }
    return due;
}

}  // namespace platform
