#include "engine/scene/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"

namespace engine {

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() { unscheduleAll(); }

void Scheduler::schedule(Callback cb, Ref* target, float interval, unsigned int repeat, float delay, bool paused,
                         const std::string& key) {
    if (!cb) {
        log("Scheduler::schedule: empty callback for \"%s\"", key.c_str());
        return;
    }
    bool targetPaused = isTargetPaused(target);
    unschedule(key, target);

    auto t = std::make_unique<Timer>();
    t->callback = std::move(cb);
    t->target = target;
    t->key = key;
    t->interval = std::max(0.0f, interval);
    t->delay = std::max(0.0f, delay);
    t->useDelay = delay > 0.0f;
    t->repeat = repeat;
    t->paused = paused || targetPaused;
    t->addedFrame = frame_;
    liveByTarget_.add(target, t.get());
    ++liveCount_;
    timers_.push_back(std::move(t));
}

void Scheduler::kill(Timer& t) {
    if (t.dead) return;
    t.dead = true;
    --liveCount_;
    ++deadCount_;
    liveByTarget_.remove(t.target, &t);
}

void Scheduler::purgeDead(bool force) {
    if (deadCount_ == 0 || updating_) return;
    // Bulk removal keeps many single unschedules (a scene of nodes going away) linear.
    if (!force && deadCount_ < 64 && deadCount_ <= liveCount_) return;
    deadCount_ = 0;
    // Moved out before they are destroyed: a callback's captures may free
    // objects whose destructors unschedule, which must not meet a half-erased list.
    std::vector<std::unique_ptr<Timer>> dead;
    auto live = std::stable_partition(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; });
    std::move(live, timers_.end(), std::back_inserter(dead));
    timers_.erase(live, timers_.end());
    dead.clear();
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    const auto* mine = liveByTarget_.of(target);
    if (!mine) return;
    for (Timer* t : *mine) {
        if (t->key == key) {
            kill(*t);  // at most one live timer per target and key
            break;
        }
    }
    purgeDead(false);
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    const auto* mine = liveByTarget_.of(target);
    if (!mine) return;
    std::vector<Timer*> doomed = *mine;
    for (Timer* t : doomed) kill(*t);
    purgeDead(false);
}

void Scheduler::unscheduleAll() {
    for (auto& t : timers_) kill(*t);
    purgeDead(true);
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    const auto* mine = liveByTarget_.of(target);
    return mine && std::any_of(mine->begin(), mine->end(), [&](const Timer* t) { return t->key == key; });
}

void Scheduler::pauseTarget(Ref* target) {
    if (auto* mine = liveByTarget_.of(target))
        for (Timer* t : *mine) t->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (auto* mine = liveByTarget_.of(target))
        for (Timer* t : *mine) t->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    const auto* mine = liveByTarget_.of(target);
    return mine && std::all_of(mine->begin(), mine->end(), [](const Timer* t) { return t->paused; });
}

size_t Scheduler::timerCount() const { return liveCount_; }

void Scheduler::beginFrame() {
    ++frame_;
    frameOpen_ = true;
}

void Scheduler::update(float dt) {
    if (updating_) return;  // a callback driving the scheduler itself would recurse
    if (!frameOpen_) ++frame_;
    frameOpen_ = false;
    updating_ = true;
    // Index loop: timers scheduled by callbacks are appended (and skipped, being new).
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer& t = *timers_[i];
        if (t.dead || t.paused || t.addedFrame >= frame_) continue;
        run(t, dt);
    }
    updating_ = false;
    purgeDead(true);
}

void Scheduler::run(Timer& t, float dt) {
    if (t.useDelay) {
        t.elapsed += dt;
        if (t.elapsed < t.delay) return;
        t.elapsed -= t.delay;
        t.useDelay = false;
        fire(t, static_cast<float>(t.delay));
        // A per-frame callback after its delay goes on next frame; a timed one
        // catches up with what is left of this frame below.
        if (t.interval <= 0.0) return;
    } else if (t.interval <= 0.0) {
        fire(t, dt);
        return;
    } else {
        t.elapsed += dt;
    }
    while (!t.dead && !t.paused && t.elapsed >= t.interval) {
        t.elapsed -= t.interval;
        fire(t, static_cast<float>(t.interval));
    }
}

void Scheduler::fire(Timer& t, float dt) {
    if (t.dead) return;
    ++t.timesExecuted;
    // Marked dead before the call, so the callback may schedule the same key again.
    if (t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat) kill(t);
    Ref* target = t.target;
    if (target) target->retain();
    t.callback(dt);
    if (target) target->release();
}

}  // namespace engine
