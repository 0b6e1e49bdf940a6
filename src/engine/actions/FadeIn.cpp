/*
 * Builds a fade whose second init() argument is fixed at 255, so clone() needs to pass on only the
 * duration.
 */
#include "engine/actions/FadeIn.h"

#include <new>

namespace engine {

FadeIn* FadeIn::create(float duration) {
    auto* a = new (std::nothrow) FadeIn();
    if (!a || !a->init(duration, 255)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

FadeIn* FadeIn::clone() const { return create(duration_); }

}  // namespace engine
