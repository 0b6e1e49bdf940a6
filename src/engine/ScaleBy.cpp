/*
 * Scales a node relative to the scale it has when the action starts. startWithTarget fixes both
 * ends and update moves linearly between them, so a scale set elsewhere meanwhile is overwritten.
 */
#include "engine/ScaleBy.h"

#include <new>

#include "engine/Node.h"

namespace engine {

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new (std::nothrow) ScaleBy();
    if (!a || !a->init(duration, sx, sy)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool ScaleBy::init(float duration, float sx, float sy) {
    factorX_ = sx;
    factorY_ = sy;
    return initWithDuration(duration);
}

ScaleBy* ScaleBy::clone() const { return create(duration_, factorX_, factorY_); }

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // From a scale of 2, a factor of 1.5 ends at 3, and t = 0.5 gives 2.5.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

void ScaleBy::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScale(endX_, endY_);
        return;
    }
    target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

}  // namespace engine
