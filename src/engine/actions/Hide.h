// Hide: makes a node invisible, at once (its actions keep running).
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class Hide : public ActionInstant {
public:
    /// Sets the node invisible.
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;

protected:
    Hide() = default;
};

}  // namespace engine
