// HouseCleaning: level 1, the living room. The player tidies it and cleans it
// in ten stages:
//   0  toys into the toy box, garbage into the dustbin (16 items)
//   1  the six ornaments onto their shadows
//   2  both cobwebs with the spider remover
//   3  spray the TV            4  wipe the TV with the towel
//   5  spray the window        6  wipe the window
//   7  both floor dusts with the dust cleaner
//   8  both water patches with the mop
//   9  done: sparkle, praise, and the level-complete pop-up 1.5 s after the mop leaves.
// The bins slide in, the story pop-up opens 1.0 s after set-up, and from its
// closing a ghost hint every 3.0 s shows where an item of stage 0 or 1 goes.
//
// Progress lives on the sprites: tag 11 toy, 22 garbage, 33 ornament still to
// place, 99 item done; tag 1 on a dirt sprite that is clean; opacity as the
// dirt left or the water sprayed.
#pragma once
#include <array>
#include <vector>

#include "levels/LevelScene.h"

namespace engine {
class Sprite;
}

class HouseCleaning : public LevelScene {
public:
    // Tool codes held in heldItem from stage 2 on.
    static constexpr int kSpiderRemover = 2;
    static constexpr int kSprayer = 3;
    static constexpr int kTowel = 4;
    static constexpr int kDustCleaner = 5;
    static constexpr int kMop = 6;

    // Item tags.
    static constexpr int kToyTag = 11;
    static constexpr int kGarbageTag = 22;
    static constexpr int kArrangeTag = 33;
    static constexpr int kDoneTag = 99;
    /// Tag of a dirt, stain or water sprite that is clean.
    static constexpr int kCleanTag = 1;

    static constexpr int kArrangeCount = 6;
    static constexpr int kToyCount = 8;
    static constexpr int kGarbageCount = 8;
    static constexpr int kFirstToy = kArrangeCount;
    static constexpr int kFirstGarbage = kArrangeCount + kToyCount;
    static constexpr int kItemCount = kArrangeCount + kToyCount + kGarbageCount;
    /// Seconds between two ghost hints.
    static constexpr float kHintInterval = 3.0f;

    static HouseCleaning* create();
    static engine::Scene* createScene();
    /// The level's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "HouseCleaning"; }

    /// 1 opens the story pop-up; 2 and 4 close stages 0 and 1; 3 puts the items back in their stack.
    void DelayTask(int n) override;
    /// The ghost hint of stage 0 or 1.
    void someHints();

    /// The room's sprites, for the level's tests.
    struct Room {
        engine::Sprite* background = nullptr;
        engine::Sprite* window = nullptr;
        engine::Sprite* windowDust = nullptr;
        engine::Sprite* windowDrops = nullptr;
        engine::Sprite* curtain = nullptr;
        engine::Sprite* sofa = nullptr;
        std::array<engine::Sprite*, 2> targetHands{};
        engine::Sprite* toolHand = nullptr;
        engine::Sprite* binZone = nullptr;
        engine::Sprite* boxZone = nullptr;
        engine::Sprite* probe = nullptr;
        engine::Sprite* dustbin = nullptr;
        engine::Sprite* dustbinFront = nullptr;
        engine::Sprite* toyBox = nullptr;
        engine::Sprite* toyBoxFront = nullptr;
        engine::Sprite* lid = nullptr;
        engine::Sprite* tv = nullptr;
        engine::Sprite* tvDust = nullptr;
        engine::Sprite* tvDrops = nullptr;
        std::array<engine::Sprite*, 2> floorDusts{};
        std::array<engine::Sprite*, 2> waterPatches{};
        std::array<engine::Sprite*, 2> webs{};
        std::array<engine::Sprite*, kArrangeCount> shadows{};
        engine::Sprite* mop = nullptr;
        engine::Sprite* dustCleaner = nullptr;
        engine::Sprite* spiderRemover = nullptr;
        engine::Sprite* sprayer = nullptr;
        engine::Sprite* towel = nullptr;
    };
    const Room& room() const { return room_; }
    /// Ornaments 0..5, toys 6..13, garbage 14..21.
    const std::vector<engine::Sprite*>& getRoomItems() const { return roomItems; }
    /// The sprite of a tool code (2..6), or null.
    engine::Sprite* toolSprite(int code) const;
    int getTaskStage() const { return taskStage; }
    int getHeldItem() const { return heldItem; }

protected:
    HouseCleaning();

    void buildLevel() override;
    void startFirstTask() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    /// A sprite at a design point, scaled (sx, sy), added to the layer at depth.
    engine::Sprite* addRoomSprite(const char* file, float x, float y, float sx, float sy, int depth);
    void addSprites();
    void addArrangeItems();
    void addToysAndGarbage();
    void addTools();
    void startOpening();

    // Stages 0 and 1: items.
    void pickItem();
    void dragItem();
    void dropItem();
    void pickOrnament();
    void dragOrnament();
    void dropOrnament();
    void followFinger(engine::Sprite* item);
    void sendToBin(engine::Sprite* item, bool toy);
    int countDone() const;
    void closeTidyStage();
    void restackItems();
    void closeArrangeStage();
    engine::Sprite* makeGhost(engine::Sprite* item);

    // Stages 2..8: tools.
    void pickTool();
    void useTool();
    void releaseTool();
    void showTargetHands(int stage);
    bool stageDone(int stage) const;
    void toolEntry(int code);
    void toolReturn(int code);
    void toolExit(engine::Sprite* tool);
    void finalSequence();
    engine::Vec2 toolHandPoint(int code) const;
    void rub(engine::Sprite* dirt, int hand, bool bubbles);
    void spray(engine::Sprite* drops);
    void wipe(engine::Sprite* drops, engine::Sprite* dust, engine::Sprite* starsOn);
    void sprayFeedback();
    void addBubbles(engine::Sprite* dirt);
    void stars(engine::Sprite* on);

    int taskStage = 0;
    /// Stages 0 and 1: index in roomItems of the item dragged, -1 none. From stage 2: tool code, 0 none.
    int heldItem = -1;
    engine::Vec2 pickStart;
    int pickAngle = 0;
    std::array<engine::Vec2, 4> sprayPoints{};
    std::vector<engine::Sprite*> roomItems;
    Room room_;
};
