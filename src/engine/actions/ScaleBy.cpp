/*
 * Keeps the factors apart from the inherited end scale, which is worked out anew at each start;
 * the stepping is ScaleTo's.
 */
#include "engine/actions/ScaleBy.h"

#include <new>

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
    return ScaleTo::init(duration, sx, sy);
}

// Copies the factors, not endX_ and endY_, which hold a finished product once the action has
// started.
ScaleBy* ScaleBy::clone() const { return create(duration_, factorX_, factorY_); }

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Needs the start scale the base call has just read: scale 2 with factor 1.5 ends at 3, and a
    // second run at 4.5.
    endX_ = startX_ * factorX_;
    endY_ = startY_ * factorY_;
}

}  // namespace engine
