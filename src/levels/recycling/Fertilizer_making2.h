// Fertilizer_making2: level 6, second scene, the field. The compost scene fades
// into it; there is no story. Six tool steps come one after the other, each
// tool sliding in, being dragged to its targets and leaving:
//   1 basket        dropped on the field, then six taps pour a pile on each plot
//   2 rake          85 moves over a plot work its pile in (six plots)
//   3 shovel        three strokes dig each of the five holes
//   4 seed bag      sows each hole
//   5 second shovel two strokes and a press cover each hole
//   6 watering can  waters each hole
//   7 no input: two nights and two days, the plants rise, a sign, leaves and
//     flowers, a sparkle and the level-complete pop-up 56 s after the last watering.
//
// Progress lives on the sprites: a tool tagged 10 may be picked up; the basket
// tagged 9 is parked and pours on a tap; a soil overlay's opacity is its
// raking (255 raked, then tagged 10); hole, covered hole or plot zone k tagged
// 10 is dug, covered, or sown / watered.
#pragma once
#include <array>

#include "levels/LevelScene.h"

namespace engine {
class ParticleSystemQuad;
class Sprite;
}  // namespace engine

class Fertilizer_making2 : public LevelScene {
public:
    static constexpr int kPlots = 6;
    static constexpr int kHoles = 5;
    static constexpr int kReadyTag = 10;   ///< a tool that may be picked up; a target that is done
    static constexpr int kParkedTag = 9;   ///< the basket on the field; plot zones before watering
    /// Raking: opacity added to a plot's overlay per move (85 moves a plot).
    static constexpr int kRakeStep = 3;
    static constexpr float kRakeSoundSeconds = 0.76f;

    static Fertilizer_making2* create();
    static engine::Scene* createScene();
    /// The scene's skeleton values.
    static LevelSkeletonParams skeletonParams();

    const char* className() const override { return "Fertilizer_making2"; }

    /// 2 one digging stroke; 3 the end of a change between day and night; 4 a soil splash;
    /// 5 one covering stroke.
    void DelayTask(int n) override;
    /// A tap on the parked basket: the next pile is poured.
    void BasketAction();
    /// After a pour: the next tap, or the next step after the sixth pile.
    void BasketMove();
    /// 1: the hole being covered takes its plain texture back.
    void changeTexture(int n);
    /// One change between day and night.
    void DayNightAffect();
    /// The final growth, the sparkle and the level-complete pop-up.
    void GrawPlants();

    /// The scene's sprites, for its tests. Arrays are indexed from 0 (plot or hole k is [k - 1]).
    struct Parts {
        engine::Sprite* backLayer = nullptr;
        engine::Sprite* sun = nullptr;
        engine::Sprite* nightSky = nullptr;
        engine::Sprite* moon = nullptr;
        engine::Sprite* middleLayer = nullptr;
        engine::Sprite* frontLayer = nullptr;
        std::array<engine::Sprite*, kPlots> piles{};
        std::array<engine::Sprite*, kPlots> soil{};
        engine::Sprite* basket = nullptr;
        engine::Sprite* fill = nullptr;
        engine::Sprite* basketFront = nullptr;
        engine::ParticleSystemQuad* pourStream = nullptr;
        engine::Sprite* basketHand = nullptr;
        engine::Sprite* rake = nullptr;
        engine::Sprite* rakeProbe = nullptr;
        std::array<engine::Sprite*, kHoles> holes{};
        std::array<engine::Sprite*, kHoles> coveredHoles{};
        std::array<engine::Sprite*, kHoles> plants{};
        std::array<engine::Sprite*, kHoles> mounds{};
        std::array<std::array<engine::Sprite*, 3>, kHoles> leaves{};
        std::array<engine::Sprite*, kHoles> flowers{};
        engine::Sprite* shovel = nullptr;
        engine::Sprite* shovelSoil = nullptr;
        engine::Sprite* coverShovel = nullptr;
        engine::Sprite* coverShovelSoil = nullptr;
        engine::Sprite* seedBag = nullptr;
        engine::ParticleSystemQuad* seedStream = nullptr;
        engine::Sprite* wateringCan = nullptr;
        engine::ParticleSystemQuad* waterStream = nullptr;
        engine::Sprite* sign = nullptr;
        engine::Sprite* basketZone = nullptr;
        std::array<engine::Sprite*, kPlots> plotZones{};
        engine::Sprite* mainHand = nullptr;
        std::array<engine::Sprite*, kPlots> spotHands{};
    };
    const Parts& parts() const { return parts_; }
    /// The tool of a step (1..6), or null.
    engine::Sprite* toolOf(int step) const;
    /// Where the tool of a step (1..6) waits for the player (layer units).
    engine::Vec2 entryPoint(int step) const;
    int getToolHeld() const { return toolHeld; }
    int getStepCount() const { return stepCount; }
    int getSecondCount() const { return secondCount; }
    int getActiveHole() const { return activeHole; }
    float holeShift(int k) const { return holeShifts_[k - 1]; }
    /// Point k (1-based) of the seed or water spots, layer units.
    engine::Vec2 seedSpot(int k) const { return seedSpots_[k - 1]; }
    engine::Vec2 waterSpot(int k) const { return waterSpots_[k - 1]; }

protected:
    Fertilizer_making2();

    void buildLevel() override;
    void setUpStep(int step) override;
    void showStepHint(int step) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

private:
    engine::Sprite* addField(const char* file, float x, float y, float sx, float sy, int depth);
    void addLayers();
    void addSprites();
    void addPlotsAndPiles();
    void addHolesAndPlants();
    void addTools();
    void addZonesAndHands();
    void bob(engine::Sprite* hand);
    void zonesToHoles();
    void showHoles(const char* texture);

    // Touches.
    void pickTool();
    void hintHoles(const std::array<engine::Sprite*, kHoles>& marks);
    void dropBasket();
    void pulseBasketHand();
    void rake();
    /// Steps 3 to 6: the first hole (1..5) whose zone meets the tool and whose mark is not 10; 0 none.
    int holeUnder(const engine::Sprite* tool, const std::array<engine::Sprite*, kHoles>& marks) const;
    void dig(int k);
    void sow(int k, bool water);
    void cover(int k);
    void returnTool();

    float holeShifts_[kHoles] = {};
    std::array<engine::Vec2, kHoles> seedSpots_{};
    std::array<engine::Vec2, kHoles> waterSpots_{};
    int toolHeld = 0;
    int activeHole = 0;
    Parts parts_;
};
