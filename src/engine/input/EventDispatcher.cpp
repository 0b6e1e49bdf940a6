/*
 * Keeps the listeners and the state of fingers that are down, and turns touches and keys into
 * handler calls. A dispatch snapshots the live listeners, topmost node first, runs them from that
 * retained copy and checks again before each call that a listener is still live. Removal detaches
 * a listener at once, but its list entry and reference stay until the outermost dispatch ends,
 * which is what the dispatching_ depth tracks. Touches are matched by pointer, so an ended one
 * must be forgotten everywhere before its object can stand for another finger.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>

#include "engine/scene/DrawOrder.h"
#include "engine/input/Event.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

bool contains(const std::vector<Touch*>& touches, const Touch* touch) {
    return std::find(touches.begin(), touches.end(), touch) != touches.end();
}

Node* rootOf(Node* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}

bool endsTouch(EventDispatcher::TouchPhase phase) {
    return phase == EventDispatcher::TouchPhase::Ended || phase == EventDispatcher::TouchPhase::Cancelled;
}

/// Runs one handler call with the listener's node held: the handler may remove
/// (and so free) its own node, a menu's item may close the menu's pop-up.
template <typename Call>
auto callHoldingNode(const EventListener* listener, Call&& call) {
    // Keeps its own node pointer, because a handler that removes its listener sets the associated
    // node to null. The release comes after the result of call() has been obtained.
    struct Hold {
        Node* node;
        explicit Hold(Node* n) : node(n) { node->retain(); }
        ~Hold() { node->release(); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    } hold(listener->getAssociatedNode());
    return call();
}

}  // namespace

// Detaches before releasing, since a listener retained elsewhere outlives the dispatcher and must
// not keep a node pointer or claims.
EventDispatcher::~EventDispatcher() {
    for (EventListener* listener : listeners_) {
        detach(listener);
        listener->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        log("EventDispatcher: a listener needs both a listener and a node; ignored");
        return;
    }
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) {
        // Still in the list only while marked removed during a delivery: take it back.
        if (listener->isRemoved()) {
            // The reference from the first add is still held, so taking it back needs no second
            // retain.
            listener->setRemoved(false);
            listener->setAssociatedNode(node);
        }
        return;
    }
    listener->retain();
    listener->setRemoved(false);
    listener->setAssociatedNode(node);
    listeners_.push_back(listener);
}

// Ends a listener's part in delivery but leaves its list entry and reference to the caller.
void EventDispatcher::detach(EventListener* listener) {
    listener->setRemoved(true);
    // The node may be on its way out (this runs from its destructor): forget it now.
    listener->setAssociatedNode(nullptr);
    if (listener->getType() == EventListener::Type::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches.clear();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end() || listener->isRemoved()) return;
    detach(listener);
    // During a delivery the marked entry stays in the list, and purgeRemoved drops it with its
    // reference afterwards.
    if (dispatching_ == 0) {
        listeners_.erase(it);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    for (EventListener* listener : listeners_)
        if (!listener->isRemoved() && listener->getAssociatedNode() == node) detach(listener);
    if (dispatching_ == 0) purgeRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* listener : listeners_) detach(listener);
    // Fingers still down are forgotten too: their later moves and ends are dropped until a new
    // Began.
    liveTouches_.clear();
    swallowedTouches_.clear();
    if (dispatching_ == 0) purgeRemoved();
}

void EventDispatcher::purgeRemoved() {
    // Stable, so the survivors keep the order they were added in, which decides between listeners
    // on one node.
    auto removed = std::stable_partition(listeners_.begin(), listeners_.end(),
                                         [](const EventListener* l) { return !l->isRemoved(); });
    // Moved out of listeners_ before any release, so code run by a listener's destruction finds
    // the list already settled.
    std::vector<EventListener*> dropped(removed, listeners_.end());
    listeners_.erase(removed, listeners_.end());
    releaseAll(dropped);
}

size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(std::count_if(listeners_.begin(), listeners_.end(),
                                             [](const EventListener* l) { return !l->isRemoved(); }));
}

// Asked when a delivery's listeners are chosen and again before each one's turn, since an earlier
// handler may have removed or disabled it or stopped its node.
bool EventDispatcher::isLive(const EventListener* listener) {
    const Node* node = listener->getAssociatedNode();
    return !listener->isRemoved() && listener->isEnabled() && node && node->isRunning();
}

void EventDispatcher::releaseAll(std::vector<EventListener*>& listeners) {
    for (EventListener* listener : listeners) listener->release();
    listeners.clear();
}

std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type) const {
    std::vector<EventListener*> found;
    // Listeners may hang in separate trees; each distinct root is walked once.
    std::vector<Node*> roots;
    for (EventListener* listener : listeners_) {
        if (listener->getType() != type || !isLive(listener)) continue;
        found.push_back(listener);
        Node* root = rootOf(listener->getAssociatedNode());
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    }
    if (found.empty()) return found;

    // Rank by draw order, hidden nodes included: what is drawn last is served first.
    std::unordered_map<const Node*, size_t> rank;
    // Ranks run on from one root to the next. If the first tree has three nodes (0 to 2), the
    // second starts at 3, so its listeners are served before those of the first.
    size_t next = 0;
    for (Node* root : roots)
        for (Node* node : nodesInDrawOrder(root, false)) rank[node] = next++;
    // Descending rank; listeners on the same node tie and keep the order they were added in.
    std::stable_sort(found.begin(), found.end(), [&rank](const EventListener* a, const EventListener* b) {
        return rank[a->getAssociatedNode()] > rank[b->getAssociatedNode()];
    });
    // These references belong to the caller, which gives them back through releaseAll.
    for (EventListener* listener : found) listener->retain();
    return found;
}

// Filters the touches down to those whose start was delivered, offers them to the one-by-one
// listeners, then passes on what was not swallowed. A null touch is skipped, and so is a move or
// end of an unknown touch.
void EventDispatcher::dispatchTouches(TouchPhase phase, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    if (!enabled_) {
        // Handlers stay silent while delivery is off, but an ending touch must still lose its
        // claims, or a later finger using the same object would inherit them.
        if (endsTouch(phase)) forgetTouches(touches);
        return;
    }
    std::vector<Touch*> current;
    for (Touch* touch : touches) {
        if (!touch) continue;
        if (phase == TouchPhase::Began) {
            if (!contains(liveTouches_, touch)) liveTouches_.push_back(touch);
            current.push_back(touch);
        } else if (contains(liveTouches_, touch)) {
            current.push_back(touch);
        }
    }
    if (current.empty()) return;

    // A depth rather than a flag, because a handler may start another dispatch.
    ++dispatching_;
    // Both kinds fixed now: a listener added by a one-by-one handler waits for the next event.
    std::vector<EventListener*> oneByOne = sortedListeners(EventListener::Type::TouchOneByOne);
    std::vector<EventListener*> allAtOnce = sortedListeners(EventListener::Type::TouchAllAtOnce);
    // One event serves both kinds of listener, so a stop from a one-by-one handler also holds back
    // the all-at-once pass.
    Event event(Event::Type::Touch);
    std::vector<Touch*> left;
    dispatchOneByOne(phase, current, oneByOne, event, left);
    if (!event.isStopped() && !left.empty()) dispatchAllAtOnce(phase, left, allAtOnce, event);
    releaseAll(oneByOne);
    releaseAll(allAtOnce);
    // Has to follow the handlers: the one-by-one pass reads swallowedTouches_ to keep a swallowed
    // touch's end from the all-at-once listeners.
    if (endsTouch(phase)) forgetTouches(current);
    if (--dispatching_ == 0) purgeRemoved();
}

// Began offers a touch down the list until a swallowing listener claims it; later phases go just
// to listeners holding a claim. If the first of two touches is swallowed, left receives the second
// alone.
void EventDispatcher::dispatchOneByOne(TouchPhase phase, const std::vector<Touch*>& touches,
                                       const std::vector<EventListener*>& listeners, Event& event,
                                       std::vector<Touch*>& left) {
    for (Touch* touch : touches) {
        if (event.isStopped()) break;
        // Remembered from Began, so the touch stays out of left even when the listener that
        // swallowed it has since been removed or disabled.
        bool swallowed = phase != TouchPhase::Began && contains(swallowedTouches_, touch);
        for (EventListener* base : listeners) {
            if (event.isStopped()) break;
            if (!isLive(base)) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
            event.setCurrentTarget(listener->getAssociatedNode());
            if (phase == TouchPhase::Began) {
                // Copies: a handler may replace itself while it runs.
                EventListenerTouchOneByOne::BeganHandler began = listener->onTouchBegan;
                // A listener removed by its own handler gets no claim, even if it returned true:
                // detach has already cleared its claims, and a new one would be stale. The touch
                // moves on to the next listener.
                if (!began || !callHoldingNode(listener, [&] { return began(touch, &event); }) ||
                    listener->isRemoved())
                    continue;
                listener->claimedTouches.push_back(touch);
                if (listener->isSwallowTouches()) {
                    swallowed = true;
                    swallowedTouches_.push_back(touch);
                    break;
                }
                // A claim without swallowing leaves the touch open to lower listeners and to the
                // all-at-once pass.
                continue;
            }
            if (!contains(listener->claimedTouches, touch)) continue;
            EventListenerTouchOneByOne::Handler handler = phase == TouchPhase::Moved   ? listener->onTouchMoved
                                                          : phase == TouchPhase::Ended ? listener->onTouchEnded
                                                                                       : listener->onTouchCancelled;
            // The claim goes before the handler runs, so an end dispatched again from inside it
            // does not reach this listener twice.
            if (phase != TouchPhase::Moved) std::erase(listener->claimedTouches, touch);
            // Read before the call, since the handler may change the setting.
            bool swallows = listener->isSwallowTouches();
            if (handler) callHoldingNode(listener, [&] { handler(touch, &event); });
            if (swallows) break;
        }
        if (!swallowed) left.push_back(touch);
    }
}

// Each listener gets the whole batch in one call, and a missing handler is passed over. Only a
// stopped event keeps the batch from the listeners further down.
void EventDispatcher::dispatchAllAtOnce(TouchPhase phase, const std::vector<Touch*>& touches,
                                        const std::vector<EventListener*>& listeners, Event& event) {
    for (EventListener* base : listeners) {
        if (event.isStopped()) break;
        if (!isLive(base)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
        EventListenerTouchAllAtOnce::Handler handler = phase == TouchPhase::Began   ? listener->onTouchesBegan
                                                       : phase == TouchPhase::Moved ? listener->onTouchesMoved
                                                       : phase == TouchPhase::Ended ? listener->onTouchesEnded
                                                                                    : listener->onTouchesCancelled;
        if (!handler) continue;
        event.setCurrentTarget(listener->getAssociatedNode());
        callHoldingNode(listener, [&] { handler(touches, &event); });
    }
}

// Goes through the whole listener list, not just the delivery's snapshot: a listener disabled
// since Began was not served the end and still holds its claim.
void EventDispatcher::forgetTouches(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) {
        std::erase(liveTouches_, touch);
        std::erase(swallowedTouches_, touch);
        for (EventListener* listener : listeners_)
            if (listener->getType() == EventListener::Type::TouchOneByOne)
                std::erase(static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches, touch);
    }
}

// Keys have no claims: each live listener with a matching handler is called, topmost first, until
// one stops the event. Removal is deferred as for touches.
void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    Event event(Event::Type::Keyboard);
    std::vector<EventListener*> listeners = sortedListeners(EventListener::Type::Keyboard);
    for (EventListener* base : listeners) {
        if (event.isStopped()) break;
        if (!isLive(base)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        EventListenerKeyboard::Handler handler = pressed ? listener->onKeyPressed : listener->onKeyReleased;
        if (!handler) continue;
        event.setCurrentTarget(listener->getAssociatedNode());
        callHoldingNode(listener, [&] { handler(code, &event); });
    }
    releaseAll(listeners);
    if (--dispatching_ == 0) purgeRemoved();
}

}  // namespace engine
