// Fertilizer_making1: level 6, first scene, the compost machine. Eleven pieces
// of garbage lie beside the machine; the player drags each into its hopper,
// where it reappears behind the window and settles into a slot. Then the
// player rubs a finger around the crank wheel: each step turns the wheel,
// sprays compost from the spout into the basket and shrinks the garbage inside.
// When the basket is full the scene fades to the field (Fertilizer_making2).
//
//   taskStage 0  feeding: pick the lowest piece under the finger, drop it on the hopper
//   taskStage 1  cranking: one step per move event over a point of the crank path
//   taskStage 2  done: sparkles, then the 0.25 s fade 2.0 s after the basket filled
//
// The machine, the basket and what belongs to them keep their size in minScale
// units and stand at (machineOffsetX + x * minScale, y * scaleY), so on a wide
// screen they stay together; the rest follows (scaleX, scaleY).
// Tag 99 on a piece or its copy: fed into the hopper.
#pragma once
#include <array>

#include "levels/LevelScene.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

class Fertilizer_making1 : public LevelScene {
public:
    static constexpr int kPieceCount = 11;
    static constexpr int kCrankPoints = 46;
    static constexpr int kFedTag = 99;
    /// ArrowMove type of the drag hint: from beside the pieces to over the hopper.
    static constexpr int kArrowDrag = 3;
    /// The gauge's growth, and the copies' shrinking, per crank step.
    static constexpr float kCrankStep = 0.003f;

    static Fertilizer_making1* create();
    static engine::Scene* createScene();
    /// The scene's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "Fertilizer_making1"; }

    /// 1 shows the network banner; 15 the finishing sparkle; 6 the fade to the field.
    void DelayTask(int n) override;

    /// The scene's sprites, for its tests.
    struct Parts {
        engine::Sprite* background = nullptr;
        engine::Sprite* basketBack = nullptr;
        engine::Sprite* machineBack = nullptr;
        engine::Sprite* machine = nullptr;
        engine::Sprite* basket = nullptr;
        engine::Sprite* textureHolder = nullptr;
        engine::Sprite* crankProbe = nullptr;
        engine::Sprite* hintHand = nullptr;
        engine::Sprite* hopperZone = nullptr;
        engine::Sprite* fingerProbe = nullptr;
        engine::Sprite* wheelRim = nullptr;
        engine::Sprite* crankWheel = nullptr;
        engine::Sprite* gauge = nullptr;
        engine::ParticleSystemQuad* spout = nullptr;
        std::array<engine::Sprite*, kPieceCount> pieces{};
        std::array<engine::Sprite*, kPieceCount> copies{};
    };
    const Parts& parts() const { return parts_; }
    /// Crank path point i in the layer.
    const engine::Vec2& crankPoint(int i) const { return crankPath_[i]; }
    /// Where copy i settles, in the machine's units.
    static engine::Vec2 slotPosition(int i);
    float getMachineOffsetX() const { return machineOffsetX; }
    int getTaskStage() const { return taskStage; }
    int getFedCount() const { return fedCount; }
    int getHeldPiece() const { return heldPiece; }
    int getPickedTag() const { return pickedTag; }
    /// The machine-and-basket rule: (machineOffsetX + x * minScale, y * scaleY).
    engine::Vec2 machinePoint(float x, float y) const;

protected:
    Fertilizer_making1();

    void buildLevel() override;
    void startFirstTask() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    engine::Sprite* addPlain(const char* file, float x, float y, float sx, float sy, int depth);
    engine::Sprite* addToMachineRule(const char* file, float x, float y);
    void addMachineChildren();
    void addSprites();
    void showDragHint();

    // Feeding.
    void pickPiece();
    void dragPiece();
    void feed(engine::Sprite* piece);
    void sendBack(engine::Sprite* piece);

    // Cranking.
    void crank();
    void turnTo(int point);
    void stopCranking();
    void complete();

    float machineOffsetX = 0.0f;
    int heldPiece = -1;
    int pickedTag = -1;
    engine::Vec2 pickStart;
    int fedCount = 0;
    int taskStage = 0;
    std::array<engine::Vec2, kCrankPoints> crankPath_{};
    std::array<int, kCrankPoints> crankAngles_{};
    Parts parts_;
};
