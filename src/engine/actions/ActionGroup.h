// ActionGroup: the base of Sequence and Spawn, an interval action made of a
// list of child actions that it retains. Each subclass decides how its
// children share the time: one after another, or all at once.
#pragma once
#include <vector>

#include "engine/actions/Action.h"

namespace engine {

class ActionGroup : public ActionInterval {
public:
    ~ActionGroup() override;
    ActionGroup* clone() const override = 0;
    /// Moves forward to t (a group is not played backwards).
    void update(float t) override { seek(t); }
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    ActionGroup() = default;
    /// Retains the actions, in order; null entries are skipped.
    void adopt(const std::vector<FiniteTimeAction*>& actions);
    /// Fresh copies of the children, in order, for clone().
    std::vector<FiniteTimeAction*> cloneActions() const;

    std::vector<FiniteTimeAction*> actions_;
};

}  // namespace engine
