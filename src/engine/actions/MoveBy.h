// MoveBy: moves a node by an offset from where it is when the action starts.
#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

namespace engine {

class MoveBy : public ActionInterval {
public:
    /// Moves by delta (design units) in duration seconds.
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    bool init(float duration, const Vec2& delta);

private:
    Vec2 start_;
    Vec2 delta_;
};

}  // namespace engine
