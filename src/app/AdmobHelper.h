// AdmobHelper: the game's calls into the host activity (banner, interstitials,
// rewarded video, store pages, saving and sharing the photo, connection test).
// Each call looks up a static method of the host class by name and signature;
// when the host lacks it the call is skipped. Game thread only.
#pragma once
#include <string>

class AdmobHelper {
public:
    /// Hides the network banner ("hideAd").
    static void hideAd();
    /// Shows the network banner ("showAd").
    static void showAd();
    /// Asks whether an interstitial is ready; the host answers through AvailAd / NotAvailAd.
    static void isAvailAd();
    /// Asks the host for an AdMob interstitial ("loadAdmob").
    static void loadAdmob();
    /// Asks the host for a Chartboost interstitial ("loadChartboost").
    static void loadChartBoost();
    /// Tells the host what to do after the next interstitial ("closeApp": quit).
    static void setValueForCheckScreen(const std::string& value);
    /// Opens a store or web page through the host.
    static void showMoreApps(const std::string& url);
    /// Hands the ad identifiers to the host: AdMob application, three AdMob units,
    /// interstitial application id and signature.
    static void loadApp(const std::string& appId, const std::string& unit1, const std::string& unit2,
                        const std::string& unit3, const std::string& interAppId,
                        const std::string& interSignature);
    /// The host saves "RenderedImage.jpg" of the writable folder.
    static void SaveImageAndroidJNI();
    /// The host shares "RenderedImage.jpg" of the writable folder.
    static void ShareImageJNI();
    /// The host shows a rewarded video; when watched it calls back myCppFunction. The
    /// video item it is for (requestVideoItemIndex now) is kept until the grant.
    static void loadAdcolony_Reward();
    /// The item of the video last asked for, so a grant unlocks what was asked even if
    /// requestVideoItemIndex moved on meanwhile; requestVideoItemIndex when none was asked.
    static int videoItemAskedFor();
    /// Forgets the video asked for (a fresh start of the globals).
    static void forgetVideoRequest() { videoItemAsked_ = 0; }
    /// True exactly when the host reports a connection; false when it cannot answer.
    static bool isInternetConnected();

private:
    static int videoItemAsked_;
};
