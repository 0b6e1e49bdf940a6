/*
 * Receives the host's calls and queues a small piece of work for each, so the entry points
 * themselves touch no game state. The queued work captures nothing: it reads what it needs, such
 * as the video item asked for, when it runs and not when the host called.
 */
#include "app/HostEntryPoints.h"

#include <cstdio>
#include <functional>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/services/MessageBox.h"
#include "engine/services/UserDefault.h"

namespace {

// The host calls in from its own threads; the globals, the settings flow and the
// director belong to the game thread, so the work waits for the next frame there.
void onGameThread(std::function<void()> work) {
    engine::Director::getInstance()->getGameThreadQueue()->post(std::move(work));
}

}  // namespace

void Java_com_holvenart_pellowick_AppActivity_myCppFunction(void*, void*) {
    onGameThread([] {
        // The prefix takes 14 characters, an int at most 11 and the terminator 1, so 26 of the 40
        // are enough.
        char key[40];
        // A grant for item 2 sets "V4VC_PlayVideo2".
        std::snprintf(key, sizeof key, "V4VC_PlayVideo%d", AdmobHelper::videoItemAskedFor());
        engine::UserDefault::getInstance()->setBoolForKey(key, true);
    });
}

void Java_com_holvenart_pellowick_AppActivity_myInternetMessage(void*, void*) {
    onGameThread([] { engine::showMessageBox("", "No Ad to show"); });
}

void Java_com_holvenart_pellowick_AppActivity_NotAvailAd(void*, void*) {
    onGameThread([] { isAvail = false; });
}

void Java_com_holvenart_pellowick_AppActivity_AvailAd(void*, void*) {
    onGameThread([] { isAvail = true; });
}

void Java_com_holvenart_pellowick_AppActivity_initGameViaNative(void*, void*) {
    onGameThread([] {
        // All six arguments are strings, so the compiler would not notice two of them swapped;
        // keep the order of loadApp's parameters.
        AdmobHelper::loadApp(AppSettings::kAdMobAppId, AppSettings::kAdMobUnit1, AppSettings::kAdMobUnit2,
                             AppSettings::kAdMobUnit3, AppSettings::kChartboostAppId,
                             AppSettings::kChartboostSignature);
    });
}

void Java_com_holvenart_pellowick_AppActivity_ShowBannerAd(void*, void*) {
    onGameThread([] { IsBannerShow = false; });
}

void Java_com_holvenart_pellowick_AppActivity_HideBannerAd(void*, void*) {
    onGameThread([] { IsBannerShow = true; });
}

void Java_com_holvenart_pellowick_Feedback_endGame(void*, void*) {
    onGameThread([] { engine::Director::getInstance()->end(); });
}
