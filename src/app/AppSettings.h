// AppSettings: every fixed address, identifier and class name of the app in
// one place. Only the web service host (and, for local test servers, its
// scheme) can change at run time; everything else is built in.
#pragma once
#include <string>

class AppSettings {
public:
    // --- host activity ------------------------------------------------------------
    /// The app's package (dot form).
    static constexpr const char* kPackageName = "com.holvenart.pellowick";
    /// The host activity's class, JNI slash form; its static methods are the host bridge.
    static constexpr const char* kHostClassPath = "com/holvenart/pellowick/AppActivity";
    /// The host's feedback class, JNI slash form (only calls us: endGame).
    static constexpr const char* kFeedbackClassPath = "com/holvenart/pellowick/Feedback";
    /// Name of the game's view (the window title on the desktop).
    static constexpr const char* kViewName = "Pellowick";

    // --- ad identifiers, in the order the host's loadApp takes them ---------------
    static constexpr const char* kAdMobAppId = "ca-app-pub-3827415938261730~8172839405";
    static constexpr const char* kAdMobUnit1 = "ca-app-pub-3827415938261730/9051847261";
    static constexpr const char* kAdMobUnit2 = "ca-app-pub-3827415938261730/1580392657";
    static constexpr const char* kAdMobUnit3 = "ca-app-pub-3827415938261730/3264051829";
    static constexpr const char* kChartboostAppId = "a27e93d0b16f4c85e02d9a31";
    static constexpr const char* kChartboostSignature = "e8c27a4f09b3d6158ce4a70f2b96d1e3c5087fa2";

    // --- store, social and privacy pages ----------------------------------------------
    /// This app's store page (rate us).
    static constexpr const char* kAppStorePage =
        "https://store.example.com/apps/details?id=com.holvenart.pellowick";
    /// The maker's developer page on the store (more games without the grid).
    static constexpr const char* kDeveloperStorePage = "https://store.example.com/apps/developer?id=Holvenart";
    static constexpr const char* kFacebookPage = "https://facebook.example.org/holvenart";
    static constexpr const char* kTwitterPage = "https://twitter.example.org/holvenart";
    static constexpr const char* kYouTubePage = "https://youtube.example.org/holvenart";
    static constexpr const char* kPrivacyPolicyPage = "https://www.example.org/holvenart/privacy-policy";

    // --- web service ----------------------------------------------------------------
    static constexpr const char* kDefaultWebServiceHost = "webservice.example.com";
    /// Feed paths on the web service host.
    static constexpr const char* kSingleGameFeedPath = "/webservice/api/singlegame/29";
    static constexpr const char* kBannerFeedPath = "/webservice/api/banner/29";
    static constexpr const char* kMoreGamesFeedPath = "/webservice/api/moregames/29";

    /// The web service host, "name" or "name:port" (no scheme, no path).
    static const std::string& webServiceHost();
    /// Sets the host ("name" or "name:port": letters, digits, '.', '-', one ":port";
    /// or an IPv6 address in brackets, "[::1]" or "[::1]:port").
    /// Anything else (a scheme, a path, a query, spaces) is refused with a log line
    /// and the host stays as it was. Returns true when the host was taken.
    static bool setWebServiceHost(const std::string& host);
    /// Requests go over HTTPS. Plain HTTP is only for local test servers: it is
    /// used only while the host is a loopback one (see isLoopbackHost).
    static void setWebServicePlainHttp(bool plain);
    static bool isWebServicePlainHttp();
    /// True for 127.0.0.1, [::1] and localhost, with or without a port.
    static bool isLoopbackHost(const std::string& host);
    /// Full URL of a feed: scheme, host and the given path (one of the paths above).
    static std::string webServiceUrl(const char* path);
    /// Back to the built-in host over HTTPS (tests).
    static void resetWebService();
};
