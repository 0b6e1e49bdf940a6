/*
 * Provides the common frame of a level: the menu row, the touch gate, the pop-ups, and the sounds,
 * particles and hand hints looked up by number in the level's parameter tables. init builds the
 * level with touches off, and checkSchedule then polls RingIndex; the first closing signal opens
 * the gate and starts the first task. Later pop-ups shut the gate and the same signal opens it
 * again, unless the level is completing. Steps that want touches back go through TouchStatus,
 * which can refuse, while applyTouches sets the gate unconditionally.
 */
#include "levels/LevelScene.h"

#include <cstdio>
#include <string>
#include <utility>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/DesignScale.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/SoundSetting.h"
#include "engine/services/AudioEngine.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/base/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/actions/MoveTo.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/actions/Place.h"
#include "engine/base/Random.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"
#include "engine/scene/TransitionFade.h"
#include "popups/MyAds.h"
#include "popups/RingAlertExtra.h"
#include "popups/RingAlert_MoreGame.h"

using engine::CallFunc;
using engine::MoveTo;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

// Menu, Sound and Home share this x while the row is closed.
constexpr float kMenuX = 68.0f;
constexpr float kMoreGamesX = 956.0f;
constexpr float kSlideSeconds = 0.2f;
constexpr float kPulseSeconds = 0.1f;
constexpr float kSoundPulseSeconds = 0.2f;
/// Fade into the next scene of a multi-scene level.
constexpr float kNextSceneFade = 0.25f;
/// Depth and tag of the more-games grid pop-up.
constexpr int kMoreGamesDepth = 101;
constexpr int kMoreGamesTag = 1001;

constexpr const char* kClick = "playSound.mp3";
constexpr const char* kMusic = "background music.mp3";

// The shared hint gesture: down 10, back, up 10, 0.2 s each, starting from the hand's point.
const LevelSkeletonParams::ArrowGesture kBob{
    LevelScene::kArrowBob, {{Vec2(0, -10), 0.2f}, {Vec2(0, 0), 0.2f}, {Vec2(0, 10), 0.2f}}};

engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }

// Returns the first entry with the number, so a later duplicate is never reached. The pointer
// refers into the table and holds only while the table is unchanged. Callers treat null as nothing
// to do.
template <typename Entry>
const Entry* findEntry(const std::vector<Entry>& table, int number) {
    for (const Entry& e : table)
        if (e.number == number) return &e;
    return nullptr;
}

}  // namespace

LevelScene::LevelScene(LevelSkeletonParams params) : params_(std::move(params)) {
    visibleSize = engine::Director::getInstance()->getVisibleSize();
}

engine::Scene* LevelScene::sceneWith(engine::Layer* layer) { return engine::Scene::createWith(layer); }

// --- set-up frame ------------------------------------------------------------------------------

bool LevelScene::init() {
    if (!engine::Layer::init()) return false;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();

    touchListener = engine::EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const auto& t, engine::Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const auto& t, engine::Event* e) { onTouchesEnded(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);

    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);

    // The scales must be known before buildLevel, since menu items and hand hints are sized or
    // offset by them.
    DesignScale::of(visibleSize).into(scaleX, scaleY, minScale);

    buildLevel();

    schedule([this](float dt) { checkSchedule(dt); }, "checkSchedule");
    // Comes after buildLevel so that a menu made there is switched off too. The first closing
    // signal switches both on.
    applyTouches(false);

    keyListener_ = engine::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener_, this);
    return true;
}

// --- level menu ----------------------------------------------------------------------------------

