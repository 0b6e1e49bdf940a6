#include "engine/Animate.h"

#include <new>

#include "engine/Animation.h"
#include "engine/Sprite.h"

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
}

void Animate::stop() {
    // A node that has left the scene is being removed or destroyed: leave its image alone.
    if (sprite_ && target_ && target_->isRunning() && animation_->getRestoreOriginalFrame() &&
        !originalFrame_.empty()) {
        sprite_->setTexture(originalFrame_);
    }
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || !target_ || frames.empty()) return;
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
