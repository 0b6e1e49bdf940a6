/*
 * Drives each frame and owns the hand-over between scenes. Platform input and scene replacements
 * are stored when they arrive and acted on at fixed points in the main loop, so the running scene
 * is not swapped in the middle of an action or callback. The running and the pending scene each
 * carry one reference, which moves along as a scene goes from pending to running or is taken over
 * by a fade. While a fade is the running scene, the event dispatcher is off, and finishing the
 * fade turns it on again. Touches live in a table from their begin to their end or cancel.
 */
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/input/Touch.h"
#include "engine/scene/TransitionFade.h"

namespace engine {

// Creates the director on first call; later calls return the same object.
Director* Director::getInstance() {
    // Never destroyed: nodes released while statics go away still reach it.
    static Director* instance = new Director();
    return instance;
}

// Flips the y axis within the visible area and adds its origin. With origin (0, 0) and size
// 1024x768, view point (100, 200) becomes (100, 568).
Vec2 Director::convertToGL(const Vec2& viewPoint) const {
    return {visibleOrigin_.x + viewPoint.x, visibleOrigin_.y + visibleSize_.height - viewPoint.y};
}

// --- scenes ----------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene");
        return;
    }
    if (runningScene_) {
        log("Director::runWithScene: a scene already runs; use replaceScene");
        return;
    }
    // With nothing on screen there is nothing to fade from.
    if (auto* fade = dynamic_cast<TransitionFade*>(scene)) scene = fade->getInScene();
    // This is the running scene's reference. When a fade was passed in, its inner scene is
    // retained and the fade gets no reference here.
    scene->retain();
    // Set before onEnter, so code run from that hook already finds this scene through
    // getRunningScene.
    runningScene_ = scene;
    scene->onEnter();
    noteSceneEntered(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene");
        return;
    }
    // There is no old scene to protect from a mid-frame swap, so the first scene enters at once.
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    auto* fade = dynamic_cast<TransitionFade*>(scene);
    // A fade whose target is already on screen counts as replacing the scene by itself. While a
    // fade runs, runningScene_ is the fade, so its target is not caught here; setNextScene checks
    // again.
    if (scene == runningScene_ || (fade && fade->getInScene() == runningScene_)) {
        log("Director::replaceScene: the scene already runs; ignored");
        return;
    }
    // The pending scene is held until the swap step, as its creator may let go of it before then.
    assignRetained(nextScene_, scene);
}

namespace {

// What a scene shows: a fade stands for the scene it fades to, and a plain scene
// for the layer that makes it a screen (createScene wraps one in a Scene).
std::string sceneName(const Scene* scene) {
    // A fade without an inner scene falls through and is named after its own class.
    if (const auto* fade = dynamic_cast<const TransitionFade*>(scene); fade && fade->getInScene())
        scene = fade->getInScene();
    const std::string own = scene->className();
    const auto& children = scene->getChildren();
    // A plain "Scene" whose first child reports "Layer" is named "Layer"; an empty one stays
    // "Scene". The child list is sorted, so first means lowest z-order, then earliest arrival.
    return own == "Scene" && !children.empty() ? children.front()->className() : own;
}

}  // namespace

// The total rises even for a null scene, so it can exceed the sum of the named entries. Names are
// searched linearly, which keeps them in order of first entry.
void Director::noteSceneEntered(const Scene* scene) {
    ++scenesEntered_;
    if (!scene) return;
    const std::string name = sceneName(scene);
    auto it = std::find_if(sceneEntries_.begin(), sceneEntries_.end(),
                           [&](const auto& entry) { return entry.first == name; });
    if (it == sceneEntries_.end()) sceneEntries_.emplace_back(name, 1);
    else ++it->second;
}

std::string Director::getRunningSceneName() const { return runningScene_ ? sceneName(runningScene_) : std::string(); }

// A fade that is finished but not yet swapped out no longer counts as a transition.
bool Director::isInTransition() const {
    auto* fade = dynamic_cast<TransitionFade*>(runningScene_);
    return fade && !fade->isFinished();
}

