/*
 * Plays the phone's side of the game's host calls: install() registers static methods on the
 * bridge under the host class, and the game's calls land in their bodies. Each call is logged
 * first, then handled by logging, changing state or queueing an answer. Most answers go back
 * through the Java_ entry points from later() work, which runs when onFrame() reaches its frame,
 * so they arrive outside the asking call. Banner state, the action after an interstitial and the
 * queue are shared between handlers, and restart() resets them for a new game.
 */
#include "platform/HostActivity.h"

#include <algorithm>
#include <sys/stat.h>

#include "app/AppSettings.h"
#include "app/HostEntryPoints.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HostArgs.h"
#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/services/OpenURL.h"

namespace platform {
namespace {

constexpr const char* kString = "Ljava/lang/String;";
constexpr const char* kPicture = "RenderedImage.jpg";

// The phone's host answers "is an ad ready?" from its ad SDK a moment later,
// not inside the call; one frame keeps that order for the game.
constexpr uint64_t kAvailabilityDelayFrames = 1;
// A watched rewarded video comes back after a while; one second here.
constexpr uint64_t kVideoDelayFrames = 60;

// Makes text fit on one log line: quotes and backslashes get a backslash in front, and control
// characters such as a newline become a question mark.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 text, would
        // otherwise be negative and be replaced too.
        if (static_cast<unsigned char>(c) < 0x20) {
            out += '?';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

HostActivity::HostActivity(Settings settings) : settings_(settings) {}

// The registered handlers hold a pointer to this object, so they must leave the bridge before it
// goes. Repeats still being counted are logged first.
HostActivity::~HostActivity() {
    logRepeats();
    if (installed_) engine::HostBridge::removeClass(AppSettings::kHostClassPath);
}

// The signature strings are static because the list takes their c_str() pointers, which have to
// stay valid as long as the list does. install() looks its void methods up here by name and uses
// the result unchecked, so a method registered through voidMethod needs an entry in this list.
const std::vector<HostActivity::Method>& HostActivity::methods() {
    static const std::string oneString = std::string("(") + kString + ")V";
    static const std::string sixStrings = [] {
        std::string s = "(";
        for (int i = 0; i < 6; ++i) s += kString;
        return s + ")V";
    }();
    static const std::vector<Method> list = {
        {"hideAd", "()V"},
        {"showAd", "()V"},
        {"isAvailAd", "()V"},
        {"loadAdmob", "()V"},
        {"loadChartboost", "()V"},
        {"setValueForCheckScreen", oneString.c_str()},
        {"showMoreApps", oneString.c_str()},
        {"loadApp", sixStrings.c_str()},
        {"SaveImageAndroidJNI", "()V"},
        {"ShareImageJNI", "()V"},
        {"loadAdcolony_Reward", "()V"},
        {"isConnected", "()Z"},
    };
    return list;
}

// Writes a call as it might look in source, for example name("a", 3, true). A value that is
// neither a string nor an int32_t is read as a bool.
std::string HostActivity::describeCall(const std::string& name, const engine::HostArgs& args) {
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) text += ", ";
        const auto& v = args.values()[i];
        if (const auto* s = std::get_if<std::string>(&v)) text += quoted(*s);
        else if (const auto* n = std::get_if<int32_t>(&v)) text += std::to_string(*n);
        else text += std::get<bool>(v) ? "true" : "false";
    }
    return text + ")";
}

void HostActivity::log(const std::string& name, const engine::HostArgs& args) {
    // The interstitial network's app signature signs its requests: keep it out of logs.
    std::string call;
    if (name == "loadApp" && args.size() == 6) {
        // This is a copy, so shortening the signature for the log leaves the arguments the handler
        // receives untouched. A signature of 40 characters is logged as its first four followed by
        // "... (40 characters)".
        auto values = args.values();
        const std::string& signature = args.getString(5);
        values[5] = signature.substr(0, 4) + "... (" + std::to_string(signature.size()) + " characters)";
        call = describeCall(name, engine::HostArgs(values));
    } else {
        call = describeCall(name, args);
    }
    // The game asks some things many times a second (hideAd on every banner check).
    if (call == lastLogged_) {
        ++repeats_;
    } else {
        // Has to come before lastLogged_ changes, since the summary line names the call that was
        // repeated.
        logRepeats();
        engine::log("host: %s", call.c_str());
        lastLogged_ = call;
    }
    // Repeats are recorded here as well, one entry per call, although the log folds them together.
    // The move comes last because the text is still needed above.
    calls_.push_back(std::move(call));
}

void HostActivity::logRepeats() {
    if (repeats_ == 0) return;
    engine::log("host: %s again, %llu more time%s", lastLogged_.c_str(), static_cast<unsigned long long>(repeats_),
                repeats_ == 1 ? "" : "s");
    repeats_ = 0;
}

// Counts from the frame number onFrame() was last given: with frame_ at 100, a delay of 60 makes
// the work due at 160. A delay of 0 means the next onFrame() call that reaches the queue, not
// right now.
void HostActivity::later(uint64_t frames, std::function<void()> work) {
    pending_.push_back({frame_ + frames, std::move(work)});
}

void HostActivity::onFrame(uint64_t frame) {
    frame_ = frame;
    // Work may queue more work; take what is due first, in the order it was asked.
    std::vector<Pending> due;
    // Work that is not yet due moves to the front and the rest to the back, both in their old
    // order. The due part is taken out of pending_ before any of it runs, because a callback that
    // calls later() grows that vector and would upset a loop over it. Work queued by a callback
    // waits for a later onFrame() call, even with a delay of 0.
    auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                       [&](const Pending& p) { return p.frame > frame; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
    pending_.erase(split, pending_.end());
    for (auto& p : due) p.work();
}

void HostActivity::setBanner(bool shown) {
    // The game hears about changes only, so hiding a hidden banner, however often it is asked,
    // sends nothing back.
    if (shown == bannerShown_) return;
    bannerShown_ = shown;
    if (shown) Java_com_holvenart_pellowick_AppActivity_ShowBannerAd(nullptr, nullptr);
    else Java_com_holvenart_pellowick_AppActivity_HideBannerAd(nullptr, nullptr);
}

void HostActivity::interstitial(const char* network) {
    if (!settings_.adsAvailable) {
        engine::log("host activity: no %s interstitial to show", network);
    } else {
        engine::log("host activity: %s interstitial loaded and shown", network);
    }
    // The exit prompt asks for the app to close after this interstitial.
    if (afterInterstitial_ == "closeApp") {
        afterInterstitial_.clear();
        engine::log("host activity: closing the app after the interstitial");
        later(1, [] { Java_com_holvenart_pellowick_Feedback_endGame(nullptr, nullptr); });
    }
}

// Reports whether the picture is there and how big it is, without copying or sending it. A
// directory of that name counts as missing.
void HostActivity::pictureNote(const char* verb) {
    const std::string path = engine::FileUtils::getInstance().getWritablePath() + kPicture;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        engine::log("host activity: %s %s (%lld bytes)", verb, kPicture, static_cast<long long>(st.st_size));
    } else {
        engine::log("host activity: nothing to %s: %s is missing from the writable folder", verb, kPicture);
    }
}

void HostActivity::showMoreApps(const std::string& url) {
    // With links turned off the request is dropped here without a further note; the call itself
    // has already been logged.
    if (!settings_.openLinks) return;
    // The address may come from a downloaded feed: only web pages go to the browser.
    if (!engine::isOpenableURL(url)) {
        engine::log("host activity: not opening %s: only http and https pages are opened", quoted(url).c_str());
        return;
    }
    if (openLink_) openLink_(url);
}

void HostActivity::install() {
    using engine::HostArgs;
    using engine::HostBridge;
    const std::string cls = AppSettings::kHostClassPath;
    // Wraps each body so that the call is logged before it acts, with the signature taken from
    // methods(). The wrapper keeps the name as a bare pointer, which is fine for the string
    // literals passed below.
    auto voidMethod = [&](const char* name, std::function<void(const HostArgs&)> body) {
        const Method& m = *std::find_if(methods().begin(), methods().end(),
                                        [&](const Method& x) { return std::string(x.name) == name; });
        HostBridge::addStaticVoidMethod(cls, m.name, m.signature, [this, name, body](const HostArgs& args) {
            log(name, args);
            body(args);
        });
    };

    voidMethod("hideAd", [this](const HostArgs&) { setBanner(false); });
    voidMethod("showAd", [this](const HostArgs&) {
        // With ads unavailable the request gets no answer, and the banner state stays as it was.
        if (settings_.adsAvailable) setBanner(true);
    });
    // The answer is one of two entry points, chosen at the time of asking and delivered a frame
    // later.
    voidMethod("isAvailAd", [this](const HostArgs&) {
        if (settings_.adsAvailable) later(kAvailabilityDelayFrames, [] {
            Java_com_holvenart_pellowick_AppActivity_AvailAd(nullptr, nullptr);
        });
        else later(kAvailabilityDelayFrames, [] {
            Java_com_holvenart_pellowick_AppActivity_NotAvailAd(nullptr, nullptr);
        });
    });
    voidMethod("loadAdmob", [this](const HostArgs&) { interstitial("AdMob"); });
    voidMethod("loadChartboost", [this](const HostArgs&) { interstitial("Chartboost"); });
    // Stored until an interstitial is requested; "closeApp" is the one value interstitial() acts
    // on.
    voidMethod("setValueForCheckScreen", [this](const HostArgs& a) { afterInterstitial_ = a.getString(0); });
    voidMethod("showMoreApps", [this](const HostArgs& a) { showMoreApps(a.getString(0)); });
    // Nothing to do, but registering it gets the call logged with its signature shortened.
    voidMethod("loadApp", [](const HostArgs&) {});
    voidMethod("SaveImageAndroidJNI", [this](const HostArgs&) { pictureNote("save"); });
    voidMethod("ShareImageJNI", [this](const HostArgs&) { pictureNote("share"); });
    voidMethod("loadAdcolony_Reward", [this](const HostArgs&) {
        if (!settings_.grantVideos) {
            engine::log("host activity: rewarded video declined");
            later(kAvailabilityDelayFrames,
                  [] { Java_com_holvenart_pellowick_AppActivity_myInternetMessage(nullptr, nullptr); });
            return;
        }
        // The reward comes 60 frames after the request, while a declined video is answered after
        // one.
        later(kVideoDelayFrames, [] {
            engine::log("host activity: rewarded video watched");
            Java_com_holvenart_pellowick_AppActivity_myCppFunction(nullptr, nullptr);
        });
    });
    // Registered directly because it returns a value: the game gets its answer inside the call,
    // with no trip through the queue.
    HostBridge::addStaticBooleanMethod(cls, "isConnected", "()Z", [this](const HostArgs& args) {
        log("isConnected", args);
        return settings_.online;
    });
    installed_ = true;
    queueStartUpCalls();
}

void HostActivity::queueStartUpCalls() {
    // What the phone's host does once it is up: ask for the ad identifiers, and
    // report that no network banner is showing yet.
    later(0, [] { Java_com_holvenart_pellowick_AppActivity_initGameViaNative(nullptr, nullptr); });
    // Calls the entry point itself, since setBanner(false) would see no change from the initial
    // state and send nothing.
    later(0, [] { Java_com_holvenart_pellowick_AppActivity_HideBannerAd(nullptr, nullptr); });
}

// Prepares the host for a game started anew while the bridge methods stay registered. Dropping the
// queue keeps answers meant for the old game from reaching the new one, and clearing lastLogged_
// gives the new game's first call its own log line. The frame number and the list of recorded
// calls carry on.
void HostActivity::restart() {
    logRepeats();
    lastLogged_.clear();
    pending_.clear();
    bannerShown_ = false;
    afterInterstitial_.clear();
    queueStartUpCalls();
}

}  // namespace platform