void LevelScene::addMenuItem() {
    const float y = params_.menuRowY;
    auto makeItem = [this, y](const char* file, float x, engine::MenuItem::Callback cb) {
        engine::MenuItemImage* item = engine::MenuItemImage::create(file, file, std::move(cb));
        item->setScale(minScale);
        item->setPosition(design(x, y));
        return item;
    };
    menuButton = makeItem("BT_Menu.png", kMenuX, [this](engine::Ref* s) { onMenu(s); });
    soundButton = makeItem("BT_Sound.png", kMenuX, [this](engine::Ref* s) { onSound(s); });
    homeButton = makeItem("BT_Home.png", kMenuX, [this](engine::Ref* s) { onHome(s); });
    moreButton = makeItem("BT_Level_MoreApps.png", kMoreGamesX, [this](engine::Ref* s) { onMoreGame(s); });
    // Home and Sound stay hidden under Menu until onMenu slides them out.
    soundButton->setVisible(false);
    homeButton->setVisible(false);

    // Menu last, so it is drawn over Home and Sound resting under it.
    levelMenu = engine::Menu::create(soundButton, homeButton, moreButton, menuButton);
    // With the menu at the origin, the item positions computed above are also positions in the
    // layer.
    levelMenu->setPosition(Vec2::ZERO);
    addChild(levelMenu, params_.menuDepth);
}

void LevelScene::onMenu(engine::Ref*) {
    if (!allowsMenu() || !menuButton) return;
    click();
    const float y = params_.menuRowY;
    if (!menuOpen) {
        // When opening, Show runs before the move so that the slide is seen; when closing, Hide
        // runs after it for the same reason.
        homeButton->runAction(
            Sequence::create(engine::Show::create(), MoveTo::create(kSlideSeconds, design(params_.homeSlideX, y))));
        soundButton->runAction(
            Sequence::create(engine::Show::create(), MoveTo::create(kSlideSeconds, design(params_.soundSlideX, y))));
    } else {
        homeButton->runAction(Sequence::create(MoveTo::create(kSlideSeconds, design(kMenuX, y)), engine::Hide::create()));
        soundButton->runAction(
            Sequence::create(MoveTo::create(kSlideSeconds, design(kMenuX, y)), engine::Hide::create()));
    }
    // The three buttons are disabled during the slide, so a second tap cannot start the opposite
    // one halfway.
    homeButton->setEnabled(false);
    soundButton->setEnabled(false);
    menuButton->setEnabled(false);
    // The two pulses of 0.1 s add up to the 0.2 s slide, so enableMenu runs as the buttons arrive.
    menuButton->runAction(Sequence::create(ScaleTo::create(kPulseSeconds, 1.05f * minScale),
                                           ScaleTo::create(kPulseSeconds, minScale),
                                           CallFunc::create([this] { enableMenu(); })));
    // Flipped at once, not at the end of the slide; the branch above has already used the old
    // value.
    menuOpen = !menuOpen;
}

void LevelScene::enableMenu() {
    // Home and Sound are switched together in onMenu, so the state of Sound stands for both.
    if (soundButton && !soundButton->isEnabled()) {
        homeButton->setEnabled(true);
        soundButton->setEnabled(true);
    }
    if (menuButton) menuButton->setEnabled(true);
}

void LevelScene::onSound(engine::Ref*) {
    soundButton->runAction(Sequence::create(ScaleTo::create(kSoundPulseSeconds, 0.9f * minScale),
                                            ScaleTo::create(kSoundPulseSeconds, minScale)));
    click();
    if (SoundSetting::isOn()) {
        audio()->pauseBackgroundMusic();
        audio()->setEffectsVolume(0.0f);
        SoundSetting::showImage(soundButton, false);
        SoundSetting::store(false);
    } else {
        audio()->resumeBackgroundMusic();
        audio()->setEffectsVolume(1.0f);
        // Resuming helps only if there was paused music. If nothing plays after it, as when the
        // level began silent, the track is started from the beginning, looped.
        if (!audio()->isBackgroundMusicPlaying()) audio()->playBackgroundMusic(kMusic, true);
        SoundSetting::showImage(soundButton, true);
        SoundSetting::store(true);
    }
}

void LevelScene::SoundChecking() { SoundSetting::applyAtStart(soundButton); }

void LevelScene::onHome(engine::Ref*) {
    // Stopped before the click, which would otherwise be cut off as well.
    audio()->stopAllEffects();
    click();
    // A second tap on Home while the screen changes must not ask for the level selection again.
    levelMenu->setEnabled(false);
    ScreenManager::onLevelSelect();
}

