#include "engine/actions/RemoveSelf.h"

#include <new>

#include "engine/scene/Node.h"

namespace engine {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new (std::nothrow) RemoveSelf();
    if (!a) return nullptr;
    a->cleanup_ = cleanup;
    a->autorelease();
    return a;
}

RemoveSelf* RemoveSelf::clone() const { return create(cleanup_); }

void RemoveSelf::update(float t) {
    // Nothing of this action is touched after the call: the node's clean-up may drop
    // the last reference to the sequence holding it.
    Node* node = target_;
    if (node && node->getParent()) node->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
