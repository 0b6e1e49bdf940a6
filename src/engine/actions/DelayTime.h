// DelayTime: does nothing for a while (a pause inside a sequence).
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class DelayTime : public ActionInterval {
public:
    /// Waits duration seconds.
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    void update(float t) override {}

protected:
    DelayTime() = default;
};

}  // namespace engine
