/*
 * Builds one of six pop-ups in a single layer, chosen by the global AlertIndexEx: a story intro,
 * the level-complete panel, an exit prompt, a video offer, social links or a loading screen. init
 * copies the mode, adds the touch listener and dim picture, then calls the builder for that mode.
 * Taps go to a handler for the same mode, while timed action sequences drive the rest. Most
 * endings pass through closeRingAlertDelay or someDelayToSet, which may free the object, so they
 * come last. Animated modes switch touches off or check for running actions, so a tap cannot start
 * a second ending.
 */
#include "popups/RingAlertExtra.h"

#include <cstdio>
#include <new>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/DesignScale.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/services/AudioEngine.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/FinishCreate.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/Hide.h"
#include "engine/base/Log.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/actions/MoveTo.h"
#include "engine/services/OpenURL.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Show.h"
#include "engine/scene/Sprite.h"
#include "engine/input/Touch.h"
#include "engine/services/UserDefault.h"
#include "popups/MyAds.h"

using engine::CallFunc;
using engine::DelayTime;
using engine::FadeTo;
using engine::Hide;
using engine::MoveTo;
using engine::RepeatForever;
using engine::RotateBy;
using engine::ScaleTo;
using engine::Sequence;
using engine::Show;
using engine::Sprite;
using engine::Vec2;

