/*
 * Holds a retained sprite and the fill settings for its partial drawing, and clamps the numeric
 * ones as they are set so that the getters return values already in range.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <new>

#include "engine/scene/Sprite.h"

namespace engine {
namespace {

float unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }  // NaN gives 0

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new (std::nothrow) ProgressTimer();
    if (!timer || !timer->initWithSprite(sprite)) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setSprite(Sprite* sprite) {
    // A null sprite is accepted and gives a zero size. The size is taken only here.
    assignRetained(sprite_, sprite);
    setContentSize(sprite_ ? sprite_->getContentSize() : Size::ZERO);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = Vec2(unit(midpoint.x), unit(midpoint.y)); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = Vec2(unit(rate.x), unit(rate.y)); }

void ProgressTimer::setPercentage(float percentage) {
    // The test against zero comes first because std::min would let NaN through; 130 gives 100 and
    // -5 gives 0.
    percentage_ = percentage > 0.0f ? std::min(percentage, 100.0f) : 0.0f;  // NaN gives 0
}

}  // namespace engine
