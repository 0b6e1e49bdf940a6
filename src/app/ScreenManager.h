// ScreenManager: every change of screen, and every entry into the first scene
// of a level, goes through here. Each entry records where the player is
// (indexScene, LevelNumber), drops the textures nothing uses any more and hands
// the new scene to the director with a fade.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

class ScreenManager {
public:
    /// Fade used for every change except into the level map (seconds).
    static constexpr float kFadeSeconds = 0.25f;
    /// Fade into the level map (seconds).
    static constexpr float kLevelMapFadeSeconds = 0.5f;

    /// Title screen; indexScene = 0. The first call (nothing running) runs it without a fade.
    static void onSplash();
    /// Level map; indexScene = 1, LevelNumber = 0; 0.5 s fade.
    static void onLevelSelect();
    /// First scene of levels 1..7; indexScene = 1, LevelNumber = the level; 0.25 s fade.
    static void onHouseCleaning();
    static void onWaterCleaning();
    static void onRoadCleaning();
    static void onGarbageCollecting();
    static void onGarbageShorting();
    static void onFertilizer_making1();
    static void onPlasticRecycle();
    /// Photo screen; indexScene and LevelNumber unchanged; no fade.
    static void onPhoto();
    /// Purges, then replaces the running scene without a transition, or runs the
    /// scene as the first one when nothing runs yet.
    static void goToScene(engine::Scene* scene);

    /// One router entry: its name (the entry function's name without "on") and the entry.
    struct Entry {
        const char* name;
        void (*enter)();
    };
    /// Every entry above, title screen first, then the level map, the levels in order, the photo screen.
    static const std::vector<Entry>& entries();
    /// The entry of that name, or null.
    static const Entry* entryNamed(const std::string& name);

private:
    static void enterWithFade(engine::Scene* scene, float seconds);
    static void enterLevel(int level, engine::Scene* (*makeScene)());
};
