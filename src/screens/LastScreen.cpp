/*
 * Changes the photo screen's behaviour while keeping its layout code. The button handlers start
 * their pulse without a follow-up step and act in the same call, so they never switch the touch
 * listener off. The inherited ad timer ends in CallIntertial, which either opens a poster pop-up
 * under closed touches or asks the host for an ad.
 */
#include "screens/LastScreen.h"

#include <cstdio>
#include <new>

#include "app/AdmobHelper.h"
#include "app/Globals.h"
#include "app/ScreenManager.h"
#include "engine/base/Log.h"
#include "engine/services/UserDefault.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "popups/RingAlert.h"

namespace {
constexpr const char* kClick = "playSound.mp3";
constexpr const char* kShutter = "takephotos.mp3";
}  // namespace

engine::Scene* LastScreen::createScene() { return sceneWith(create()); }

LastScreen* LastScreen::create() { return finishCreate(new (std::nothrow) LastScreen()); }

bool LastScreen::init() {
    indexScene = 1;
    return Certificate::init();
}

void LastScreen::checkSchedule(float) {
    if (RingIndex != PopupClosedSignal) return;
    RingIndex = 0;
    TouchStatus(true);
    if (menu_) menu_->setEnabled(true);
}

void LastScreen::CallIntertial() {
    auto* settings = engine::UserDefault::getInstance();
    const int slot = settings->getIntegerForKey("lastPosterWas");
    bool cached = false;
    // Only slots 1 to 5 form a key, for example slot 3 gives "isWebPosterLoadedInCache3". A value
    // such as 0 leaves cached false and leads to the host's ad.
    if (slot >= 1 && slot <= kPosterSlots) {
        char key[48];
        std::snprintf(key, sizeof key, "isWebPosterLoadedInCache%d", slot);
        cached = settings->getBoolForKey(key);
    }
    if (!cached) {
        AdmobHelper::loadChartBoost();
        return;
    }
    TouchStatus(false);
    // Set before RingAlert is created and put back to 0 if nothing opens, so no stale mode
    // remains.
    AlertIndex = PosterFromCache;
    if (addCachedPoster()) return;
    // Nothing opened, so no closed signal will come: the screen must not stay frozen.
    engine::log("LastScreen: the cached poster of slot %d could not open", slot);
    AlertIndex = 0;
    TouchStatus(true);
}

engine::Node* LastScreen::addCachedPoster() {
    RingAlert* poster = RingAlert::create();
    if (poster) addChild(poster, kPosterDepth, kPosterTag);
    return poster;
}

void LastScreen::onHome(engine::Ref*) {
    playEffect(kClick);
    pulse(homeItem_, 0.9f);
    menu_->setEnabled(false);
    ScreenManager::onLevelSelect();
}

void LastScreen::onMoreGame(engine::Ref*) {
    pulse(moreGamesItem_, 1.05f);
    playEffect(kClick);
    moreGamesChoice();
}

void LastScreen::onShare(engine::Ref*) {
    playEffect(kClick);
    pulse(shareItem_, 0.9f);
    AdmobHelper::ShareImageJNI();
}

// Hands over the picture file already on disk, so no capture, waits or touch changes are needed.
void LastScreen::onSavePhoto(engine::Ref*) {
    playEffect(kShutter);
    AdmobHelper::SaveImageAndroidJNI();
}