namespace {

// Every effect of the pop-up plays once, at normal pitch, centred, full gain.
void playEffect(const char* file) { engine::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// Callers stop the effects before they play the click, since the other order would cut the click
// off as well.
void stopAllEffects() { engine::AudioEngine::getInstance()->stopAllEffects(); }

// Pages behind the link codes 8..11 (Facebook, Twitter, YouTube, privacy).
constexpr const char* kLinkPages[] = {
    AppSettings::kFacebookPage,
    AppSettings::kTwitterPage,
    AppSettings::kYouTubePage,
    AppSettings::kPrivacyPolicyPage,
};
// Link i is sent as code 8 + i, so icon 2 gives code 10 and opens kLinkPages[2], the YouTube page.
// The icons below must therefore keep the same order as the pages.
constexpr int kFirstLinkCode = 8;

// One icon of the social panel; its place in the table is also the index of the page it opens.
struct LinkIcon {
    const char* file;
    float x, y;  // in the social panel's own coordinates
};
constexpr LinkIcon kLinkIcons[] = {
    {"BT_facebook.png", 97, 160},
    {"BT_twitter.png", 237, 160},
    {"BT_youtube.png", 377, 160},
    {"privacy.png", 237, 90},
};
// Index of privacy.png in kLinkIcons; buildSocialLinks puts the blinking picture on that icon.
constexpr int kPrivacyIcon = 3;

// Where the loading screen sends the player, by loadingScreenTag.
struct LoadingRoute {
    // Compared with loadingScreenTag; the first match wins, so a tag should appear once. A tag
    // missing from the table makes the pop-up close instead.
    int tag;
    void (*enter)();
};
constexpr LoadingRoute kLoadingRoutes[] = {
    {0, ScreenManager::onLevelSelect},       {1, ScreenManager::onHouseCleaning},
    {2, ScreenManager::onWaterCleaning},     {3, ScreenManager::onRoadCleaning},
    {4, ScreenManager::onGarbageCollecting}, {5, ScreenManager::onGarbageShorting},
    {6, ScreenManager::onFertilizer_making1}, {7, ScreenManager::onPlasticRecycle},
    {100, ScreenManager::onPhoto},
};

// Story intro timings (seconds). The pictures pop in with a sound; the actors slide in from the sides.
constexpr float kSlide = 0.5f;
// Length of one grow or shrink of a story picture. The delays written around it count on this
// value, so changing it shifts the closing times given in buildStoryIntro.
constexpr float kPop = 0.5f;

}  // namespace

// --- factory and protocol ----------------------------------------------------------------

RingAlertExtra* RingAlertExtra::create() { return engine::finishCreate(new (std::nothrow) RingAlertExtra()); }

// The mode has to be in AlertIndexEx before create, because init reads it from there. With no
// parent the pop-up is returned unattached, and a failed creation gives null.
RingAlertExtra* RingAlertExtra::openOn(engine::Node* parent, int mode) {
    AlertIndexEx = mode;
    RingAlertExtra* alert = create();
    if (!alert || !parent) return alert;
    parent->addChild(alert, depthForMode(mode), tagForMode(mode));
    return alert;
}

// The level-complete panel and unknown modes share the story's depth through the default case.
int RingAlertExtra::depthForMode(int mode) {
    switch (mode) {
        case ExtraExitPrompt:
        case ExtraVideoOffer: return kPromptDepth;
        case ExtraSocialLinks: return kSocialLinksDepth;
        case ExtraLoadingScreen: return kLoadingDepth;
        default: return kStoryDepth;
    }
}

// Only the video offer and the loading screen can be looked up by tag in their parent; the other
// modes get the invalid tag.
int RingAlertExtra::tagForMode(int mode) {
    switch (mode) {
        case ExtraVideoOffer: return kVideoOfferTag;
        case ExtraLoadingScreen: return kLoadingTag;
        default: return engine::Node::INVALID_TAG;
    }
}

bool RingAlertExtra::init() {
    if (!engine::Layer::init()) return false;
    // Tap handlers reset AlertIndexEx to 0 while the pop-up is still on screen, so later decisions
    // use this copy.
    mode_ = AlertIndexEx;

    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();

    // The listener must exist before the builders run, because buildLevelComplete switches it off
    // at once.
    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const auto& t, engine::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const auto& t, engine::Event* e) { onTouchesEnded(t, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);

    // Fills the two axis scales and minScale, which design() and the builders below depend on.
    DesignScale::of(visibleSize).into(scaleX, scaleY, minScale);

    // Opacity 180 of 255 darkens the scene by about 71 percent. Modes numbered above
    // ExtraLoadingScreen get no dim picture, so dim_ can be null.
    if (mode_ <= ExtraLoadingScreen) {
        dim_ = addSprite(this, "black_screen.png", design(512, 384), 1.0f);
        dim_->setScale(scaleX, scaleY);
        dim_->setOpacity(180);
    }

    switch (mode_) {
        case ExtraStoryIntro: buildStoryIntro(); break;
        case ExtraLevelComplete: buildLevelComplete(); break;
        case ExtraExitPrompt: buildExitPrompt(); break;
        case ExtraVideoOffer: buildVideoOffer(); break;
        case ExtraSocialLinks: buildSocialLinks(); break;
        case ExtraLoadingScreen: buildLoadingScreen(); break;
        default: engine::log("RingAlertExtra: no content for mode %d", mode_); break;
    }
    // Has to follow the builder: the exit prompt's buttons are attached to panel_, which
    // buildExitPrompt creates.
    addMenuItem();
    return true;
}

void RingAlertExtra::TouchStatus(bool on) {
    if (touchListener_) touchListener_->setEnabled(on);
}

bool RingAlertExtra::isTouchEnabled() const { return touchListener_ && touchListener_->isEnabled(); }

// An index outside the icon list gives null instead of reading past it.
engine::Sprite* RingAlertExtra::getLinkIcon(int i) const {
    return i >= 0 && i < static_cast<int>(linkIcons_.size()) ? linkIcons_[i] : nullptr;
}

// The shared end of the timed sequences. Code 1 closes the pop-up and signals it, code 2 leaves
// for level select, and codes 8 to 11 open a page while the pop-up stays.
void RingAlertExtra::closeRingAlertDelay(int code) {
    switch (code) {
        case 1:
            RingIndex = PopupClosedSignal;
            engine::Director::getInstance()->resume();
            removeFromParent();  // may free this pop-up: nothing after this line
            return;
        case 2:
            // The scene change takes the pop-up away with the level.
            engine::Director::getInstance()->resume();
            ScreenManager::onLevelSelect();
            return;
        default:
            // The range test keeps the index within the four pages: code 8 gives index 0 and code
            // 11 gives index 3.
            if (code >= kFirstLinkCode && code < kFirstLinkCode + 4)
                engine::openURL(kLinkPages[code - kFirstLinkCode]);
            return;  // 7 and anything else: nothing
    }
}

// Runs a quarter of a second after a button was tapped, so the pop-up is not freed while its own
// touch or menu callback is still running. Resuming the director is left to the callers.
void RingAlertExtra::someDelayToSet() {
    RingIndex = PopupClosedSignal;
    AlertIndexEx = 0;
    removeFromParent();  // may free this pop-up
}

// Gives the story sequences a sound step; values other than 1 are silent.
void RingAlertExtra::DelaySound(int n) {
    if (n == 1) playEffect("pop_up_close.mp3");
}

// Swaps the blink frames: 1 and 2 are the boy's, 3 and 4 the girl's. The null checks matter
// because some levels have no girl.
void RingAlertExtra::changeTexture(int n) {
    switch (n) {
        case 1: if (boy_) boy_->setTexture("story_boy2.png"); break;
        case 2: if (boy_) boy_->setTexture("story_boy1.png"); break;
        case 3: if (girl_) girl_->setTexture("story_girl2.png"); break;
        case 4: if (girl_) girl_->setTexture("story_girl1.png"); break;
        default: break;
    }
}

void RingAlertExtra::loadAds() { AdmobHelper::loadChartBoost(); }

void RingAlertExtra::click() { playEffect("playSound.mp3"); }

// The point must already be in the coordinates of the sprite's parent. A null sprite counts as a
// miss, which lets handlers test buttons that the current form did not create.
bool RingAlertExtra::hits(const engine::Sprite* s, const engine::Vec2& p) {
    return s && s->getBoundingBox().containsPoint(p);
}

// The parent keeps the sprite; the returned pointer is good for as long as the sprite stays
// attached.
engine::Sprite* RingAlertExtra::addSprite(engine::Node* parent, const char* file, const engine::Vec2& pos,
                                          float scale, int depth) {
    Sprite* s = Sprite::create(file);
    s->setPosition(pos);
    s->setScale(scale);
    parent->addChild(s, depth);
    return s;
}

// --- mode 31: story intro -------------------------------------------------------------------

void RingAlertExtra::buildStoryIntro() {
    const int level = LevelNumber;
    // Levels 3 and 5 have one picture and no girl, so girl_ and secondPicture_ stay null for them.
    const bool boyAlone = level == 3 || level == 5;
    char name[32];

    std::snprintf(name, sizeof name, "story%d.png", level);
    // Scale 0 hides the picture until its sequence makes it pop.
    panel_ = addSprite(this, name, design(300, 563), 0.0f);

    // Starts beyond the left edge. The girl starts at 1905, beyond the right edge of the 1024 unit
    // wide layout.
    boy_ = addSprite(this, "story_boy1.png", design(-169, 239), minScale);
    // One blink cycle lasts 2.2 seconds and the girl's lasts 2.0, so the two do not keep blinking
    // together.
    boy_->runAction(RepeatForever::create(Sequence::create(
        DelayTime::create(2.0f), CallFunc::create([this] { changeTexture(1); }), DelayTime::create(0.2f),
        CallFunc::create([this] { changeTexture(2); }))));

    if (!boyAlone) {
        std::snprintf(name, sizeof name, "story%d_1.png", level);
        secondPicture_ = addSprite(this, name, design(754, 559), 0.0f);
        girl_ = addSprite(this, "story_girl1.png", design(1905, 239), minScale);
        girl_->runAction(RepeatForever::create(Sequence::create(
            DelayTime::create(1.8f), CallFunc::create([this] { changeTexture(3); }), DelayTime::create(0.2f),
            CallFunc::create([this] { changeTexture(4); }))));
    }

    // Already in screen units, so the slides below scale only x and reuse this y unchanged.
    const float boyY = boy_->getPositionY();
    if (boyAlone) {
        // One picture: in, hold, out, closed 6.0 s after opening.
        boy_->runAction(Sequence::create(MoveTo::create(kSlide, Vec2(169 * scaleX, boyY)), DelayTime::create(6.0f),
                                         MoveTo::create(kSlide, Vec2(-169 * scaleX, boyY))));
        // The steps add up as 0.5 wait, 0.5 pop, 4.0 hold, 0.5 shrink and 0.5 wait, which gives
        // the 6.0 seconds at which the pop-up closes.
        panel_->runAction(Sequence::create(
            DelayTime::create(0.5f), CallFunc::create([this] { DelaySound(1); }), ScaleTo::create(kPop, minScale),
            DelayTime::create(4.0f), CallFunc::create([this] { DelaySound(1); }), ScaleTo::create(kPop, 0.0f),
            DelayTime::create(0.5f), CallFunc::create([this] { closeRingAlertDelay(1); })));
        return;
    }

    // Two pictures: the boy's, then the girl's; StoryDone at 7.1 s closes it at 8.3 s.
    const float girlY = girl_->getPositionY();
    boy_->runAction(MoveTo::create(kSlide, Vec2(169 * scaleX, boyY)));
    panel_->runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] { DelaySound(1); }),
                                       ScaleTo::create(kPop, minScale)));
    // The girl arrives at 2.1 + 0.5 = 2.6 seconds, exactly when her picture starts to pop.
    girl_->runAction(Sequence::create(DelayTime::create(2.1f), MoveTo::create(kSlide, Vec2(881 * scaleX, girlY))));
    // 2.6 wait, 0.5 pop, then 1.0 and 3.0 of hold make the 7.1 seconds after which StoryDone runs.
    secondPicture_->runAction(Sequence::create(
        DelayTime::create(2.6f), CallFunc::create([this] { DelaySound(1); }), ScaleTo::create(kPop, minScale),
        DelayTime::create(1.0f), DelayTime::create(3.0f), CallFunc::create([this] { StoryDone(); })));
}

