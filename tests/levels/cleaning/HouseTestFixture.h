// Set-up and moves for the house level tests: the room's art written at sizes
// of its own (so hit tests have real boxes), and helpers that play the level
// with synthetic touches the way a child would: drag an item to its place,
// pick a tool up and rub it over the dirt.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/Sprite.h"
#include "levels/cleaning/HouseCleaning.h"
#include "levels/LevelTestFixture.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

using engine::Rect;
using engine::Sprite;
using engine::Vec2;

struct ArtSize {
    const char* file;
    int width, height;
};
/// The room's pictures at sizes of their own (none of them square, few alike).
inline const ArtSize kHouseArt[] = {
    {"bg_HouseClean.png", 1024, 768},    {"house_window.png", 300, 260},
    {"house_window_dust.png", 300, 260}, {"house_window_waterdrop.png", 300, 260},
    {"house_window_curtain.png", 340, 300}, {"house_sofa.png", 400, 200},
    {"Indication_Hand.png", 60, 80},     {"detectDiff.png", 100, 100},
    {"detectSpr_img.png", 60, 60},       {"house_dustbin.png", 150, 170},
    {"house_dustbin1.png", 150, 120},    {"house_toy_box.png", 220, 160},
    {"house_toy_box1.png", 220, 120},    {"house_toy_box2.png", 220, 40},
    {"house_tv.png", 260, 220},          {"house_tv_dust.png", 240, 200},
    {"house_tv_waterdrop.png", 240, 200}, {"house_floor_dust.png", 160, 80},
    {"house_floor_dust1.png", 150, 90},  {"house_water_dust.png", 150, 70},
    {"house_water_dust1.png", 140, 80},  {"house_spider_dust.png", 120, 100},
    {"house_mop.png", 120, 300},         {"house_dust_clener.png", 140, 260},
    {"house_spider_remover.png", 100, 280}, {"house_water_spreyer.png", 90, 180},
    {"house_water_spreyer1.png", 90, 180}, {"house_towel.png", 120, 90},
    {"BT_Menu.png", 90, 90},             {"BT_Home.png", 90, 90},
    {"BT_Sound.png", 90, 90},            {"BT_Mute.png", 90, 90},
    {"BT_Level_MoreApps.png", 90, 90},   {"level_complted.png", 600, 400},
    {"BT_done.png", 160, 70},            {"black_screen.png", 1024, 768},
};

inline const char* const kHouseParticles[] = {
    "fW_0.plist", "fW_1.plist", "fW_2.plist", "fW_3.plist", "fW_4.plist", "cloth_stars.plist",
    "full_clean.plist", "spongeBubbles.plist", "WashingBubble.plist", "Phs2_Spray_Particle.plist",
};

/// The screen shapes every house test that places something plays on: the design frame,
/// where every factor is 1, and a wide screen where scaleX, scaleY and minScale all differ.
struct ScreenShape {
    const char* name;
    float width, height;
    engine::Size size() const { return {width, height}; }
};
inline const ScreenShape kScreenShapes[] = {{"1024 x 768", 1024, 768}, {"1136 x 640", 1136, 640}};

class HouseTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        for (const ArtSize& a : kHouseArt) writeImage(a.file, a.width, a.height);
        for (int i = 1; i <= 6; ++i) {
            writeImage("house_Arrrange_" + std::to_string(i) + ".png", 90, 110);
            writeImage("house_Arrrange_Shadow_" + std::to_string(i) + ".png", 90, 110);
        }
        for (int i = 1; i <= 8; ++i) writeImage("house_toy_" + std::to_string(i) + ".png", 80, 80);
        for (const char* g : {"garbage_type1_1.png", "garbage_type1_4.png", "garbage_type1_8.png", "garbage_type3_2.png",
                              "garbage_type2_9.png", "garbage_type3_9.png", "garbage_type4_2.png", "garbage_type3_3.png"})
            writeImage(g, 90, 90);
        for (const char* p : kHouseParticles) writeParticle(p);
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
    }

    void TearDown() override {
        for (engine::Ref* r : kept_) r->release();
        kept_.clear();
        if (house_) house_->release();
        house_ = nullptr;
        LevelTest::TearDown();
    }

    /// A fresh director running the house scene; no frame has run yet.
    HouseCleaning* start(const engine::Size& visible = engine::Size(1024, 768)) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        sx_ = visible.width / 1024.0f;
        sy_ = visible.height / 768.0f;
        min_ = std::min(sx_, sy_);
        if (house_) house_->release();
        scene_ = HouseCleaning::createScene();
        house_ = nullptr;
        for (engine::Node* child : scene_->getChildren())
            if (auto* h = dynamic_cast<HouseCleaning*>(child)) house_ = h;
        house_->retain();
        director->runWithScene(scene_);
        return house_;
    }

    /// Runs body once on every screen shape, each on a fresh sandbox with the house started.
    template <typename Body>
    void onEveryScreen(Body body) {
        for (const ScreenShape& shape : kScreenShapes) {
            SCOPED_TRACE(shape.name);
            TearDown();
            SetUp();
            start(shape.size());
            body();
        }
    }

    /// A design point on the current screen: (x * scaleX, y * scaleY).
    Vec2 at(float x, float y) const { return {x * sx_, y * sy_}; }

    /// Runs the opening and the story until the level has started; returns the frames it took.
    int closeIntro() {
        return testing_support::runUntil([this] { return house_->hasStarted(); }, 60 * 15);
    }

    RingAlertExtra* popup(int mode) const {
        for (engine::Node* child : house_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) return alert;
        return nullptr;
    }

    Sprite* item(int i) const { return house_->getRoomItems()[i]; }
    const HouseCleaning::Room& room() const { return house_->room(); }

    /// A point inside the item's box that no other item still to be moved covers (nor a menu button).
    Vec2 freePoint(const Sprite* target) const {
        const Rect box = target->getBoundingBox();
        std::vector<Rect> others;
        for (const Sprite* s : house_->getRoomItems()) {
            const int tag = s->getTag();
            if (s == target || tag == HouseCleaning::kDoneTag) continue;
            if (house_->getTaskStage() == 0 && tag == HouseCleaning::kArrangeTag) continue;
            others.push_back(s->getBoundingBox());
        }
        for (const engine::Node* b : {static_cast<const engine::Node*>(house_->getMenuButton()),
                                      static_cast<const engine::Node*>(house_->getMoreButton())})
            others.push_back(b->getBoundingBox());
        for (float y = box.getMidY(); y > box.getMinY() + 1; y -= 3)
            for (float x = box.getMidX(); x > box.getMinX() + 1; x -= 3)
                for (const Vec2& p : {Vec2(x, y), Vec2(box.getMaxX() - (x - box.getMinX()), y),
                                      Vec2(x, box.getMaxY() - (y - box.getMinY()))}) {
                    bool covered = false;
                    for (const Rect& r : others) covered = covered || r.containsPoint(p);
                    if (!covered) return p;
                }
        ADD_FAILURE() << "no free point on an item";
        return box.origin;
    }

    /// Stage 0: drags toy or garbage piece i into its bin.
    void tidy(int i) {
        Sprite* s = item(i);
        const Sprite* zone = s->getTag() == HouseCleaning::kToyTag ? room().boxZone : room().binZone;
        testing_support::drag(freePoint(s), zone->getPosition(), 6);
    }
    /// Stage 1: drags ornament i onto its shadow and waits for the touches to come back.
    void place(int i) {
        testing_support::drag(freePoint(item(i)), room().shadows[i]->getPosition(), 6);
        runSeconds(0.6);
    }

    /// Marks every toy and garbage piece done and closes stage 0 (for tests of later stages).
    void skipTidying() {
        for (int i = HouseCleaning::kFirstToy; i < HouseCleaning::kItemCount; ++i) {
            item(i)->setTag(HouseCleaning::kDoneTag);
            item(i)->setVisible(false);
        }
        house_->DelayTask(2);
    }
    /// Marks every item done and lets the spider remover come in.
    void skipToTools() {
        skipTidying();
        for (int i = 0; i < HouseCleaning::kArrangeCount; ++i) item(i)->setTag(HouseCleaning::kDoneTag);
        house_->DelayTask(4);
        waitForTool(HouseCleaning::kSpiderRemover);
    }
    /// From stage 2, cleans stage by stage (the dirt marked clean by hand) up to `stage`.
    void skipToStage(int stage) {
        skipToTools();
        while (house_->getTaskStage() < stage) {
            const int code = toolOf(house_->getTaskStage());
            pickTool(code);
            for (Sprite* s : dirtOf(house_->getTaskStage())) s->setTag(HouseCleaning::kCleanTag);
            releaseTool();
            waitForTool(toolOf(house_->getTaskStage()));
        }
    }
    void waitForTouches() { testing_support::runUntil([this] { return house_->isTouchEnabled(); }, 60 * 5); }
    /// Waits until the tool has come in (or gone home) and the touches are back.
    void waitForTool(int code) {
        const Sprite* tool = house_->toolSprite(code);
        testing_support::runUntil(
            [&] { return house_->isTouchEnabled() && tool->isVisible() && tool->getNumberOfRunningActions() == 0; },
            60 * 5);
    }

    static int toolOf(int stage) {
        const int tools[] = {0, 0, 2, 3, 4, 3, 4, 5, 6};
        return stage >= 0 && stage <= 8 ? tools[stage] : 0;
    }
    std::vector<Sprite*> dirtOf(int stage) const {
        const HouseCleaning::Room& r = room();
        switch (stage) {
            case 2: return {r.webs[0], r.webs[1]};
            case 3: return {r.tvDrops};
            case 4: return {r.tvDust};
            case 5: return {r.windowDrops};
            case 6: return {r.windowDust};
            case 7: return {r.floorDusts[0], r.floorDusts[1]};
            case 8: return {r.waterPatches[0], r.waterPatches[1]};
            default: return {};
        }
    }

    /// Where the finger goes so that the tool's probe is centred on `probe`: the finger-to-tool
    /// and tool-to-probe offsets added up, in minScale units or (mop) in screen factors.
    Vec2 fingerFor(int code, const Vec2& probe) const {
        switch (code) {
            case HouseCleaning::kSpiderRemover: return probe - Vec2(-85, 195) * min_;
            case HouseCleaning::kSprayer: return probe - Vec2(-30, 60) * min_;
            case HouseCleaning::kTowel: return probe - Vec2(0, 30) * min_;
            case HouseCleaning::kDustCleaner: return probe - Vec2(0, 55) * min_;
            case HouseCleaning::kMop: return probe - Vec2(-80 * sx_, -135 * sy_);
            default: return probe;
        }
    }

    /// Finger down on the tool; one more frame lets the target hands come up.
    void pickTool(int code) {
        finger_ = worldCentre(house_->toolSprite(code));
        testing_support::touchDown(finger_);
        runFrames(2);
    }
    /// `moves` move events, one a frame, wiggling by a point around where the probe is over `probe`.
    void rubAt(int code, const Vec2& probe, int moves) {
        const Vec2 at = fingerFor(code, probe);
        for (int i = 0; i < moves; ++i) {
            finger_ = at + Vec2(static_cast<float>(i % 2), 0);
            testing_support::touchMove(finger_);
            runFrames(1);
        }
    }
    void releaseTool() {
        testing_support::touchUp(finger_);
        runFrames(1);
    }

    /// Ghost hints on the layer: sprites that are not the room's, at opacity 160.
    std::vector<Sprite*> ghosts() const {
        std::vector<Sprite*> out;
        const auto& items = house_->getRoomItems();
        for (engine::Node* child : house_->getChildren()) {
            auto* s = dynamic_cast<Sprite*>(child);
            if (!s || s->getOpacity() != 160) continue;
            if (std::find(items.begin(), items.end(), s) == items.end()) out.push_back(s);
        }
        return out;
    }

    /// Seeds the random numbers so that the next one is even (or odd).
    static void seedForParity(bool even) {
        for (uint64_t seed = 1;; ++seed) {
            engine::seedRandom(seed);
            if ((engine::random32() % 2 == 0) == even) {
                engine::seedRandom(seed);
                return;
            }
        }
    }

    engine::Scene* scene_ = nullptr;
    HouseCleaning* house_ = nullptr;
    Vec2 finger_;
    /// The screen factors of the running house.
    float sx_ = 1.0f;
    float sy_ = 1.0f;
    float min_ = 1.0f;
};

}  // namespace levels_test
