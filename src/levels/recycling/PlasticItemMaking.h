// PlasticItemMaking: level 7, third and last scene, bottle moulding. A
// selection panel offers five bottle shapes; bottles 1, 3 and 5 carry a video
// badge and stay locked until a rewarded video has been granted for them
// (video items 1, 2 and 3). Then three bottles of the chosen shape are made,
// one cycle each: the moulds close, a tap on the filler's switch pours, a
// second tap stops it, the moulds open on the bottle and the belt carries it
// off to the right. After the third bottle the level-complete pop-up.
//
// Steps (toolStep): 1 the selection, 2 to 4 the three cycles. The selection
// layer's tag is 1 while it is open, 10 once a bottle is chosen; the product's
// tag is 9 during a cycle and 10 once the belt has delivered it.
#pragma once
#include <array>

#include "levels/recycling/PlasticScene.h"

namespace engine {
class Layer;
class Sprite;
}  // namespace engine

class PlasticItemMaking : public PlasticScene {
public:
    static constexpr int kBottleCount = 5;
    static constexpr int kVideoItems = 3;
    static constexpr int kCycles = 3;
    static constexpr int kSelectionOpenTag = 1;
    static constexpr int kChosenTag = 10;
    static constexpr int kDeliveredTag = 10;
    static constexpr int kSelectionDepth = 31;
    /// Belt travel per frame, in plain units.
    static constexpr float kBeltStep = 3.0f;

    static PlasticItemMaking* create();
    static engine::Scene* createScene();
    static LevelSkeletonParams skeletonParams();
    const char* className() const override { return "PlasticItemMaking"; }

    /// 1 starts the belt; 2 stops it and counts the bottle.
    void DelayTask(int n) override;
    /// The switch was tapped: the first tap pours, the second stops and opens the moulds.
    void SwitchAction();
    /// Opens the moulds on the finished bottle and starts the belt.
    void MouldAction();
    /// 1: both moulds show their closed pictures.
    void changeTexture(int n);
    /// One belt step (every frame while the belt runs).
    void movePlatform(float dt);

    /// The video item (1..3) of a bottle (1..5), 0 for the bottles that are always open.
    static int videoItemOf(int bottle);
    /// True while the bottle waits for its rewarded video.
    static bool isLocked(int bottle);

    struct Parts {
        engine::Sprite* background = nullptr;
        /// Pairs A, B, C (moving left), D: [2p] and [2p + 1].
        std::array<engine::Sprite*, 8> beltStrips{};
        std::array<engine::Sprite*, 4> beltWheels{};
        engine::Sprite* product = nullptr;
        engine::Sprite* leftMould = nullptr;
        engine::Sprite* rightMould = nullptr;
        engine::Sprite* mouldTop = nullptr;
        engine::Sprite* filler = nullptr;
        engine::Sprite* liquid = nullptr;
        engine::Sprite* fillerFront = nullptr;
        engine::Sprite* switchSprite = nullptr;
        engine::Layer* selection = nullptr;
        std::array<engine::Sprite*, kBottleCount> bottleBases{};
        std::array<engine::Sprite*, kVideoItems> videoBadges{};
        engine::Sprite* switchHand = nullptr;
    };
    const Parts& parts() const { return parts_; }
    float getMachineShift() const { return machineShift; }
    int getStepCount() const { return stepCount; }
    int getMadeCount() const { return madeCount; }
    int getChosenBottle() const { return chosenBottle; }
    /// Where the finished bottle of shape i (1..5) stands between the moulds (layer point).
    engine::Vec2 bottleStart(int i) const { return bottleStarts[i - 1]; }

protected:
    PlasticItemMaking();

    void buildLevel() override;
    void setUpStep(int step) override;
    void showStepHint(int step) override;
    void everyFrame() override;
    bool allowsMenu() const override;
    bool allowsMoreGames() const override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    void addSprites();
    void addBelt();
    void addSelection();
    bool selectionOpen() const;
    void tapSelection();
    void offerVideo(int bottle);
    void chooseBottle(int bottle);

    float machineShift = 0.0f;
    int madeCount = 0;
    int chosenBottle = 1;
    std::array<engine::Vec2, kBottleCount> bottleStarts{};
    engine::Vec2 touchInSelection;
    engine::Vec2 touchInFiller;
    Parts parts_;
};
