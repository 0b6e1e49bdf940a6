// EventListenerTouchOneByOne: one touch at a time. onTouchBegan returns true to
// claim the touch; the claimed touch's moves and end come to this listener.
// With swallowing on, a claimed touch reaches no later listener, all-at-once
// ones included.
#pragma once
#include <functional>
#include <vector>

#include "engine/input/EventListener.h"

namespace engine {

class EventListenerTouchOneByOne : public EventListener {
public:
    using BeganHandler = std::function<bool(Touch*, Event*)>;
    using Handler = std::function<void(Touch*, Event*)>;
    /// An autoreleased listener; hand it to the dispatcher to keep it.
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    BeganHandler onTouchBegan;
    Handler onTouchMoved;
    Handler onTouchEnded;
    Handler onTouchCancelled;
    /// Touches this listener claimed and still follows (kept by the dispatcher; borrowed pointers).
    std::vector<Touch*> claimedTouches;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    bool swallow_ = false;
};

}  // namespace engine
