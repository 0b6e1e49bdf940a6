/*
 * Builds the photo screen and runs its buttons. Set-up lays out the background, the framed
 * picture, an optional title and the menu, then starts a per-frame check and a delayed ad request.
 * A press plays a pulse on its item, and the last step of that pulse does the real work through
 * DelayTask or GenerateImage. TouchStatus shuts input off for home, share, save and the open grid;
 * input returns from the share sequence, from the first wait after a capture, or from the
 * RingIndex signal that checkSchedule polls. LastScreen reuses this set-up through the virtual
 * hooks.
 */
#include "screens/Certificate.h"

#include <new>
#include <string>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/DesignScale.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "popups/MyAds.h"
#include "popups/RingAlert_MoreGame.h"

using engine::CallFunc;
using engine::ScaleTo;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr const char* kClick = "playSound.mp3";
constexpr const char* kCamera = "camera.mp3";
constexpr const char* kFrameImage = "whiteFrame.png";
constexpr const char* kTitleImage = "title.png";
constexpr float kMenuY = 55.0f;
// Length of one half of a pulse: an item shrinks or grows for 0.2 s and returns for 0.2 s, so a
// follow-up step starts about 0.4 s after the press.
constexpr float kPulseSeconds = 0.2f;
constexpr float kSpinSeconds = 0.5f;
constexpr float kTitleDelay = 0.5f;
/// The two waits between the capture and the host's save.
constexpr float kSaveWait1 = 0.01f;
constexpr float kSaveWait2 = 0.02f;

}  // namespace

engine::Scene* Certificate::sceneWith(engine::Layer* layer) { return engine::Scene::createWith(layer); }

engine::Scene* Certificate::createScene() { return sceneWith(create()); }

Certificate* Certificate::create() { return finishCreate(new (std::nothrow) Certificate()); }

// Runs on a fully constructed object, so backgroundDepth, frameDepth, showsTitle and callAds
// already reach a subclass's overrides.
bool Certificate::init() {
    if (!engine::Layer::init()) return false;
    AdmobHelper::hideAd();
    AdManage = true;
    MyAds::addTo(this);

    // Positions below are design pixels times these factors: with scaleX 1.25, x 512 lands at 640.
    // minScale is used for both axes where a picture must keep its proportions.
    DesignScale::of(engine::Director::getInstance()->getVisibleSize()).into(scaleX, scaleY, minScale);

    background_ = engine::Sprite::create("main_bg.png");
    background_->setPosition(512 * scaleX, 384 * scaleY);
    background_->setScale(scaleX, scaleY);
    addChild(background_, backgroundDepth());

    // Follows the background because LastScreen puts both at depth 0, where the order of adding
    // decides which is drawn on top.
    addPicture();

    if (showsTitle()) {
        title_ = engine::Sprite::create(kTitleImage);
        title_->setPosition(512 * scaleX, 550 * scaleY);
        title_->setScale(0.75f * minScale);
        // Starts invisible and, since the fade lasts 0 s, appears in one step after 0.5 s, just as
        // the frame ends its spin.
        title_->setOpacity(0);
        addChild(title_, kTitleDepth);
        title_->runAction(
            Sequence::create(engine::DelayTime::create(kTitleDelay), engine::FadeTo::create(0.0f, 255)));
    }

    // The handlers do nothing; the listener's enabled flag is what TouchStatus switches and
    // isTouchEnabled reports.
    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [](const auto&, engine::Event*) {};
    touchListener_->onTouchesMoved = [](const auto&, engine::Event*) {};
    touchListener_->onTouchesEnded = [](const auto&, engine::Event*) {};
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_,
                                                                                                  this);
    addMenuItem();
    schedule([this](float dt) { checkSchedule(dt); }, "checkSchedule");
    scheduleOnce([this](float dt) { callAds(dt); }, kAdsDelay, "callAds");
    return true;
}

