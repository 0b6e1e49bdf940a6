// GarbageShorting: level 5, the sorting belt. A belt runs left to right across
// the middle of the screen and carries 43 pieces of garbage of four kinds; four
// bins stand above and below it. The child drags each piece into the bin of
// its kind, where it jumps in and stays; a bin closes once it holds all of its
// kind; after the 43rd piece the scene sparkles (1 s) and the level-complete
// pop-up follows (2 s).
//
// The story opens in set-up; its closing starts the belt (ToolEntry), which
// MoveGarbage steps every frame. The pieces ride in the belt overlay's own
// units; what the finger drags is a copy of each piece on the layer, the copy
// that ends up in the bin.
//
// Progress lives on the sprites: a belt piece has tag 10 while picked and 9
// once released or sorted, and opacity 0 once sorted (it rides on invisibly);
// a sorted copy has tag 9.
#pragma once
#include <array>

#include "engine/base/Vec2.h"
#include "levels/LevelScene.h"

namespace engine {
class Sprite;
}

class GarbageShorting : public LevelScene {
public:
    static constexpr int kItemCount = 43;
    static constexpr int kBinCount = 4;
    /// sortedCount once every piece is in: it starts at 1 with the belt.
    static constexpr int kAllSorted = kItemCount + 1;
    /// Belt piece tags: picked (the belt leaves it), released or sorted.
    static constexpr int kPickedTag = 10;
    static constexpr int kDoneTag = 9;
    /// Overlay x (its own units) where pieces stop and wait to rejoin the queue.
    static constexpr float kBeltEnd = 1200.0f;
    /// The last piece must be past this overlay x before waiting pieces rejoin.
    static constexpr float kQueueStart = -200.0f;
    /// Distance the belt moves a frame: layer units for the tiles, overlay units for the pieces.
    static constexpr float kBeltStep = 2.0f;
    /// Where a drag copy waits, off-screen, until its piece is picked.
    static constexpr float kParkX = 500.0f;
    static constexpr float kParkY = 6000.0f;

    static GarbageShorting* create();
    static engine::Scene* createScene();
    /// The level's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "GarbageShorting"; }

    /// The per-frame belt step: tiles, pieces and the re-queue of pieces waiting at the end.
    void MoveGarbage();
    /// A correct drop of the current piece: the copy jumps into its bin, the piece rides on.
    void GarbageAction();
    /// Closes every bin that holds all of its kind (run at the end of every drop).
    void CloseAction();

    // --- the table and the sprites, for the level's tests ------------------------------------
    /// Item type (1..4) of piece i; the piece belongs in bin 5 - type.
    static int itemType(int i);
    static int binOf(int i) { return 5 - itemType(i); }
    static const char* itemImage(int i);
    /// How many pieces bin k (1..4) takes.
    static int binTotal(int bin);

    engine::Sprite* getBackground() const { return background; }
    engine::Sprite* getBeltTile(int j) const { return beltTiles[j]; }
    engine::Sprite* getBeltOverlay() const { return beltOverlay; }
    engine::Sprite* getBeltItem(int i) const { return beltItems[i]; }
    engine::Sprite* getDragCopy(int i) const { return dragCopies[i]; }
    /// Bin pieces by bin number 1..4.
    engine::Sprite* getBinFront(int bin) const { return binFronts[bin - 1]; }
    engine::Sprite* getBinLid(int bin) const { return binLids[bin - 1]; }
    engine::Sprite* getDropZone(int bin) const { return dropZones[bin - 1]; }
    engine::Sprite* getBinHand(int bin) const { return binHands[bin - 1]; }
    int getBinDrops(int bin) const { return binDrops[bin - 1]; }
    bool isBinOpened(int bin) const { return binOpened[bin - 1]; }
    float getBinOffsetX(int bin) const { return binOffsetX[bin - 1]; }
    /// Where the copy of piece i comes to rest in its bin (layer).
    engine::Vec2 getRestPosition(int i) const { return restPositions[i]; }
    bool isHolding() const { return holding; }
    int getCurrentItem() const { return currentItem; }
    int getSortedCount() const { return sortedCount; }

protected:
    GarbageShorting();

    void buildLevel() override;
    void startFirstTask() override;
    /// Step 1, the only one: the belt starts.
    void setUpStep(int step) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    engine::Sprite* addLayerSprite(const char* file, const engine::Vec2& at, float sx, float sy, int depth);
    void addSprites();
    void addBins();
    void addBelt();
    void addItems();
    void addDropZonesAndHands();

    /// touchInLayer and touchInBelt from the event's first touch; false for an empty event.
    bool readTouches(const std::vector<engine::Touch*>& touches);
    void pick();
    void drag();
    void letGo();
    void openBin(int bin);
    void hideBinHands();
    /// The piece's place in the queue, behind its predecessor (item 0: ahead of item 1).
    engine::Vec2 beltSlot(int i) const;
    /// Slides piece i back into its slot in 0.5 s; touches come back at the end.
    void returnToBelt(int i);

    // Sprites.
    engine::Sprite* background = nullptr;
    std::array<engine::Sprite*, 2> beltTiles{};
    engine::Sprite* beltOverlay = nullptr;
    std::array<engine::Sprite*, kItemCount> beltItems{};
    std::array<engine::Sprite*, kItemCount> dragCopies{};
    std::array<engine::Sprite*, kBinCount> binFronts{};
    std::array<engine::Sprite*, kBinCount> binLids{};
    std::array<engine::Sprite*, kBinCount> dropZones{};
    std::array<engine::Sprite*, kBinCount> binHands{};

    // Layout worked out in set-up.
    std::array<float, kBinCount> binOffsetX{};
    std::array<engine::Vec2, kItemCount> restPositions{};

    // Play.
    bool holding = false;
    int currentItem = 0;
    int sortedCount = 0;
    std::array<int, kBinCount> binDrops{};
    std::array<bool, kBinCount> binOpened{};
    engine::Vec2 touchInLayer;
    engine::Vec2 touchInBelt;
    int releaseCount = 0;
};