void LevelScene::onMoreGame(engine::Ref*) {
    if (!allowsMoreGames() || !moreButton) return;
    moreButton->runAction(
        Sequence::create(ScaleTo::create(0.2f, 1.05f * minScale), ScaleTo::create(0.2f, minScale)));
    click();
    // Any value but 1 goes to the store page without a connection check. With 1, a missing
    // connection ends the tap silently, and isLoadMoreGames chooses between the grid and the store
    // page.
    if (isPlayGoogleAccountIndex != 1) {
        AdmobHelper::showMoreApps(AppSettings::kDeveloperStorePage);
        return;
    }
    if (!AdmobHelper::isInternetConnected()) return;
    if (isLoadMoreGames)
        openMoreGamesGrid();
    else
        AdmobHelper::showMoreApps(AppSettings::kDeveloperStorePage);
}

void LevelScene::openMoreGamesGrid() {
    TouchStatus(false);
    AlertIndex_MoreGame = MoreGamesGrid;
    if (addMoreGamesGrid()) {
        // Until the closing signal clears this flag, a delayed TouchStatus(true) is turned into
        // false.
        otherPopupOpen_ = true;
        return;
    }
    // Nothing opened, so nothing will send the closed signal: the level must not stay frozen.
    engine::log("LevelScene: the more-games grid (depth %d, tag %d) could not open", kMoreGamesDepth,
                kMoreGamesTag);
    AlertIndex_MoreGame = 0;
    // otherPopupOpen_ was not set on this path, so the request can succeed, yet it is still
    // refused if the level has begun completing.
    TouchStatus(true);
}

engine::Node* LevelScene::addMoreGamesGrid() {
    // The one place the grid opens from a level; its closing signal turns the
    // touches back on through checkSchedule.
    RingAlert_MoreGame* grid = RingAlert_MoreGame::create();
    if (grid) addChild(grid, kMoreGamesDepth, kMoreGamesTag);
    return grid;
}

void LevelScene::onKeyReleased(engine::KeyCode, engine::Event*) {
    // The key listener is not part of the touch gate, so the menu's enabled state is used as its
    // sign. Back is therefore ignored under a pop-up, and a second press cannot open a second
    // prompt.
    if (!levelMenu || !levelMenu->isEnabled() || !allowsBack()) return;
    click();
    TouchStatus(false);
    exitPromptOpen_ = true;
    RingAlertExtra::openOn(this, ExtraExitPrompt);
}

// --- input gate and pop-ups ----------------------------------------------------------------------

void LevelScene::TouchStatus(bool on) {
    // Delayed steps (a hint's end, a tool's arrival) run whatever happened meanwhile; under
    // an open prompt or after the level has finished they must not give the touches back.
    if (on && (isGatingPopupOpen() || otherPopupOpen_ || completionBegun_)) on = false;
    // A request to close always gets through; only a request to open can be refused.
    applyTouches(on);
}

void LevelScene::applyTouches(bool on) {
    // The listener and the menu are switched together, and other code reads either one as the
    // state of the gate. Each may still be null during set-up.
    if (touchListener) touchListener->setEnabled(on);
    if (levelMenu) levelMenu->setEnabled(on);
}

void LevelScene::beginCompletion() {
    // From here on a TouchStatus(true) from a delayed step closes the gate instead of opening it.
    completionBegun_ = true;
    applyTouches(false);
}

bool LevelScene::isTouchEnabled() const { return touchListener && touchListener->isEnabled(); }

void LevelScene::checkSchedule(float) {
    if (RingIndex == PopupClosedSignal) {
        // Cleared before anything else, so one signal is handled once and a new one raised by
        // startFirstTask is kept for the next tick.
        RingIndex = 0;
        // The signal closes the exit prompt, the story or the more-games grid, whichever
        // was up. A level-complete pop-up still open beneath the prompt, or a completion
        // begun while the prompt was up, keeps the level's touches off.
        exitPromptOpen_ = false;
        otherPopupOpen_ = false;
        applyTouches(!levelCompleteOpen_ && !completionBegun_);
        if (!started) {
            // Set before the call so that the first task is started only once; later signals
            // merely restore the touches.
            started = true;
            startFirstTask();
        }
    }
    // Runs on every tick, also while a pop-up is open or the touches are off.
    everyFrame();
}

