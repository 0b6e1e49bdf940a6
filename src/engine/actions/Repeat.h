// Repeat: runs an action a number of times, each round from the node's state
// when the round starts (so a repeated move-by adds up).
//
// The time left over at the end of a round goes to the next one, so rounds do
// not drift. An inner action of no duration runs one round per frame. The count
// is kept as a whole number: 4294967295 rounds of a short action never end in practice.
#pragma once
#include <cstdint>

#include "engine/actions/Action.h"

namespace engine {

class Repeat : public ActionInterval {
public:
    /// Runs action (retained) times times; 0 times does nothing.
    static Repeat* create(FiniteTimeAction* action, uint32_t times);
    ~Repeat() override;

    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    /// Moves forward to t (a repeat is not played backwards).
    void update(float t) override { seek(t); }
    FiniteTimeAction* getInnerAction() const { return inner_; }
    uint32_t getTimes() const { return times_; }
    /// Rounds finished so far.
    uint32_t getRoundsDone() const { return rounds_; }

protected:
    Repeat() = default;
    bool init(FiniteTimeAction* action, uint32_t times);

private:
    FiniteTimeAction* inner_ = nullptr;
    uint32_t times_ = 0;
    uint32_t rounds_ = 0;
    bool innerRunning_ = false;
};

}  // namespace engine
