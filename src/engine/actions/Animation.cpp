/*
 * Builds the frame list and timing of an animation; the short create() forwards to the full one
 * with no frames, so the duration is 0 until some are added.
 */
#include "engine/actions/Animation.h"

#include <cmath>
#include <new>

namespace engine {

Animation* Animation::create(float delayPerFrame) { return create({}, delayPerFrame, false); }

Animation* Animation::create(const std::vector<std::string>& frames, float delayPerFrame,
                             bool restoreOriginalFrame) {
    auto* a = new (std::nothrow) Animation();
    if (!a) return nullptr;
    a->frames_ = frames;
    a->setDelayPerFrame(delayPerFrame);
    a->restoreOriginalFrame_ = restoreOriginalFrame;
    a->autorelease();
    return a;
}

void Animation::setDelayPerFrame(float seconds) {
    // Clamping keeps getDuration() from turning negative or NaN.
    delayPerFrame_ = (std::isnan(seconds) || seconds < 0.0f) ? 0.0f : seconds;
}

}  // namespace engine
