/*
 * Stores the end scale at creation, reads the node's scale at start, and blends each axis on its
 * own on update. The fields are shared with derived classes, which may replace the end scale after
 * the start.
 */
#include "engine/actions/ScaleTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new (std::nothrow) ScaleTo();
    if (!a || !a->init(duration, sx, sy)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool ScaleTo::init(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // Writing the end as given avoids a rounding error in the blend and any overshoot from a t
    // above 1.
    if (t >= 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    // From 1 to 3, t = 0.25 gives 1.5.
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

}  // namespace engine
