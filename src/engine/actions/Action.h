// Action: something a node does over time.
//
// Life: startWithTarget(node) -> step(dt) every frame until isDone() -> stop().
// Interval actions map elapsed time to t in [0, 1] and call update(t); instant
// actions run update(1) on their first step. Composite actions (Sequence,
// Repeat, ...) drive their children through advance(dt), which hands back the
// part of a frame a child did not use, so the next child (or the next round of
// a repeat) gets it: no frame is lost at a hand-over and loops do not drift.
//
// Actions do not retain their node: the action manager stops and removes a
// node's actions when the node is cleaned up or goes away, and holds both while
// it steps one.
// A composite that sees its node leave the scene (or itself stopped) in the
// middle of its step (a call-back removing the node, say) runs nothing further.
#pragma once
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    /// Binds the action to the node and reads the node's start state (the node is not retained).
    virtual void startWithTarget(Node* target);
    /// Ends the action, finished or not; afterwards it no longer touches the node. Safe to call twice.
    virtual void stop();
    virtual bool isDone() const;
    /// Advances by dt seconds.
    virtual void step(float dt) = 0;
    /// t in [0, 1]: fraction of the action's duration.
    virtual void update(float t) = 0;
    /// A fresh copy, not started, autoreleased like the result of create().
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    /// For composites, after a child ran: true when this action was stopped, or its node
    /// left the scene, during the step (the node's actions are paused from then on), so
    /// nothing more may run now. nodeWasRunning: the node's isRunning() when the step began.
    bool haltedDuringStep(bool nodeWasRunning) const;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    /// Seconds: an action within this of its end counts as ended. A duration and a
    /// frame time, both floats, miss an exact common end by far less than this.
    static constexpr double TIME_EPSILON = 1e-6;

    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;

    /// Advances by dt seconds (which may be a hair below 0) and returns the part of dt not used:
    /// 0 while the action runs, the rest of the frame once it is done (a hair below 0
    /// when it ended within TIME_EPSILON before the frame's end).
    virtual float advance(float dt) = 0;
    void step(float dt) final { advance(dt); }

protected:
    float duration_ = 0.0f;
};

/// Runs over its duration: advancing adds dt to the elapsed time and calls update(elapsed / duration).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    /// Seconds since start.
    float getElapsed() const { return static_cast<float>(elapsed_); }
    ActionInterval* clone() const override = 0;

protected:
    /// Duration in seconds; a negative or NaN duration counts as 0.
    bool initWithDuration(float d);
    /// For composites: update(t) moves forward to t * duration by advancing (never back).
    void seek(float t);
    /// True at the end, or within TIME_EPSILON before it.
    bool reachedEnd() const { return elapsed_ >= static_cast<double>(duration_) - TIME_EPSILON; }

    // Double so that long actions sum hundreds of frame times without losing a frame.
    double elapsed_ = 0.0;
    bool done_ = false;
};

/// Happens at once: done after its first step, using none of the frame's time.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return done_; }
    ActionInstant* clone() const override = 0;

protected:
    bool done_ = false;
};

}  // namespace engine
