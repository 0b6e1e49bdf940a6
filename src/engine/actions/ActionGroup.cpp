/*
 * Manages the child references of a composite: adopt() takes one per child and the destructor
 * gives each back.
 */
#include "engine/actions/ActionGroup.h"

namespace engine {

ActionGroup::~ActionGroup() {
    for (FiniteTimeAction* action : actions_) action->release();
}

void ActionGroup::adopt(const std::vector<FiniteTimeAction*>& actions) {
    for (FiniteTimeAction* action : actions) {
        if (!action) continue;
        action->retain();
        actions_.push_back(action);
    }
}

std::vector<FiniteTimeAction*> ActionGroup::cloneActions() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(actions_.size());
    // Clones come back autoreleased, so the caller must adopt them before the pool drains.
    for (FiniteTimeAction* action : actions_) copies.push_back(action->clone());
    return copies;
}

}  // namespace engine
