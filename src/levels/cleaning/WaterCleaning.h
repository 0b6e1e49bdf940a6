// WaterCleaning: level 2, the polluted pond below the pipe. Once the story
// pop-up closes the water turns murky and a green spill spreads over it; then
//   netting   the net scoops the sixteen floating pieces one at a time into the
//             bin on the bank (the tap may be turned meanwhile);
//   the tap   turned once, it stops the outflow (hinted if still open);
//   the truck drives in; a tap on its back door pours clean water until the
//             pond is clear, a second tap closes it; sparkle, and the
//             level-complete pop-up.
//
// Progress lives on the sprites: a piece's tag is its number, 99 once in the
// bin; the net and its catch sprite are tagged 1 while full; the tap 1 once
// turned; the back door 1 once opened.
#pragma once
#include <array>

#include "levels/LevelScene.h"

namespace engine {
class Sprite;
}

class WaterCleaning : public LevelScene {
public:
    static constexpr int kPieceCount = 16;
    /// Tag of a piece that is in the bin.
    static constexpr int kBinnedTag = 99;

    static WaterCleaning* create();
    static engine::Scene* createScene();
    /// The level's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "WaterCleaning"; }

    /// 1 bin opens, 2 bin closes, 3 stage change, 4 wheels stop, 5 truck arrives, 15 finish.
    void DelayTask(int n) override;

    /// The scene's sprites, for the level's tests.
    struct Pond {
        engine::Sprite* background = nullptr;
        engine::Sprite* water = nullptr;
        engine::Sprite* spill = nullptr;
        engine::Sprite* greenLayer = nullptr;
        engine::Sprite* murk = nullptr;
        engine::Sprite* grass = nullptr;
        engine::Sprite* hand = nullptr;
        engine::Sprite* binZone = nullptr;
        engine::Sprite* probe = nullptr;
        engine::Sprite* bin = nullptr;
        engine::Sprite* binFront = nullptr;
        engine::Sprite* truck = nullptr;
        std::array<engine::Sprite*, 2> wheels{};
        engine::Sprite* truckFront = nullptr;
        engine::Sprite* door = nullptr;
        engine::Sprite* stowedPipe = nullptr;
        engine::Sprite* hose = nullptr;
        engine::Sprite* pour = nullptr;
        engine::Sprite* pipe = nullptr;
        engine::Sprite* tap = nullptr;
        engine::Sprite* outflow = nullptr;
        engine::Sprite* net = nullptr;
        engine::Sprite* catchSprite = nullptr;
        engine::Sprite* netBack = nullptr;
    };
    const Pond& pond() const { return pond_; }
    /// Piece with number i + 1.
    engine::Sprite* piece(int i) const { return pieces_[i]; }
    int getTaskStage() const { return taskStage; }
    int getHeldTool() const { return heldTool; }
    int getCaughtTag() const { return caughtTag; }
    int getDroppedCount() const { return droppedCount; }
    /// The truck has parked and its hose is out: the door answers.
    bool isTruckParked() const { return truckParked_; }

protected:
    WaterCleaning();

    void buildLevel() override;
    void startFirstTask() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    engine::Sprite* addPondSprite(const char* file, float x, float y, float sx, float sy, int depth = 0);
    static engine::Sprite* addChildSprite(engine::Node* parent, const char* file, const engine::Vec2& at,
                                          int depth = 0);
    void addSprites();
    void addPieces();
    void addTruck();
    void addPipe();
    void addNet();

    void grabNet();
    void turnTap();
    void tapTurned();
    void openDoor();
    void closeDoor();
    bool touchesDoor() const;
    bool touchesTap() const;

    void catchPiece(engine::Sprite* piece);
    void dropInBin();
    void releaseNet();
    void stageChange();
    void truckArrives();
    void finish();
    /// Hides the hint hand and ends its gesture, so no later step of it shows the hand again.
    void hideHand();

    int heldTool = -1;
    int taskStage = 0;
    int caughtTag = -1;
    int droppedCount = 0;
    bool tapDone_ = false;
    bool truckParked_ = false;
    std::array<engine::Sprite*, kPieceCount> pieces_{};
    Pond pond_;
};
