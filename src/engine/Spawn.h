// Spawn: runs actions together; it ends with its longest child.
#pragma once
#include <initializer_list>
#include <vector>

#include "Action.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    /// The actions to run at once (retained; null entries are skipped). Children step in this order.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    /// Spawn::create(a, b, c, ...).
    template <typename... More>
    static Spawn* create(FiniteTimeAction* first, More*... more) {
        return create(std::vector<FiniteTimeAction*>{first, more...});
    }
    ~Spawn() override;

    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    float advance(float dt) override;
    /// Moves forward to t (a spawn is not played backwards).
    void update(float t) override { seek(t); }
    const std::vector<FiniteTimeAction*>& getActions() const { return actions_; }

protected:
    Spawn() = default;
    bool init(const std::vector<FiniteTimeAction*>& actions);

private:
    std::vector<FiniteTimeAction*> actions_;
};

}  // namespace engine
