// Set-up and moves for the road level tests: the road's art written at sizes
// of its own (so hit tests have real boxes), and helpers that play each stage
// with synthetic touches the way a child would: sweep with the broom, drag a
// pile onto its bin, carry scoops to the cart, tap the cart, drag the tar
// machine and roll the roller. The finger points are worked out from where
// the scene put its sprites, so they hold on any screen size.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "levels/cleaning/RoadCleaning.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

struct RoadArt {
    const char* file;
    int width, height;
};
/// The road's pictures at sizes of their own.
inline const RoadArt kRoadArt[] = {
    {"road_bg.png", 1024, 768},           {"web_close.png", 120, 110},
    {"detectSpr_img.png", 60, 60},        {"Indication_Hand.png", 60, 80},
    {"road_dustbin_close_left.png", 140, 180}, {"road_dustbin_open_left.png", 140, 180},
    {"road_dustbin_open1_left.png", 140, 180}, {"road_dustbin_close_right.png", 140, 180},
    {"road_dustbin_open_right.png", 140, 180}, {"road_dustbin_open1_right.png", 140, 180},
    {"road_damage.png", 200, 120},        {"road_damage1.png", 190, 110},
    {"road_broom.png", 120, 260},         {"road_showel.png", 80, 200},
    {"road_hole2.png", 50, 30},           {"road_hole12.png", 160, 90},
    {"road_soil.png", 150, 80},           {"road_coal.png", 150, 80},
    {"road_damar_image.png", 150, 80},    {"road_dustbin_cart.png", 330, 220},
    {"road_dustbin_cart1.png", 330, 220}, {"road_hole11.png", 70, 40},
    {"road_soil_cart.png", 150, 70},      {"road_coal_cart.png", 150, 70},
    {"soil_dot.png", 8, 8},               {"coal_dot.png", 6, 6},
    {"road_damar.png", 200, 220},         {"road_damar1.png", 200, 220},
    {"road_damar2.png", 200, 220},        {"road_damar3.png", 200, 220},
    {"road_damar_animation1.png", 40, 90}, {"road_damar_animation2.png", 40, 90},
    {"road_rollar1.png", 220, 180},       {"road_rollar2.png", 220, 180},
    {"BT_Menu.png", 90, 90},              {"BT_Home.png", 90, 90},
    {"BT_Sound.png", 90, 90},             {"BT_Mute.png", 90, 90},
    {"BT_Level_MoreApps.png", 90, 90},    {"level_complted.png", 600, 400},
    {"BT_done.png", 160, 70},             {"black_screen.png", 1024, 768},
};

inline const char* const kRoadSounds[] = {"throw.mp3", "pour1.mp3", "flourPouring.mp3", "scrubber.mp3"};
inline const char* const kRoadParticles[] = {"pourCoffee.plist", "successSparkle_small.plist", "full_clean.plist"};

/// The two screens every geometry test runs on: the design frame, and a wider one
/// where scaleX, scaleY and minScale all differ.
inline const engine::Size kRoadScreens[] = {{1024, 768}, {1136, 640}};

class RoadTest : public LevelTest {
protected:
    using R = RoadCleaning;
    using Sprite = engine::Sprite;
    using Vec2 = engine::Vec2;

    void SetUp() override {
        LevelTest::SetUp();
        for (const RoadArt& a : kRoadArt) writeImage(a.file, a.width, a.height);
        for (int i = 1; i <= R::kPieces; ++i) {
            writeImage("garbage_type1_" + std::to_string(i) + ".png", 80, 70);
            writeImage("garbage_type3_" + std::to_string(i) + ".png", 90, 80);
        }
        writeSounds(kRoadSounds);
        for (const char* p : kRoadParticles) writeParticle(p);
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    }

    void TearDown() override {
        if (road_) road_->release();
        road_ = nullptr;
        LevelTest::TearDown();
    }

