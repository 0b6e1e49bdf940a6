// MenuItem: the base of the items a Menu hit-tests. Anchored at its centre; its
// content rectangle is its touch area. Opacity cascades to its images.
#pragma once
#include <functional>

#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    bool init() override;
    /// A disabled item takes no touch (it still shows).
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    /// Replaces the call-back run on a release inside the item (null: none).
    void setCallback(Callback callback) { callback_ = std::move(callback); }

    /// The finger is down on the item (the menu calls these).
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    /// Runs the call-back with this item as sender, when enabled.
    virtual void activate();

    /// True when the world point lies inside the content rectangle (node space).
    bool containsWorldPoint(const Vec2& worldPoint) const;

    const char* className() const override { return "MenuItem"; }

protected:
    MenuItem() = default;

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

}  // namespace engine
