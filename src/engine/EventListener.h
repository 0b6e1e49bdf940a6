// Event listeners. Each is attached to a node (scene-graph priority): the
// listener of the node drawn on top is served first; listeners of nodes that
// are not running, and disabled listeners, are skipped.
#pragma once
#include <functional>
#include <vector>

#include "KeyCode.h"
#include "Ref.h"

namespace engine {

class Event;
class Node;
class Touch;

class EventListener : public Ref {
public:
    enum class Type { TouchAllAtOnce, TouchOneByOne, Keyboard };
    Type getType() const { return type_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    /// The node whose place in the scene graph orders this listener.
    Node* getAssociatedNode() const { return node_; }
    void setAssociatedNode(Node* n) { node_ = n; }
    /// True once removed from the dispatcher.
    bool isRemoved() const { return removed_; }
    void setRemoved(bool r) { removed_ = r; }

protected:
    explicit EventListener(Type t) : type_(t) {}

private:
    Type type_;
    bool enabled_ = true;
    bool removed_ = false;
    Node* node_ = nullptr;
};

/// Every touch of an event at once; never swallows.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    static EventListenerTouchAllAtOnce* create();
    Handler onTouchesBegan;
    Handler onTouchesMoved;
    Handler onTouchesEnded;
    Handler onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() : EventListener(Type::TouchAllAtOnce) {}
};

/// One touch at a time: onTouchBegan returns true to claim the touch; the
/// claimed touch's moves and end come to this listener. With swallowing on, a
/// claimed touch reaches no later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    using BeganHandler = std::function<bool(Touch*, Event*)>;
    using Handler = std::function<void(Touch*, Event*)>;
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }
    BeganHandler onTouchBegan;
    Handler onTouchMoved;
    Handler onTouchEnded;
    Handler onTouchCancelled;
    /// Touches this listener claimed and still follows.
    std::vector<Touch*> claimedTouches;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}

private:
    bool swallow_ = false;
};

class EventListenerKeyboard : public EventListener {
public:
    using Handler = std::function<void(KeyCode, Event*)>;
    static EventListenerKeyboard* create();
    Handler onKeyPressed;
    Handler onKeyReleased;

protected:
    EventListenerKeyboard() : EventListener(Type::Keyboard) {}
};

}  // namespace engine
