// EventListener: the base of every listener. Each is attached to a node
// (scene-graph priority): the listener of the node drawn on top is served
// first; listeners of nodes that are not running, and disabled listeners, are
// skipped.
//
// The three kinds live in their own headers; they are included at the end so
// that this one header gives the whole family.
#pragma once
#include "engine/input/KeyCode.h"
#include "engine/base/Ref.h"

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
    /// The node whose place in the scene graph orders this listener (held only while a handler runs).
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

}  // namespace engine

#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/input/EventListenerTouchOneByOne.h"
