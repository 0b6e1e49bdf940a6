// ScaleBy: multiplies a node's scale at start by a factor, over time: a ScaleTo
// whose end scale is worked out when it starts.
#pragma once
#include "engine/actions/ScaleTo.h"

namespace engine {

class ScaleBy : public ScaleTo {
public:
    /// Multiplies both axes by s in duration seconds.
    static ScaleBy* create(float duration, float s);
    /// Multiplies the axes by (sx, sy) in duration seconds.
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
    bool init(float duration, float sx, float sy);

private:
    float factorX_ = 1.0f;
    float factorY_ = 1.0f;
};

}  // namespace engine
