// ScaleBy: multiplies a node's scale at start by a factor, over time.
#pragma once
#include "Action.h"

namespace engine {

class ScaleBy : public ActionInterval {
public:
    /// Multiplies both axes by s in duration seconds.
    static ScaleBy* create(float duration, float s);
    /// Multiplies the axes by (sx, sy) in duration seconds.
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleBy() = default;
    bool init(float duration, float sx, float sy);

private:
    float factorX_ = 1.0f;
    float factorY_ = 1.0f;
    float startX_ = 1.0f;
    float startY_ = 1.0f;
    float endX_ = 1.0f;
    float endY_ = 1.0f;
};

}  // namespace engine
