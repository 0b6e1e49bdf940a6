/*
 * Implements the scene graph: parents retain their children, and geometry, opacity and running
 * state pass from parent to child. Sorting and transforms are lazy: changes set a flag, and the
 * next read does the work and caches it. Opacity is pushed down at once instead. Actions and
 * schedules are stored in the director's services under the node as target, so entering resumes
 * them, exiting pauses them, and cleanup or destruction removes them. Hooks may alter the tree
 * while it is walked, which is why life-cycle walks use a retained copy of the child list.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <atomic>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {
namespace {

// One counter for every node: only its order matters, among siblings.
uint64_t g_nextArrival = 1;

// Atomic as the object count is: nothing stops a worker thread from making a node.
std::atomic<long> g_liveNodes{0};

// scheduleUpdate and unscheduleUpdate must agree on this key; a callback scheduled by hand under
// the same key would be removed by unscheduleUpdate too.
const char* const kUpdateKey = "__node_update";

/// A retained copy of a child list, so callbacks that add or remove children
/// (or free a sibling) during a walk cannot pull the list away under us.
class ChildrenSnapshot {
public:
    explicit ChildrenSnapshot(const std::vector<Node*>& children) : nodes_(children) {
        for (Node* n : nodes_) n->retain();
    }
    ~ChildrenSnapshot() {
        for (Node* n : nodes_) n->release();
    }
    // A copied snapshot would release nodes it had not retained.
    ChildrenSnapshot(const ChildrenSnapshot&) = delete;
    ChildrenSnapshot& operator=(const ChildrenSnapshot&) = delete;
    const std::vector<Node*>& nodes() const { return nodes_; }

private:
    std::vector<Node*> nodes_;
};

}  // namespace

// Relaxed order is enough, as the counter guards no other data.
Node::Node() { g_liveNodes.fetch_add(1, std::memory_order_relaxed); }

long Node::liveNodeCount() { return g_liveNodes.load(std::memory_order_relaxed); }

Node::~Node() {
    g_liveNodes.fetch_sub(1, std::memory_order_relaxed);
    // Nothing may keep pointing at a node that is gone.
    Director* director = Director::getInstance();
    // The services are told by plain pointer, so this must happen while the address still belongs
    // to this node.
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<Node*> children;
    // Taken out first, so code triggered by releasing a child finds an empty list. The children
    // get no onExit or cleanup call here; one that is held elsewhere lives on as a root.
    children.swap(children_);
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->worldChanged();
        child->release();
    }
}

Node* Node::create() {
    Node* node = new Node();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool Node::init() { return true; }

// --- geometry ----------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    if (p == position_) return;
    position_ = p;
    geometryChanged();
}

void Node::setAnchorPoint(const Vec2& a) {
    if (a == anchorPoint_) return;
    anchorPoint_ = a;
    geometryChanged();
}

Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& s) {
    if (s == contentSize_) return;
    contentSize_ = s;
    geometryChanged();
}

void Node::setScale(float s) { setScale(s, s); }

void Node::setScale(float sx, float sy) {
    if (sx == scaleX_ && sy == scaleY_) return;
    scaleX_ = sx;
    scaleY_ = sy;
    geometryChanged();
}

void Node::setScaleX(float sx) { setScale(sx, scaleY_); }
void Node::setScaleY(float sy) { setScale(scaleX_, sy); }

void Node::setRotation(float degrees) {
    if (degrees == rotation_) return;
    rotation_ = degrees;
    geometryChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    geometryChanged();
}

// A node's own geometry affects its local transform and the world transforms below it. The
// children's local transforms stay valid and are not marked.
void Node::geometryChanged() {
    toParentStale_ = true;
    worldChanged();
}

// Marks the world transform of this node and its descendants as out of date.
void Node::worldChanged() {
    // Relies on the rule that below a stale node everything is stale. It holds because
    // getNodeToWorldTransform refreshes the parents before it clears a node's own flag. The early
    // return makes repeated moves between two reads cheap.
    if (toWorldStale_) return;  // its subtree is marked already
    toWorldStale_ = true;
    for (Node* child : children_) child->worldChanged();
}

// The size is read once: a later change of the visible size does not reach nodes already laid out.
// With the anchor ignored, position (0, 0) puts the bottom-left corner at the origin, while
// scaling and rotation turn about the middle.
void Node::coverVisibleArea() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getVisibleSize());
}

// --- appearance ----------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    uint8_t parentOpacity = 255;
    // A root, or a child of a parent that does not cascade, counts as having a fully opaque
    // parent.
    if (parent_ && parent_->isCascadeOpacityEnabled()) parentOpacity = parent_->getDisplayedOpacity();
    updateDisplayedOpacity(parentOpacity);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (cascadeOpacity_ == on) return;
    cascadeOpacity_ = on;
    // Switching off passes 255, which gives the children back their own opacity.
    uint8_t passed = on ? displayedOpacity_ : 255;
    for (Node* child : children_) child->updateDisplayedOpacity(passed);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // Adding 127 rounds to the nearest value: 100 under a parent of 150 gives 15127 / 255 = 59,
    // where plain division would give 58. A parent of 255 leaves the opacity unchanged.
    displayedOpacity_ = static_cast<uint8_t>((static_cast<unsigned>(opacity_) * parentOpacity + 127) / 255);
    // Without cascading, the children do not depend on this value and the walk ends here.
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

// --- z-order ---------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    // With a parent, the change must go through it, because its child list then needs sorting
    // again.
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        localZOrder_ = z;
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) {
        log("Node::reorderChild: not a child of this node");
        return;
    }
    // An unchanged z-order keeps the place among siblings. With A and B both at 0, moving A to 1
    // and back to 0 puts it behind B.
    if (child->localZOrder_ == localZOrder) return;
    // A reordered child goes after the siblings already at its new z-order.
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = g_nextArrival++;
    childrenDirty_ = true;
}

// --- hierarchy ---------------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) { insertChild(child, localZOrder); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Checked before the tag is written, so a refused child keeps its old one; insertChild repeats
    // the check for the other overloads.
    if (!canAdopt(child)) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!canAdopt(child)) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

// Refuses null, a node that already has a parent, and a node that would close a loop. The refusal
// is logged and changes nothing.
bool Node::canAdopt(const Node* child) const {
    if (!child) {
        log("Node::addChild: null child");
        return false;
    }
    if (child->parent_) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    // The walk starts at this node, so adding a node to itself is caught as well.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            log("Node::addChild: a node cannot be its own descendant");
            return false;
        }
    }
    return true;
}

// Links the child completely before it may enter. The parent's reference is taken first, and
// onEnter comes last, so the hook sees a valid parent, z-order and opacity.
void Node::insertChild(Node* child, int localZOrder) {
    if (!canAdopt(child)) return;
    child->retain();
    child->parent_ = this;
    // The child's cached world transform was computed without this parent.
    child->worldChanged();
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = g_nextArrival++;
    children_.push_back(child);
    // The child is appended at the end; the next getChildren moves it to its sorted place.
    childrenDirty_ = true;
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    // A child added to a node that is not running waits for that node's own onEnter.
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    // A node that is not a direct child is ignored without a log line.
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Out of the list first: onExit and cleanup hooks see a consistent tree.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    letGo(child, cleanup);
}

// The shared last part of every removal. The hooks run while parent_ is still set, so they can
// look up the tree, though the parent no longer lists the child. Without cleanup, actions and
// schedules stay paused from onExit and go on when the node enters again.
void Node::letGo(Node* child, bool cleanup) {
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    child->worldChanged();
    // As a root it has no parent opacity to apply, so it shows its own again.
    child->updateDisplayedOpacity(255);
    // Comes last: this may free the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (child)
        removeChild(child, cleanup);
    else
        log("Node::removeChildByTag: no child with tag %d", tag);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> children;
    // Hooks see an empty list from the first child on, and a child they add goes into the new list
    // and stays.
    children.swap(children_);
    for (Node* child : children) letGo(child, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::sortAllChildren() const {
    if (!childrenDirty_) return;
    // Arrival numbers settle ties, so a plain sort gives a fixed order: (z 0, arrival 7), (z 0,
    // arrival 3), (z -1, arrival 9) become 9, 3, 7.
    std::sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// Sorts if needed and returns the live list, not a copy: adding or removing children while looping
// over it breaks the loop.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

// With duplicate tags, the first match in sorted order wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

// --- transforms ------------------------------------------------------------------------

AffineTransform Node::getNodeToParentTransform() const {
    if (!toParentStale_) return toParent_;
    Vec2 anchor = getAnchorPointInPoints();
    Vec2 place = position_;
    // Layers and scenes put their bottom-left corner at the position, yet still
    // scale and rotate about the anchor.
    if (ignoreAnchorPointForPosition_) place += anchor;
    // The last factor acts first: move the anchor to the origin, scale, rotate, then move to the
    // place. For position (100, 50), size 40x20, anchor (0.5, 0.5), scale 2 and no rotation, node
    // point (0, 0) goes to (-20, -10), (-40, -20) and finally (60, 30).
    toParent_ = AffineTransform::translation(place.x, place.y)
                    .concat(AffineTransform::rotationClockwise(rotation_))
                    .concat(AffineTransform::scaling(scaleX_, scaleY_))
                    .concat(AffineTransform::translation(-anchor.x, -anchor.y));
    toParentStale_ = false;
    return toParent_;
}

AffineTransform Node::getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }

AffineTransform Node::getNodeToWorldTransform() const {
    if (!toWorldStale_) return toWorld_;
    // Recurses up to the first ancestor with a current transform, refreshing each one on the way.
    // A root's world space is its parent space.
    toWorld_ = parent_ ? parent_->getNodeToWorldTransform().concat(getNodeToParentTransform())
                       : getNodeToParentTransform();
    toWorldStale_ = false;
    return toWorld_;
}

AffineTransform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// Gives the point relative to the anchor instead of the bottom-left corner: in a 40x20 node with a
// middle anchor, the corner itself comes out as (-20, -10).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// Covers the node's own content size in its parent's coordinates; children that reach outside it
// are not included.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(0.0f, 0.0f, contentSize_.width, contentSize_.height));
}

// --- life cycle --------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are walked, so a child added by a hook enters through insertChild.
    // The walk then skips children already running, and those that have left this parent
    // meanwhile.
    running_ = true;
    resume();
    ChildrenSnapshot children(getChildren());
    for (Node* child : children.nodes())
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    // Cleared first, so a child added during the exit does not enter a node that is leaving. The
    // parent is paused ahead of its children.
    running_ = false;
    pause();
    ChildrenSnapshot children(getChildren());
    for (Node* child : children.nodes())
        if (child->parent_ == this && child->running_) child->onExit();
}

// Removes actions and schedules for good in the whole subtree, whereas onExit merely pauses them.
// It leaves the running state and the hierarchy alone.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    ChildrenSnapshot children(children_);
    for (Node* child : children.nodes())
        if (child->parent_ == this) child->cleanup();
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    // Null when the topmost node is not a scene, as in a tree not yet added to one.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- actions ---------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) {
        log("Node::runAction: null action");
        return nullptr;
    }
    // An action given to a node that is not running is added paused, and the resume in onEnter
    // starts it. This lets a scene be prepared before it is shown.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }

// The action alone identifies what to remove; whether it belongs to this node is not checked here.
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }

void Node::stopActionByTag(int tag) { Director::getInstance()->getActionManager()->removeActionByTag(tag, this); }

Action* Node::getActionByTag(int tag) const {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- schedules -----------------------------------------------------------------------------------

void Node::schedule(SchedulerFunc fn, const std::string& key, float interval, unsigned int repeat, float delay) {
    if (!fn) {
        log("Node::schedule: empty callback for \"%s\"", key.c_str());
        return;
    }
    // Follows the same rule as runAction: callbacks wait until the node is running and not paused.
    Director::getInstance()->getScheduler()->schedule(std::move(fn), this, interval, repeat, delay,
                                                      !running_ || paused_, key);
}

void Node::scheduleOnce(SchedulerFunc fn, float delay, const std::string& key) {
    schedule(std::move(fn), key, 0.0f, 0, delay);
}

void Node::scheduleUpdate() {
    // The callback holds a bare pointer to the node, which is sound because the destructor
    // unschedules everything for this target.
    schedule([this](float dt) { update(dt); }, kUpdateKey);
}

void Node::unscheduleUpdate() { unschedule(kUpdateKey); }

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() { Director::getInstance()->getScheduler()->unscheduleAllForTarget(this); }

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, this);
}

void Node::update(float) {}

// Affects this node alone, not its children. The flag also makes actions and callbacks added later
// start paused.
void Node::pause() {
    paused_ = true;
    Director* director = Director::getInstance();
    director->getScheduler()->pauseTarget(this);
    director->getActionManager()->pauseTarget(this);
}

// onEnter calls this too, so a pause set before the node enters does not outlast entering.
void Node::resume() {
    paused_ = false;
    Director* director = Director::getInstance();
    director->getScheduler()->resumeTarget(this);
    director->getActionManager()->resumeTarget(this);
}

}  // namespace engine