// Plays the exit of the two-picture story. The one-picture story closes itself from its own
// sequence and does not come here.
void RingAlertExtra::StoryDone() {
    if (!panel_ || !boy_ || !secondPicture_ || !girl_) return;
    const float boyY = boy_->getPositionY();
    const float girlY = girl_->getPositionY();
    panel_->runAction(Sequence::create(CallFunc::create([this] { DelaySound(1); }), ScaleTo::create(kPop, 0.0f)));
    boy_->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(kSlide, Vec2(-169 * scaleX, boyY))));
    secondPicture_->runAction(
        Sequence::create(CallFunc::create([this] { DelaySound(1); }), ScaleTo::create(kPop, 0.0f)));
    // The closing call sits on the girl's sequence because hers ends last: 0.5 + 0.5 + 0.2 = 1.2
    // seconds, against 1.0 for the boy and 0.5 for the pictures.
    girl_->runAction(Sequence::create(DelayTime::create(0.5f), MoveTo::create(kSlide, Vec2(1905 * scaleX, girlY)),
                                      DelayTime::create(0.2f), CallFunc::create([this] { closeRingAlertDelay(1); })));
}

// --- mode 1: level complete -------------------------------------------------------------------

void RingAlertExtra::buildLevelComplete() {
    // Stored at once, so leaving the app before Done still opens the next level.
    char key[32];
    // The text before the number has 13 characters and an int needs at most 11, so the key fits
    // the 32 bytes with its terminator.
    std::snprintf(key, sizeof key, "Played_Level_%d", LevelNumber);
    engine::UserDefault::getInstance()->setBoolForKey(key, true);

    playEffect("win_contest_music.mp3");

    panelLayer_ = engine::Layer::create();
    addChild(panelLayer_, 50);
    levelPanel_ = addSprite(panelLayer_, "level_complted.png", design(512, 384), minScale);
    // Done is a child of the panel, so its position and scale are relative to the panel and it
    // follows the panel's bounce.
    done_ = addSprite(levelPanel_, "BT_done.png", Vec2(237, 90), 0.0f);
    done_->setVisible(false);

    // Touches stay off until the panel's sequence switches them back on at 1.5 seconds.
    TouchStatus(false);

    // Done appears at 1.1 seconds, reaches full size at 1.6 and has settled at 2.35.
    done_->runAction(Sequence::create(DelayTime::create(1.1f), Show::create(), ScaleTo::create(0.5f, 1.0f),
                                      ScaleTo::create(0.25f, 0.96f, 1.0f), ScaleTo::create(0.25f, 1.0f, 0.96f),
                                      ScaleTo::create(0.25f, 1.0f)));

    const float m = minScale;
    // One step of 0.5 and five of 0.2 make 1.5 seconds. Only then do taps count and the ad call
    // run, so neither disturbs the bounce.
    levelPanel_->runAction(Sequence::create(
        ScaleTo::create(0.5f, m), ScaleTo::create(0.2f, 0.96f * m, m), ScaleTo::create(0.2f, m, 0.96f * m),
        ScaleTo::create(0.2f, 0.96f * m, m), ScaleTo::create(0.2f, m, 0.96f * m), ScaleTo::create(0.2f, m),
        CallFunc::create([this] { TouchStatus(true); }), CallFunc::create([this] { loadAds(); })));
}

