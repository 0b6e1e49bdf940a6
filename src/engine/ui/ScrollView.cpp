/*
 * Moves one inner container inside a view, by finger or by a timed scroll. Touches from the view's
 * own listener and those passed on by a child widget meet in startTracking, followTouch and
 * stopTracking, which follow a single touch at a time. Both kinds of movement write the
 * container's position, so tracking stops a timed scroll before it records its starting point. A
 * release outside the limits starts a timed scroll back when bounce is on.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/input/Touch.h"

namespace engine {
namespace {

const char* const kAutoScrollKey = "ScrollView.autoScroll";
// A bounced drag moves the container half as far as the finger past a limit,
// and never more than this share of the view.
constexpr float kOverscrollResistance = 0.5f;
constexpr float kMaxOverscrollShare = 0.2f;

// With a view extent of 400 the cap is 80: a value 100 past a limit ends 50 past it, and a value
// 300 past it would give 150 but stops at 80.
float overscrolled(float value, float lo, float hi, float viewExtent) {
    float cap = viewExtent * kMaxOverscrollShare;
    if (value < lo) return lo - std::min((lo - value) * kOverscrollResistance, cap);
    if (value > hi) return hi + std::min((value - hi) * kOverscrollResistance, cap);
    return value;
}

// A touch at an infinite or NaN point would leave the content at NaN for good.
bool isFinite(const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

ScrollView* ScrollView::create() {
    auto* view = new (std::nothrow) ScrollView();
    if (!view || !view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView::~ScrollView() {
    // The scheduled step captures this view, so it must be gone before the members are.
    stopAutoScroll();
    if (sharingChild_) sharingChild_->release();
    if (inner_) inner_->release();
}

bool ScrollView::init() {
    if (!Widget::init()) return false;
    inner_ = Node::create();
    if (!inner_) return false;
    // The view keeps its own reference beside the one its child list holds, so inner_ stays valid
    // even if the container is detached. The destructor gives it back.
    inner_->retain();
    inner_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    inner_->setCascadeOpacityEnabled(true);
    inner_->setContentSize(getContentSize());
    Node::addChild(inner_);
    setCascadeOpacityEnabled(true);
    return true;
}

// --- geometry ---------------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) {
    // Copied before the base call, which replaces the size that the top gap is measured against.
    Size oldView = getContentSize();
    Widget::setContentSize(size);
    // The size can be set before init has made the container; init then gives the container the
    // view's size.
    if (!inner_) return;
    // Keep what shows at the top of the view there.
    const Size& innerSize = inner_->getContentSize();
    // An inner height of 1000 at y -600 in a view 400 high has its top at 400, so the gap is 0.
    // Growing the view to 500 puts the container at 500 + 0 - 1000 = -500, with its top at the new
    // edge.
    float topGap = inner_->getPositionY() + innerSize.height - oldView.height;
    Size grown(std::max(innerSize.width, size.width), std::max(innerSize.height, size.height));
    inner_->setContentSize(grown);
    inner_->setPosition(clampToLimits(Vec2(inner_->getPositionX(), size.height + topGap - grown.height)));
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size& view = getContentSize();
    // The top edge is read before the resize. With the top at 400, a new height of 1500 puts y at
    // -1100.
    float top = inner_->getPositionY() + inner_->getContentSize().height;
    Size grown(std::max(size.width, view.width), std::max(size.height, view.height));
    inner_->setContentSize(grown);
    inner_->setPosition(clampToLimits(Vec2(inner_->getPositionX(), top - grown.height)));
}

const Size& ScrollView::getInnerContainerSize() const { return inner_->getContentSize(); }

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) { inner_->setPosition(position); }

void ScrollView::setBounceEnabled(bool on) {
    bounce_ = on;
    // Turning bounce off puts an overscrolled container back at once, but not while a touch is
    // being followed.
    if (!on && !trackedTouch_) inner_->setPosition(clampToLimits(inner_->getPosition()));
}

bool ScrollView::containsWorldPoint(const Vec2& worldPoint) const { return hitTest(worldPoint); }

Vec2 ScrollView::minPosition() const {
    const Size& view = getContentSize();
    const Size& inner = inner_->getContentSize();
    // A view of 400 x 300 over an inner size of 1000 x 300 gives (-600, 0). The min with 0 keeps
    // the lower limit from rising above the upper one, which std::clamp requires.
    return {std::min(0.0f, view.width - inner.width), std::min(0.0f, view.height - inner.height)};
}

Vec2 ScrollView::clampToLimits(const Vec2& p) const {
    Vec2 lo = minPosition();
    return {std::clamp(p.x, lo.x, 0.0f), std::clamp(p.y, lo.y, 0.0f)};
}

Vec2 ScrollView::withOverscroll(const Vec2& p) const {
    Vec2 lo = minPosition();
    const Size& view = getContentSize();
    return {overscrolled(p.x, lo.x, 0.0f, view.width), overscrolled(p.y, lo.y, 0.0f, view.height)};
}

// --- children go into the inner container ------------------------------------------

void ScrollView::addChild(Node* child) {
    // The container itself, and anything added before it exists, goes directly under the view. The
    // other overloads follow the same rule.
    if (child == inner_ || !inner_) Node::addChild(child);
    else inner_->addChild(child);
}

void ScrollView::addChild(Node* child, int localZOrder) {
    if (child == inner_ || !inner_) Node::addChild(child, localZOrder);
    else inner_->addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (child == inner_ || !inner_) Node::addChild(child, localZOrder, tag);
    else inner_->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child == inner_ || !inner_) Node::addChild(child, localZOrder, name);
    else inner_->addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Only direct children of the container are removed from it; anything else, null included, is
    // left to the base class.
    if (inner_ && child && child->getParent() == inner_) inner_->removeChild(child, cleanup);
    else Node::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // Empties the container but keeps it in place, so the view can be filled again.
    if (inner_) inner_->removeAllChildrenWithCleanup(cleanup);
    else Node::removeAllChildrenWithCleanup(cleanup);
}

// --- dragging --------------------------------------------------------------------------

bool ScrollView::touchBegan(Touch* touch) {
    Vec2 at = touch->getLocation();
    if (trackedTouch_ || !isReachableAt(at) || !containsWorldPoint(at)) return false;
    startTracking(touch, nullptr);
    return true;
}

void ScrollView::touchMoved(Touch* touch) {
    if (touch == trackedTouch_) followTouch(touch);
}

void ScrollView::touchEnded(Touch* touch) {
    if (touch == trackedTouch_) stopTracking();
}

void ScrollView::touchCancelled(Touch* touch) {
    if (touch == trackedTouch_) stopTracking();
}

void ScrollView::dropTouch() {
    if (trackedTouch_) stopTracking();
}

bool ScrollView::childTouchBegan(Widget* child, Touch* touch) {
    // This call bypasses the view's own listener, so the enabled flags are checked again here.
    // There is no hit test either, hence the explicit check of the point.
    if (!isEnabled() || !isTouchEnabled() || trackedTouch_ || !isFinite(touch->getLocation())) return false;
    startTracking(touch, child);
    return true;
}

void ScrollView::childTouchMoved(Widget*, Touch* touch) {
    if (touch == trackedTouch_) followTouch(touch);
}

void ScrollView::childTouchEnded(Widget*, Touch* touch) {
    if (touch == trackedTouch_) stopTracking();
}

void ScrollView::startTracking(Touch* touch, Widget* child) {
    // Stopped first, or the next step would move the container away from the start position
    // recorded below.
    stopAutoScroll();
    trackedTouch_ = touch;
    touchStartWorld_ = touch->getLocation();
    touchStartLocal_ = convertToNodeSpace(touchStartWorld_);
    containerAtStart_ = inner_->getPosition();
    dragging_ = false;
    if (child) {
        // Retained because the child may be removed from the scene before the touch turns into a
        // drag or ends.
        child->retain();
        sharingChild_ = child;
    }
}

void ScrollView::followTouch(Touch* touch) {
    // With no direction the touch never becomes a drag, so a child sharing it keeps its press.
    if (direction_ == Direction::NONE) return;
    Vec2 world = touch->getLocation();
    if (!isFinite(world)) return;
    if (!dragging_) {
        // A distance of exactly 10 is still a tap. Once dragging_ is set this test is skipped, so
        // returning close to the start does not turn the drag back into a tap.
        if (world.distance(touchStartWorld_) <= kDragThreshold) return;
        dragging_ = true;
        if (Widget* child = sharingChild_) {
            // Cleared before the call, so that if abandonPress leads to stopTracking the child is
            // not released twice.
            sharingChild_ = nullptr;
            child->abandonPress();
            child->release();
        }
    }
    // In view coordinates, so the content stays under the finger whatever the view's scale.
    Vec2 moved = convertToNodeSpace(world) - touchStartLocal_;
    // The locked axis keeps the value it had when the touch began.
    if (direction_ == Direction::HORIZONTAL) moved.y = 0.0f;
    if (direction_ == Direction::VERTICAL) moved.x = 0.0f;
    // Measured from the start of the touch, not from the last position, so resistance is not
    // applied on top of itself. From x 0 a pull of 60 past the limit shows 30, and bringing the
    // finger back shows 0 again.
    Vec2 target = containerAtStart_ + moved;
    if (!isFinite(target)) return;
    inner_->setPosition(bounce_ ? withOverscroll(target) : clampToLimits(target));
}

void ScrollView::stopTracking() {
    trackedTouch_ = nullptr;
    dragging_ = false;
    if (Widget* child = sharingChild_) {
        sharingChild_ = nullptr;
        child->release();
    }
    Vec2 at = inner_->getPosition();
    Vec2 settled = clampToLimits(at);
    // A touch that catches the container while it settles also ends here, so the settling starts
    // again even if the finger never moved.
    if (settled != at && bounce_) startAutoScroll(settled, kBounceBackSeconds, true);
}

// --- scrolling by itself -----------------------------------------------------------------

void ScrollView::scrollToLeft(float seconds, bool attenuated) {
    startAutoScroll(Vec2(0.0f, inner_->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollToRight(float seconds, bool attenuated) {
    // The right end shows when the container is furthest left, at its lowest x; the other axis
    // stays where it is.
    startAutoScroll(Vec2(minPosition().x, inner_->getPositionY()), seconds, attenuated);
}

void ScrollView::scrollToTop(float seconds, bool attenuated) {
    // Y grows upwards, so the top shows at the lowest y: a view 400 high over 1000 gives -600 for
    // the top and 0 for the bottom.
    startAutoScroll(Vec2(inner_->getPositionX(), minPosition().y), seconds, attenuated);
}

void ScrollView::scrollToBottom(float seconds, bool attenuated) {
    startAutoScroll(Vec2(inner_->getPositionX(), 0.0f), seconds, attenuated);
}

void ScrollView::startAutoScroll(const Vec2& target, float seconds, bool attenuated) {
    // Written as a negation so that NaN is caught along with zero and negative times;
    // stepAutoScroll divides by this duration.
    if (!(seconds > 0.0f)) {
        stopAutoScroll();
        inner_->setPosition(target);
        return;
    }
    // Starting from the current position lets a new target replace a running scroll without a
    // jump.
    autoFrom_ = inner_->getPosition();
    autoTo_ = target;
    autoDuration_ = seconds;
    autoElapsed_ = 0.0f;
    autoAttenuated_ = attenuated;
    autoScrolling_ = true;
    // A scroll already under way just takes the new target.
    if (!isScheduled(kAutoScrollKey)) schedule([this](float dt) { stepAutoScroll(dt); }, kAutoScrollKey);
}

void ScrollView::stepAutoScroll(float dt) {
    autoElapsed_ += dt;
    float t = autoElapsed_ / autoDuration_;
    // Frame times summed in floats fall a hair short of the whole.
    if (t >= 0.9999f) t = 1.0f;
    // The cubic ease starts fast and slows towards the end: at half the time the container has
    // covered 1 - 0.125 = 0.875 of the way.
    float eased = autoAttenuated_ ? 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t) : t;
    inner_->setPosition(autoFrom_ + (autoTo_ - autoFrom_) * eased);
    if (t >= 1.0f) stopAutoScroll();
}

void ScrollView::stopAutoScroll() {
    autoScrolling_ = false;
    if (isScheduled(kAutoScrollKey)) unschedule(kAutoScrollKey);
}

void ScrollView::cleanup() {
    stopAutoScroll();
    Widget::cleanup();
}

}  // namespace engine
