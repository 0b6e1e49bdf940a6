// Shared set-up for the pop-up tests: the game test sandbox with the pop-ups'
// sounds, the host methods they call with a banner state, and an opener scene
// to lay pop-ups over.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/scene/Layer.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/UserDefault.h"
#include "popups/RingAlertExtra.h"
#include "support/GameTest.h"
#include "support/TestClock.h"

namespace popups_test {

using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;
using testing_support::HostCall;

// The effects this part of the game plays; they must exist for the audio engine to play them.
inline const char* const kSounds[] = {"playSound.mp3", "pop_up_close.mp3", "win_contest_music.mp3",
                                      "popup_open.mp3"};

class PopupTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        bannerShown_ = false;
        writeSounds(kSounds);
        registerHost();

        scene_ = engine::Scene::create();
        opener_ = engine::Layer::create();
        scene_->addChild(opener_);
        engine::Director::getInstance()->runWithScene(scene_);
    }

    /// The stand-in host activity: records the calls, keeps a banner state.
    void registerHost() {
        addHostVoid("hideAd", [this] { bannerShown_ = false; });
        addHostVoid("showAd", [this] { bannerShown_ = true; });
        for (const char* method : {"isAvailAd", "loadAdmob", "loadChartboost", "loadAdcolony_Reward"})
            addHostVoid(method);
        for (const char* method : {"setValueForCheckScreen", "showMoreApps"}) addHostString(method);
    }

    /// Opens a pop-up of the mode on the opener, as the game's openers do, and keeps
    /// a reference so the test may look at it after it has gone.
    RingAlertExtra* open(int mode) {
        RingAlertExtra* alert = RingAlertExtra::openOn(opener_, mode);
        if (alert) keep(alert);
        return alert;
    }

    /// World (GL) point of a node's centre.
    static engine::Vec2 centreOf(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    static void tap(const engine::Vec2& p) { testing_support::tap(p); }

    /// Frames until cond() holds, at most limit; -1 when it never does.
    template <typename Cond>
    static int framesUntil(Cond cond, int limit) {
        for (int i = 1; i <= limit; ++i) {
            runFrames(1);
            if (cond()) return i;
        }
        return -1;
    }

    static bool isOpen(const RingAlertExtra* alert) { return alert->getParent() != nullptr; }

    bool bannerShown_ = false;
    engine::Scene* scene_ = nullptr;
    engine::Layer* opener_ = nullptr;
};

/// True when the running scene (or the one a fade leads to) holds the destination's layer.
inline bool showsDestination(const std::string& name) {
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<const engine::TransitionFade*>(scene)) scene = fade->getInScene();
    if (!scene) return false;
    for (const engine::Node* child : scene->getChildren())
        if (std::string(child->className()) == name) return true;
    return false;
}

/// Seconds as whole frames.
inline int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

}  // namespace popups_test
