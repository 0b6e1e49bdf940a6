// Set-up and moves for the garbage truck level tests: the street's art written
// at sizes of its own (so the bins and zones have real boxes), and helpers that
// play the level the way a child would: wait for a bin, drag it onto the truck.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "levels/recycling/GarbageCollecting.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

struct GarbageArt {
    const char* file;
    int width, height;
};
/// The street's pictures at sizes of their own (bins of three sizes, none square).
inline const GarbageArt kGarbageArt[] = {
    {"truck1.png", 330, 290},          {"truck2.png", 330, 290},          {"truck3.png", 250, 70},
    {"truck4.png", 250, 70},           {"truck_dustbin1.png", 150, 210},  {"truck_dustbin2.png", 140, 200},
    {"truck_dustbin3.png", 160, 220},  {"truck_dustbin1_1.png", 150, 60}, {"truck_dustbin2_1.png", 140, 56},
    {"truck_dustbin3_1.png", 160, 64}, {"Indication_Hand.png", 60, 80},   {"detectDiff.png", 100, 100},
    {"detectSpr_img.png", 60, 60},     {"BT_Menu.png", 90, 90},           {"BT_Home.png", 90, 90},
    {"BT_Sound.png", 90, 90},          {"BT_Mute.png", 90, 90},           {"BT_Level_MoreApps.png", 90, 90},
    {"level_complted.png", 600, 400},  {"BT_done.png", 160, 70},          {"black_screen.png", 1024, 768},
};

inline std::string streetPicture(int n) { return "garbage_collect_bg" + std::to_string(n) + ".png"; }

class GarbageTest : public LevelTest {
protected:
    using G = GarbageCollecting;

    void SetUp() override {
        LevelTest::SetUp();
        for (const GarbageArt& a : kGarbageArt) writeImage(a.file, a.width, a.height);
        // Nothing stands on the street by its size, and twelve full screens are slow to write.
        for (int n = 1; n <= G::kStreetPictures; ++n) writeImage(streetPicture(n), 128, 96);
        for (int kind = 1; kind <= 3; ++kind)
            for (int k = 1; k <= G::kPieceCount; ++k)
                writeImage("garbage_type" + std::to_string(kind) + "_" + std::to_string(k) + ".png", 90, 80);
        for (const char* p : {"cloth_stars.plist", "full_clean.plist"}) writeParticle(p);
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    }

    void TearDown() override {
        if (level_) level_->release();
        level_ = nullptr;
        LevelTest::TearDown();
    }

    /// A fresh director running the level; no frame has run yet.
    GarbageCollecting* start(const engine::Size& visible = engine::Size(1024, 768)) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        if (level_) level_->release();
        LevelNumber = 4;
        scene_ = G::createScene();
        level_ = dynamic_cast<G*>(scene_->getChildren().front());
        level_->retain();
        director->runWithScene(scene_);
        return level_;
    }

    /// Runs the story until it has closed; returns the frames it took.
    int closeIntro() { return testing_support::runUntil([this] { return level_->hasStarted(); }, 60 * 15); }

    const G::Street& street() const { return level_->street(); }
    Sprite* bin(int i) const { return street().streetBins[i]; }

    /// Runs until bin i stands and hops with the touches on; returns the frames it took.
    int waitForBin(int i, int maxSeconds = 12) {
        return testing_support::runUntil([&] { return bin(i)->isVisible() && level_->isTouchEnabled(); },
                                         60 * maxSeconds);
    }
    /// The zone that takes the bin now waiting.
    const Sprite* rightZone() const { return level_->getStreetFrame() >= 9 ? street().zoneB : street().zoneA; }
    const Sprite* wrongZone() const { return level_->getStreetFrame() >= 9 ? street().zoneA : street().zoneB; }

    /// Finger down on bin i where it is now, then through each waypoint in `steps` moves a leg;
    /// not released. Notes the frame at whose end the bin was taken in hitFrame_.
    void pickAndMove(int i, std::initializer_list<Vec2> waypoints, int steps = 6) {
        finger_ = worldCentre(bin(i));
        testing_support::touchDown(finger_);
        runFrames(1);
        for (const Vec2& to : waypoints) {
            const Vec2 from = finger_;
            for (int s = 1; s <= steps; ++s) {
                finger_ = from + (to - from) * (static_cast<float>(s) / static_cast<float>(steps));
                testing_support::touchMove(finger_);
                runFrames(1);
                if (bin(i)->getTag() == G::kEmptiedTag && !hitFrame_) hitFrame_ = totalFrames();
            }
        }
    }
    static uint64_t totalFrames() { return engine::Director::getInstance()->getTotalFrames(); }
    /// Frames run since the bin was last taken.
    int framesSinceHit() const { return static_cast<int>(totalFrames() - hitFrame_); }
    void release() {
        testing_support::touchUp(finger_);
        runFrames(1);
    }
    /// Drags bin i onto the truck.
    void load(int i) {
        hitFrame_ = 0;
        pickAndMove(i, {rightZone()->getPosition()});
        release();
    }
    /// From the story's close, empties bins 0 .. count-1 in turn.
    void emptyBins(int count) {
        for (int i = 0; i < count; ++i) {
            waitForBin(i);
            load(i);
        }
    }

    RingAlertExtra* popup(int mode) const {
        for (engine::Node* child : level_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) return alert;
        return nullptr;
    }
    int countPopups(int mode) const {
        int n = 0;
        for (engine::Node* child : level_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) ++n;
        return n;
    }

    engine::Scene* scene_ = nullptr;
    GarbageCollecting* level_ = nullptr;
    Vec2 finger_;
    uint64_t hitFrame_ = 0;
};

}  // namespace levels_test