// Performs the swap asked for by replaceScene. It first settles a fade still in progress, then
// either starts a new fade or exchanges the scenes directly. Each way out must pass on or release
// the reference taken from nextScene_.
void Director::setNextScene() {
    Scene* next = nextScene_;  // its reference is ours now
    nextScene_ = nullptr;

    // A replace during a fade: the fade ends at once, then we go on from its scene.
    if (auto* fade = dynamic_cast<TransitionFade*>(runningScene_)) {
        // finish comes first because completeTransition does nothing for an unfinished fade.
        // Afterwards runningScene_ is that fade's inner scene, which the checks below rely on.
        fade->finish();
        completeTransition();
    }

    auto* nextFade = dynamic_cast<TransitionFade*>(next);
    Scene* target = nextFade ? nextFade->getInScene() : next;
    // Tested again because finishing a fade may just have made the target the running scene. With
    // a fade from A to B in progress, a request for B passes replaceScene and is dropped here.
    if (target == runningScene_ || target->isRunning()) {
        log("Director::replaceScene: the scene already runs");
        next->release();
        return;
    }
    if (nextFade && runningScene_) {
        startTransition(nextFade);
        return;
    }
    if (nextFade) {  // nothing to fade from
        // Retain the target before releasing the fade that holds it, or the target could be freed
        // along with the fade.
        target->retain();
        next->release();
        next = target;
    }
    Scene* old = runningScene_;
    // The new scene is registered before the old one's exit hooks run, so getRunningScene returns
    // the new scene during them, though it has not entered yet.
    runningScene_ = next;
    if (old) {
        old->onExit();
        // Exiting pauses actions and schedules; cleanup removes them, since the director will not
        // bring this scene back itself.
        old->cleanup();
        old->release();
    }
    next->onEnter();
    noteSceneEntered(next);
}

// Puts the fade in the place of the running scene. The caller's reference to the fade becomes the
// running scene's reference, so nothing is retained here.
void Director::startTransition(Scene* transition) {
    auto* fade = static_cast<TransitionFade*>(transition);
    // The fade takes over our reference to the old scene, which keeps running under it.
    fade->setOutScene(runningScene_);
    // Must follow setOutScene: releasing first could free the old scene before the fade has hold
    // of it.
    runningScene_->release();
    runningScene_ = fade;
    // No input reaches either scene during the fade; fingers down now are cancelled.
    releaseTouches(true);
    // Switched off after the cancels have gone out, so that listeners still hear them.
    // completeTransition is the counterpart that switches it on.
    eventDispatcher_.setEnabled(false);
    fade->onEnter();
    // Counted under the name of the scene being faded to, which is why completeTransition does not
    // count that scene again.
    noteSceneEntered(fade);
}

// Safe to call every frame: without a fade, or with one still running, it returns without effect.
void Director::completeTransition() {
    auto* fade = dynamic_cast<TransitionFade*>(runningScene_);
    if (!fade || !fade->isFinished()) return;
    Scene* in = fade->getInScene();
    // The inner scene gets the director's own reference before the fade lets go of it. It is not
    // entered here, as the swap changes who holds it and not what it shows.
    in->retain();
    runningScene_ = in;
    fade->onExit();
    fade->cleanup();
    fade->release();
    eventDispatcher_.setEnabled(true);
}

// --- loop ------------------------------------------------------------------------------

