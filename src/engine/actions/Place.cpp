/*
 * Writes a stored position to the target on update, ignoring t, so a second run changes nothing;
 * without a target it does nothing.
 */
#include "engine/actions/Place.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

Place* Place::create(const Vec2& position) {
    auto* a = new (std::nothrow) Place();
    if (!a) return nullptr;
    a->position_ = position;
    a->autorelease();
    return a;
}

Place* Place::clone() const { return create(position_); }

void Place::update(float t) {
    if (target_) target_->setPosition(position_);
}

}  // namespace engine
