/*
 * Builds a fade whose end opacity is fixed at 0; starting and stepping are the inherited FadeTo
 * code.
 */
#include "engine/actions/FadeOut.h"

#include <new>

namespace engine {

FadeOut* FadeOut::create(float duration) {
    auto* a = new (std::nothrow) FadeOut();
    if (!a || !a->init(duration, 0)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

FadeOut* FadeOut::clone() const { return create(duration_); }

}  // namespace engine
