// Shared set-up for the level tests: the game test sandbox with the levels'
// sounds, the host methods the levels call, particle files and scene helpers.
#pragma once
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/TransitionFade.h"
#include "engine/services/UserDefault.h"
#include "platform/InputScript.h"
#include "popups/RingAlertExtra.h"
#include "support/GameTest.h"
#include "support/TestClock.h"

namespace levels_test {

using testing_support::kFrame;
using testing_support::runFrames;
using testing_support::runSeconds;

/// Every clip the levels and their pop-ups play; each must exist to be played.
inline const char* const kSounds[] = {
    "playSound.mp3", "background music.mp3", "particle.mp3", "pop_up_close.mp3", "win_contest_music.mp3",
    "awesome.mp3", "fabuslous.mp3", "fantastic.mp3", "have_so_much_funn.mp3", "impressive.mp3",
    "looks_great.mp3", "my_favorite-02.mp3", "nicework.mp3", "perfect-04.mp3", "super.mp3",
    "thank_kindly.mp3", "woderful.mp3", "wow-01.mp3", "fruit_fly_to_shake.mp3", "itemThrow.mp3",
    "tool_pick_up.mp3", "tool_back_to_place.mp3", "rubbing_soap.mp3", "spray.mp3", "towel.mp3",
    "truck.mp3", "whoo_came.mp3",
};

class LevelTest : public testing_support::GameTest {
public:
    /// Every particle system under node (the node included) made from the named file.
    static std::vector<engine::ParticleSystemQuad*> particlesUnder(const engine::Node* node,
                                                                   const std::string& file) {
        std::vector<engine::ParticleSystemQuad*> out;
        collectParticles(node, file, out);
        return out;
    }

protected:
    void SetUp() override {
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        engine::seedRandom(1);
        writeSounds(kSounds);
        registerHost();
    }

    /// The stand-in host: records the calls; answers the connection test with `online_`.
    void registerHost() {
        for (const char* method : {"hideAd", "showAd", "loadChartboost"}) addHostVoid(method);
        addHostString("showMoreApps");
        addHostBool("isConnected", [this] { return online_; });
    }

    /// Calls named "method" or, with their argument, "method argument".
    size_t countCalls(const std::string& call) const {
        size_t n = 0;
        for (const testing_support::HostCall& c : calls_) n += c.method == call || c.method + " " + c.arg == call;
        return n;
    }

    /// A particle file whose texture name is the file's own name, so a test can tell systems apart.
    void writeParticle(const std::string& name) {
        writeAsset(name,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                   "<key>maxParticles</key><real>4</real>\n<key>duration</key><real>0.5</real>\n"
                   "<key>particleLifespan</key><real>0.5</real>\n"
                   "<key>textureFileName</key><string>" +
                       name + "</string>\n</dict>\n</plist>\n");
    }
    static engine::Vec2 worldCentre(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        return n->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }

    bool online_ = false;

private:
    static void collectParticles(const engine::Node* node, const std::string& file,
                                 std::vector<engine::ParticleSystemQuad*>& out) {
        if (auto* p = dynamic_cast<const engine::ParticleSystemQuad*>(node);
            p && p->getConfig().textureFileName == file)
            out.push_back(const_cast<engine::ParticleSystemQuad*>(p));
        for (const engine::Node* child : node->getChildren()) collectParticles(child, file, out);
    }
};

/// The events of a committed end-to-end script (tests/e2e/NAME) from game time `from` up
/// to `to`, their times made relative to `from`: the part a scene replays on its own.
inline std::vector<platform::InputEvent> scriptPart(const std::string& name, double from,
                                                    double to = std::numeric_limits<double>::infinity()) {
    std::vector<platform::InputEvent> events;
    std::string error;
    EXPECT_TRUE(platform::InputScript::load(std::string(PELLOWICK_SOURCE_DIR) + "/tests/e2e/" + name, events, error))
        << error;
    std::erase_if(events, [&](const platform::InputEvent& e) { return e.time < from || e.time >= to; });
    for (platform::InputEvent& e : events) e.time -= from;
    return events;
}

/// True when a multi-mode pop-up of the mode is a child of the node.
inline bool hasPopup(const engine::Node* node, int mode) {
    for (const engine::Node* child : node->getChildren())
        if (auto* alert = dynamic_cast<const RingAlertExtra*>(child); alert && alert->getMode() == mode) return true;
    return false;
}

/// The two screen shapes every level's geometry is tested on: 4:3, where scaleX, scaleY
/// and minScale are all 1, and a wide phone, where they differ.
inline const engine::Size kScreens[] = {engine::Size(1024, 768), engine::Size(1136, 640)};

/// Seconds as whole frames.
inline int frames(double seconds) { return static_cast<int>(seconds * 60.0 + 0.5); }

/// The running scene, or the one a fade leads to.
inline engine::Scene* shownScene() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(scene)) scene = fade->getInScene();
    return scene;
}

}  // namespace levels_test
