// CallFunc: calls a function once, at once. Arguments are bound by the caller
// (a lambda or std::bind); the function may stop actions or remove nodes.
#pragma once
#include <functional>

#include "engine/actions/Action.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    /// Calls fn when reached (an empty fn does nothing).
    static CallFunc* create(std::function<void()> fn);
    CallFunc* clone() const override;
    void update(float t) override;

protected:
    CallFunc() = default;

private:
    std::function<void()> fn_;
};

}  // namespace engine
