// HostActivity: the desktop stand-in for the phone's host activity. It answers
// every static method the game's host calls look up (AdmobHelper), with the
// same names and signatures, and calls the game's native entries back the way
// the phone's host would: banner state, ad availability one frame after the
// question, a granted rewarded video one second after the ask. Every call is
// logged as "host: NAME(ARGS)"; a call repeated unchanged is logged once, and
// how often it came again is logged when another call comes (or at the end).
// Game thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class HostArgs;
}

namespace platform {

class HostActivity {
public:
    struct Settings {
        bool online = false;        ///< isConnected answers true
        bool adsAvailable = true;   ///< interstitials and the banner are "there"
        bool grantVideos = true;    ///< rewarded videos are granted (else declined)
        bool openLinks = false;     ///< showMoreApps opens the page (else only logs)
    };

    struct Method {
        const char* name;
        const char* signature;
    };

    explicit HostActivity(Settings settings);
    /// Logs the repeats still untold and unregisters the host class.
    ~HostActivity();
    HostActivity(const HostActivity&) = delete;
    HostActivity& operator=(const HostActivity&) = delete;

    /// Registers every method on the host activity's class and queues the host's start-up
    /// calls (the ad identifiers request, the initial banner state).
    void install();
    /// Runs the host's delayed answers that fall due by step `frame` (0-based); call it
    /// before each step of the director.
    void onFrame(uint64_t frame);
    /// The game was started again (monkey runs): drops the answers still due, forgets the
    /// banner and the pending close, and queues the start-up calls again.
    void restart();

    /// Opens a page (SDL's browser call in the program); used only with openLinks.
    void setLinkOpener(std::function<void(const std::string&)> opener) { openLink_ = std::move(opener); }

    /// Every method the game may look up on the host activity, with its signature.
    static const std::vector<Method>& methods();
    /// Logged form of one call: `NAME("a", "b")`.
    static std::string describeCall(const std::string& name, const engine::HostArgs& args);

    bool isBannerShown() const { return bannerShown_; }
    /// Calls made so far, in order (NAME(ARGS) as logged).
    const std::vector<std::string>& calls() const { return calls_; }

private:
    struct Pending {
        uint64_t frame;
        std::function<void()> work;
    };

    void log(const std::string& name, const engine::HostArgs& args);
    /// Logs how often the last logged call came again since, if it did.
    void logRepeats();
    void queueStartUpCalls();
    void later(uint64_t frames, std::function<void()> work);
    void setBanner(bool shown);
    void interstitial(const char* network);
    void pictureNote(const char* verb);
    void showMoreApps(const std::string& url);

    Settings settings_;
    bool installed_ = false;
    bool bannerShown_ = false;
    std::string afterInterstitial_;
    uint64_t frame_ = 0;
    std::vector<Pending> pending_;
    std::vector<std::string> calls_;
    std::string lastLogged_;
    uint64_t repeats_ = 0;
    std::function<void(const std::string&)> openLink_;
};

}  // namespace platform
