// Node: the scene-graph element. Position, anchor, size, scale, rotation,
// opacity, z-orders, children, actions and schedules.
//
// Space: y points up, origin bottom-left; rotation is in degrees clockwise.
// A parent retains its children. Removing a child with cleanup stops its
// actions and schedules (and those of its subtree).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class Action;
class Scene;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    /// Repeat count meaning "until unscheduled".
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffeu;

    static Node* create();
    ~Node() override;

    /// Number of nodes alive in this process (soak runs watch it for growth).
    static long liveNodeCount();

    /// Set-up run once by create(); false means the object is discarded.
    virtual bool init();

    // --- geometry -----------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    /// Anchor in fractions of the content size (0,0 bottom-left .. 1,1 top-right).
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    /// The anchor in points: anchor * content size.
    Vec2 getAnchorPointInPoints() const;

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    /// Uniform scale (sets both axes).
    void setScale(float s);
    void setScale(float sx, float sy);
    void setScaleX(float sx);
    void setScaleY(float sy);
    /// The x scale (callers use it for uniform scales).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    /// Degrees clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    /// Layers and scenes ignore the anchor when placing themselves.
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    // --- appearance -----------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    /// 0..255. Passed on to children only when cascading is on.
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    /// Opacity as drawn: own opacity times the cascaded parent opacity.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    /// Recomputes displayed opacity from the parent's displayed value (0..255).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);

    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // --- identity -------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    /// Short class name for scene dumps ("Node", "Sprite", ...).
    virtual const char* className() const { return "Node"; }

    // --- z-order ----------------------------------------------------------------
    /// Order among siblings; negative draws behind the parent.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    /// A node with a higher global z-order draws after every node of a lower one.
    void setGlobalZOrder(float z) { globalZOrder_ = z; }
    float getGlobalZOrder() const { return globalZOrder_; }
    /// Arrival counter among siblings with the same local z-order.
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- hierarchy ------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void reorderChild(Node* child, int localZOrder);
    /// Children sorted by local z-order, then order of arrival (sorted lazily).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    Node* getParent() const { return parent_; }
    /// Sorts children now if their order changed.
    void sortAllChildren() const;

    // --- transforms -------------------------------------------------------------
    // Both transforms are kept until something that goes into them changes: the
    // node's own geometry (its local and world transforms, and the world transforms
    // of its whole subtree) or its parent. A node whose world transform is stale has
    // a stale subtree too, so marking stops at the first node already marked.
    /// Node space -> parent space: translate(position) * rotate * scale * translate(-anchorInPoints).
    AffineTransform getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// As above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    /// The content rectangle through the node-to-parent transform (parent space, axis aligned).
    Rect getBoundingBox() const;

    // --- life cycle -------------------------------------------------------------
    /// Entered into the running scene.
    bool isRunning() const { return running_; }
    /// Called when the node (or an ancestor) enters the running scene; resumes actions and schedules.
    virtual void onEnter();
    /// Called when the node leaves the running scene; pauses actions and schedules.
    virtual void onExit();
    /// Stops all actions and schedules of this node and its subtree.
    virtual void cleanup();
    /// The scene this node is part of, or null.
    Scene* getScene() const;

    // --- actions ------------------------------------------------------------------
    /// Starts the action on this node; it first advances in the next frame.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- schedules ----------------------------------------------------------------
    using SchedulerFunc = std::function<void(float)>;
    /// Calls fn every interval seconds (0: every frame) after delay, repeat+1 times
    /// (REPEAT_FOREVER: until unscheduled). key names it for unschedule.
    void schedule(SchedulerFunc fn, const std::string& key, float interval = 0.0f,
                  unsigned int repeat = REPEAT_FOREVER, float delay = 0.0f);
    /// Calls fn once, delay seconds from now.
    void scheduleOnce(SchedulerFunc fn, float delay, const std::string& key);
    /// Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    virtual void update(float dt);

    /// Pauses / resumes this node's actions and schedules.
    void pause();
    void resume();

protected:
    Node();
    void setParent(Node* parent) {
        parent_ = parent;
        worldChanged();
    }
    /// Layers and scenes: the visible size, placed by the bottom-left corner, scaled and rotated about the centre.
    void coverVisibleArea();

private:
    /// False (with a log line) for a null child, one with a parent, or an ancestor.
    bool canAdopt(const Node* child) const;
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);
    /// The rest of a removal, once the child is out of the list: exit, clean-up, release.
    void letGo(Node* child, bool cleanup);
    /// The node's own geometry changed.
    void geometryChanged();
    /// An ancestor's geometry or the parent changed: the world transforms below are stale.
    void worldChanged();

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    int tag_ = INVALID_TAG;
    std::string name_;
    int localZOrder_ = 0;
    float globalZOrder_ = 0.0f;
    uint64_t orderOfArrival_ = 0;
    Node* parent_ = nullptr;
    mutable AffineTransform toParent_;
    mutable AffineTransform toWorld_;
    mutable bool toParentStale_ = true;
    mutable bool toWorldStale_ = true;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    bool running_ = false;
    /// Paused by pause() or onExit(): new actions and schedules start paused too.
    bool paused_ = false;
};

/// The centre of a node's content, in the node's own space (where its children stand).
inline Vec2 centreOf(const Node* node) {
    const Size s = node->getContentSize();
    return {s.width / 2, s.height / 2};
}

}  // namespace engine
