/*
 * Clears the target's visible flag on update, whatever t is, and does nothing without a target.
 */
#include "engine/actions/Hide.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

Hide* Hide::create() {
    auto* a = new (std::nothrow) Hide();
    if (a) a->autorelease();
    return a;
}

Hide* Hide::clone() const { return create(); }

void Hide::update(float t) {
    if (target_) target_->setVisible(false);
}

}  // namespace engine