void RingAlertExtra::tapLevelComplete(const engine::Vec2& glPoint) {
    // Done's box is in the panel's coordinates, so the touch is converted to those first.
    const Vec2 p = levelPanel_->convertToNodeSpace(glPoint);
    if (!hits(done_, p) || !done_->isVisible()) return;

    click();
    // A tap can come while Done is still bouncing in; the old sequence would otherwise fight the
    // new one over the scale.
    done_->stopAllActions();
    // Not switched on again: a second tap would start another closing sequence.
    TouchStatus(false);
    done_->runAction(Sequence::create(ScaleTo::create(0.25f, 0.96f, 1.0f), ScaleTo::create(0.25f, 1.0f, 0.96f),
                                      ScaleTo::create(0.25f, 1.0f)));
    const float m = minScale;
    // The 0.75 second wait matches the three 0.25 steps of Done's bounce. The panel then shrinks
    // for 0.6, so level select opens 1.35 seconds after the tap.
    levelPanel_->runAction(Sequence::create(DelayTime::create(0.75f), ScaleTo::create(0.2f, 0.96f * m, m),
                                            ScaleTo::create(0.2f, m, 0.96f * m), ScaleTo::create(0.2f, 0.0f),
                                            CallFunc::create([this] { closeRingAlertDelay(2); })));
}

