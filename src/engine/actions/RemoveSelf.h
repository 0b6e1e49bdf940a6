// RemoveSelf: takes its node out of its parent, at once, with clean-up by default.
//
// Clean-up stops the node's actions, the running one included, so nothing after
// it in a sequence runs; the node is freed if nothing else holds it.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class RemoveSelf : public ActionInstant {
public:
    /// Removes the node from its parent; cleanup also stops its actions and schedules.
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

protected:
    RemoveSelf() = default;

private:
    bool cleanup_ = true;
};

}  // namespace engine
