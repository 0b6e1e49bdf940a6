#include "engine/actions/MoveTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new (std::nothrow) MoveTo();
    if (!a || !a->init(duration, position)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (!target_) return;
    // The end is set as given, so a finished move lands exactly on its position.
    target_->setPosition(t >= 1.0f ? end_ : start_ + (end_ - start_) * t);
}

}  // namespace engine
