// PlasticHiting: level 7, second scene, the melting machine. The bowl of
// fifteen cut pieces slides in from set-up; the player drags it onto the
// hopper and the pieces drop in one by one. A tap on the heater's switch runs
// the machine: the pieces hop and shrink away while a green read-out counts
// 1 to 100 in 10 s (its stage read-out 0 to 5). A second tap stops it and the
// scene fades to the bottle moulding scene. No story: the first closed
// pop-up signal only marks the scene started.
//
// Steps (toolStep): 1 the bowl, 2 the switch. The switch's opacity is the
// machine's state: 255 off, 254 on.
#pragma once
#include <array>

#include "levels/recycling/PlasticScene.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class PlasticHiting : public PlasticScene {
public:
    static constexpr int kPieceCount = 15;
    static constexpr int kMachineOn = 254;
    static constexpr float kPourInterval = 0.4f;
    static constexpr float kCountInterval = 0.1f;
    static constexpr int kCountEnd = 100;

    static PlasticHiting* create();
    static engine::Scene* createScene();
    static LevelSkeletonParams skeletonParams();
    const char* className() const override { return "PlasticHiting"; }

    /// 1 starts melting.
    void DelayTask(int n) override;
    /// One pouring tick: the next piece leaves the bowl for the machine.
    void PlasticAction(float dt);
    /// One read-out tick.
    void LblbAction(float dt);
    /// The switch was tapped: on or off by its opacity.
    void SwitchAction();

    struct Parts {
        engine::Sprite* background = nullptr;
        engine::Sprite* machineBody = nullptr;
        engine::Sprite* machineFront = nullptr;
        std::array<engine::Sprite*, 2> wheels{};
        engine::Sprite* heater = nullptr;
        engine::Sprite* light = nullptr;
        engine::Sprite* switchSprite = nullptr;
        engine::Sprite* needle = nullptr;
        engine::Label* stageReadout = nullptr;
        engine::Label* countReadout = nullptr;
        engine::Sprite* bowl = nullptr;
        engine::Sprite* dropZone = nullptr;
        engine::Sprite* bowlHand = nullptr;
        engine::Sprite* dropHand = nullptr;
        engine::Sprite* switchHand = nullptr;
        std::array<engine::Sprite*, kPieceCount> machinePieces{};
        std::array<engine::Sprite*, kPieceCount> bowlPieces{};
    };
    const Parts& parts() const { return parts_; }
    float getMachineShift() const { return machineShift; }
    int getStepCount() const { return stepCount; }
    int getSecondCount() const { return secondCount; }
    bool isMachineOn() const;
    static engine::Vec2 machineSlot(int i);
    static engine::Vec2 bowlSlot(int k);

protected:
    PlasticHiting();

    void buildLevel() override;
    void setUpStep(int step) override;
    void showStepHint(int step) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onContainerDropped() override;

private:
    void addSprites();
    engine::Label* addReadout(float x, float y);
    void readTouchPoints(const std::vector<engine::Touch*>& touches);
    void startMachine();
    void stopMachine();

    float machineShift = 0.0f;
    engine::Vec2 touchInHeater;
    Parts parts_;
};