// --- touch handlers -----------------------------------------------------------------------------

void RingAlertExtra::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // Only the first finger of a touch event is looked at.
    if (touches.empty()) return;
    const Vec2 glPoint = touches.front()->getLocation();
    switch (mode_) {
        case ExtraLevelComplete: tapLevelComplete(glPoint); break;
        case ExtraExitPrompt: tapExitPrompt(glPoint); break;
        case ExtraSocialLinks: tapSocialLinks(glPoint); break;
        default: break;  // the story, the offer (its menu answers) and the loading screen take no taps
    }
}

// Logs the position in this layer's coordinates and changes nothing.
void RingAlertExtra::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (touches.empty()) return;
    const Vec2 p = convertToNodeSpace(touches.front()->getLocation());
    engine::log("nodeTruck: X= %f  and  Y=%f", p.x, p.y);
}

void RingAlertExtra::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

// --- mode 51: exit prompt ---------------------------------------------------------------------

void RingAlertExtra::buildExitPrompt() {
    engine::log("ex-init1");
    // Fixed once at build time, so the panel picture, the buttons and the meaning of a tap agree
    // even if indexScene changes later.
    titleForm_ = indexScene == 0;
    panel_ = addSprite(this, titleForm_ ? "Alert_Exit2.png" : "Alert_Exit.png", design(512, 384), minScale);
    engine::log("ex-init2");
    // Taps count from the start, during the pop as well.
    panel_->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f * minScale), ScaleTo::create(0.2f, minScale),
                                       DelayTime::create(0.5f)));
}

// Does nothing outside the exit prompt. The title form gets Yes and No; the level form gets a
// close button, Not now and Rate us.
void RingAlertExtra::addMenuItem() {
    if (mode_ != ExtraExitPrompt || !panel_) return;
    if (titleForm_) {
        // firstButton_ is the one that keeps the player here (No or close) and secondButton_ the
        // one that leaves (Yes or Not now); tapExitPrompt relies on this pairing.
        secondButton_ = addSprite(panel_, "BT_Yes.png", Vec2(157, 110), 1.0f);
        firstButton_ = addSprite(panel_, "BT_No.png", Vec2(317, 110), 1.0f);
    } else {
        firstButton_ = addSprite(panel_, "web_close.png", Vec2(432, 305), 1.0f);
        secondButton_ = addSprite(panel_, "BT_Not-now.png", Vec2(157, 110), 1.0f);
        rateUs_ = addSprite(panel_, "BT_Rate-us.png", Vec2(317, 110), 1.0f);
    }
}

