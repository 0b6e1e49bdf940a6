// EventDispatcher: delivers touches and keys to listeners. Owned by the director.
//
// A touch goes first to the one-by-one listeners in scene-graph order (top
// first); one that claims it with swallowing keeps it to itself. The touches
// left go to every enabled all-at-once listener in scene-graph order, none
// swallowing. Listeners added or removed during delivery take effect safely:
// the listeners of one delivery are fixed (and retained) when it starts, and a
// removed one is only marked until the delivery is over. Each handler runs
// with its listener's node retained, so it may remove its own node.
//
// Moves and ends of a touch whose start was never delivered (it began while
// delivery was off) are dropped, so no listener sees a touch end it never saw
// begin.
#pragma once
#include <vector>

#include "engine/input/EventListener.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Event;
class Node;
class Touch;

class EventDispatcher {
public:
    ~EventDispatcher();
    /// Retains the listener and attaches it to node (not retained). Adding a listener
    /// that is already in is ignored.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    /// Removes every listener attached to node (the node's destructor calls it).
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    /// When off, nothing is delivered (the director turns it off during transitions).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    /// Listeners currently in (removed ones not counted).
    size_t listenerCount() const;

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    /// Delivers one phase of a touch event (touches already in GL space). The touches
    /// are borrowed: the same Touch object must stand for a finger from its start to its end.
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(KeyCode code, bool pressed);

private:
    /// Eligible listeners of a type, top of the scene graph first; each retained.
    std::vector<EventListener*> sortedListeners(EventListener::Type type) const;
    static bool isLive(const EventListener* listener);
    void releaseAll(std::vector<EventListener*>& listeners);
    void dispatchOneByOne(TouchPhase phase, const std::vector<Touch*>& touches,
                          const std::vector<EventListener*>& listeners, Event& event, std::vector<Touch*>& left);
    void dispatchAllAtOnce(TouchPhase phase, const std::vector<Touch*>& touches,
                           const std::vector<EventListener*>& listeners, Event& event);
    void forgetTouches(const std::vector<Touch*>& touches);
    void purgeRemoved();
    void detach(EventListener* listener);

    std::vector<EventListener*> listeners_;
    /// Touches whose start was delivered and that have not ended yet.
    std::vector<Touch*> liveTouches_;
    /// Live touches claimed by a swallowing listener.
    std::vector<Touch*> swallowedTouches_;
    bool enabled_ = true;
    int dispatching_ = 0;
};

}  // namespace engine
