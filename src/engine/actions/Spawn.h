// Spawn: runs actions together; it ends with its longest child.
#pragma once
#include <initializer_list>
#include <vector>

#include "engine/actions/ActionGroup.h"

namespace engine {

class Spawn : public ActionGroup {
public:
    /// The actions to run at once (retained; null entries are skipped). Children step in this order.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    /// Spawn::create(a, b, c, ...).
    template <typename... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }

    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;

protected:
    Spawn() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);
};

}  // namespace engine
