// Action: something a node does over time.
//
// Life: startWithTarget(node) -> step(dt) every frame until isDone() -> stop().
// Interval actions map elapsed time to t in [0, 1] and call update(t); instant
// actions run update(1) on their first step. Composite actions (Sequence,
// Repeat, ...) drive their children through update(t), which carries the
// leftover time of a frame from one child into the next.
#pragma once
#include "Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// t in [0, 1]: fraction of the action's duration.
    virtual void update(float t) = 0;
    /// A fresh copy, not started.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float duration_ = 0.0f;
};

/// Runs over its duration: step adds dt to the elapsed time and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
    ActionInterval* clone() const override = 0;

protected:
    bool initWithDuration(float d);
    float elapsed_ = 0.0f;
};

/// Happens at once: done after its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

}  // namespace engine