// Adds the frame first and the picture as its child, so the picture spins and grows with it. Each
// early return leaves photo_ null and the frame on screen.
void Certificate::addPicture() {
    frame_ = engine::Sprite::create(kFrameImage);
    frame_->setPosition(512 * scaleX, 384 * scaleY);
    frame_->setScale(0.0f);
    addChild(frame_, frameDepth());
    // Both actions last 0.5 s, so the frame reaches 95% of its screen scale at the moment the full
    // turn brings it upright again.
    frame_->runAction(engine::Spawn::create(engine::RotateBy::create(kSpinSeconds, 360.0f),
                                            ScaleTo::create(kSpinSeconds, 0.95f * scaleX, 0.95f * scaleY)));

    // Before the first save there is no picture: the frame shows empty.
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + kPictureFile;
    if (!engine::FileUtils::existsAtFullPath(path)) {
        engine::log("Certificate: no %s yet; the frame shows without a picture", kPictureFile);
        return;
    }
    engine::Image picture;
    std::vector<uint8_t> bytes;
    // Decoding is tried only if the read succeeded, so bytes is filled before its data is used.
    if (!engine::FileUtils::readAtFullPath(path, bytes) || !picture.initWithImageData(bytes.data(), bytes.size())) {
        engine::log("Certificate: %s cannot be read as a picture; the frame shows without one", kPictureFile);
        return;
    }
    engine::Texture2D* texture = engine::Texture2D::createWithImage(picture);
    if (!texture) return;
    photo_ = engine::Sprite::create(kFrameImage);
    photo_->setTexture(texture);
    // This is a point in the frame's own space, so it takes no scaleX or scaleY: the parent's
    // scale already applies. Depth -1 puts the picture behind the frame's image.
    photo_->setPosition(512, 384);
    frame_->addChild(photo_, -1);
}

void Certificate::addMenuItem() {
    // The handlers are virtual, so calling them through a Certificate member pointer still runs
    // LastScreen's versions when the object is one.
    auto makeItem = [this](const char* file, float x, void (Certificate::*handler)(engine::Ref*)) {
        engine::MenuItemImage* item =
            engine::MenuItemImage::create(file, file, [this, handler](engine::Ref* s) { (this->*handler)(s); });
        item->setScale(minScale);
        item->setPosition(x * scaleX, kMenuY * scaleY);
        return item;
    };
    homeItem_ = makeItem("BT_Menu.png", 322, &Certificate::onHome);
    moreGamesItem_ = makeItem("BT_Level_MoreApps.png", 452, &Certificate::onMoreGame);
    shareItem_ = makeItem("BT_Share.png", 572, &Certificate::onShare);
    saveItem_ = makeItem("BT_Save.png", 702, &Certificate::onSavePhoto);
    menu_ = engine::Menu::create(homeItem_, shareItem_, moreGamesItem_, saveItem_);
    // With the menu at the origin, the items' positions are screen positions.
    menu_->setPosition(Vec2::ZERO);
    addChild(menu_, kMenuDepth);
}

bool Certificate::showsTitle() const { return FoodIndex == 1 || FoodIndex == 3; }

void Certificate::callAds(float) { AdmobHelper::loadAdmob(); }

// --- input gate ------------------------------------------------------------------------------

void Certificate::TouchStatus(bool on) {
    if (touchListener_) touchListener_->setEnabled(on);
    if (menu_) menu_->setEnabled(on);
}

bool Certificate::isTouchEnabled() const { return touchListener_ && touchListener_->isEnabled(); }

// Resetting RingIndex consumes the signal, so one closed pop-up turns the touches on once and not
// again on every later frame.
void Certificate::checkSchedule(float) {
    if (RingIndex != PopupClosedSignal) return;
    RingIndex = 0;
    TouchStatus(true);
}

// --- buttons -----------------------------------------------------------------------------------