void Director::mainLoop(float dt) {
    // A stopped or ended director does nothing at all: input stays queued, the pool is not drained
    // and the frame count stands still.
    if (!animating_ || ended_) return;
    ++totalFrames_;
    // Both services are told that a frame starts before any posted work or input handler can add
    // to them, so such additions can be told apart from older ones.
    scheduler_.beginFrame();
    actionManager_.beginFrame();

    gameThreadQueue_.runPending();
    deliverInput();
    // Comes ahead of the fade step below, so a fade swapped in now also advances by dt in this
    // same frame.
    if (nextScene_) setNextScene();
    if (!paused_) {
        actionManager_.update(dt);
        scheduler_.update(dt);
        // Advances just with unpaused frames: ten frames of 0.1 s with four of them paused give
        // 0.6 s, while totalFrames_ grows by ten.
        gameTime_ += dt;
    }
    if (auto* fade = dynamic_cast<TransitionFade*>(runningScene_)) {
        fade->advance(dt);
        completeTransition();
    }
    if (draw_ && drawingEnabled_ && runningScene_) draw_(runningScene_);
    // Last in the frame, so objects autoreleased during any step stay usable up to and including
    // drawing.
    AutoreleasePool::current().drain();
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

// The current frame runs to its end; the flag is read at the start of the next mainLoop.
void Director::end() { ended_ = true; }

// --- input -------------------------------------------------------------------------------

void Director::queueTouches(InputEvent::Kind kind, const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    if (ids.size() != viewPoints.size())
        log("Director: %zu touch ids but %zu points; the extra ones are dropped", ids.size(), viewPoints.size());
    // Ids and points are paired by index, so three ids with two points keep the first two pairs.
    // An empty result queues nothing.
    size_t n = std::min(ids.size(), viewPoints.size());
    if (n == 0) return;
    InputEvent event;
    event.kind = kind;
    event.ids.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n));
    event.viewPoints.assign(viewPoints.begin(), viewPoints.begin() + static_cast<std::ptrdiff_t>(n));
    inputQueue_.push_back(std::move(event));
}

void Director::handleTouchesBegin(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    queueTouches(InputEvent::Kind::TouchesBegin, ids, viewPoints);
}

void Director::handleTouchesMove(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    queueTouches(InputEvent::Kind::TouchesMove, ids, viewPoints);
}

void Director::handleTouchesEnd(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    queueTouches(InputEvent::Kind::TouchesEnd, ids, viewPoints);
}

void Director::handleTouchesCancel(const std::vector<int>& ids, const std::vector<Vec2>& viewPoints) {
    queueTouches(InputEvent::Kind::TouchesCancel, ids, viewPoints);
}

void Director::handleKey(KeyCode code, bool pressed) {
    InputEvent event;
    event.kind = InputEvent::Kind::Key;
    event.code = code;
    event.pressed = pressed;
    inputQueue_.push_back(std::move(event));
}

void Director::deliverInput() {
    // Handlers may queue more input; it waits for the next frame.
    std::vector<InputEvent> events;
    // The swap leaves an empty queue behind, so a handler that adds input cannot invalidate the
    // loop over this batch.
    events.swap(inputQueue_);
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::Key)
            eventDispatcher_.dispatchKey(event.code, event.pressed);
        else
            deliverTouches(event);
    }
}

