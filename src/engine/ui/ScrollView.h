// ScrollView: a clipped view (its content size) onto a larger inner container
// that a finger drags along the view's direction. Children added to the view go
// into the inner container, whose bottom-left corner is its position in the view.
//
// Limits: the container's x runs from (view width - inner width) to 0 and its y
// from (view height - inner height) to 0. Without bounce the container stays in
// them; with bounce a drag may pull it a little past them and it settles back
// on release. A touch that moves under 10 units is a tap and reaches a button
// inside; past that it is a drag and the button lets go without a click.
#pragma once
#include "engine/ui/Widget.h"

namespace engine {

class ScrollView : public Widget {
public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    /// Movement (world units) past which a touch is a drag.
    static constexpr float kDragThreshold = 10.0f;
    /// Seconds a bounced container takes to settle back.
    static constexpr float kBounceBackSeconds = 0.25f;

    static ScrollView* create();
    ~ScrollView() override;
    bool init() override;

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    /// The view size; the inner container is never smaller than it.
    void setContentSize(const Size& size) override;

    Node* getInnerContainer() const { return inner_; }
    /// Grows to at least the view size; the container keeps its top edge where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    /// The container's bottom-left corner in view coordinates (not limited).
    Vec2 getInnerContainerPosition() const;
    void setInnerContainerPosition(const Vec2& position);

    void setBounceEnabled(bool on);
    bool isBounceEnabled() const { return bounce_; }
    /// No bar is drawn; the flag is kept for callers that set it.
    void setScrollBarEnabled(bool on) { scrollBar_ = on; }
    bool isScrollBarEnabled() const { return scrollBar_; }
    /// On by default: the renderer clips the view's children to the view rectangle.
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }

    /// Moves the container to that end in `seconds` (0: at once); attenuated eases out.
    /// Works while the view is disabled (the game scrolls it as a hint).
    void scrollToLeft(float seconds, bool attenuated);
    void scrollToRight(float seconds, bool attenuated);
    void scrollToTop(float seconds, bool attenuated);
    void scrollToBottom(float seconds, bool attenuated);
    void stopAutoScroll();
    bool isAutoScrolling() const { return autoScrolling_; }
    /// True while a finger drags the container.
    bool isDragging() const { return dragging_; }

    /// True when the world point lies inside the view rectangle.
    bool containsWorldPoint(const Vec2& worldPoint) const;

    // A button inside shares its touch with the view, which may take it over for a drag.
    /// Returns true when the view follows the touch from now on.
    bool childTouchBegan(Widget* child, Touch* touch);
    void childTouchMoved(Widget* child, Touch* touch);
    void childTouchEnded(Widget* child, Touch* touch);

    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    /// Also ends a scroll under way.
    void cleanup() override;

    const char* className() const override { return "ScrollView"; }

protected:
    ScrollView() = default;
    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void dropTouch() override;

private:
    void startTracking(Touch* touch, Widget* child);
    void followTouch(Touch* touch);
    void stopTracking();
    Vec2 minPosition() const;
    Vec2 clampToLimits(const Vec2& p) const;
    Vec2 withOverscroll(const Vec2& p) const;
    void startAutoScroll(const Vec2& target, float seconds, bool attenuated);
    void stepAutoScroll(float dt);

    Node* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool scrollBar_ = true;
    bool clipping_ = true;

    Touch* trackedTouch_ = nullptr;
    Widget* sharingChild_ = nullptr;  // retained while its press may still be taken over
    Vec2 touchStartWorld_;
    Vec2 touchStartLocal_;
    Vec2 containerAtStart_;
    bool dragging_ = false;

    bool autoScrolling_ = false;
    bool autoAttenuated_ = false;
    Vec2 autoFrom_;
    Vec2 autoTo_;
    float autoDuration_ = 0.0f;
    float autoElapsed_ = 0.0f;
};

}  // namespace engine
