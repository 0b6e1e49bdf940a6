/*
 * Stores the end opacity at creation, reads the node's own opacity at start, and blends between
 * the two on each update.
 */
#include "engine/actions/FadeTo.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new (std::nothrow) FadeTo();
    if (!a || !a->init(duration, opacity)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // The end value is written as given, so a t above 1 does not carry the blend past it.
    if (t >= 1.0f) {
        target_->setOpacity(to_);
        return;
    }
    // The difference may be negative: from 200 to 100 at t = 0.25 gives 175.
    float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    target_->setOpacity(static_cast<uint8_t>(value + 0.5f));  // 0..255: rounds to nearest
}

}  // namespace engine