// The else-if chain lets one tap trigger one button at most. In the title form rateUs_ is null,
// and hits reports that as a miss.
void RingAlertExtra::tapExitPrompt(const engine::Vec2& glPoint) {
    const Vec2 p = panel_->convertToNodeSpace(glPoint);
    // First button first: No (title) or close (in a level), then Yes or Not now, then Rate us.
    if (hits(firstButton_, p))
        onExitNo();
    else if (hits(secondButton_, p))
        titleForm_ ? onExitYes() : onNotNow();
    else if (hits(rateUs_, p))
        onRateUs();
}

void RingAlertExtra::onExitNo() {
    click();
    engine::Director::getInstance()->resume();
    // The click sounds now and the pop-up goes 0.25 seconds later, when someDelayToSet also gives
    // the closed signal.
    scheduleOnce([this](float) { someDelayToSet(); }, 0.25f, "someDelayToSet");
    AlertIndexEx = 0;
}

void RingAlertExtra::onExitYes() {
    AlertIndexEx = 0;
    stopAllEffects();
    click();
    if (isAvail) {
        // The host shows the interstitial and closes the app after it; the prompt stays up.
        isAvail = false;
        // The screen value is set before the ad call, so it is already in place when the ad starts
        // loading.
        AdmobHelper::setValueForCheckScreen("closeApp");
        AdmobHelper::loadAdmob();
    } else {
        engine::Director::getInstance()->end();
    }
}

// Leaves the level for level select. The closed signal follows from someDelayToSet if the pop-up
// is still alive a quarter of a second later.
void RingAlertExtra::onNotNow() {
    AlertIndexEx = 0;
    stopAllEffects();
    click();
    engine::Director::getInstance()->resume();
    setPosition(50000, 50000);  // off screen while the level fades out
    scheduleOnce([this](float) { someDelayToSet(); }, 0.25f, "someDelayToSet");
    ScreenManager::onLevelSelect();
}

// The prompt stays open and AlertIndexEx is kept, so the player can still choose another button
// afterwards.
void RingAlertExtra::onRateUs() {
    click();
    AdmobHelper::showMoreApps(AppSettings::kAppStorePage);
}

// --- mode 52: rewarded-video offer ---------------------------------------------------------------

void RingAlertExtra::buildVideoOffer() {
    panel_ = addSprite(this, "Alert_video_ad.png", design(512, 384), minScale);
    // Overrides the scale just given, so the panel starts invisible and grows with the menu.
    panel_->setScale(0.0f);

    yesItem_ = engine::MenuItemImage::create("BT_Yes.png", "BT_Yes.png",
                                             [this](engine::Ref* sender) { VideiAdTapYes(sender); });
    yesItem_->setPosition(design(440, 260));
    yesItem_->setScale(minScale);
    noItem_ = engine::MenuItemImage::create("BT_No.png", "BT_No.png",
                                            [this](engine::Ref* sender) { VideiAdTapNo(sender); });
    noItem_->setPosition(design(602, 260));
    noItem_->setScale(minScale);

    // The menu covers the screen, so scaling it pops the buttons about the screen's centre.
    menu_ = engine::Menu::create(yesItem_, noItem_);
    menu_->setPosition(0, 0);
    menu_->setScale(0.0f);
    addChild(menu_, 16);

    // Panel and menu run the same steps so that the buttons stay in line with the picture. The
    // casts are needed because a braced list in a range-for must have a single element type.
    for (engine::Node* n : {static_cast<engine::Node*>(menu_), static_cast<engine::Node*>(panel_)})
        n->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f * minScale), ScaleTo::create(0.2f, minScale),
                                      DelayTime::create(0.5f)));
}

// Accepting schedules the removal and then asks for the rewarded ad; the effects are stopped first
// so that only the click is heard.
void RingAlertExtra::VideiAdTapYes(engine::Ref*) {
    engine::log("VideiAdTapYes");
    stopAllEffects();
    click();
    scheduleOnce([this](float) { someDelayToSet(); }, 0.25f, "someDelayToSet");
    AlertIndexEx = 0;
    AdmobHelper::loadAdcolony_Reward();
}

void RingAlertExtra::VideiAdTapNo(engine::Ref*) {
    engine::log("VideiAdTapNo");
    click();
    // Declining lets the director run again at once, while the pop-up itself goes a quarter of a
    // second later.
    engine::Director::getInstance()->resume();
    scheduleOnce([this](float) { someDelayToSet(); }, 0.25f, "someDelayToSet");
    AlertIndexEx = 0;
}

