/*
 * Starts all its children on one target and gives each unfinished one the same dt in every step. A
 * child is stopped as soon as it is done, and its isDone state then keeps it out of later steps
 * and out of stop(). The spawn is done in the step where no child is left unfinished, and returns
 * the time that step did not use.
 */
#include "engine/actions/Spawn.h"

#include <algorithm>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new (std::nothrow) Spawn();
    if (!a || !a->init(actions)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    adopt(actions);
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions_) longest = std::max(longest, action->getDuration());
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const { return create(cloneActions()); }

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (FiniteTimeAction* action : actions_) action->startWithTarget(target);
}

void Spawn::stop() {
    // Children that ended were stopped then; the rest are still running.
    if (target_) {
        for (FiniteTimeAction* action : actions_) {
            if (!action->isDone()) action->stop();
        }
    }
    ActionInterval::stop();
}

float Spawn::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // Taken before the children run, so that a change made by one of them can be noticed after its
    // step.
    const bool wasRunning = target_ && target_->isRunning();
    bool allDone = true;
    // What the longest child leaves of the frame is what the spawn leaves.
    float left = dt;
    for (FiniteTimeAction* child : actions_) {
        if (child->isDone()) continue;
        float childLeft = child->advance(dt);
        // Returns at once, leaving the later children without this step.
        if (haltedDuringStep(wasRunning)) return 0.0f;
        if (child->isDone()) {
            child->stop();
            // Children of 0.2 and 0.5 s given a single dt of 0.6 leave 0.4 and 0.1, so 0.1 is
            // passed on. Children that ended in an earlier step do not count here.
            left = std::min(left, childLeft);
        } else {
            allDone = false;
        }
    }
    if (!allDone) return 0.0f;
    // With no children the loop is skipped, so the first step ends the spawn and returns the whole
    // dt.
    done_ = true;
    return left;
}

}  // namespace engine
