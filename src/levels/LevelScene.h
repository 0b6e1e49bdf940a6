// LevelScene: the frame every level scene is built on. A level derives from it,
// hands its LevelSkeletonParams to the constructor and fills in buildLevel()
// and the hooks it needs; the skeleton does the rest:
//
//   set-up, in order: touch listener, network banner hidden, banner strip,
//   scale factors, buildLevel() (the level's sprites, addSprites, addMenuItem,
//   SoundChecking and its intro, in the level's own order), checkSchedule every
//   frame, touches off, key listener;
//   the level menu (Menu slides Home and Sound out and back, more-games);
//   Back opens the exit prompt while the menu is enabled;
//   TouchStatus gates the level's touches and its menu together;
//   checkSchedule turns touches back on when a pop-up closes, and the first
//   time calls startFirstTask();
//   the numbered operations (Next_Wait, DelaySound, DelayParticle,
//   onFeedBackSound, soapSound, ArrowMove) read the level's tables;
//   ToolEntry / HandIndication: the chain of numbered steps some levels use.
//
// A level's factory:  static MyLevel* create() { return finishCreate(new (std::nothrow) MyLevel()); }
//                     static engine::Scene* createScene() { return sceneWith(create()); }
#pragma once
#include <vector>

#include "engine/base/FinishCreate.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/base/Vec2.h"
#include "levels/LevelSkeletonParams.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class FiniteTimeAction;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class RingAlertExtra;

class LevelScene : public engine::Layer {
public:
    /// ArrowMove type shared by every level: a bob 10 units down and up, 0.2 s a leg.
    static constexpr int kArrowBob = 2;
    /// Number of files behind a "fW_%d.plist" style random particle.
    static constexpr int kFireworkFiles = 5;

    /// The set-up frame; false only when the engine layer's own set-up fails.
    bool init() override;

    // --- level menu -------------------------------------------------------------------------
    void addMenuItem();
    void onMenu(engine::Ref* sender);
    /// End of the Menu button's pulse: its buttons take touches again.
    void enableMenu();
    void onSound(engine::Ref* sender);
    void onHome(engine::Ref* sender);
    void onMoreGame(engine::Ref* sender);
    /// Applies the "isSound" setting to music, effects and the Sound button (set-up).
    void SoundChecking();

    // --- input gate and the pop-up signal -----------------------------------------------------
    /// Turns the level's touch listener and its menu on or off together. A level's own
    /// "on" is held back (touches and menu stay off) while a pop-up that the scene opened
    /// (story, exit prompt, more-games grid, level complete) is up, and once the level's
    /// completion has begun; a pop-up's closed signal turns them on again, unless the level
    /// complete pop-up is up or completion has begun.
    void TouchStatus(bool on);
    /// Marks the moment the level's completion begins: from then on the level's own
    /// "touches on" is ignored. Opening the level-complete pop-up or the next scene marks it too.
    void beginCompletion();
    bool isCompletionBegun() const { return completionBegun_; }
    /// True while the exit prompt or the level-complete pop-up opened by the scene is up.
    bool isGatingPopupOpen() const { return exitPromptOpen_ || levelCompleteOpen_; }
    /// Every frame: consumes a pop-up's closed signal (touches on; the first one starts the level).
    void checkSchedule(float dt);

    // --- numbered operations ----------------------------------------------------------------
    /// Hand-overs: the story intro, the level-complete pop-up or the next scene, by the level's numbers.
    void Next_Wait(int n);
    /// The level's own numbered steps (run from call-back actions).
    virtual void DelayTask(int n) {}
    /// Plays effect n of the level's table; 99 stops all effects where the level says so.
    void DelaySound(int n);
    /// Particle n of the level's table at pos (parent's space) inside parent, with its sound.
    void DelayParticle(int n, engine::Node* parent, const engine::Vec2& pos);
    /// A random praise clip.
    void onFeedBackSound();
    /// Throttled effect n: soundBusy is 1 until the entry's busy time has passed.
    void soapSound(int n);
    void changeSoundVarValue();
    /// Shows the hand at pos, turned by rotation degrees, and loops the gesture of the type
    /// (a type the level lacks leaves the hand shown and still).
    void ArrowMove(engine::Sprite* hand, const engine::Vec2& pos, int rotation, int type);

    // --- step pattern -------------------------------------------------------------------------
    /// Next step: counters to 0, toolStep + 1, then setUpStep(toolStep).
    void ToolEntry();
    /// Touches back on after the hand-indication delay; showStepHint(toolStep).
    void HandIndication();

