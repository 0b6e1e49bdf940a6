// EaseBounceOut: plays an interval action on a curve that overshoots to the end,
// then bounces back three times, smaller each time, and settles there.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class EaseBounceOut : public ActionInterval {
public:
    /// Wraps action (retained); same duration.
    static EaseBounceOut* create(ActionInterval* action);
    ~EaseBounceOut() override;

    /// The curve: 0 at 0, 1 at 1, never above 1; touches 1 at 1/2.75, 2/2.75 and 2.5/2.75.
    static float bounceTime(float t);

    EaseBounceOut* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    EaseBounceOut() = default;

private:
    ActionInterval* inner_ = nullptr;
};

}  // namespace engine
