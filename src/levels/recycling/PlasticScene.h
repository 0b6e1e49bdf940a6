// PlasticScene: what the shredder and melting scenes of the plastic level
// share. Each carries a container (the dustbin, the bowl) from where it waits
// onto its machine's hidden hopper zone: a touch that begins on it picks it
// up, the finger drags it, meeting the hopper tips it into place, and a
// release anywhere else sends it back home in 0.5 s. Both have hint hands
// that bob from set-up on, a machine light that blinks while it runs, and a
// second banner strip once the container is empty.
#pragma once
#include <string>

#include "levels/LevelScene.h"

namespace engine {
class FiniteTimeAction;
class Sprite;
}  // namespace engine

class PlasticScene : public LevelScene {
public:
    /// Tags on the container and the switches: 10 may be touched, 9 used.
    static constexpr int kArmedTag = 10;
    static constexpr int kUsedTag = 9;
    static constexpr int kHandDepth = 10;
    static constexpr int kHintDepth = 45;
    /// Seconds of one leg of a hand's bob.
    static constexpr float kBobSeconds = 0.7f;
    static constexpr float kReturnSeconds = 0.5f;
    static constexpr float kTiltSeconds = 0.5f;

    /// A second banner strip, with the host's banner shown.
    void Show_add();
    int getToolHeld() const { return toolHeld; }

protected:
    /// The skeleton values the scenes share; next is the scene the level goes on to.
    static LevelSkeletonParams plasticParams(engine::Scene* (*next)());
    explicit PlasticScene(LevelSkeletonParams params) : LevelScene(std::move(params)) {}

    /// What is carried to the hopper and how it lands there (layer points).
    struct Carry {
        engine::Sprite* container = nullptr;
        engine::Sprite* dropZone = nullptr;
        engine::Sprite* waitHand = nullptr;  ///< on the container while it waits
        engine::Sprite* dropHand = nullptr;  ///< on the hopper while it is carried
        engine::Vec2 home;
        engine::Vec2 pourAt;
        float tilt = 0.0f;
    };
    Carry carry;
    /// 1 while the container follows the finger.
    int toolHeld = 0;

    /// The hidden hopper zone ("web_close.png" behind the background) and the two hands of a
    /// carry, all at design points; fills `carry` for the container, which waits at `home`
    /// and tips over at `pourAt` (layer points).
    void setUpCarry(engine::Sprite* container, const engine::Vec2& zoneAt, const engine::Vec2& waitHandAt,
                    const engine::Vec2& dropHandAt, const engine::Vec2& home, const engine::Vec2& pourAt,
                    float tilt);
    /// A sprite at a design point on the layer, scaled (sx, sy).
    engine::Sprite* addLayerSprite(const std::string& file, float x, float y, float sx, float sy, int depth = 0);

    /// Touch began: picks the container when the touch is on it and it is armed.
    bool pickContainer();
    /// Touch moved: the container follows; true when it has just met the hopper.
    bool dragContainer();
    /// Touch ended: a container still held goes back home; true when it did.
    bool releaseContainer(engine::FiniteTimeAction* onArrival);
    /// What the scene adds when the container is picked up, and when it lands on the hopper.
    virtual void onContainerPicked() {}
    virtual void onContainerDropped() {}

    /// A hint hand at a design point, hidden, bobbing towards `to` (layer point) and back.
    engine::Sprite* addHand(float x, float y, int depth, const engine::Vec2& to);
    /// A design point raised by the hands' bob (20 units, scaled).
    engine::Vec2 raised(float x, float y) const;
    /// The machine light's blink while it runs, and its rest picture.
    static void runLight(engine::Sprite* light);
    static void stopLight(engine::Sprite* light);
    /// A sprite at a parent-space point, added to parent at depth.
    static engine::Sprite* addChildSprite(engine::Node* parent, const std::string& file, const engine::Vec2& at,
                                          int depth = 0);
    /// The two debug lines every release writes.
    void logRelease(const engine::Node* space) const;
};