// --- mode 3: social links ----------------------------------------------------------------------------

void RingAlertExtra::buildSocialLinks() {
    playEffect("popup_open.mp3");
    // Built at scale 0; the sequence at the end of this method makes it grow.
    panel_ = addSprite(this, "social_media_alert.png", design(512, 384), 0.0f);

    // Runs over linkIcons_, so kLinkIcons must have at least as many rows as that list has places.
    for (size_t i = 0; i < linkIcons_.size(); ++i)
        linkIcons_[i] = addSprite(panel_, kLinkIcons[i].file, Vec2(kLinkIcons[i].x, kLinkIcons[i].y), 1.0f);

    Sprite* privacy = linkIcons_[kPrivacyIcon];
    const engine::Size iconSize = privacy->getContentSize();
    // Half the icon's size centres the second picture on it. Showing and hiding it every 0.2
    // seconds makes the icon blink.
    Sprite* blinker = addSprite(privacy, "privacy1.png", Vec2(iconSize.width / 2, iconSize.height / 2), 1.0f);
    blinker->setVisible(false);
    blinker->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.2f), Show::create(), DelayTime::create(0.2f), Hide::create())));

    // In this mode firstButton_ is the close button; tapSocialLinks tests it before the links.
    firstButton_ = addSprite(panel_, "web_close.png", Vec2(435, 300), 1.0f);

    // Taps are refused while the panel moves (1.3 s).
    const float m = minScale;
    // 0.2 wait, 0.5 grow and two steps of 0.3 make 1.3 seconds. Taps are refused by testing for
    // running actions, so the listener itself stays on.
    panel_->runAction(Sequence::create(DelayTime::create(0.2f), ScaleTo::create(0.5f, m, 0.95f * m),
                                       ScaleTo::create(0.3f, 0.95f * m, m), ScaleTo::create(0.3f, m)));
}

void RingAlertExtra::tapSocialLinks(const engine::Vec2& glPoint) {
    const Vec2 p = panel_->convertToNodeSpace(glPoint);
    auto panelIdle = [this] { return panel_->getNumberOfRunningActions() == 0; };

    if (hits(firstButton_, p) && firstButton_->isVisible() && panelIdle()) onSocialClose();
    // The close starts the panel moving, so the same tap reaches no link after it.
    for (int i = 0; i < static_cast<int>(linkIcons_.size()); ++i)
        if (hits(linkIcons_[i], p) && panelIdle()) onSocialLink(i);
}

void RingAlertExtra::onSocialClose() {
    click();
    // Stays off for good, since this sequence ends with the pop-up being removed.
    TouchStatus(false);
    firstButton_->runAction(Sequence::create(ScaleTo::create(0.2f, 0.92f), ScaleTo::create(0.2f, 1.0f)));
    const float m = minScale;
    // The 0.4 second wait lets the close button finish its two 0.2 steps. With three more steps of
    // 0.5 the pop-up is removed 1.9 seconds after the tap.
    panel_->runAction(Sequence::create(DelayTime::create(0.4f), ScaleTo::create(0.5f, 0.95f * m, m),
                                       ScaleTo::create(0.5f, m, 0.95f * m), Hide::create(), FadeTo::create(0.5f, 0),
                                       CallFunc::create([this] { closeRingAlertDelay(1); })));
}

void RingAlertExtra::onSocialLink(int i) {
    click();
    // Keeps a second tap from opening another page. The page opens after 0.5 seconds and touches
    // return at 0.75, through the last step of the icon's sequence.
    TouchStatus(false);
    // The panel stays open; its touches come back a moment after the page opened.
    linkIcons_[i]->runAction(Sequence::create(
        ScaleTo::create(0.2f, 0.9f), ScaleTo::create(0.2f, 1.0f), DelayTime::create(0.1f),
        CallFunc::create([this, i] { closeRingAlertDelay(kFirstLinkCode + i); }), DelayTime::create(0.25f),
        CallFunc::create([this] { TouchStatus(true); })));
}

// --- mode 199: loading screen ----------------------------------------------------------------------

