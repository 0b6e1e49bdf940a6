/*
 * Shows the level map and turns taps on it into the next screen. A sideways scroll view holds the
 * town picture, the level buttons are children of that picture, and the menu sits above it without
 * scrolling. A tap goes through onLevel() to openLevel() or showLockedNote(), and the chosen level
 * travels on in the globals loadingScreenTag and LevelNumber. Touches can be off in two ways:
 * after TouchStatus(false) a pop-up's closed signal turns them on again in checkSchedule(), while
 * holdTouches() also sets touchesHeld_, which makes that signal have no effect until
 * releaseTouches().
 */
#include "screens/LevelSelect.h"

#include <cstdio>
#include <new>
#include <string>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/DesignScale.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "app/SoundSetting.h"
#include "engine/services/AudioEngine.h"
#include "engine/base/FinishCreate.h"
#include "engine/ui/Button.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/actions/Hide.h"
#include "engine/base/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/actions/MoveTo.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"
#include "engine/services/UserDefault.h"
#include "popups/MyAds.h"
#include "popups/RingAlertExtra.h"
#include "popups/RingAlert_MoreGame.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

// The town picture is wider than the screen: 1768 pixels across, scrolled sideways.
constexpr float kMapWidth = 1768.0f;
constexpr float kMapHeight = 769.0f;

// Level buttons, in the background's pixels, by level.
constexpr Vec2 kLevelPlaces[LevelSelect::kLevelCount] = {
    {209, 235}, {344, 500}, {720, 275}, {885, 696}, {1331, 645}, {1513, 378}, {1358, 115},
};
// Pressing a level barely grows it: the sparkle is the feedback.
constexpr float kLevelZoom = 0.001f;

// The menu column at the top left; Home and Sound slide out to its right.
constexpr float kMenuX = 68.0f;
constexpr float kMenuY = 710.0f;
// The row Home and Sound slide along. They are built at kMenuY, so the first opening also lowers
// them from 710 to 705, and closing brings them back to 705.
constexpr float kMenuSlideY = 705.0f;
constexpr float kHomeSlide = 100.0f;
constexpr float kSoundSlide = 200.0f;
constexpr float kMoreGamesX = 956.0f;

constexpr const char* kSoundOnImage = "BT_Sound.png";
constexpr const char* kMusic = "background music.mp3";
constexpr const char* kClick = "playSound.mp3";

// The pattern must take exactly one int. snprintf cuts a result longer than 47 characters instead
// of overrunning key; the longest pattern here, "BT_selection_%d_1.png", gives 20 characters for
// one digit.
std::string formatted(const char* pattern, int n) {
    char key[48];
    std::snprintf(key, sizeof key, pattern, n);
    return key;
}

void playEffect(const char* file) { engine::AudioEngine::getInstance()->playEffect(file); }

void click() { playEffect(kClick); }

engine::UserDefault* settings() { return engine::UserDefault::getInstance(); }

}  // namespace

// --- factory ------------------------------------------------------------------------------

engine::Scene* LevelSelect::createScene() { return engine::Scene::createWith(create()); }

LevelSelect* LevelSelect::create() { return engine::finishCreate(new (std::nothrow) LevelSelect()); }

