// Set-up and moves for the water level tests: the pond's art written at sizes
// of its own (so hit tests have real boxes), and helpers that play the level
// with synthetic touches: grab the net, put its basket over a piece or the
// bin, let go; turn the tap; tap the truck's door.
#pragma once
#include <string>

#include "engine/scene/Sprite.h"
#include "levels/cleaning/WaterCleaning.h"
#include "levels/LevelTestFixture.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

using engine::Sprite;
using engine::Vec2;

struct WaterArt {
    const char* file;
    int width, height;
};
/// The pond's pictures. The truck, pipe and net hold children in their own pixels.
inline const WaterArt kWaterArt[] = {
    {"water_bg1.png", 1024, 768},         {"water_green-dirt.png", 1024, 504},
    {"water_green-dirt1.png", 1024, 504}, {"water_dust1.png", 1024, 504},
    {"water_grass.png", 1024, 230},       {"Indication_Hand.png", 60, 80},
    {"detectDiff.png", 100, 100},         {"detectSpr_img.png", 20, 20},
    {"road_dustbin_close_left.png", 120, 160}, {"road_dustbin_open_left.png", 120, 170},
    {"road_dustbin_open1_left.png", 120, 100}, {"water_truck1.png", 700, 300},
    {"water_truck2.png", 700, 300},       {"water_truck_wheel.png", 110, 110},
    {"water_truck_back1.png", 120, 220},  {"water_truck_back2.png", 130, 220},
    {"water_truck_pipe.png", 200, 60},    {"water_truck_pipe1.png", 90, 140},
    {"water_truck_pipe2.png", 90, 140},   {"water_truck_pipe3.png", 90, 140},
    {"organic_Water_anim1.png", 80, 200}, {"organic_Water_anim2.png", 80, 200},
    {"organic_Water_anim3.png", 80, 200}, {"water_pipe1.png", 200, 240},
    {"water_pipe_tap.png", 80, 80},       {"water_pipe_ani1.png", 60, 120},
    {"water_pipe_ani2.png", 60, 120},     {"water_net.png", 340, 220},
    {"water_net1.png", 340, 220},         {"BT_Menu.png", 90, 90},
    {"BT_Home.png", 90, 90},              {"BT_Sound.png", 90, 90},
    {"BT_Mute.png", 90, 90},              {"BT_Level_MoreApps.png", 90, 90},
    {"level_complted.png", 600, 400},     {"BT_done.png", 160, 70},
    {"black_screen.png", 1024, 768},
};

/// The two screens every geometry test runs on: scaleX, scaleY and minScale differ on the second.
inline const engine::Size kWaterScreens[] = {engine::Size(1024, 768), engine::Size(1136, 640)};

class WaterTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        for (const WaterArt& a : kWaterArt) writeImage(a.file, a.width, a.height);
        for (int i = 7; i <= 13; ++i) writeImage("water_ani" + std::to_string(i) + ".png", 1024, 504);
        for (int i = 1; i <= WaterCleaning::kPieceCount; ++i) {
            writeImage("water_garbage" + std::to_string(i) + ".png", 90, 80);
            writeImage("net_garbage" + std::to_string(i) + ".png", 70, 50);
        }
        for (const char* p : {"cloth_stars.plist", "full_clean.plist"}) writeParticle(p);
        writeSounds(std::initializer_list<const char*>{"Running_Water.mp3", "handle_chair.mp3"});
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    }

    void TearDown() override {
        if (water_) water_->release();
        water_ = nullptr;
        LevelTest::TearDown();
    }

    /// A fresh director running the water scene; no frame has run yet.
    WaterCleaning* start(const engine::Size& visible = engine::Size(1024, 768)) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        if (water_) water_->release();
        water_ = nullptr;
        engine::Scene* scene = WaterCleaning::createScene();
        for (engine::Node* child : scene->getChildren())
            if (auto* w = dynamic_cast<WaterCleaning*>(child)) water_ = w;
        water_->retain();
        director->runWithScene(scene);
        sx_ = visible.width / 1024.0f;
        sy_ = visible.height / 768.0f;
        min_ = sx_ < sy_ ? sx_ : sy_;
        return water_;
    }

    /// Runs the story until the level has started; returns the frames it took.
    int closeIntro() {
        return testing_support::runUntil([this] { return water_->hasStarted(); }, 60 * 15);
    }

    int popups(int mode) const {
        int n = 0;
        for (engine::Node* child : water_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) ++n;
        return n;
    }

    const WaterCleaning::Pond& pond() const { return water_->pond(); }
    Sprite* piece(int number) const { return water_->piece(number - 1); }
    Vec2 design(float x, float y) const { return {x * sx_, y * sy_}; }

    /// Finger down on the net where it rests.
    void grab() {
        finger_ = pond().net->getPosition();
        testing_support::touchDown(finger_);
        runFrames(1);
    }
    /// One move event that puts the net's basket (the probe) at p.
    void probeTo(const Vec2& p) {
        finger_ = Vec2(p.x + 85 * sx_, p.y);
        testing_support::touchMove(finger_);
        runFrames(1);
    }
    void letGo() {
        testing_support::touchUp(finger_);
        runFrames(1);
    }
    /// Catches piece `number`, waits until the net counts as full, drops it into the bin and
    /// lets go; then waits until the net is home and empty again.
    void binPiece(int number) {
        grab();
        probeTo(piece(number)->getPosition());
        runSeconds(0.35);
        probeTo(pond().binZone->getPosition());
        letGo();
        runSeconds(0.5);
    }
    void binPieces(int from, int to) {
        for (int n = from; n <= to; ++n) binPiece(n);
    }
    void tapOn(const Sprite* s) { testing_support::tap(worldCentre(s)); }
    /// Every piece binned, the stage changed and the tap turned: waits until the truck has parked.
    void bringTruck() {
        binPieces(1, WaterCleaning::kPieceCount);
        runSeconds(0.6);
        tapOn(pond().tap);
        testing_support::runUntil([this] { return water_->isTruckParked(); }, 60 * 10);
    }

    WaterCleaning* water_ = nullptr;
    float sx_ = 1, sy_ = 1, min_ = 1;
    Vec2 finger_;
};

}  // namespace levels_test
