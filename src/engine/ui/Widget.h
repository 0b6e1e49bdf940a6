// Widget: the base of the touchable controls (Button, ScrollView). A widget
// follows touches through its own one-by-one listener, registered while the
// widget is running; it swallows the touches it claims.
//
// A touch reaches a widget only where the widget and all its ancestors are
// visible and, inside a scroll view, only within the view's rectangle while
// that view is enabled and touch-enabled.
#pragma once
#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class ScrollView;
class Touch;

class Widget : public Node {
public:
    ~Widget() override;
    bool init() override;

    /// A disabled widget takes no touch; disabling drops the touch in progress.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    /// As setEnabled, for touches only.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// On by default: a claimed touch reaches no listener served after this widget.
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;

    /// True when the world point lies in the content rectangle (node space).
    bool hitTest(const Vec2& worldPoint) const;
    /// True when a touch at the world point may reach this widget at all (see above).
    bool isReachableAt(const Vec2& worldPoint) const;
    /// The nearest scroll view above this widget, or null.
    ScrollView* getEnclosingScrollView() const;
    /// Drops the press in progress without a click (a scroll view took the touch over).
    virtual void abandonPress() {}

    void onEnter() override;
    void onExit() override;

protected:
    Widget() = default;
    /// The listener's hooks; return true from touchBegan to claim the touch.
    virtual bool touchBegan(Touch* touch) = 0;
    virtual void touchMoved(Touch* touch) = 0;
    virtual void touchEnded(Touch* touch) = 0;
    virtual void touchCancelled(Touch* touch) = 0;
    /// Called when the widget stops taking touches (disabled, touch-disabled, leaving the scene).
    virtual void dropTouch() {}

private:
    EventListenerTouchOneByOne* listener_ = nullptr;
    bool enabled_ = true;
    bool touchEnabled_ = true;
};

}  // namespace engine
