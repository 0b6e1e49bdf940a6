// Scheduler: timed callbacks per target. Owned by the director; advanced once a frame.
//
// A callback added during a frame starts counting time in the next frame.
// An interval shorter than the frame catches up: the callback runs as many
// times as whole intervals have passed, several times in one frame if need be.
// Callbacks run in the order they were scheduled. The target is retained
// around each call, so a callback may free its own target safely.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/TargetIndex.h"

namespace engine {

class Ref;

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Calls cb every interval seconds (0: every frame) after delay seconds,
    /// repeat+1 times in all (REPEAT_FOREVER: until unscheduled). The first call
    /// comes after the delay when there is one, else after one interval (0: the
    /// next frame). Replaces an entry with the same target and key. A timer
    /// starts paused when asked to or when its target is paused. dt passed:
    /// the frame time for per-frame callbacks, the interval for timed ones
    /// (the delay for the first call after a delay). target may be null.
    void schedule(Callback cb, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Ref* target) const;
    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    /// True when the target has timers and all of them are paused.
    bool isTargetPaused(const Ref* target) const;

    /// Opens a new frame (the director calls it at the start of every frame,
    /// even a paused one); timers added before it first count in the next update.
    /// Without it, every update() opens its own frame.
    void beginFrame();
    /// Advances all timers by dt seconds; safe against (un)scheduling from inside callbacks.
    void update(float dt);
    /// Frames opened so far.
    uint64_t frame() const { return frame_; }
    size_t timerCount() const;

private:
    struct Timer {
        Callback callback;
        Ref* target = nullptr;
        std::string key;
        double interval = 0.0;
        double delay = 0.0;
        // Double: thousands of 1/60 s steps must still add up to whole seconds.
        double elapsed = 0.0;
        unsigned int repeat = 0;
        unsigned int timesExecuted = 0;
        bool useDelay = false;
        bool paused = false;
        bool dead = false;
        uint64_t addedFrame = 0;
    };
    void run(Timer& t, float dt);
    void fire(Timer& t, float dt);
    void kill(Timer& t);
    /// Frees dead timers: at once when forced, else only once they outnumber the live ones.
    void purgeDead(bool force);

    // Heap-allocated so a timer (and the callback being called) stays put while
    // callbacks schedule more timers. Dead ones wait here to be freed in bulk.
    std::vector<std::unique_ptr<Timer>> timers_;
    // The live timers of each target, in scheduling order: a node going away
    // touches only its own timers, however many others there are.
    TargetIndex<Ref, Timer> liveByTarget_;
    size_t liveCount_ = 0;
    size_t deadCount_ = 0;
    uint64_t frame_ = 0;
    bool frameOpen_ = false;
    bool updating_ = false;
};

}  // namespace engine
