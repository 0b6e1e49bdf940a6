// GarbageCollecting: level 4, the garbage truck. The truck stands in the middle
// of the screen while a twelve-picture street turns behind it, one picture
// every 0.35 s. At each odd picture (1, 3, 5, 7, 9, 11) the street stops and a
// bin hops beside the road; the child drags it onto the truck (zone A for the
// bins on the left, zone B for the two on the right), its seven pieces of
// garbage fly into the truck, the bin goes back to its stand and vanishes, and
// the street turns once round to the next bin. Back at picture 1 with every bin
// emptied: a full-clean sparkle, praise, and the level-complete pop-up 1.5 s later.
//
// Progress lives on the bins: tag 1, 2 or 3 is the bin's kind (its picture and
// its pieces' pictures), tag 99 a bin already emptied.
#pragma once
#include <array>
#include <vector>

#include "levels/LevelScene.h"

namespace engine {
class Animation;
class Sprite;
}  // namespace engine

class GarbageCollecting : public LevelScene {
public:
    static constexpr int kBinCount = 6;
    static constexpr int kPieceCount = 7;
    static constexpr int kStreetPictures = 12;
    /// Tag of a street bin already emptied.
    static constexpr int kEmptiedTag = 99;
    /// Seconds a street picture shows, in the turn and between two ticks.
    static constexpr float kStreetTick = 0.35f;
    /// Where a bin's pieces land, piece k on slot k, in the truck's own units.
    static constexpr std::array<engine::Vec2, kPieceCount> truckSlots = {{
        {97, 200}, {107, 162}, {180, 190}, {153, 162}, {195, 160}, {82, 156}, {162, 148},
    }};

    static GarbageCollecting* create();
    static engine::Scene* createScene();
    /// The level's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "GarbageCollecting"; }

    /// 1 opens the story pop-up; 3 starts the street ticks; 4 drives on after a bin.
    void DelayTask(int n) override;
    /// The street tick: the next picture, or a stop at a bin, or the end.
    void changeBackgrounds();

    /// The scene's sprites, for the level's tests.
    struct Street {
        engine::Sprite* street = nullptr;
        engine::Sprite* truck = nullptr;
        engine::Sprite* wheels = nullptr;
        engine::Sprite* truckBin = nullptr;
        engine::Sprite* truckBinCover = nullptr;
        engine::Sprite* truckFront = nullptr;
        std::array<engine::Sprite*, kBinCount> streetBins{};
        std::array<engine::Sprite*, kBinCount> covers{};
        engine::Sprite* hand = nullptr;
        engine::Sprite* zoneA = nullptr;
        engine::Sprite* zoneB = nullptr;
        engine::Sprite* probe = nullptr;
    };
    const Street& street() const { return street_; }
    int getStreetFrame() const { return streetFrame; }
    bool isBinHeld() const { return binHeld == 1; }
    /// Where the held (or last held) bin goes back to.
    engine::Vec2 getPickPoint() const { return pickPoint; }
    /// The garbage pieces in the truck so far, in the order they were loaded.
    const std::vector<engine::Sprite*>& getPieces() const { return pieces_; }

    /// The bin (0..5) that waits at a street picture; -1 at even pictures.
    static int binAtPicture(int picture);
    /// Where bin i stands beside the road, in the layer.
    engine::Vec2 binStand(int i) const;

protected:
    GarbageCollecting();

    void buildLevel() override;
    void startFirstTask() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    engine::Sprite* addStreetSprite(const char* file, float x, float y, float sx, float sy, int depth);
    void addTruck();
    void addBins();
    void addSprites();

    // The drive.
    void driveIn();
    void driveOn();
    void startStreetTicks();
    void runWheels();
    void wobbleTruck();
    /// Wheels and wobble stopped; the truck back at its plain scale, upright.
    void stopTruck();
    void stopAtBin(int i);
    void finish();
    /// One full turn of the street from the picture now shown back to it, 13 pictures.
    engine::Animation* streetTurn() const;

    // Touches.
    void pickBin();
    void dragBin();
    void loadBin(int i);
    void missBin();
    void flyPieces(int kind, bool rightSide);
    /// The bins of pictures 9 and 11 stand right of the road and go in from zone B.
    bool rightSideStop() const { return streetFrame >= 9; }

    int streetFrame = 1;
    /// 1 while a street bin follows the finger, -1 otherwise.
    int binHeld = -1;
    engine::Vec2 pickPoint;
    Street street_;
    std::vector<engine::Sprite*> pieces_;
};
