/*
 * Turns the game's requests into static calls on a host class, made through the host bridge. The
 * void requests share one template, which takes the host method's name, its signature and the
 * strings to pass; the connection test goes through the same steps by hand because it needs a
 * boolean back. Asking for a rewarded video also leaves its item number behind, which the grant
 * handler reads later.
 */
#include "app/AdmobHelper.h"

#include <array>
#include <tuple>

#include "app/Globals.h"
#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"

namespace {

// JNI signatures: argument types in parentheses, then V for a void return. Nothing here compares
// them with the strings passed, so the two must be kept in step by hand.
constexpr const char* kNoArgs = "()V";
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kSixStrings =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;)V";

// One void host call: look the method up (skip the call when the host lacks it),
// pass each argument as a new host string, then drop every local reference made
// here. hideAd alone runs ten times a second per banner strip, so a leaked
// reference per call would fill the thread's table within minutes.
template <typename... Strings>
void callHostVoid(const char* method, const char* signature, const Strings&... strings) {
    engine::HostMethodInfo call;
    if (!engine::HostBridge::getStaticMethodInfo(call, AppActivityClassName, method, signature)) return;
    // With no strings this array is empty, and the call below then passes only the class and
    // method.
    std::array<engine::HostStringRef, sizeof...(Strings)> refs{call.env->newStringUTF(strings.c_str())...};
    std::apply([&](auto... ref) { call.env->callStaticVoidMethod(call.classID, call.methodID, ref...); }, refs);
    for (engine::HostStringRef ref : refs) call.env->deleteLocalRef(ref);
    // The class is a local reference too; a JNI method ID is not, so it needs no release.
    call.env->deleteLocalRef(call.classID);
}

}  // namespace

void AdmobHelper::hideAd() { callHostVoid("hideAd", kNoArgs); }

void AdmobHelper::showAd() { callHostVoid("showAd", kNoArgs); }

void AdmobHelper::isAvailAd() { callHostVoid("isAvailAd", kNoArgs); }

void AdmobHelper::loadAdmob() { callHostVoid("loadAdmob", kNoArgs); }

void AdmobHelper::loadChartBoost() { callHostVoid("loadChartboost", kNoArgs); }

void AdmobHelper::setValueForCheckScreen(const std::string& value) {
    callHostVoid("setValueForCheckScreen", kOneString, value);
}

void AdmobHelper::showMoreApps(const std::string& url) { callHostVoid("showMoreApps", kOneString, url); }

void AdmobHelper::loadApp(const std::string& appId, const std::string& unit1, const std::string& unit2,
                          const std::string& unit3, const std::string& interAppId,
                          const std::string& interSignature) {
    callHostVoid("loadApp", kSixStrings, appId, unit1, unit2, unit3, interAppId, interSignature);
}

void AdmobHelper::SaveImageAndroidJNI() { callHostVoid("SaveImageAndroidJNI", kNoArgs); }

void AdmobHelper::ShareImageJNI() {
    engine::log("ComeToShar");
    callHostVoid("ShareImageJNI", kNoArgs);
}

// 0 means no video was asked for, which works because the items start at 1.
int AdmobHelper::videoItemAsked_ = 0;

void AdmobHelper::loadAdcolony_Reward() {
    // Stored before the host call, so the item is already in place whenever the grant comes back.
    videoItemAsked_ = requestVideoItemIndex;
    callHostVoid("loadAdcolony_Reward", kNoArgs);
}

// If item 2 was asked for and requestVideoItemIndex has since become 3, this still gives 2.
int AdmobHelper::videoItemAskedFor() { return videoItemAsked_ != 0 ? videoItemAsked_ : requestVideoItemIndex; }

bool AdmobHelper::isInternetConnected() {
    engine::HostMethodInfo call;
    if (!engine::HostBridge::getStaticMethodInfo(call, InternetClassName, "isConnected", "()Z")) return false;
    const bool connected = call.env->callStaticBooleanMethod(call.classID, call.methodID);
    call.env->deleteLocalRef(call.classID);
    return connected;
}
