// Set-up for the plastic level's scene tests: the scenes' art at sizes of its
// own (so hit tests have real boxes), starting a scene on a fresh director,
// and the moves a child makes: carry the container to the hopper, tap a switch.
#pragma once
#include <string>

#include "engine/scene/Sprite.h"
#include "levels/LevelTestFixture.h"
#include "popups/RingAlertExtra.h"

namespace levels_test {

struct PlasticArt {
    const char* file;
    int width, height;
};
inline const PlasticArt kPlasticArt[] = {
    {"plastic_screen_bg.png", 1024, 768},
    {"plastic_screen1_machine_back.png", 420, 520},
    {"plastic_screen1_machine.png", 420, 520},
    {"plastic_screen1_bowl.png", 240, 180},
    {"plastic_screen1_bowl_back.png", 240, 180},
    {"plastic_screen1_switch_off.png", 50, 60},
    {"plastic_screen1_switch_on.png", 50, 60},
    {"plastic_dustbin1.png", 130, 150},
    {"plastic_dustbin2.png", 130, 150},
    {"plastic_dustbin3.png", 130, 150},
    {"plastic_screen2_machine_back.png", 300, 560},
    {"plastic_screen2_machine_front.png", 300, 560},
    {"plastic_screen2_heater.png", 420, 480},
    {"switch_off.png", 60, 70},
    {"web_close.png", 80, 80},
    {"Indication_Hand.png", 60, 80},
    {"BT_Menu.png", 90, 90},
    {"BT_Home.png", 90, 90},
    {"BT_Sound.png", 90, 90},
    {"BT_Level_MoreApps.png", 90, 90},
    {"black_screen.png", 1024, 768},
};


template <typename SceneLayer>
class PlasticTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        if (HasFatalFailure()) return;
        for (const PlasticArt& a : kPlasticArt) writeImage(a.file, a.width, a.height);
        for (const char* p : {"successSparkle_small.plist", "full_clean.plist"}) writeParticle(p);
        engine::UserDefault::getInstance()->setBoolForKey("isSound", true);
        LevelNumber = 7;
        indexScene = 1;
    }

    void TearDown() override {
        if (layer_) layer_->release();
        layer_ = nullptr;
        LevelTest::TearDown();
    }

    /// A fresh director running the scene; no frame has run yet.
    SceneLayer* start(const engine::Size& visible = engine::Size(1024, 768)) {
        auto* director = engine::Director::getInstance();
        director->reset();
        director->setVisibleSize(visible);
        if (layer_) layer_->release();
        layer_ = nullptr;
        engine::Scene* scene = SceneLayer::createScene();
        for (engine::Node* child : scene->getChildren())
            if (auto* l = dynamic_cast<SceneLayer*>(child)) layer_ = l;
        layer_->retain();
        director->runWithScene(scene);
        return layer_;
    }

    RingAlertExtra* popup(int mode) const {
        for (engine::Node* child : layer_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) return alert;
        return nullptr;
    }
    int popupCount(int mode) const {
        int n = 0;
        for (engine::Node* child : layer_->getChildren())
            if (auto* alert = dynamic_cast<RingAlertExtra*>(child); alert && alert->getMode() == mode) ++n;
        return n;
    }

    /// Runs until the touches are on (the step is armed); returns the frames it took.
    int waitForTouches(int maxFrames = 60 * 30) {
        return testing_support::runUntil([this] { return layer_->isTouchEnabled(); }, maxFrames);
    }

    /// World point of a node's centre.
    static engine::Vec2 centre(const engine::Node* n) { return worldCentre(n); }

    /// Picks the container up at its centre and drags it in `steps` moves to `to` (world point), then lets go.
    void carry(const engine::Sprite* container, const engine::Vec2& to, int steps = 8) {
        testing_support::drag(centre(container), to, steps);
    }
    void tapAt(const engine::Vec2& world) { testing_support::tap(world); }

    /// The scene the director shows or fades to is of the named class.
    static bool showsScene(const std::string& className) {
        engine::Scene* scene = shownScene();
        if (!scene) return false;
        for (engine::Node* child : scene->getChildren())
            if (std::string(child->className()) == className) return true;
        return false;
    }
    static bool fading() {
        return dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
    }

    SceneLayer* layer_ = nullptr;
};

}  // namespace levels_test
