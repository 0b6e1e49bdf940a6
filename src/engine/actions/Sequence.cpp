/*
 * Runs its children in order through one index, current_, which names the child now running. Each
 * step advances that child, and when it is done stops it, starts the next and hands on the time
 * left. An index equal to the number of children means that none is running, the state before a
 * start and after the end.
 */
#include "engine/actions/Sequence.h"

#include <cfloat>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* a = new (std::nothrow) Sequence();
    if (!a || !a->init(actions)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    adopt(actions);
    // Summed in double to keep small durations from being lost beside a large total; the result is
    // capped at FLT_MAX.
    double total = 0.0;
    for (FiniteTimeAction* action : actions_) total += static_cast<double>(action->getDuration());
    current_ = actions_.size();
    return initWithDuration(total < FLT_MAX ? static_cast<float>(total) : FLT_MAX);
}

Sequence* Sequence::clone() const { return create(cloneActions()); }

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

void Sequence::stop() {
    // target_ is set only between start and stop: the current child is running then.
    if (target_ && current_ < actions_.size()) actions_[current_]->stop();
    current_ = actions_.size();
    ActionInterval::stop();
}

float Sequence::advance(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // Read before the child runs, because the child may change it.
    const bool wasRunning = target_ && target_->isRunning();
    float left = dt;
    while (current_ < actions_.size()) {
        FiniteTimeAction* child = actions_[current_];
        left = child->advance(left);
        // Stopped, or the node left the scene, inside the child: run nothing more now.
        if (haltedDuringStep(wasRunning)) return 0.0f;
        if (!child->isDone()) return 0.0f;
        // The old child is stopped before the next one starts, so the next reads the node as the
        // old one left it. With children of 0.3 and 0.5 s, a first dt of 0.4 gives 0.1 to the
        // second.
        child->stop();
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
    }
    done_ = true;
    return left;
}

}  // namespace engine
