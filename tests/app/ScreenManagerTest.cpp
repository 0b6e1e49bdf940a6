/*
 * Calls the screen router's entry points against a live director and checks what they leave
 * behind: the globals that record the player's place, the texture cache and the running scene.
 * Globals and cache are checked straight after a call, before another frame runs, and the scene
 * change is then followed by stepping frames. A destination is recognised by a layer among the
 * scene's children, matched by type name or className. Because globals and cache outlive a single
 * test, the fixture resets both before and after it.
 */
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/TransitionFade.h"
#include "support/TestClock.h"

namespace {

using testing_support::DirectorTest;
using testing_support::runFrames;

engine::Director* director() { return engine::Director::getInstance(); }

// The dynamic type's name, so a real scene's layer is recognised whether or not
// it names itself through className.
std::string typeName(const engine::Node& node) {
    int status = 0;
    // The demangler allocates its result with malloc, so it is freed with free and not delete; on
    // failure it returns null, which free accepts, and the raw name is used instead.
    char* demangled = abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(node).name();
    std::free(demangled);
    return name;
}

// A destination is reached when the scene holds its layer.
bool showsDestination(const engine::Scene* scene, const std::string& name) {
    if (!scene) return false;
    // A demangled name carries its namespace, so a layer declared inside one can match a bare name
    // through className alone.
    for (const engine::Node* child : scene->getChildren())
        if (typeName(*child) == name || std::string(child->className()) == name) return true;
    return false;
}

std::string describe(const engine::Scene* scene) { return scene ? scene->className() : "(none)"; }

class ScreenManagerTest : public DirectorTest {
protected:
    void SetUp() override {
        // The base fixture is set up first and torn down last, so the resets in between run while
        // its set-up is still in force.
        DirectorTest::SetUp();
        resetGlobals();
        engine::TextureCache::getInstance().removeAllTextures();
    }
    void TearDown() override {
        engine::TextureCache::getInstance().removeAllTextures();
        resetGlobals();
        DirectorTest::TearDown();
    }

    /// Something already running, as after start-up.
    void startOnTitle() {
        ScreenManager::onSplash();
        runFrames(1);
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on
        // with its next line.
        ASSERT_TRUE(showsDestination(director()->getRunningScene(), "Splash"));
    }

    /// A texture nobody but the cache holds once the frame's pool has drained.
    void addUnusedTexture() {
        engine::TextureCache::getInstance().addTexture("unused.png", engine::Texture2D::createWithSize(4, 4));
        runFrames(1);
        ASSERT_TRUE(hasUnusedTexture());
    }
    static bool hasUnusedTexture() {
        return engine::TextureCache::getInstance().getTextureForKey("unused.png") != nullptr;
    }
};

TEST_F(ScreenManagerTest, FirstTitleScreenRunsWithoutAFade) {
    // Starting from 1 makes the 0 expected below proof that the router wrote it.
    indexScene = 1;
    ScreenManager::onSplash();
    EXPECT_EQ(indexScene, 0);
    runFrames(1);
    auto* running = director()->getRunningScene();
    EXPECT_TRUE(showsDestination(running, "Splash")) << describe(running);
    EXPECT_FALSE(director()->isInTransition());
}

// LevelNumber the router leaves alone on the way to the title screen; the title
// screen clears it itself, so only the other entries check it.
constexpr int kLeftToTheScene = -1;

// One row per router entry, with the values expected after calling it. The name also becomes the
// test's suffix, so it must be unique and hold just letters, digits and underscores.
struct FadeEntry {
    const char* name;
    void (*enter)();
    const char* destination;
    int indexScene;
    int levelNumber;
    float fadeSeconds;
};

const FadeEntry kFadeEntries[] = {
    {"onSplash", ScreenManager::onSplash, "Splash", 0, kLeftToTheScene, 0.25f},
    {"onLevelSelect", ScreenManager::onLevelSelect, "LevelSelect", 1, 0, 0.5f},
    {"onHouseCleaning", ScreenManager::onHouseCleaning, "HouseCleaning", 1, 1, 0.25f},
    {"onWaterCleaning", ScreenManager::onWaterCleaning, "WaterCleaning", 1, 2, 0.25f},
    {"onRoadCleaning", ScreenManager::onRoadCleaning, "RoadCleaning", 1, 3, 0.25f},
    {"onGarbageCollecting", ScreenManager::onGarbageCollecting, "GarbageCollecting", 1, 4, 0.25f},
    {"onGarbageShorting", ScreenManager::onGarbageShorting, "GarbageShorting", 1, 5, 0.25f},
    {"onFertilizer_making1", ScreenManager::onFertilizer_making1, "Fertilizer_making1", 1, 6, 0.25f},
    {"onPlasticRecycle", ScreenManager::onPlasticRecycle, "PlasticRecycle", 1, 7, 0.25f},
};

// Every later change purges the cache, records where the player is and fades
// for the entry's time; the new scene stands alone once the fade is over.
class ScreenManagerFadeTest : public ScreenManagerTest, public ::testing::WithParamInterface<FadeEntry> {};

TEST_P(ScreenManagerFadeTest, RecordsThePlacePurgesAndFades) {
    const FadeEntry& entry = GetParam();
    startOnTitle();
    addUnusedTexture();
    // No row expects 9, so a match below means the entry wrote indexScene. It is set after
    // startOnTitle, which goes through onSplash and would overwrite it.
    indexScene = 9;
    LevelNumber = 4;

    entry.enter();
    EXPECT_EQ(indexScene, entry.indexScene);
    if (entry.levelNumber != kLeftToTheScene) {
        EXPECT_EQ(LevelNumber, entry.levelNumber);
    }
    // No frame has run since the call, so the purge has to happen inside the entry itself and not
    // when the scenes change over.
    EXPECT_FALSE(hasUnusedTexture()) << "unused textures purged";

    runFrames(1);
    // While a fade lasts, the transition is itself the running scene and the destination sits
    // inside it as the in-scene.
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr) << describe(director()->getRunningScene());
    EXPECT_FLOAT_EQ(fade->getDuration(), entry.fadeSeconds);
    EXPECT_TRUE(showsDestination(fade->getInScene(), entry.destination)) << describe(fade->getInScene());

