#include "engine/actions/Animate.h"

#include <new>

#include "engine/actions/Animation.h"
#include "engine/scene/Sprite.h"

namespace engine {

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new (std::nothrow) Animate();
    if (!a || !a->initWithDuration(animation->getDuration())) {
        delete a;
        return nullptr;
    }
    animation->retain();
    a->animation_ = animation;
    a->autorelease();
    return a;
}

Animate::~Animate() {
    if (animation_) animation_->release();
}

Animate* Animate::clone() const { return create(animation_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    originalFrame_ = sprite_ ? sprite_->getFileName() : std::string();
    shown_ = -1;
    playedToEnd_ = false;
}

void Animate::stop() {
    // Only an animation that played to its end gives the image back: one dropped early may
    // be going with its node, whose sprite part can be gone already.
    if (playedToEnd_ && sprite_ && target_ && animation_->getRestoreOriginalFrame() && !originalFrame_.empty()) {
        sprite_->setTexture(originalFrame_);
    }
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || !target_ || frames.empty()) return;
    if (t >= 1.0f) playedToEnd_ = true;
    const int count = static_cast<int>(frames.size());
    // The nudge keeps a frame from coming one step late when t lands a rounding error short of its start.
    int index = static_cast<int>(t * static_cast<float>(count) + 1e-4f);
    if (index >= count) index = count - 1;
    if (index < 0) index = 0;
    if (index == shown_) return;
    shown_ = index;
    sprite_->setTexture(frames[static_cast<size_t>(index)]);
}

}  // namespace engine
