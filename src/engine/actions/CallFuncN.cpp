#include "engine/actions/CallFuncN.h"

#include <new>
#include <utility>

namespace engine {

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new (std::nothrow) CallFuncN();
    if (!a) return nullptr;
    a->fn_ = std::move(fn);
    a->autorelease();
    return a;
}

CallFuncN* CallFuncN::clone() const { return create(fn_); }

void CallFuncN::update(float t) {
    if (!fn_ || !target_) return;
    // See CallFunc: the call may drop every other reference to this action.
    retain();
    fn_(target_);
    release();
}

}  // namespace engine
