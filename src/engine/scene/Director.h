// Director: runs the frame loop. Owns the running scene, the scheduler, the
// action manager, the event dispatcher, the game-thread queue and the
// autorelease pool's drain. The platform feeds it time, size and input.
//
// One frame, mainLoop(dt), in this order:
//   1. work posted to the game thread;
//   2. input queued since the last frame, in the order received (view -> GL space);
//   3. a pending scene is swapped in (so a replace asked for by posted work or
//      input takes effect in the same frame, one asked for later in the next);
//   4. actions step, then 5. scheduled callbacks run (both skipped while paused);
//   6. a running fade advances, from the frame it is swapped in (also while
//      paused, so a pause can never leave input switched off behind a fade);
//   7. the draw function, when set, drawing is on and a scene runs;  8. the autorelease pool drains.
// Actions and callbacks added during frame N (or between frames N and N+1)
// first advance in frame N+1. So a 1 s fade asked for between frames N and
// N+1 is swapped in and starts in frame N+1 and ends in frame N+60, the
// frame in which the actions its new scene was given before entering end too.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/actions/ActionManager.h"
#include "engine/input/EventDispatcher.h"
#include "engine/base/GameThreadQueue.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Scheduler.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class Scene;
class Touch;

class Director {
public:
    static Director* getInstance();

    // --- view -------------------------------------------------------------------
    /// The size the game lays out in (view pixels, one design unit each).
    Size getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return visibleOrigin_; }
    Size getWinSize() const { return visibleSize_; }
    void setVisibleSize(const Size& s) { visibleSize_ = s; }
    void setVisibleOrigin(const Vec2& o) { visibleOrigin_ = o; }
    /// True once the platform has made a view for the director.
    bool hasView() const { return hasView_; }
    void setHasView(bool v) { hasView_ = v; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    /// View pixels (top-left origin) -> GL space (bottom-left origin).
    Vec2 convertToGL(const Vec2& viewPoint) const;

    // --- scenes -----------------------------------------------------------------
    /// Runs the first scene (retained). Ignored when a scene already runs: use replaceScene.
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the next swap step of mainLoop (or at once when
    /// nothing runs yet). A TransitionFade as scene fades from the old to the new.
    /// A later replace before the swap wins. A replace during a fade finishes the
    /// fade at once (the old scene exits, the fade's scene runs) and then goes on
    /// from there. Replacing the running scene by itself is ignored.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    /// True while a transition is running.
    bool isInTransition() const;
    /// Number of scenes that have entered since start (for test summaries).
    uint64_t getScenesEntered() const { return scenesEntered_; }
    /// Counts an entry, under the scene's class name when one is given.
    void noteSceneEntered(const Scene* scene = nullptr);
    /// Entries since start by scene class name, in the order each name first entered.
    const std::vector<std::pair<std::string, uint64_t>>& getSceneEntries() const { return sceneEntries_; }
    /// The running scene under the name its entries are counted by; empty when none runs.
    std::string getRunningSceneName() const;

    // --- loop -------------------------------------------------------------------
    /// One frame: queued work, input, scene swap, actions, schedules, draw, pool drain.
    void mainLoop(float dt);
    /// Pauses actions and schedules (input, posted work, drawing and a running fade go on).
    void pause();
    /// Harmless when not paused.
    void resume();
    bool isPaused() const { return paused_; }
    /// Ends the game: the platform's loop stops.
    void end();
    bool hasEnded() const { return ended_; }
    /// Stops / restarts the frame loop (mainLoop does nothing while stopped).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    /// Game time advanced so far (frames not paused), in seconds.
    double getGameTime() const { return gameTime_; }

    /// The drawing step of mainLoop; set by the renderer.
    void setDrawFunction(std::function<void(Scene*)> draw) { draw_ = std::move(draw); }
    /// Off: mainLoop skips its drawing step (headless frames nobody will look at).
    /// Render textures the game draws into are not affected. On by default.
    void setDrawingEnabled(bool on) { drawingEnabled_ = on; }
    bool isDrawingEnabled() const { return drawingEnabled_; }

    // --- input (from the platform or tests, view pixels, top-left origin) --------
    // Queued and delivered in the next frame's input step. During a fade the
    // dispatcher is off: touches down when it starts are cancelled, and touches
    // that begin during it are ignored until they end.
    void handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void handleKey(KeyCode code, bool pressed);

    // --- services -----------------------------------------------------------------
    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actionManager_; }
    EventDispatcher* getEventDispatcher() { return &eventDispatcher_; }
    /// Thread-safe: work for the game thread, run at the start of the next frame.
    GameThreadQueue* getGameThreadQueue() { return &gameThreadQueue_; }

    /// Drops the running scene, every listener, action, schedule, queued work
    /// and pooled object, and returns to the start state (tests, shutdown).
    void reset();

private:
    struct InputEvent {
        enum class Kind { TouchesBegin, TouchesMove, TouchesEnd, TouchesCancel, Key };
        Kind kind = Kind::Key;
        std::vector<int> ids;
        std::vector<Vec2> viewPoints;
        KeyCode code = KeyCode::KEY_NONE;
        bool pressed = false;
    };

    Director() = default;
    void setNextScene();
    void startTransition(Scene* transition);
    /// Swaps a finished fade for its new scene.
    void completeTransition();
    void queueTouches(InputEvent::Kind kind, const std::vector<int>& ids, const std::vector<Vec2>& viewPoints);
    void deliverInput();
    void deliverTouches(const InputEvent& event);
    /// Drops every touch; with cancel, listeners are told first.
    void releaseTouches(bool cancel = false);

    Size visibleSize_{1024.0f, 768.0f};
    Vec2 visibleOrigin_;
    bool hasView_ = false;
    bool displayStats_ = false;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    bool paused_ = false;
    // The host may end the game from its own thread.
    std::atomic<bool> ended_{false};
    bool animating_ = true;
    double animationInterval_ = 1.0 / 60.0;
    uint64_t totalFrames_ = 0;
    uint64_t scenesEntered_ = 0;
    std::vector<std::pair<std::string, uint64_t>> sceneEntries_;
    double gameTime_ = 0.0;
    std::function<void(Scene*)> draw_;
    bool drawingEnabled_ = true;
    std::map<int, Touch*> touches_;
    std::set<int> ignoredTouches_;
    std::vector<InputEvent> inputQueue_;
    Scheduler scheduler_;
    ActionManager actionManager_;
    EventDispatcher eventDispatcher_;
    GameThreadQueue gameThreadQueue_;
};

}  // namespace engine