    // --- state, for the level's tests -------------------------------------------------------
    bool isMenuOpen() const { return menuOpen; }
    bool hasStarted() const { return started; }
    bool isTouchEnabled() const;
    int getSoundBusy() const { return soundBusy; }
    int getToolStep() const { return toolStep; }
    engine::Menu* getLevelMenu() const { return levelMenu; }
    engine::MenuItemImage* getMenuButton() const { return menuButton; }
    engine::MenuItemImage* getHomeButton() const { return homeButton; }
    engine::MenuItemImage* getSoundButton() const { return soundButton; }
    engine::MenuItemImage* getMoreButton() const { return moreButton; }
    const LevelSkeletonParams& getSkeletonParams() const { return params_; }

protected:
    explicit LevelScene(LevelSkeletonParams params);

    /// Runs set-up on a freshly allocated level: autoreleased on success, deleted and null on failure.
    template <typename T>
    static T* finishCreate(T* layer) {
        return engine::finishCreate(layer);
    }
    /// A new scene holding the layer; null when there is no layer.
    static engine::Scene* sceneWith(engine::Layer* layer);

    // --- what a level fills in ----------------------------------------------------------------
    /// The level's content and intro, in the level's own order (the set-up extras).
    virtual void buildLevel() = 0;
    /// What the first pop-up-closed signal starts.
    virtual void startFirstTask() {}
    /// Runs at the end of every checkSchedule, for levels that keep something up to date each frame.
    virtual void everyFrame() {}
    /// Touch handlers, called while touches are on.
    virtual void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    /// Any key release is Back: the exit prompt, while the menu is enabled.
    virtual void onKeyReleased(engine::KeyCode code, engine::Event* event);
    /// Extra conditions on the Menu button, the more-games button and Back (all true by default).
    virtual bool allowsMenu() const { return true; }
    virtual bool allowsMoreGames() const { return true; }
    virtual bool allowsBack() const { return true; }
    /// Step pattern: set up step `step` (ToolEntry) and show its hint and target (HandIndication).
    virtual void setUpStep(int step) {}
    virtual void showStepHint(int step) {}
    /// Whether this HandIndication gives the touches back after its delay; a level says no
    /// where the step it arms hands straight over to the next one with the touches off.
    virtual bool handIndicationGivesTouches(int step) const { return true; }
    /// Adds the more-games grid pop-up to the layer; null when it cannot open.
    virtual engine::Node* addMoreGamesGrid();

    // --- helpers for levels ----------------------------------------------------------------------
    /// Design point to layer point: (x * scaleX, y * scaleY).
    engine::Vec2 design(float x, float y) const { return {x * scaleX, y * scaleY}; }
    /// Stores the first touch of the event in touchPoint (layer space); false for an empty event.
    bool readTouch(const std::vector<engine::Touch*>& touches);
    void openStoryIntro();
    /// Touches off, then the multi-mode pop-up in that mode; until it closes no level step
    /// turns the touches on. Null when it could not open.
    RingAlertExtra* openPopup(int mode);
    void openLevelComplete();
    /// Fades (0.25 s) to the level's next scene; nothing when the level has none.
    void openNextScene();
    /// Plays an effect once (pitch 1, pan 0, gain 1).
    static void playEffect(const char* file, bool loop = false);
    static void click();

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float minScale = 1.0f;
    engine::Size visibleSize;
    bool menuOpen = false;
    bool started = false;
    int soundBusy = 0;
    /// First touch of the latest touch event, in the layer.
    engine::Vec2 touchPoint;
    /// Step pattern counters.
    int toolStep = 0;
    int stepCount = 0;
    int secondCount = 0;

    engine::EventListenerTouchAllAtOnce* touchListener = nullptr;
    engine::Menu* levelMenu = nullptr;
    engine::MenuItemImage* menuButton = nullptr;
    engine::MenuItemImage* homeButton = nullptr;
    engine::MenuItemImage* soundButton = nullptr;
    engine::MenuItemImage* moreButton = nullptr;

private:
    /// Touches off and the grid's mode set, then the grid; when it cannot open, both are undone.
    void openMoreGamesGrid();
    const LevelSkeletonParams::ArrowGesture* findGesture(int type) const;
    /// One leg of a hint gesture whose start point is `from`.
    engine::FiniteTimeAction* arrowLeg(const LevelSkeletonParams::ArrowLeg& leg, const engine::Vec2& from) const;

    /// Sets the listener and the menu without the gate (set-up and the closed signal).
    void applyTouches(bool on);

    const LevelSkeletonParams params_;
    engine::EventListenerKeyboard* keyListener_ = nullptr;
    bool exitPromptOpen_ = false;
    bool levelCompleteOpen_ = false;
    /// The story intro or the more-games grid is up: a delayed step must not turn touches on beneath it.
    bool otherPopupOpen_ = false;
    bool completionBegun_ = false;
};
