/*
 * Builds the all-at-once touch listener as an autoreleased object, with null as the out-of-memory
 * result.
 */
#include "engine/input/EventListenerTouchAllAtOnce.h"

#include <new>

namespace engine {

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