    /// Swaps the test art for the placeholder tool's (tools/make-placeholder-assets), as an
    /// end-to-end run sees it: the scenes' size tables (read in the tool's order, so a later
    /// table wins), full-screen backgrounds, 100 x 100 for the rest.
    void usePlaceholderArt() {
        for (const auto& entry : std::filesystem::directory_iterator(assets_))
            if (entry.path().extension() == ".png") std::filesystem::remove(entry.path());
        writeAsset("placeholder-size.txt", "100");
        writeImage("road_bg.png", 1024, 768);
        writeImage("level_complted.png", 474, 340);
        std::vector<std::filesystem::path> tables;
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(PELLOWICK_SOURCE_DIR) + "/tools/placeholder-sizes"))
            if (entry.path().extension() == ".txt") tables.push_back(entry.path());
        std::sort(tables.begin(), tables.end());
        for (const std::filesystem::path& path : tables) {
            std::ifstream table(path);
            std::string line;
            while (std::getline(table, line)) {
                std::istringstream words(line.substr(0, line.find('#')));
                std::string kind, name, size;
                if (!(words >> kind >> name >> size) || kind != "size") continue;
                const size_t x = size.find('x');
                writeImage(name, std::stoi(size.substr(0, x)), std::stoi(size.substr(x + 1)));
            }
        }
    }

    /// A fresh director running the road scene; no frame has run yet.
    RoadCleaning* start(const engine::Size& visible = engine::Size(1024, 768)) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        if (road_) road_->release();
        // As the router enters the level.
        LevelNumber = 3;
        indexScene = 1;
        scene_ = RoadCleaning::createScene();
        road_ = nullptr;
        for (engine::Node* child : scene_->getChildren())
            if (auto* r = dynamic_cast<RoadCleaning*>(child)) road_ = r;
        road_->retain();
        director->runWithScene(scene_);
        sx_ = visible.width / 1024.0f;
        sy_ = visible.height / 768.0f;
        m_ = std::min(sx_, sy_);
        return road_;
    }

    /// Runs the story until the level has started, then until the broom is in and armed.
    void closeIntro() {
        testing_support::runUntil([this] { return road_->hasStarted(); }, 60 * 15);
        testing_support::runUntil([this] { return road().hintHand->isVisible(); }, 60 * 2);
        runSeconds(0.3);  // the HandIndication's own touches-on
    }
    /// Runs until the touches are back; the frames it took.
    int waitForTouches(int maxFrames = 60 * 12) {
        const int n = testing_support::runUntil([this] { return road_->isTouchEnabled(); }, maxFrames);
        runSeconds(slack_);
        return n;
    }

    const R::Road& road() const { return road_->road(); }
    Vec2 design(float x, float y) const { return {x * sx_, y * sy_}; }
    Vec2 atHole(int hole, float x, float y) const {
        return {(sx_ - m_) * (hole == 1 ? 296.0f : 744.0f) + x * m_, y * sy_};
    }
    RingAlertExtra* popup(int mode) const {
        for (engine::Node* child : road_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) return alert;
        return nullptr;
    }
    static Vec2 boxCentre(const engine::Node* n) {
        const engine::Rect b = n->getBoundingBox();
        return {b.getMidX(), b.getMidY()};
    }

    // --- one event a frame -------------------------------------------------------------------
    void down(const Vec2& p) {
        if (onEvent_) onEvent_("down", p);
        finger_ = p;
        testing_support::touchDown(p);
        runFrames(1);
    }
    void move(const Vec2& p) {
        if (onEvent_) onEvent_("move", p);
        finger_ = p;
        testing_support::touchMove(p);
        runFrames(1);
    }
    void up() {
        if (onEvent_) onEvent_("up", finger_);
        testing_support::touchUp(finger_);
        runFrames(1);
    }

    // --- stage 1 -------------------------------------------------------------------------------
    /// The finger point that puts the broom's probe on `target`.
    Vec2 broomOver(const Vec2& target) const { return target + Vec2(60 * sx_, 95 * sy_); }
    const Sprite* pileZone(int type) const { return type == 3 ? road().pileZone3 : road().pileZone1; }

    /// With the broom held: takes a loose piece of the type and sweeps whatever rode onto its pile.
    void sweepOne(int type) {
        const auto& pieces = type == 3 ? road().type3 : road().type1;
        for (const Sprite* piece : pieces) {
            if (piece->getTag() != R::kLiveTag) continue;
            move(broomOver(piece->getPosition()));
            break;
        }
        const int riding3 = road_->getCarriedType3(), riding1 = road_->getCarriedType1();
        if (riding3 || riding1) move(broomOver(pileZone(riding3 ? 3 : 1)->getPosition()));
        runSeconds(0.25);  // the pick-up pause after a drop
    }
    /// Takes the broom and sweeps every piece onto its pile; the broom leaves and the piles arm.
    void sweepAll() {
        down(road().broom->getPosition());
        for (int guard = 0; guard < 80 && !road_->isSweepDone(); ++guard)
            sweepOne(road_->getStepCount() < R::kPieces ? 3 : 1);
        up();
        waitForTouches();
    }
    /// Taps pile `type` open and drags it onto its bin's mouth.
    void emptyPile(int type) {
        down(pileZone(type)->getPosition());
        move(road().zones[type == 3 ? 0 : 1]->getPosition());
        up();
    }

    // --- stage 2 -------------------------------------------------------------------------------
    /// The finger point that puts the shovel's blade (it hangs under the finger) over `target`.
    Vec2 shovelOver(const Vec2& target) const {
        const engine::Rect b = road().shovel->getBoundingBox();
        return target + Vec2(0, b.size.height / 2);
    }
    /// Takes the shovel and drops it on hole i (1, 2).
    void chooseHole(int hole) {
        down(boxCentre(road().shovel));
        move(shovelOver(road().zones[hole - 1]->getPosition()));
        up();
    }
    /// Takes the shovel with its scoop and drops it on the cart.
    void carryScoop() {
        down(boxCentre(road().shovel));
        move(shovelOver(road().pileZone3->getPosition()));
        up();
    }
    /// Digs hole i out: chooses it, then carries its three scoops to the cart.
    void digHole(int hole) {
        chooseHole(hole);
        for (int scoop = 0; scoop < 3; ++scoop) {
            waitForShovel();
            carryScoop();
        }
    }
    void waitForShovel() {
        testing_support::runUntil(
            [this] {
                return road_->isTouchEnabled() && road().shovel->getTag() == R::kLiveTag &&
                       road().shovel->getNumberOfRunningActions() == 0;
            },
            60 * 10);
        runSeconds(slack_);
    }

    // --- stages 3 to 6 -----------------------------------------------------------------------
    void tapCart() {
        down(road().cart->getPosition());
        up();
    }
    void pourTar(int hole) {
        down(road().tarMachine->getPosition());
        move(road().zones[hole - 1]->getPosition());
        up();
    }
    /// Where the finger holds the roller so that its probe is on hole i.
    Vec2 rollerOver(int hole) const { return road().zones[hole - 1]->getPosition() + Vec2(0, 120 * sy_); }
    /// Rolls hole i with `steps` moves, each after the cool-down; the finger stays down.
    void rollSteps(int hole, int steps) {
        for (int i = 0; i < steps; ++i) {
            move(rollerOver(hole) + Vec2(static_cast<float>(i % 2), 0));
            if (road_->getToolHeld() == 0) return;
            runSeconds(0.52);
        }
    }
    void rollFlat(int hole) {
        down(road().roller->getPosition());
        rollSteps(hole, R::kRollSteps);
        up();
        waitForTouches();
    }

    // --- whole stages --------------------------------------------------------------------------
    void playStage1() {
        sweepAll();
        emptyPile(3);
        waitForTouches();
        emptyPile(1);
        waitForStage(2);
    }
    void playStage2() {
        digHole(1);
        waitForShovel();
        digHole(2);
        waitForStage(3);
    }
    void playCartStage(int stage) {
        tapCart();
        waitForTouches();
        tapCart();
        waitForStage(stage + 1);
    }
    void playStage5() {
        pourTar(1);
        waitForTouches();
        pourTar(2);
        waitForStage(6);
    }
    /// Plays the stages before `stage`, then waits for it to be armed.
    void playUpTo(int stage) {
        closeIntro();
        if (stage > 1) playStage1();
        if (stage > 2) playStage2();
        if (stage > 3) playCartStage(3);
        if (stage > 4) playCartStage(4);
        if (stage > 5) playStage5();
    }
    /// Runs until the stage has been brought in and armed (touches back).
    void waitForStage(int stage) {
        testing_support::runUntil([&] { return road_->getToolStep() == stage && road_->isTouchEnabled(); },
                                  60 * 20);
        runSeconds(slack_);
        ASSERT_EQ(road_->getToolStep(), stage);
        ASSERT_TRUE(road_->isTouchEnabled());
    }

    /// Set by a test to note every synthetic event: its kind ("down", "move", "up") and GL point.
    std::function<void(const char*, const Vec2&)> onEvent_;
    /// Seconds run after every wait, so that a recorded play leaves room for a frame's drift.
    double slack_ = 0;
    engine::Scene* scene_ = nullptr;
    RoadCleaning* road_ = nullptr;
    Vec2 finger_;
    float sx_ = 1, sy_ = 1, m_ = 1;
};

}  // namespace levels_test
