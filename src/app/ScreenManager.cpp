/*
 * Turns each destination into a scene change: an entry sets the position globals it owns, purges
 * textures, builds the scene through a make function and passes it on. Level entries share
 * enterLevel; faded changes end in enterWithFade, unfaded ones in goToScene. Both of these take a
 * null scene as a failed build, log it and leave the running scene alone. The globals are written
 * before the build, so code that runs during it already sees the new values.
 */
#include "app/ScreenManager.h"

#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/TransitionFade.h"
#include "levels/cleaning/HouseCleaning.h"
#include "levels/cleaning/RoadCleaning.h"
#include "levels/cleaning/WaterCleaning.h"
#include "levels/recycling/Fertilizer_making1.h"
#include "levels/recycling/GarbageCollecting.h"
#include "levels/recycling/GarbageShorting.h"
#include "levels/recycling/PlasticRecycle.h"
#include "screens/Certificate.h"
#include "screens/LevelSelect.h"
#include "screens/Splash.h"

namespace {

// These wrappers share one signature, so enterLevel can take a level's builder as a pointer.
engine::Scene* makeSplash() { return Splash::createScene(); }
engine::Scene* makeLevelSelect() { return LevelSelect::createScene(); }
engine::Scene* makeHouseCleaning() { return HouseCleaning::createScene(); }
engine::Scene* makeWaterCleaning() { return WaterCleaning::createScene(); }
engine::Scene* makeRoadCleaning() { return RoadCleaning::createScene(); }
engine::Scene* makeGarbageCollecting() { return GarbageCollecting::createScene(); }
engine::Scene* makeGarbageShorting() { return GarbageShorting::createScene(); }
engine::Scene* makeFertilizer_making1() { return Fertilizer_making1::createScene(); }
engine::Scene* makePlasticRecycle() { return PlasticRecycle::createScene(); }
engine::Scene* makeCertificate() { return Certificate::createScene(); }

void purgeTextures() { engine::TextureCache::getInstance().removeUnusedTextures(); }

}  // namespace

void ScreenManager::onSplash() {
    indexScene = 0;
    auto* director = engine::Director::getInstance();
    // With nothing running there is no scene to fade from, so the first splash goes through
    // goToScene, which can start the director and does its own purge.
    if (!director->getRunningScene()) {
        goToScene(makeSplash());
        return;
    }
    purgeTextures();
    enterWithFade(makeSplash(), kFadeSeconds);
}

void ScreenManager::onLevelSelect() {
    indexScene = 1;
    // Zero stands for no level; the level entries pass 1 to 7.
    LevelNumber = 0;
    purgeTextures();
    enterWithFade(makeLevelSelect(), kLevelMapFadeSeconds);
}

void ScreenManager::onHouseCleaning() { enterLevel(1, makeHouseCleaning); }
void ScreenManager::onWaterCleaning() { enterLevel(2, makeWaterCleaning); }
void ScreenManager::onRoadCleaning() { enterLevel(3, makeRoadCleaning); }
void ScreenManager::onGarbageCollecting() { enterLevel(4, makeGarbageCollecting); }
void ScreenManager::onGarbageShorting() { enterLevel(5, makeGarbageShorting); }
void ScreenManager::onFertilizer_making1() { enterLevel(6, makeFertilizer_making1); }
void ScreenManager::onPlasticRecycle() { enterLevel(7, makePlasticRecycle); }

void ScreenManager::onPhoto() {
    purgeTextures();
    goToScene(makeCertificate());
}

void ScreenManager::goToScene(engine::Scene* scene) {
    purgeTextures();
    if (!scene) {
        engine::log("ScreenManager: the new scene could not be made; staying on this one");
        return;
    }
    auto* director = engine::Director::getInstance();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
}

// Takes the builder and not a finished scene, so that the build runs after the globals are set and
// the purge is done. indexScene is 1 here as on the level map; LevelNumber tells them apart, 0 for
// the map and 3 for road cleaning, for example.
void ScreenManager::enterLevel(int level, engine::Scene* (*makeScene)()) {
    indexScene = 1;
    LevelNumber = level;
    purgeTextures();
    enterWithFade(makeScene(), kFadeSeconds);
}

void ScreenManager::enterWithFade(engine::Scene* scene, float seconds) {
    // Checked before the transition is created, so a failed build never gets wrapped in one.
    if (!scene) {
        engine::log("ScreenManager: the new scene could not be made; staying on this one");
        return;
    }
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(seconds, scene));
}

const std::vector<ScreenManager::Entry>& ScreenManager::entries() {
    // Built on the first call and kept until the program ends, so the pointers entryNamed returns
    // stay valid.
    static const std::vector<Entry> list = {
        {"Splash", onSplash},
        {"LevelSelect", onLevelSelect},
        {"HouseCleaning", onHouseCleaning},
        {"WaterCleaning", onWaterCleaning},
        {"RoadCleaning", onRoadCleaning},
        {"GarbageCollecting", onGarbageCollecting},
        {"GarbageShorting", onGarbageShorting},
        {"Fertilizer_making1", onFertilizer_making1},
        {"PlasticRecycle", onPlasticRecycle},
        {"Photo", onPhoto},
    };
    return list;
}

// Compares the characters exactly, case included: "Splash" finds an entry, "splash" gives null.
const ScreenManager::Entry* ScreenManager::entryNamed(const std::string& name) {
    for (const Entry& entry : entries())
        if (name == entry.name) return &entry;
    return nullptr;
}
