// PlasticRecycle: level 7, first scene, the shredder. After the story the
// player drags the dustbin onto the machine's hopper; it tips and its nine
// items drop in one by one (9 first), then it leaves. Three switch taps start
// the machine: the wheels turn, the items hop and shrink, and fifteen cut
// pieces travel through it into the bowl. Three more taps stop it, sparkles
// run, and the scene fades to the melting scene.
//
// Steps (toolStep): 1 the dustbin, 2 the switches. Switch 1's opacity is the
// machine's state: 255 off, 254 on.
#pragma once
#include <array>

#include "levels/recycling/PlasticScene.h"

namespace engine {
class Sprite;
}

class PlasticRecycle : public PlasticScene {
public:
    static constexpr int kItemCount = 9;
    static constexpr int kCutCount = 15;
    static constexpr int kSwitchCount = 3;
    /// Opacity of switch 1 while the machine runs.
    static constexpr int kMachineOn = 254;
    /// Seconds between two pouring ticks.
    static constexpr float kPourInterval = 0.5f;

    static PlasticRecycle* create();
    static engine::Scene* createScene();
    static LevelSkeletonParams skeletonParams();
    const char* className() const override { return "PlasticRecycle"; }

    /// 1 runs the shredding.
    void DelayTask(int n) override;
    /// One pouring tick: item stepCount leaves the dustbin for its place in the machine.
    void GarbageAction(float dt);
    /// 1 gives the dustbin its tipped-over picture.
    void changeTexture(int n);
    /// A switch was tapped (tappedSwitch): counts it; the third tap starts or stops the machine.
    void SwitchAction();

    /// The scene's sprites, for the tests. Arrays are indexed from 0 (item 1 at [0]).
    struct Parts {
        engine::Sprite* background = nullptr;
        engine::Sprite* bowl = nullptr;
        engine::Sprite* bowlRim = nullptr;
        engine::Sprite* machineBody = nullptr;
        engine::Sprite* machineFront = nullptr;
        engine::Sprite* light = nullptr;
        engine::Sprite* needle = nullptr;
        engine::Sprite* dustbin = nullptr;
        engine::Sprite* dropZone = nullptr;
        engine::Sprite* binHand = nullptr;
        engine::Sprite* dropHand = nullptr;
        engine::Sprite* switchHand = nullptr;
        std::array<engine::Sprite*, kItemCount> machinePieces{};
        std::array<engine::Sprite*, kItemCount> binPieces{};
        std::array<engine::Sprite*, kCutCount> cutPieces{};
        std::array<engine::Sprite*, kCutCount> bowlPieces{};
        std::array<engine::Sprite*, kSwitchCount> switches{};
        std::array<engine::Sprite*, kSwitchCount> wheels{};
    };
    const Parts& parts() const { return parts_; }
    float getMachineShift() const { return machineShift; }
    int getStepCount() const { return stepCount; }
    int getSecondCount() const { return secondCount; }
    bool isMachineOn() const;
    /// Where item i (1..9) rests in the machine body, and cut piece k (1..15) in the bowl.
    static engine::Vec2 machineSlot(int i);
    static engine::Vec2 bowlSlot(int k);

protected:
    PlasticRecycle();

    void buildLevel() override;
    void startFirstTask() override;
    void setUpStep(int step) override;
    void showStepHint(int step) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onContainerPicked() override;
    void onContainerDropped() override;

private:
    void addSprites();
    void readTouchPoints(const std::vector<engine::Touch*>& touches);
    void startMachine();
    void stopMachine();

    float machineShift = 0.0f;
    int tappedSwitch = 0;
    engine::Vec2 touchInMachine;
    engine::Vec2 touchInBin;
    Parts parts_;
};
