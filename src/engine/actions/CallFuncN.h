// CallFuncN: calls a function with the action's node, once, at once.
#pragma once
#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class CallFuncN : public ActionInstant {
public:
    /// Calls fn(node) when reached (an empty fn does nothing).
    static CallFuncN* create(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    void update(float t) override;

protected:
    CallFuncN() = default;

private:
    std::function<void(Node*)> fn_;
};

}  // namespace engine
