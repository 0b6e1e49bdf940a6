// ScaleTo: scales a node from its scale at start to a given scale.
#pragma once
#include "engine/actions/Action.h"

namespace engine {

class ScaleTo : public ActionInterval {
public:
    /// Scales both axes to s in duration seconds.
    static ScaleTo* create(float duration, float s);
    /// Scales to (sx, sy) in duration seconds.
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    bool init(float duration, float sx, float sy);

    float startX_ = 1.0f;
    float startY_ = 1.0f;
    float endX_ = 1.0f;
    float endY_ = 1.0f;
};

}  // namespace engine
