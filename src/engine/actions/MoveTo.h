// MoveTo: moves a node in a straight line from where it is to a position.
#pragma once
#include "engine/actions/Action.h"
#include "engine/base/Vec2.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    /// Moves to position (parent space, design units) in duration seconds.
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo() = default;
    bool init(float duration, const Vec2& position);

private:
    Vec2 start_;
    Vec2 end_;
};

}  // namespace engine
