// EventListenerKeyboard: key presses and releases.
#pragma once
#include <functional>

#include "engine/input/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
public:
    using Handler = std::function<void(KeyCode, Event*)>;
    /// An autoreleased listener; hand it to the dispatcher to keep it.
    static EventListenerKeyboard* create();
    Handler onKeyPressed;
    Handler onKeyReleased;

protected:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
