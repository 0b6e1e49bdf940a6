// RepeatForever: runs an action again and again until it is stopped, each round
// from the node's state when the round starts.
//
// The time left over at the end of a round goes to the next one, so the loop
// keeps its phase however long it runs. An inner action of no duration runs one
// round per frame. It never ends by itself, so it cannot go inside a sequence.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class RepeatForever : public Action {
public:
    /// Repeats action (retained) until stopped.
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;

    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    /// Has no meaning for an endless action: does nothing.
    void update(float t) override {}
    FiniteTimeAction* getInnerAction() const { return inner_; }

protected:
    RepeatForever() = default;

private:
    FiniteTimeAction* inner_ = nullptr;
};

}  // namespace engine
