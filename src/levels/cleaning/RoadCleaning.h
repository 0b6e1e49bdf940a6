// RoadCleaning: level 3, the damaged road. Six tool stages, each brought in by
// ToolEntry and armed by HandIndication:
//   1  broom: sweep ten type-3 and ten type-1 pieces of litter onto their piles,
//      then drag each pile onto its bin
//   2  shovel: dig out both holes, three scoops each, every scoop into the cart
//   3  soil cart, 4  coal cart: one tap a hole, the cart pours by itself
//   5  tar machine: drag it onto each hole
//   6  roller: roll each tarred hole flat (26 rolling steps a hole)
// The level-complete pop-up opens 1.0 s after the roller has left.
//
// Progress lives on the sprites (tags 10 / 9, opacities, depths); see the marks
// at the top of RoadCleaning.cpp.
#pragma once
#include <array>

#include "levels/LevelScene.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}

class RoadCleaning : public LevelScene {
public:
    static constexpr int kPieces = 10;
    /// The two marks most sprites carry: live (can be taken, still to do) and idle.
    static constexpr int kLiveTag = 10;
    static constexpr int kIdleTag = 9;
    /// Opacity of a pile or hole zone whose work is done.
    static constexpr int kDoneOpacity = 254;
    /// Depth of a filled bin's front.
    static constexpr int kFilledBinDepth = 17;
    /// Rolling steps that flatten a hole.
    static constexpr int kRollSteps = 26;

    static RoadCleaning* create();
    static engine::Scene* createScene();
    /// The level's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "RoadCleaning"; }

    /// 1 closes bin A, 2 closes bin B, 4 puts the tar machine's first picture back.
    void changeTexture(int n);

    /// Both holes' layers, bottom up.
    struct Hole {
        engine::Sprite* pit = nullptr;
        engine::Sprite* soil = nullptr;
        engine::Sprite* coal = nullptr;
        engine::Sprite* tar = nullptr;
    };
    /// The road's sprites, for the level's tests.
    struct Road {
        engine::Sprite* background = nullptr;
        engine::Sprite* pileZone1 = nullptr;  ///< type-1 pile
        engine::Sprite* pileZone3 = nullptr;  ///< type-3 pile; the cart zone from stage 2
        engine::Sprite* probe = nullptr;
        engine::Sprite* binA = nullptr;
        engine::Sprite* binAFront = nullptr;
        engine::Sprite* binB = nullptr;
        engine::Sprite* binBFront = nullptr;
        std::array<engine::Sprite*, 2> damage{};
        std::array<engine::Sprite*, kPieces> type1{};
        std::array<engine::Sprite*, kPieces> type3{};
        engine::Sprite* broom = nullptr;
        engine::Sprite* shovel = nullptr;
        engine::Sprite* scoop = nullptr;
        engine::Sprite* shovelHand = nullptr;
        std::array<Hole, 2> holes{};
        engine::Sprite* cart = nullptr;
        std::array<engine::Sprite*, 2> cartLoads{};
        engine::Sprite* soilHeap = nullptr;
        engine::Sprite* coalHeap = nullptr;
        engine::ParticleSystemQuad* soilStream = nullptr;
        engine::ParticleSystemQuad* coalStream = nullptr;
        engine::Sprite* cartFront = nullptr;
        engine::Sprite* soilSource = nullptr;
        engine::Sprite* coalSource = nullptr;
        engine::Sprite* tarMachine = nullptr;
        engine::Sprite* tarLevel = nullptr;
        engine::Sprite* tarBody = nullptr;
        engine::Sprite* tarStream = nullptr;
        engine::Sprite* roller = nullptr;
        /// Bin mouths in stage 1, the holes later.
        std::array<engine::Sprite*, 2> zones{};
        engine::Sprite* hintHand = nullptr;
        std::array<engine::Sprite*, 2> pointerHands{};
    };
    const Road& road() const { return road_; }

    int getStepCount() const { return stepCount; }
    int getSecondCount() const { return secondCount; }
    int getToolHeld() const { return toolHeld; }
    int getCarriedType1() const { return carriedType1; }
    int getCarriedType3() const { return carriedType3; }
    int getActiveHole() const { return activeHole; }
    bool isSweepDone() const { return sweepDone; }
    bool isHoleInProgress() const { return holeInProgress; }
    float getHoleShift(int hole) const { return hole == 1 ? holeShift1 : holeShift2; }

protected:
    RoadCleaning();

    void buildLevel() override;
    void startFirstTask() override;
    void setUpStep(int step) override;
    void showStepHint(int step) override;
    bool handIndicationGivesTouches(int step) const override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    // Set-up.
    void addSprites();
    engine::Sprite* addRoadSprite(const char* file, const engine::Vec2& at, float scale, int depth);
    void addShovel();
    void addCart();
    void addTarMachine();
    engine::ParticleSystemQuad* addStream(engine::Sprite* textureSource);
    engine::Sprite* addHand(engine::Node* parent, const engine::Vec2& at, int depth);
    /// Design point of an object placed by a hole (1 or 2).
    engine::Vec2 atHole(int hole, float x, float y) const;
    /// Place, show and bob the hint hand.
    void showHint(float x, float y);
    void hideHint();
    void hidePointerHands();
    /// Bobs a hand up by `rise` and back, 0.7 s each way, for ever.
    static void bob(engine::Sprite* hand, float rise);

    // Stage 1: broom and piles.
    void TapCommonAction();
    void sweep();
    bool pickUp(std::array<engine::Sprite*, kPieces>& pieces, int& carried, int& other, int hand);
    bool dropOnPile(int type);
    void GarbageAction();
    void releaseBroom();
    bool openPile(int type);
    void dragPile(int type);
    void emptyPile(int type);
    void releasePile(int type);

    // Stage 2: shovel.
    void takeShovel();
    void moveShovel();
    void ShowelAction();
    void ShowelAction1();
    void releaseShovel();
    void armShovel();

    // Stages 3 to 5: carts and the tar machine.
    void CartAction();
    void pourFromCart(int hole);
    void CartFlip();
    void takeTarMachine();
    void moveTarMachine();
    void pourTar(int hole);
    void releaseTarMachine();

    // Stage 6: roller.
    void takeRoller();
    void roll();
    void rollStep(int hole);
    void flatten();
    void releaseRoller();

    int toolHeld = 0;
    int carriedType3 = 0;
    int carriedType1 = 0;
    int pileDepth3 = 12;
    int pileDepth1 = 12;
    int activeHole = 0;
    int rolledHole = 0;
    bool sweepDone = false;
    bool holeInProgress = false;
    float holeShift1 = 0.0f;
    float holeShift2 = 0.0f;
    Road road_;
};