bool LevelScene::readTouch(const std::vector<engine::Touch*>& touches) {
    // Only the first touch is used. On false, touchPoint keeps its previous value.
    if (touches.empty() || !touches.front()) return false;
    // The layer covers the screen from the origin, so its space is the world's.
    touchPoint = convertToNodeSpace(touches.front()->getLocation());
    return true;
}

void LevelScene::openStoryIntro() { openPopup(ExtraStoryIntro); }

RingAlertExtra* LevelScene::openPopup(int mode) {
    TouchStatus(false);
    RingAlertExtra* alert = RingAlertExtra::openOn(this, mode);
    // Marks the pop-up as the reason for the closed gate until checkSchedule sees its closing
    // signal.
    if (alert) otherPopupOpen_ = true;
    return alert;
}

void LevelScene::openLevelComplete() {
    beginCompletion();
    // Kept apart from the exit prompt's flag, because closing a prompt above this pop-up must not
    // open the gate.
    levelCompleteOpen_ = true;
    RingAlertExtra::openOn(this, ExtraLevelComplete);
}

void LevelScene::Next_Wait(int n) {
    // Zero is turned away first so that it cannot match a wait number that is itself 0. If two
    // waits share a number, the earlier branch wins.
    if (n == 0) return;
    if (n == params_.storyIntroWait) {
        openStoryIntro();
    } else if (n == params_.levelCompleteWait) {
        openLevelComplete();
    } else if (n == params_.nextSceneWait) {
        openNextScene();
    }
}

void LevelScene::openNextScene() {
    // Without a next scene the method returns before the completion flag is set, so the level
    // plays on.
    if (!params_.nextScene) return;
    // The hand-over leaves the touches as they are, but no later step turns them on.
    completionBegun_ = true;
    engine::Scene* next = params_.nextScene();
    if (!next) {
        engine::log("LevelScene: the next scene could not be made");
        return;
    }
    engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kNextSceneFade, next));
}

// --- numbered operations -----------------------------------------------------------------------

void LevelScene::playEffect(const char* file, bool loop) { audio()->playEffect(file, loop, 1.0f, 0.0f, 1.0f); }

void LevelScene::click() { playEffect(kClick); }

void LevelScene::DelaySound(int n) {
    // 99 means stop all effects only when the level asks for it; otherwise it is looked up like
    // any other number.
    if (n == 99 && params_.soundStop99) {
        audio()->stopAllEffects();
        return;
    }
    const LevelSkeletonParams::Effect* e = findEntry(params_.effects, n);
    if (!e) return;
    playEffect(e->file, e->loop);
    // The follow-up task is requested as soon as the sound starts, not when it ends; 0 means there
    // is none.
    if (e->thenDelayTask) DelayTask(e->thenDelayTask);
}

void LevelScene::DelayParticle(int n, engine::Node* parent, const Vec2& pos) {
    const LevelSkeletonParams::Particle* p = findEntry(params_.particles, n);
    if (!p || !parent) return;
    playEffect(p->sound);
    std::string file = p->file;
    // With randomFiles at 3, a name such as "star%d.plist" becomes star0, star1 or star2. The test
    // for a positive count also keeps the remainder below from dividing by zero, and a name over
    // 63 characters would be cut by the buffer.
    if (p->randomFiles > 0 && file.find("%d") != std::string::npos) {
        char name[64];
        std::snprintf(name, sizeof name, p->file, static_cast<int>(engine::random32() % p->randomFiles));
        file = name;
    }
    engine::ParticleSystemQuad* particle = engine::ParticleSystemQuad::create(file);
    // The position is in the parent's space, since the particle becomes its child.
    particle->setPosition(pos);
    parent->addChild(particle);
    if (p->globalDepth1) particle->setGlobalZOrder(1.0f);
    if (p->thenPraise) onFeedBackSound();
}

void LevelScene::onFeedBackSound() {
    if (params_.praiseModulus <= 0) return;
    // A modulus above the number of clips makes praise occasional: with 5 and three clips, results
    // 3 and 4 stay silent, so about two calls in five play nothing. A modulus of 0 or less has
    // already returned, which avoids a division by zero.
    const size_t k = engine::random32() % static_cast<uint32_t>(params_.praiseModulus);
    if (k < params_.praiseClips.size()) playEffect(params_.praiseClips[k]);
}