    // Adding 0.5 rounds to the nearest frame: 0.25 s gives 15 and 0.5 s gives 30. With the frame
    // already run, a 15-frame fade is checked at frame 14, still fading, and at frame 18,
    // finished. The margin on both sides keeps the test off the exact frame of the change.
    const int fadeFrames = static_cast<int>(entry.fadeSeconds * 60.0f + 0.5f);
    runFrames(fadeFrames - 2);
    EXPECT_TRUE(director()->isInTransition());
    runFrames(4);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(showsDestination(director()->getRunningScene(), entry.destination))
        << describe(director()->getRunningScene());
}

INSTANTIATE_TEST_SUITE_P(Entries, ScreenManagerFadeTest, ::testing::ValuesIn(kFadeEntries),
                         [](const ::testing::TestParamInfo<FadeEntry>& info) { return std::string(info.param.name); });

TEST_F(ScreenManagerTest, PhotoScreenKeepsThePlaceAndCutsWithoutAFade) {
    startOnTitle();
    addUnusedTexture();
    // Set after startOnTitle because onSplash writes indexScene 0; the photo screen must leave
    // both values as they are.
    indexScene = 1;
    LevelNumber = 6;

    ScreenManager::onPhoto();
    EXPECT_EQ(indexScene, 1);
    EXPECT_EQ(LevelNumber, 6);
    EXPECT_FALSE(hasUnusedTexture());

    runFrames(1);
    // One frame is enough here, as the destination becomes the running scene directly, with no
    // transition wrapped around it.
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(showsDestination(director()->getRunningScene(), "Certificate"))
        << describe(director()->getRunningScene());
}

TEST_F(ScreenManagerTest, GoToSceneRunsFirstThenReplacesWithoutTransition) {
    addUnusedTexture();
    auto* first = engine::Scene::create();
    ScreenManager::goToScene(first);
    // With nothing running yet, the first scene takes over within the call. The second one, below,
    // is given a frame before it is expected to be running.
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_FALSE(hasUnusedTexture()) << "purged before the first scene too";

    addUnusedTexture();
    auto* second = engine::Scene::create();
    ScreenManager::goToScene(second);
    EXPECT_FALSE(hasUnusedTexture());
    runFrames(1);
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_FALSE(director()->isInTransition());
}

}  // namespace
