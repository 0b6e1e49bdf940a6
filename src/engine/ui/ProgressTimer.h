// ProgressTimer: shows part of a sprite by a percentage, as a radial sweep or a
// bar. It only keeps the state; the renderer draws the sprite's shown part in
// the timer's node space (the timer takes the sprite's size, anchored at its centre).
#pragma once
#include "engine/scene/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    /// The timer retains the sprite (it is not a child: the renderer draws it through the timer).
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    void setType(Type t) { type_ = t; }
    Type getType() const { return type_; }
    /// Where the fill starts, in fractions of the size (each 0..1). A bar with midpoint
    /// (0, y) and change rate (1, 0) fills from left to right.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    /// For bars: how much each axis grows with the percentage (each 0..1).
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    /// 0..100, clamped.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }

    const char* className() const override { return "ProgressTimer"; }

protected:
    ProgressTimer() = default;
    bool initWithSprite(Sprite* sprite);

private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::RADIAL;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
    float percentage_ = 0.0f;
};

}  // namespace engine