bool LevelSelect::init() {
    if (!engine::Layer::init()) return false;
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();

    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);
    // The host gets an interstitial ready on every visit to the map.
    AdmobHelper::loadAdmob();

    DesignScale::of(visibleSize).into(scaleX, scaleY, minScale);

    if (!addScrollView()) return false;
    // build() calls back into addLevelButtons() partway through, and both put their nodes on
    // background_, so addScrollView() has to succeed first.
    decorations_.build(background_, [this] { addLevelButtons(); });

    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const auto& t, engine::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const auto& t, engine::Event* e) { onTouchesEnded(t, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);

    addSprites();
    addMenuItem();
    SoundChecking();

    schedule([this](float) { checkSchedule(); }, "checkSchedule");

    // The count goes up once per finished hint, so stored values 0 to 9 run it and 10 stops it.
    // This must follow the touch listener and the menu: TouchStatus() skips parts that are still
    // null, and a hint started earlier would leave them switched on.
    if (settings()->getIntegerForKey("isScrollTime") <= kLastHintVisit) startScrollHint();

    keyListener_ = engine::EventListenerKeyboard::create();
    keyListener_->onKeyReleased = [this](engine::KeyCode code, engine::Event* e) { onKeyReleased(code, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener_, this);
    return true;
}

// --- building -------------------------------------------------------------------------------

bool LevelSelect::addScrollView() {
    scrollView_ = engine::ScrollView::create();
    if (!scrollView_) return false;
    scrollView_->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    scrollView_->setPosition(Vec2(0, 0));
    scrollView_->setTouchEnabled(true);
    scrollView_->setContentSize(engine::Size(1024.0f * scaleX, 768.0f * scaleY));
    scrollView_->setBounceEnabled(false);
    // The width follows minScale because the picture is scaled by it. With scales of 1.5 the inner
    // width is 1768 * 1.5 = 2652 against a window of 1024 * 1.5 = 1536, which leaves 1116 to
    // scroll.
    scrollView_->setInnerContainerSize(engine::Size(kMapWidth * minScale, kMapHeight * scaleY));
    scrollView_->setScrollBarEnabled(false);
    addChild(scrollView_, 0);

    // Everything on the map is a child of this picture, in its own pixels.
    background_ = engine::Sprite::create("selection_bg.png");
    if (!background_) return false;
    background_->setAnchorPoint(Vec2(0.0f, 0.5f));
    background_->setPosition(Vec2(0.0f, 384.0f * scaleY));
    background_->setScale(minScale);
    scrollView_->addChild(background_, 0, kBackgroundTag);
    return true;
}

void LevelSelect::addLevelButtons() {
    for (int n = 1; n <= kLevelCount; ++n) {
        engine::Button* button = engine::Button::create(formatted("BT_selection_%d.png", n));
        if (!button) continue;
        button->setZoomScale(kLevelZoom);
        // A locked level only looks locked: it still answers a tap with its note.
        if (!isLevelOpen(n)) {
            const std::string locked = formatted("BT_selection_%d_1.png", n);
            button->loadTextures(locked, locked);
        }
        button->setPosition(kLevelPlaces[n - 1]);
        button->addClickEventListener([this](engine::Ref* sender) { onLevel(sender); });
        // The tag is the level number, counted from 1, and onLevel() reads it back to learn which
        // button was tapped. The array slot is n - 1.
        background_->addChild(button, 0, n);
        levelButtons_[n - 1] = button;
    }
}

void LevelSelect::addSprites() {}

void LevelSelect::addMenuItem() {
    // Makes one menu item with the same file for both of its pictures, and binds the member
    // function so that a tap runs it on this map. Menu, Sound and Home share kMenuX, so the last
    // two start on the Menu button's spot and are hidden below.
    auto item = [this](const char* file, float x, void (LevelSelect::*handler)(engine::Ref*)) {
        auto* it = engine::MenuItemImage::create(file, file, [this, handler](engine::Ref* s) { (this->*handler)(s); });
        it->setPosition(design(x, kMenuY));
        it->setScale(minScale);
        return it;
    };
    menuItem_ = item("BT_Menu.png", kMenuX, &LevelSelect::onMenu);
    soundItem_ = item(kSoundOnImage, kMenuX, &LevelSelect::onSound);
    homeItem_ = item("BT_Home.png", kMenuX, &LevelSelect::onHome);
    moreGamesItem_ = item("BT_Level_MoreApps.png", kMoreGamesX, &LevelSelect::onMoreGame);
    soundItem_->setVisible(false);
    homeItem_->setVisible(false);

    menu_ = engine::Menu::create(soundItem_, homeItem_, moreGamesItem_, menuItem_);
    menu_->setPosition(Vec2(0, 0));
    addChild(menu_, kMenuDepth);
}

// --- the scroll hint ------------------------------------------------------------------------

void LevelSelect::startScrollHint() {
    // The scroll view is held too, so a drag cannot interfere with the automatic scroll. Touches
    // come back 2.0 + 1.25 = 3.25 seconds after this point, by way of CallIntertial().
    holdTouches();
    scrollView_->scrollToRight(kHintOutSeconds, false);
    scheduleOnce([this](float) { CallIntertial(); }, kHintOutSeconds, "CallIntertial");
}

void LevelSelect::CallIntertial() {
    // A visit counts once the hint has really been seen to its far end.
    settings()->setIntegerForKey("isScrollTime", settings()->getIntegerForKey("isScrollTime") + 1);
    scrollView_->scrollToLeft(kHintBackSeconds, false);
    // The wait is shorter than the scroll back, 1.25 against 1.5 seconds, so the map takes taps
    // again in the last quarter second of the movement.
    runAction(Sequence::create(DelayTime::create(kHintTouchesBackAfter), CallFunc::create([this] { releaseTouches(); })));
}

// --- levels -----------------------------------------------------------------------------------

bool LevelSelect::isLevelOpen(int n) {
    // Level 3, for example, is open once "Played_Level_2" is true. Level 1 needs no key, and
    // numbers outside 1 to 7 count as closed before a key is built from them.
    if (n < 1 || n > kLevelCount) return false;
    return n == 1 || settings()->getBoolForKey(formatted("Played_Level_%d", n - 1));
}

engine::Button* LevelSelect::getLevelButton(int n) const {
    return n >= 1 && n <= kLevelCount ? levelButtons_[n - 1] : nullptr;
}

void LevelSelect::onLevel(engine::Ref* sender) {
    // A null sender, or one that is not a Node, gives n = 0, which the range check below turns
    // away along with foreign tags such as kBackgroundTag.
    auto* button = dynamic_cast<engine::Node*>(sender);
    const int n = button ? button->getTag() : 0;
    if (n < 1 || n > kLevelCount) {
        engine::log("LevelSelect: a tap from something that is not a level button (tag %d)", n);
        return;
    }
    if (isLevelOpen(n))
        openLevel(n);
    else
        showLockedNote();
}

// Expects n between 1 and 7 with its button present; onLevel() has checked the range, and the tap
// came from that button. Both globals are set before the delay, so they are ready when Next_Wait()
// opens the loading screen.
void LevelSelect::openLevel(int n) {
    playEffect("particle.mp3");
    loadingScreenTag = n;
    LevelNumber = n;
    engine::Button* button = levelButtons_[n - 1];
    sparkle_ = engine::ParticleSystemQuad::create("cloth_stars.plist");
    if (sparkle_) {
        const engine::Size size = button->getContentSize();
        sparkle_->setPosition(Vec2(size.width / 2, size.height / 2));
        button->addChild(sparkle_);
    }
    // Touches stay off from here on, so a second tap cannot open a second loading screen.
    holdTouches();
    runAction(Sequence::create(DelayTime::create(kLoadingDelay), CallFunc::create([this] { Next_Wait(0); })));
}

// Plays the locked note over a dimmed screen. The layer lies at depth 15, above the menu at 10,
// and owns both pictures, so removing it clears them together.
void LevelSelect::showLockedNote() {
    playEffect("popup_story_open.mp3");
    auto* layer = engine::Layer::create();
    addChild(layer, kNoteDepth);

    auto* dim = engine::Sprite::create("black_screen.png");
    dim->setPosition(design(512, 384));
    dim->setScale(scaleX, scaleY);
    dim->setOpacity(180);
    layer->addChild(dim);

    auto* note = engine::Sprite::create("clear_previous_note.png");
    note->setPosition(design(512, 384));
    note->setScale(0.0f);
    layer->addChild(note);

    holdTouches();
    // These steps last 0.5 + 0.3 + 0.3 + 1.75 + 0.5 = 3.35 seconds, the same as kNoteSeconds.
    // Change both together, or the layer goes before the note has shrunk or lingers after it.
    note->runAction(Sequence::create(ScaleTo::create(0.5f, 1.1f * minScale), ScaleTo::create(0.3f, 0.9f * minScale),
                                     ScaleTo::create(0.3f, minScale), DelayTime::create(1.75f),
                                     ScaleTo::create(0.5f, 0.0f)));
    // RemoveSelf comes last because it takes away the layer running this sequence; the touches
    // have to be released before that.
    layer->runAction(Sequence::create(DelayTime::create(kNoteSeconds), CallFunc::create([this] { releaseTouches(); }),
                                      engine::RemoveSelf::create()));
}

void LevelSelect::Next_Wait(int) {
    RingAlertExtra::openOn(this, ExtraLoadingScreen);
}

// --- menu -------------------------------------------------------------------------------------

void LevelSelect::onMenu(engine::Ref*) {
    click();
    const Vec2 rest = Vec2(kMenuX * scaleX, kMenuSlideY * scaleY);
    // Show comes before the move out and Hide after the move back, so the slide is seen in both
    // directions.
    if (!menuOpen_) {
        homeItem_->runAction(Sequence::create(engine::Show::create(),
                                              engine::MoveTo::create(0.2f, rest + Vec2(kHomeSlide * minScale, 0))));
        soundItem_->runAction(Sequence::create(engine::Show::create(),
                                               engine::MoveTo::create(0.2f, rest + Vec2(kSoundSlide * minScale, 0))));
    } else {
        homeItem_->runAction(Sequence::create(engine::MoveTo::create(0.2f, rest), engine::Hide::create()));
        soundItem_->runAction(Sequence::create(engine::MoveTo::create(0.2f, rest), engine::Hide::create()));
    }
    // The slide takes 0.2 seconds and so does the pulse, 0.1 + 0.1, so enableMenu() runs as the
    // items arrive. Until then no second tap can start a slide the other way.
    homeItem_->setEnabled(false);
    soundItem_->setEnabled(false);
    menuItem_->setEnabled(false);
    menuItem_->runAction(Sequence::create(ScaleTo::create(0.1f, 1.05f * minScale), ScaleTo::create(0.1f, minScale),
                                          CallFunc::create([this] { enableMenu(); })));
    menuOpen_ = !menuOpen_;
}

void LevelSelect::enableMenu() {
    if (!soundItem_->isEnabled()) {
        homeItem_->setEnabled(true);
        soundItem_->setEnabled(true);
    }
    menuItem_->setEnabled(true);
}

void LevelSelect::onSound(engine::Ref*) {
    soundItem_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.9f * minScale), ScaleTo::create(0.2f, minScale)));
    click();
    toggleSound();
}

