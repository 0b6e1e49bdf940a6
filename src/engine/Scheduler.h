// Scheduler: timed callbacks per target. Owned by the director; advanced once a frame.
//
// A callback added during a frame starts counting time in the next frame.
// An interval shorter than the frame catches up: the callback runs as many
// times as whole intervals have passed, several times in one frame if need be.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    /// Calls cb every interval seconds (0: every frame) after delay seconds,
    /// repeat+1 times in all (REPEAT_FOREVER: until unscheduled). Replaces an
    /// entry with the same target and key. dt passed is the time since the last call.
    void schedule(Callback cb, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Ref* target) const;
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    /// Advances all timers by dt seconds; safe against (un)scheduling from inside callbacks.
    void update(float dt);
    /// Frames advanced so far.
    uint64_t frame() const { return frame_; }
    size_t timerCount() const;

private:
    struct Timer {
        Callback callback;
        Ref* target = nullptr;
        std::string key;
        float interval = 0.0f;
        float delay = 0.0f;
        float elapsed = 0.0f;
        unsigned int repeat = 0;
        unsigned int timesExecuted = 0;
        bool useDelay = false;
        bool paused = false;
        bool dead = false;
        uint64_t addedFrame = 0;
    };
    std::vector<Timer> timers_;
    uint64_t frame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