// Turns one queued event into touch objects and dispatches them as a group. A begin creates the
// objects; move, end and cancel look them up by id and skip ids that are unknown or ignored. The
// table's reference to a touch is dropped after its end or cancel has been dispatched.
void Director::deliverTouches(const InputEvent& event) {
    using Kind = InputEvent::Kind;
    std::vector<Touch*> touches;
    for (size_t i = 0; i < event.ids.size(); ++i) {
        int id = event.ids[i];
        Vec2 view = event.viewPoints[i];
        Vec2 gl = convertToGL(view);
        if (event.kind == Kind::TouchesBegin) {
            auto old = touches_.find(id);
            if (old != touches_.end()) {
                // Its end got lost: listeners hear it cancelled before the new one begins.
                Touch* stale = old->second;
                // Taken out of the table before the dispatch, so handlers do not meet a touch
                // there that is about to be released.
                touches_.erase(old);
                eventDispatcher_.dispatchTouches(EventDispatcher::TouchPhase::Cancelled, {stale});
                stale->release();
            }
            // A new begin also clears an old ignore mark, in case the end of the ignored touch got
            // lost.
            ignoredTouches_.erase(id);
            if (!eventDispatcher_.isEnabled()) {
                // Remembered so that the rest of this touch stays silent, even if the dispatcher
                // is enabled again while the finger is still down.
                ignoredTouches_.insert(id);
                continue;
            }
            Touch* touch = Touch::create(id, view, gl);
            if (!touch) continue;
            // The table's own reference, separate from the one taken for the dispatch below.
            touch->retain();
            touches_[id] = touch;
            touches.push_back(touch);
            continue;
        }
        if (ignoredTouches_.count(id)) {
            // End and cancel close the ignored touch and free its id; moves leave the mark in
            // place.
            if (event.kind != Kind::TouchesMove) ignoredTouches_.erase(id);
            continue;
        }
        auto it = touches_.find(id);
        if (it == touches_.end()) continue;  // never began, or cancelled by a fade
        it->second->moveTo(view, gl);
        touches.push_back(it->second);
    }
    if (touches.empty()) return;

    // Held for the dispatch: handlers may not free them, yet be safe.
    for (Touch* t : touches) t->retain();
    EventDispatcher::TouchPhase phase = EventDispatcher::TouchPhase::Began;
    switch (event.kind) {
        case Kind::TouchesBegin: phase = EventDispatcher::TouchPhase::Began; break;
        case Kind::TouchesMove: phase = EventDispatcher::TouchPhase::Moved; break;
        case Kind::TouchesEnd: phase = EventDispatcher::TouchPhase::Ended; break;
        case Kind::TouchesCancel: phase = EventDispatcher::TouchPhase::Cancelled; break;
        // Not reached: deliverInput sends key events to dispatchKey.
        case Kind::Key: break;
    }
    eventDispatcher_.dispatchTouches(phase, touches);
    if (phase == EventDispatcher::TouchPhase::Ended || phase == EventDispatcher::TouchPhase::Cancelled) {
        for (Touch* t : touches) {
            auto it = touches_.find(t->getId());
            // A handler may have emptied the table, for example through reset, which already
            // dropped the table's reference. Releasing again is right just when this very touch is
            // still listed.
            if (it != touches_.end() && it->second == t) {
                touches_.erase(it);
                t->release();
            }
        }
    }
    for (Touch* t : touches) t->release();
}

void Director::releaseTouches(bool cancel) {
    std::vector<Touch*> active;
    for (auto& entry : touches_) active.push_back(entry.second);
    // Emptied before the dispatch, so a handler that gets back here finds no touches left to
    // release twice.
    touches_.clear();
    ignoredTouches_.clear();
    if (cancel && !active.empty()) eventDispatcher_.dispatchTouches(EventDispatcher::TouchPhase::Cancelled, active);
    for (Touch* t : active) t->release();
}

// --- tests and shutdown --------------------------------------------------------------------------

void Director::reset() {
    // Input and touches go first, so none of it reaches the scene being torn down; the touches are
    // dropped without a cancel.
    inputQueue_.clear();
    releaseTouches(false);
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    if (Scene* scene = runningScene_) {
        // Cleared before the hooks run, so they find no running scene and a nested reset would not
        // release this one again.
        runningScene_ = nullptr;
        if (scene->isRunning()) scene->onExit();
        scene->cleanup();
        scene->release();
    }
    gameThreadQueue_.clear();

    // Draining frees objects whose destructors may hand more to the pool.
    AutoreleasePool& pool = AutoreleasePool::current();
    // Each drain can refill the pool, so it repeats until the pool is empty; the limit of 16
    // rounds keeps objects that go on producing others from hanging the reset.
    for (int i = 0; i < 16 && pool.size() > 0; ++i) pool.drain();
    eventDispatcher_.removeAllEventListeners();
    eventDispatcher_.setEnabled(true);
    actionManager_.removeAllActions();
    scheduler_.unscheduleAll();
    // Dropping listeners, actions and schedules can release further objects, hence a second round.
    for (int i = 0; i < 16 && pool.size() > 0; ++i) pool.drain();

    visibleSize_ = Size(1024.0f, 768.0f);
    visibleOrigin_ = Vec2::ZERO;
    hasView_ = false;
    displayStats_ = false;
    paused_ = false;
    ended_ = false;
    animating_ = true;
    animationInterval_ = 1.0 / 60.0;
    totalFrames_ = 0;
    scenesEntered_ = 0;
    sceneEntries_.clear();
    gameTime_ = 0.0;
    draw_ = nullptr;
    drawingEnabled_ = true;
}

}  // namespace engine