void LevelSelect::toggleSound() {
    auto* audio = engine::AudioEngine::getInstance();
    const bool on = !SoundSetting::isOn();
    if (on) {
        audio->playBackgroundMusic(kMusic, true);
        audio->setEffectsVolume(1.0f);
    } else {
        audio->pauseBackgroundMusic();
        audio->setEffectsVolume(0.0f);
    }
    SoundSetting::showImage(soundItem_, on);
    SoundSetting::store(on);
}

void LevelSelect::SoundChecking() { SoundSetting::applyAtStart(soundItem_); }

void LevelSelect::onHome(engine::Ref*) {
    // As Back: the map is being left, so nothing on it takes another tap.
    holdTouches();
    // Has to come before click(), or it would cut off the click as well.
    engine::AudioEngine::getInstance()->stopAllEffects();
    click();
    ScreenManager::onSplash();
}

void LevelSelect::onMoreGame(engine::Ref*) {
    moreGamesItem_->runAction(
        Sequence::create(ScaleTo::create(0.2f, 1.05f * minScale), ScaleTo::create(0.2f, minScale)));
    click();
    // With this index at 1, a tap without a connection ends here and opens nothing, and the grid
    // opens if isLoadMoreGames is set. In the remaining cases control falls through to the store
    // page below.
    if (isPlayGoogleAccountIndex == 1) {
        if (!AdmobHelper::isInternetConnected()) return;
        if (isLoadMoreGames) {
            // Uses TouchStatus() rather than holdTouches(), since the grid's closed signal is
            // meant to turn the map on again.
            TouchStatus(false);
            AlertIndex_MoreGame = MoreGamesGrid;
            if (!openMoreGamesGrid()) {
                // Nothing opened, so nothing will report closing: the map must not stay frozen.
                engine::log("LevelSelect: the more-games grid could not open");
                AlertIndex_MoreGame = 0;
                TouchStatus(true);
            }
            return;
        }
    }
    AdmobHelper::showMoreApps(AppSettings::kDeveloperStorePage);
}

