// StartScenes: the scenes a monkey run can start in. Every router entry, in the
// router's order, then the later scenes of the levels that have more than one:
// in play only the scene before them opens those, so without a start of their
// own a soak would reach them only by finishing the scenes before.
// A later scene is entered the way the router enters a level's first scene:
// where the player is (indexScene 1, LevelNumber its level), the unused
// textures dropped, and the same fade.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace platform {

class StartScenes {
public:
    struct Start {
        const char* name;
        /// Router entries: the entry. Null for a later scene of a level.
        void (*routerEntry)();
        /// Later scenes: the level (1..7) and the scene's createScene.
        int level;
        engine::Scene* (*makeScene)();

        /// Leaves the running scene for this one.
        void enter() const;
    };

    /// Every start: the router's entries first, then the later level scenes.
    static const std::vector<Start>& all();
    /// The start of that name (case counts), or null.
    static const Start* named(const std::string& name);
};

}  // namespace platform
