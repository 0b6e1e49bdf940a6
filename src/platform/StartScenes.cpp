/*
 * Joins the router's entries and a table of later scenes into one list, and enters a start of
 * either kind. The list is built on the first call of all() and lives until the program ends, so
 * the pointers named() hands out stay good.
 */
#include "platform/StartScenes.h"

#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/TransitionFade.h"
#include "levels/recycling/Fertilizer_making2.h"
#include "levels/recycling/PlasticHiting.h"
#include "levels/recycling/PlasticItemMaking.h"

namespace platform {
namespace {

struct LaterScene {
    const char* name;
    int level;
    engine::Scene* (*makeScene)();
};

// The scenes a level's own scenes open, in play order.
const LaterScene kLaterScenes[] = {
    {"Fertilizer_making2", 6, &Fertilizer_making2::createScene},
    {"PlasticHiting", 7, &PlasticHiting::createScene},
    {"PlasticItemMaking", 7, &PlasticItemMaking::createScene},
};

std::vector<StartScenes::Start> makeList() {
    std::vector<StartScenes::Start> list;
    // Router entries get level 0 and no makeScene; enter() tells the two kinds apart by
    // routerEntry alone.
    for (const auto& entry : ScreenManager::entries()) list.push_back({entry.name, entry.enter, 0, nullptr});
    for (const LaterScene& later : kLaterScenes) list.push_back({later.name, nullptr, later.level, later.makeScene});
    return list;
}

}  // namespace

void StartScenes::Start::enter() const {
    if (routerEntry) {
        routerEntry();
        return;
    }
    // Both globals are set before makeScene() runs, so code that reads them while the scene is
    // being built finds the new level.
    indexScene = 1;
    LevelNumber = level;
    engine::TextureCache::getInstance().removeUnusedTextures();
    engine::Scene* scene = makeScene();
    if (!scene) {
        engine::log("pellowick: %s could not be made; staying on this scene", name);
        return;
    }
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(ScreenManager::kFadeSeconds, scene));
}

const std::vector<StartScenes::Start>& StartScenes::all() {
    static const std::vector<Start> list = makeList();
    return list;
}

const StartScenes::Start* StartScenes::named(const std::string& name) {
    // Compares text, not pointers; the first match wins if two starts share a name.
    for (const Start& start : all())
        if (name == start.name) return &start;
    return nullptr;
}

}  // namespace platform
