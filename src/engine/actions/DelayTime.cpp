/*
 * A timed action with an empty update(): the inherited clock alone makes it last, and a clone
 * takes only the duration.
 */
#include "engine/actions/DelayTime.h"

#include <new>

namespace engine {

DelayTime* DelayTime::create(float duration) {
    auto* a = new (std::nothrow) DelayTime();
    if (!a || !a->initWithDuration(duration)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

DelayTime* DelayTime::clone() const { return create(duration_); }

}  // namespace engine
