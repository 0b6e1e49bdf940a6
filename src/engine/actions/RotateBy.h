// RotateBy: turns a node by an angle from its rotation at start.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class RotateBy : public ActionInterval {
public:
    /// Turns by angle (degrees clockwise; negative turns anticlockwise) in duration seconds.
    static RotateBy* create(float duration, float angle);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    bool init(float duration, float angle);

private:
    float start_ = 0.0f;
    float angle_ = 0.0f;
};

}  // namespace engine
