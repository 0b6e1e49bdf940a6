// Sequence: runs actions one after another.
//
// The time a child leaves unused in its last frame goes to the next child, so a
// chain of moves takes the sum of their durations to the frame. Instant children
// run in the frame they are reached, several in a row included. A child's start
// state is read when it is reached. The sequence ends in the frame its last child does.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "engine/actions/ActionGroup.h"

namespace engine {

class Sequence : public ActionGroup {
public:
    /// The actions in order (retained; null entries are skipped). An empty sequence ends at its first step.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    /// Sequence::create(a, b, c, ...).
    template <typename... More>
    static Sequence* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }

    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;

protected:
    Sequence() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

private:
    size_t current_ = 0;
};

}  // namespace engine