void RingAlertExtra::buildLoadingScreen() {
    // The ad is hidden and the MyAds layer added before anything of the loading screen is built.
    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);

    // Built but flattened: the player never sees it, the router takes over on the next frame.
    loadingLayer_ = engine::Layer::create();
    // Everything below hangs on this one layer, so its zero y scale flattens it all and removing
    // it clears it all.
    addChild(loadingLayer_, 50);
    loadingLayer_->setScaleY(0.0f);
    if (dim_) dim_->setScaleY(0.0f);

    Sprite* bg = addSprite(loadingLayer_, "loading_bg.png", design(512, 384), 1.0f);
    bg->setScale(scaleX, scaleY);

    Sprite* rays = addSprite(loadingLayer_, "loading_rays.png", design(512, 460), minScale);
    rays->runAction(RepeatForever::create(RotateBy::create(5.0f, 360.0f)));

    // Starts at half size; the first step of the endless sequence brings it up to full size.
    Sprite* title = addSprite(loadingLayer_, "loading_title.png", design(512, 460), 0.5f * minScale);
    const float m = minScale;
    title->runAction(RepeatForever::create(Sequence::create(
        ScaleTo::create(0.5f, m, 0.95f * m), ScaleTo::create(0.5f, 0.95f * m, m), ScaleTo::create(0.5f, m, m))));

    auto* stars = engine::ParticleSystemQuad::create("giftShopSuccessStars-1.plist");
    // The particle file may fail to load. The loading screen works without the stars, so a null is
    // skipped here and again in the loop below.
    if (stars) {
        const engine::Size t = title->getContentSize();
        stars->setPosition(t.width / 2, t.height / 2 + 10000);
        stars->setScale(1.5f);
        title->addChild(stars);
    }

    Sprite* barBack = addSprite(loadingLayer_, "loading_bar_back.png", design(512, 130), minScale);
    progressBar_ = engine::ProgressTimer::create(Sprite::create("loadnig_line_inside.png"));
    progressBar_->setType(engine::ProgressTimer::Type::BAR);
    progressBar_->setBarChangeRate(Vec2(1, 0));
    progressBar_->setMidpoint(Vec2(0, 1));
    progressBar_->setPosition(243, 23);
    barBack->addChild(progressBar_);

    // The seven nodes share one global order, and the null check covers missing stars.
    for (engine::Node* n : {loadingLayer_, static_cast<engine::Node*>(bg), static_cast<engine::Node*>(rays),
                            static_cast<engine::Node*>(title), static_cast<engine::Node*>(stars),
                            static_cast<engine::Node*>(barBack), static_cast<engine::Node*>(progressBar_)})
        if (n) n->setGlobalZOrder(15);

    // The interval is 0.01 seconds, but updateLines unschedules itself on its first call.
    schedule([this](float dt) { updateLines(dt); }, "updateLines", 0.01f);
}

// Runs once: it removes the poster from the parent, drops the loading layer and moves on. One tick
// sets the bar to 0.2 percent.
void RingAlertExtra::updateLines(float) {
    ++loadingTicks_;
    if (progressBar_) progressBar_->setPercentage(loadingTicks_ * 0.2f);
    if (engine::Node* parent = getParent())
        if (engine::Node* poster = parent->getChildByTag(kPosterTag)) parent->removeChild(poster, true);
    // Has to happen before the routing at the end, which may free this pop-up.
    unschedule("updateLines");
    // Removed through an action and not directly, so the layer leaves when its actions are next
    // run and not in the middle of this callback.
    if (loadingLayer_) loadingLayer_->runAction(engine::RemoveSelf::create());
    loadingLayer_ = nullptr;  // gone next frame; nothing here uses it again
    progressBar_ = nullptr;
    // Must stay the last statement, because without a matching route the pop-up removes itself
    // inside this call.
    routeFromLoadingScreen();
}

// Looks loadingScreenTag up in the table: 3 enters road cleaning and 100 the photo screen, while 8
// has no row and falls through to the close.
void RingAlertExtra::routeFromLoadingScreen() {
    for (const LoadingRoute& route : kLoadingRoutes) {
        if (route.tag == loadingScreenTag) {
            route.enter();  // the fade takes this pop-up away with the old scene
            return;
        }
    }
    // No route: hand the scene below its touches back instead of leaving it stuck under us.
    engine::log("RingAlertExtra: no route for loadingScreenTag %d", loadingScreenTag);
    // Signals the close, resumes the director and may free this object, so nothing can follow it.
    closeRingAlertDelay(1);
}
