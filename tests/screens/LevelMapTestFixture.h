// Shared set-up for the level map tests: the game test sandbox with a full-size
// town picture, the map's sounds, the host methods the map calls and the log
// lines captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/ui/Button.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/UserDefault.h"
#include "screens/LevelSelect.h"
#include "support/GameTest.h"
#include "support/TestClock.h"

namespace level_map_test {

using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;
using testing_support::HostCall;

// The sounds the map plays; the audio engine plays only files that exist.
inline const char* const kSounds[] = {"particle.mp3", "popup_story_open.mp3", "playSound.mp3",
                                      "background music.mp3"};

/// Whole frames for a time.
inline int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

class LevelMapTest : public testing_support::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        online_ = false;
        mapScene_ = nullptr;
        writeSounds(kSounds);
        // The town picture at its real size, so button places in it mean what they mean in the game.
        writeImage("selection_bg.png", 1768, 769);
        registerHost();
        engine::seedRandom(1);
        captureLog();
    }

    static engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }

    /// The stand-in host activity: records the calls and answers the connection test.
    void registerHost() {
        for (const char* method : {"hideAd", "loadAdmob"}) addHostVoid(method);
        addHostString("showMoreApps");
        addHostBool("isConnected", [this] { return online_; });
    }

    /// Marks levels completed, as the level-complete pop-up does.
    static void complete(std::initializer_list<int> levels) {
        for (int n : levels) settings()->setBoolForKey("Played_Level_" + std::to_string(n), true);
    }
    /// The scroll hint has run its ten times.
    static void hintSeen() { settings()->setIntegerForKey("isScrollTime", LevelSelect::kLastHintVisit + 1); }

    /// Builds a map and runs it as the first scene; the map is kept for the test's life.
    LevelSelect* runMap() {
        engine::Scene* scene = LevelSelect::createScene();
        if (!scene) return nullptr;
        auto* map = dynamic_cast<LevelSelect*>(scene->getChildren().front());
        keep(map);
        keep(scene);
        mapScene_ = scene;
        director()->runWithScene(scene);
        runFrames(1);
        return map;
    }

    /// World (GL) point of a node's centre.
    static engine::Vec2 centreOf(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }
    static void tap(const engine::Vec2& p) { testing_support::tap(p); }
    static void tapLevel(LevelSelect* map, int n) { tap(centreOf(map->getLevelButton(n))); }

    /// True once the director runs (or fades to) a scene other than the last map's:
    /// the router has taken the player somewhere else.
    bool leftTheMap() const {
        const engine::Scene* scene = director()->getRunningScene();
        if (auto* fade = dynamic_cast<const engine::TransitionFade*>(scene)) scene = fade->getInScene();
        return scene && scene != mapScene_;
    }

    /// Children of node with the class name.
    static int childrenNamed(const engine::Node* node, const char* className) {
        int n = 0;
        for (const engine::Node* c : node->getChildren()) n += std::string(c->className()) == className;
        return n;
    }

    bool online_ = false;
    const engine::Scene* mapScene_ = nullptr;
};

}  // namespace level_map_test
