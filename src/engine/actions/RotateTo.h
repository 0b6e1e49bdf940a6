// RotateTo: turns a node to an angle the short way round.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class RotateTo : public ActionInterval {
public:
    /// Turns to angle (degrees clockwise) in duration seconds, by the shorter way
    /// (350 -> 10 turns +20); a half turn goes clockwise. Ends on angle exactly.
    static RotateTo* create(float duration, float angle);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;
    bool init(float duration, float angle);

private:
    float start_ = 0.0f;
    float end_ = 0.0f;
    float turn_ = 0.0f;
};

}  // namespace engine
