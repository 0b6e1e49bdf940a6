/*
 * Allocates a keyboard listener without throwing and autoreleases it; create() returns null when
 * memory runs out.
 */
#include "engine/input/EventListenerKeyboard.h"

#include <new>

namespace engine {

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener) listener->autorelease();
    return listener;
}

}  // namespace engine
