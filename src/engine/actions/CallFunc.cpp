#include "engine/actions/CallFunc.h"

#include <new>
#include <utility>

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new (std::nothrow) CallFunc();
    if (!a) return nullptr;
    a->fn_ = std::move(fn);
    a->autorelease();
    return a;
}

CallFunc* CallFunc::clone() const { return create(fn_); }

void CallFunc::update(float t) {
    if (!fn_) return;
    // The call may drop every other reference to this action (stopping the node's
    // actions, removing the node); hold one so the function outlives its own call.
    retain();
    fn_();
    release();
}

}  // namespace engine
