// Show: makes a node visible, at once.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class Show : public ActionInstant {
public:
    /// Sets the node visible.
    static Show* create();
    Show* clone() const override;
    void update(float t) override;

protected:
    Show() = default;
};

}  // namespace engine