void LevelScene::soapSound(int n) {
    const LevelSkeletonParams::ThrottledEffect* e = findEntry(params_.throttledEffects, n);
    if (!e) return;
    // This method only raises the flag for busySeconds; holding back repeated sounds is up to the
    // code that reads soundBusy before calling.
    soundBusy = 1;
    playEffect(e->file);
    scheduleOnce([this](float) { changeSoundVarValue(); }, e->busySeconds, "changeSoundVarValue");
}

void LevelScene::changeSoundVarValue() { soundBusy = 0; }

const LevelSkeletonParams::ArrowGesture* LevelScene::findGesture(int type) const {
    // The shared bob is matched first, so a level's own gesture with the same type would never be
    // used.
    if (type == kArrowBob) return &kBob;
    for (const LevelSkeletonParams::ArrowGesture& g : params_.arrowGestures)
        if (g.type == type) return &g;
    return nullptr;
}

void LevelScene::ArrowMove(engine::Sprite* hand, const Vec2& pos, int rotation, int type) {
    if (!hand) return;
    hand->setVisible(true);
    // Gestures repeat forever, so the previous one must be stopped or both would move the hand.
    hand->stopAllActions();
    hand->setPosition(pos);
    hand->setRotation(static_cast<float>(rotation));
    const LevelSkeletonParams::ArrowGesture* gesture = findGesture(type);
    // For an unknown type or a gesture without legs the hand stays visible and still at the given
    // point.
    if (!gesture || gesture->legs.empty()) return;
    // A fade stopped partway leaves the hand translucent, so gestures that need it start from full
    // opacity.
    if (gesture->opaqueStart) hand->setOpacity(255);
    std::vector<engine::FiniteTimeAction*> legs;
    for (const LevelSkeletonParams::ArrowLeg& leg : gesture->legs) legs.push_back(arrowLeg(leg, pos));
    // Repeating does not return the hand to its start first. The bob ends 10 above the point, so
    // from the second round its first leg covers 20 units down in the same 0.2 s.
    hand->runAction(engine::RepeatForever::create(Sequence::create(legs)));
}

engine::FiniteTimeAction* LevelScene::arrowLeg(const LevelSkeletonParams::ArrowLeg& leg, const Vec2& from) const {
    using Kind = LevelSkeletonParams::ArrowLeg::Kind;
    // Every leg is measured from the hand's starting point, not from the previous leg. From (100,
    // 200) an offset of (0, -10) leads to (100, 190), and a following (0, 0) leads back. A
    // minOffset of (20, 0) at a minScale of 0.5 adds 10 to x, while screenOffset is scaled
    // separately on each axis.
    const Vec2 to = from + leg.offset + leg.minOffset * minScale +
                    Vec2(leg.screenOffset.x * scaleX, leg.screenOffset.y * scaleY);
    switch (leg.kind) {
        case Kind::Place: return engine::Place::create(to);
        case Kind::FadeTo: return engine::FadeTo::create(leg.seconds, leg.opacity);
        case Kind::Delay: return engine::DelayTime::create(leg.seconds);
        case Kind::MoveTo: break;
    }
    return MoveTo::create(leg.seconds, to);
}

// --- step pattern --------------------------------------------------------------------------------

void LevelScene::ToolEntry() {
    // The counters are cleared and the step number raised before setUpStep, so the new step starts
    // from zero: with toolStep at 2, step 3 is set up.
    stepCount = 0;
    secondCount = 0;
    ++toolStep;
    setUpStep(toolStep);
}

void LevelScene::HandIndication() {
    // The hint appears at once, but the touches return only after the delay, and through
    // TouchStatus, so a pop-up opened in the meantime keeps them off. Steps that answer false here
    // must open the gate in another way.
    if (handIndicationGivesTouches(toolStep))
        runAction(Sequence::create(engine::DelayTime::create(params_.handIndicationDelay),
                                   CallFunc::create([this] { TouchStatus(true); })));
    showStepHint(toolStep);
}
