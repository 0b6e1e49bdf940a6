// EventDispatcher: delivers touches and keys to listeners. Owned by the director.
//
// A touch goes first to the one-by-one listeners in scene-graph order (top
// first); one that claims it with swallowing keeps it to itself. The touches
// left go to every enabled all-at-once listener in scene-graph order, none
// swallowing. Listeners added or removed during delivery take effect safely.
#pragma once
#include <vector>

#include "KeyCode.h"

namespace engine {

class EventListener;
class Node;
class Touch;

class EventDispatcher {
public:
    ~EventDispatcher();
    /// Retains the listener and attaches it to node.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);
    void removeAllEventListeners();
    /// When off, nothing is delivered (the director turns it off during transitions).
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    size_t listenerCount() const;

    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    /// Delivers one phase of a touch event (touches already in GL space).
    void dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches);
    void dispatchKey(KeyCode code, bool pressed);

private:
    std::vector<EventListener*> sortedListeners(int type) const;
    std::vector<EventListener*> listeners_;
    bool enabled_ = true;
    int dispatching_ = 0;
};

}  // namespace engine
