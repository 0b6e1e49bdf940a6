// HostEntryPoints: the functions the host activity calls into the game,
// exported with C linkage under the names the host's runtime looks up
// (Java_<package>_<class>_<method>). The host may call them from any thread,
// so each one only posts its work to the game thread; it runs at the start of
// the next frame. env and caller stand in for the host runtime's environment
// and calling class or object; they are not used.
#pragma once

#define PELLOWICK_HOST_ENTRY extern "C" __attribute__((visibility("default")))

/// A rewarded video was granted: sets "V4VC_PlayVideo<item>" true for the item the video was asked for.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_myCppFunction(void* env, void* caller);
/// Shows the "No Ad to show" message box.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_myInternetMessage(void* env, void* caller);
/// No interstitial is ready: isAvail = false.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_NotAvailAd(void* env, void* caller);
/// An interstitial is ready: isAvail = true.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_AvailAd(void* env, void* caller);
/// The host wants the ad identifiers: AdmobHelper::loadApp with all six.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_initGameViaNative(void* env, void* caller);
/// A network banner is up: IsBannerShow = false.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_ShowBannerAd(void* env, void* caller);
/// No network banner: IsBannerShow = true.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_AppActivity_HideBannerAd(void* env, void* caller);
/// The feedback screen asks the game to quit: ends the director.
PELLOWICK_HOST_ENTRY void Java_com_holvenart_pellowick_Feedback_endGame(void* env, void* caller);