void Certificate::playEffect(const char* file) {
    engine::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void Certificate::stopEffects() { engine::AudioEngine::getInstance()->stopAllEffects(); }

// Both targets are absolute and based on minScale, the item's resting size: with minScale 0.5 and
// factor 0.9 it goes to 0.45 and back to 0.5. The optional last step runs only after the item is
// back at rest.
void Certificate::pulse(engine::MenuItemImage* item, float factor, engine::FiniteTimeAction* then) {
    if (then)
        item->runAction(Sequence::create(ScaleTo::create(kPulseSeconds, factor * minScale),
                                         ScaleTo::create(kPulseSeconds, minScale), then));
    else
        item->runAction(Sequence::create(ScaleTo::create(kPulseSeconds, factor * minScale),
                                         ScaleTo::create(kPulseSeconds, minScale)));
}

// Touches stay off from here on, since the pulse ends in a change to the level map.
void Certificate::onHome(engine::Ref*) {
    TouchStatus(false);
    stopEffects();
    playEffect(kClick);
    pulse(homeItem_, 0.9f, CallFunc::create([this] { DelayTask(0); }));
}

// Touches are left on, because moreGamesChoice can finish without a pop-up and then no closed
// signal would restore them; openMoreGamesGrid turns them off itself.
void Certificate::onMoreGame(engine::Ref*) {
    stopEffects();
    playEffect(kClick);
    pulse(moreGamesItem_, 0.9f, CallFunc::create([this] { DelayTask(2); }));
}

void Certificate::onShare(engine::Ref*) {
    TouchStatus(false);
    stopEffects();
    playEffect(kClick);
    // The two calls run in order: the file is handed to the host first, then the touches come
    // back.
    pulse(shareItem_, 0.9f, Sequence::create(CallFunc::create([this] { DelayTask(1); }),
                                             CallFunc::create([this] { TouchStatus(true); })));
}

// Touches stay off through the pulse and the capture until WaitToSaveFile turns them on.
void Certificate::onSavePhoto(engine::Ref*) {
    TouchStatus(false);
    stopEffects();
    playEffect(kCamera);
    pulse(saveItem_, 0.9f, CallFunc::create([this] { GenerateImage(); }));
}

void Certificate::DelayTask(int n) {
    switch (n) {
        case 0:
            menu_->setEnabled(false);
            ScreenManager::onLevelSelect();
            break;
        case 1:
            AdmobHelper::ShareImageJNI();
            break;
        case 2:
            pulse(moreGamesItem_, 1.05f);
            playEffect(kClick);
            moreGamesChoice();
            break;
        default:
            break;
    }
}

// Account index 1 needs a connection and does nothing without one; it then opens the grid if
// isLoadMoreGames is set. Other values go straight to the store page with no connection check.
void Certificate::moreGamesChoice() {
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

void Certificate::openMoreGamesGrid() {
    TouchStatus(false);
    // Must be set before the pop-up is created, because its set-up reads the mode from this
    // global.
    AlertIndex_MoreGame = MoreGamesGrid;
    if (addMoreGamesGrid()) return;
    // Nothing opened, so no closed signal will come: give the touches back now.
    engine::log("Certificate: the more-games grid (depth %d, tag %d) could not open", kMoreGamesDepth,
                kMoreGamesTag);
    AlertIndex_MoreGame = 0;
    TouchStatus(true);
}

engine::Node* Certificate::addMoreGamesGrid() {
    RingAlert_MoreGame* grid = RingAlert_MoreGame::create();
    if (grid) addChild(grid, kMoreGamesDepth, kMoreGamesTag);
    return grid;
}

// --- saving ------------------------------------------------------------------------------------

void Certificate::GenerateImage() {
    // The saved picture gets its own title, smaller and higher than the one on screen (y 660
    // against 550). When showsTitle is false, pictureTitle_ stays null and is skipped below.
    if (showsTitle()) {
        pictureTitle_ = engine::Sprite::create(kTitleImage);
        pictureTitle_->setPosition(512 * scaleX, 660 * scaleY);
        pictureTitle_->setScale(0.5f * scaleX, 0.5f * scaleY);
        addChild(pictureTitle_, kTitleDepth);
    }
    menu_->setVisible(false);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::RenderTexture* canvas =
        engine::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    if (canvas) {
        canvas->begin();
        // Only the nodes visited here reach the picture, in back-to-front order. The photo comes
        // along as the frame's child; the on-screen title is left out.
        canvas->visit(background_);
        canvas->visit(frame_);
        if (pictureTitle_) canvas->visit(pictureTitle_);
        canvas->end();
        // A failed write is logged and leaves the previous picture in place.
        canvas->saveToFile(kPictureFile, engine::Image::Format::JPEG);
    }
    menu_->setVisible(true);
    scheduleOnce([this](float dt) { WaitToSaveFile(dt); }, kSaveWait1, "WaitToSaveFile");
    if (pictureTitle_) pictureTitle_->setVisible(false);
}

// Second step of the save: touches return here, 0.01 s after the capture, while the host is asked
// to save 0.02 s later still.
void Certificate::WaitToSaveFile(float) {
    scheduleOnce([this](float dt) { WaitToSaveFile2(dt); }, kSaveWait2, "WaitToSaveFile2");
    TouchStatus(true);
}

void Certificate::WaitToSaveFile2(float) { AdmobHelper::SaveImageAndroidJNI(); }
