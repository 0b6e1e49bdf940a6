// EventListenerTouchAllAtOnce: every touch of an event at once; never swallows.
#pragma once
#include <functional>
#include <vector>

#include "engine/input/EventListener.h"

namespace engine {

class EventListenerTouchAllAtOnce : public EventListener {
public:
    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    /// An autoreleased listener; hand it to the dispatcher to keep it.
    static EventListenerTouchAllAtOnce* create();
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

}  // namespace engine
