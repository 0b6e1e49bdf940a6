/*
 * Checks the table of scenes a run can start in. The table begins with the router's own entries
 * and goes on with later scenes of the levels, which the router has no entry for. Entering a start
 * sets the global level state and leads to a fade into the scene, so the tests first bring up the
 * splash scene, call enter, and then run frames until the fade is over.
 */
#include "platform/StartScenes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/AppTestFixture.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionFade.h"
#include "support/TestClock.h"

namespace {

using platform::StartScenes;
using testing_support::runFrames;

engine::Director* director() { return engine::Director::getInstance(); }

// Settings and game files in a temporary folder; no textures left from the test before.
class StartScenesTest : public AppTestFixture {
protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // Runs after the base set-up, so textures loaded up to then are gone as well.
        engine::TextureCache::getInstance().removeAllTextures();
    }
    void TearDown() override {
        AppTestFixture::TearDown();
        // Comes last, to clear what the base tear-down leaves in the cache.
        engine::TextureCache::getInstance().removeAllTextures();
    }
};

TEST(StartScenes, EveryRouterEntryInOrderThenTheLaterLevelScenes) {
    const auto& all = StartScenes::all();
    const auto& entries = ScreenManager::entries();
    ASSERT_GT(all.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_STREQ(all[i].name, entries[i].name);
        // The same function, not just the same name, so both ways into a scene cannot drift apart.
        EXPECT_EQ(all[i].routerEntry, entries[i].enter) << entries[i].name;
    }
    std::set<std::string> later;
    for (size_t i = entries.size(); i < all.size(); ++i) {
        // A later scene has a scene maker and a level from 1 to 7 in place of a router entry.
        EXPECT_EQ(all[i].routerEntry, nullptr) << all[i].name;
        EXPECT_NE(all[i].makeScene, nullptr) << all[i].name;
        EXPECT_GE(all[i].level, 1) << all[i].name;
        EXPECT_LE(all[i].level, 7) << all[i].name;
        later.insert(all[i].name);
    }
    EXPECT_TRUE(later.count("Fertilizer_making2"));
    EXPECT_TRUE(later.count("PlasticHiting"));
    EXPECT_TRUE(later.count("PlasticItemMaking"));

    std::set<std::string> names;
    // insert reports false for a name already in the set.
    for (const auto& start : all) EXPECT_TRUE(names.insert(start.name).second) << start.name << " twice";
    // Compares addresses: named hands out the table's own element, not a copy. A repeated name
    // would also fail here, as a lookup finds just one of them.
    for (const auto& start : all) EXPECT_EQ(StartScenes::named(start.name), &start);
    EXPECT_EQ(StartScenes::named("plastichiting"), nullptr);
    EXPECT_EQ(StartScenes::named(""), nullptr);
    EXPECT_EQ(StartScenes::named("Nowhere"), nullptr);
}

TEST_F(StartScenesTest, ALaterSceneIsEnteredAsItsLevelsFirstSceneIs) {
    ScreenManager::onSplash();
    runFrames(1);
    // Only the cache refers to this texture after the call, so it stands for whatever an earlier
    // scene left behind.
    engine::TextureCache::getInstance().addTexture("unused.png", engine::Texture2D::createWithSize(4, 4));
    runFrames(1);
    // Cleared so that the values 1 and 7 below can only come from enter.
    indexScene = 0;
    LevelNumber = 0;

    const auto* start = StartScenes::named("PlasticHiting");
    ASSERT_NE(start, nullptr);
    start->enter();
    EXPECT_EQ(indexScene, 1);
    EXPECT_EQ(LevelNumber, 7);
    // Checked before another frame runs, so the purge has to happen inside enter itself.
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey("unused.png"), nullptr) << "purged";

    // The fade becomes the running scene on the next frame, not inside enter.
    runFrames(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), ScreenManager::kFadeSeconds);
    // Long enough for the fade to finish; until then the running scene is the transition.
    runFrames(20);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningSceneName(), "PlasticHiting");
}

TEST_F(StartScenesTest, TheFieldIsEnteredAsPartOfLevelSix) {
    ScreenManager::onSplash();
    runFrames(1);
    StartScenes::named("Fertilizer_making2")->enter();
    EXPECT_EQ(indexScene, 1);
    EXPECT_EQ(LevelNumber, 6);
    runFrames(20);
    EXPECT_EQ(director()->getRunningSceneName(), "Fertilizer_making2");
}

TEST_F(StartScenesTest, ARouterStartIsTheRoutersOwnEntry) {
    ScreenManager::onSplash();
    runFrames(1);
    // A value other than 0, so the check after enter shows that the router's entry resets it.
    LevelNumber = 5;
    StartScenes::named("LevelSelect")->enter();
    EXPECT_EQ(LevelNumber, 0);
    runFrames(1);
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), ScreenManager::kLevelMapFadeSeconds);
    // The level map has a fade time of its own, and this test gives it 40 frames instead of 20.
    runFrames(40);
    EXPECT_EQ(director()->getRunningSceneName(), "LevelSelect");
}

}  // namespace
