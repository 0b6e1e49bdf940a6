/*
 * Writes a stored flip flag to the target on update; the cast gives null for a null target or a
 * node that is not a Sprite, and then nothing happens.
 */
#include "engine/actions/FlipX.h"

#include <new>

#include "engine/scene/Sprite.h"

namespace engine {

FlipX* FlipX::create(bool flipped) {
    auto* a = new (std::nothrow) FlipX();
    if (!a) return nullptr;
    a->flipped_ = flipped;
    a->autorelease();
    return a;
}

FlipX* FlipX::clone() const { return create(flipped_); }

void FlipX::update(float t) {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setFlippedX(flipped_);
}

}  // namespace engine