engine::Node* LevelSelect::openMoreGamesGrid() {
    // Its closing signal gives the touches back through checkSchedule.
    RingAlert_MoreGame* grid = RingAlert_MoreGame::create();
    if (grid) addChild(grid, kMoreGamesDepth, kMoreGamesTag);
    return grid;
}

// --- input ------------------------------------------------------------------------------------

void LevelSelect::TouchStatus(bool on) {
    // The keyboard listener is left alone; onKeyReleased() looks at the menu's state instead. Null
    // parts are skipped, which allows calls while the map is still being built.
    if (touchListener_) touchListener_->setEnabled(on);
    if (menu_) menu_->setEnabled(on);
    if (scrollView_) {
        scrollView_->setEnabled(on);
        scrollView_->setTouchEnabled(on);
    }
}

bool LevelSelect::isTouchEnabled() const { return touchListener_ && touchListener_->isEnabled(); }

void LevelSelect::holdTouches() {
    touchesHeld_ = true;
    TouchStatus(false);
}

void LevelSelect::releaseTouches() {
    touchesHeld_ = false;
    TouchStatus(true);
}

void LevelSelect::checkSchedule() {
    if (RingIndex == PopupClosedSignal) {
        // Cleared even when the touches stay held, so an old signal is not acted on once the hold
        // is over.
        RingIndex = 0;
        // A signal from elsewhere (the in-level exit prompt's Not now lands here during
        // the fade) must not cut the hint or the note short, nor wake a map being left.
        if (!touchesHeld_) TouchStatus(true);
    }
}

void LevelSelect::onKeyReleased(engine::KeyCode, engine::Event*) {
    // Any key is Back; it counts only while the map takes taps (not under the note, the hint or a pop-up).
    if (!menu_ || !menu_->isEnabled()) return;
    // Also switches the menu off, so a second key press ends at the check above and the title
    // screen is asked for once.
    holdTouches();
    click();
    ScreenManager::onSplash();
}

void LevelSelect::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    engine::log("began: X= %f  and  Y=%f", p.x, p.y);
}

void LevelSelect::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = touches.front()->getLocation();
    engine::log("Move: X= %f  and  Y=%f", p.x, p.y);
}

void LevelSelect::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
