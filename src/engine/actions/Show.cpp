/*
 * Sets the target's visible flag on update, whatever t is, and does nothing without a target.
 */
#include "engine/actions/Show.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

Show* Show::create() {
    auto* a = new (std::nothrow) Show();
    if (a) a->autorelease();
    return a;
}

Show* Show::clone() const { return create(); }

void Show::update(float t) {
    if (target_) target_->setVisible(true);
}

}  // namespace engine
