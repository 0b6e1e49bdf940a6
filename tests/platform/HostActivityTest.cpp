/*
 * Plays the game's side of the Java bridge: AdmobHelper calls go out through HostBridge to a
 * HostActivity, and the tests check what it logged, recorded and answered. start() builds and
 * installs a host. Some answers are returned at once, others come from onFrame(), so a test has to
 * run frames() before looking for them. Those land in globals such as isAvail and IsBannerShow or
 * in UserDefault, shared state that is set up afresh around each test.
 */
#include "platform/HostActivity.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "engine/services/UserDefault.h"
#include "support/TestClock.h"

namespace {

using platform::HostActivity;

class HostActivityTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        resetGlobals();
        engine::HostBridge::reset();
        // Creates the folder and writes its real name over the X's in dir_, so this has to come
        // before the two calls that pass the path on.
        ASSERT_NE(mkdtemp(dir_), nullptr);
        engine::FileUtils::getInstance().setWritablePath(dir_);
        engine::UserDefault::getInstance()->setFolder(dir_);
        engine::setLogSink([this](const std::string& line) { lines_.push_back(line); });
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
    }
    void TearDown() override {
        // The sink writes to lines_ through `this`, so it is removed first; what the host logs
        // while it is destroyed below no longer goes there.
        engine::setLogSink(nullptr);
        host_.reset();
        engine::HostBridge::reset();
        engine::UserDefault::getInstance()->setFilePath("");
        engine::FileUtils::getInstance().reset();
        // The folder goes only after UserDefault and FileUtils have been turned away from it.
        std::system((std::string("rm -rf '") + dir_ + "'").c_str());
        resetGlobals();
        DirectorTest::TearDown();
    }

    // May be called again within a test. The assignment destroys the previous host, which takes
    // its class off the bridge, and only then is the new one installed; in the other order the old
    // host would remove the new registration.
    HostActivity& start(HostActivity::Settings settings = {}) {
        host_ = std::make_unique<HostActivity>(settings);
        host_->install();
        return *host_;
    }
    /// Frames as the program runs them: the host's due answers, then the director.
    void frames(int n) {
        // frame_ is not set back by start(), so a second host in the same test sees its first
        // frame with a higher number.
        for (int i = 0; i < n; ++i) {
            host_->onFrame(frame_++);
            engine::Director::getInstance()->mainLoop(testing_support::kFrame);
        }
    }
    bool logged(const std::string& line) const {
        for (const auto& l : lines_)
            if (l == line) return true;
        return false;
    }
    bool loggedContaining(const std::string& part) const {
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    // A writable array, not a pointer to a literal, because mkdtemp() changes it in place.
    char dir_[64] = "/tmp/hostactivity-XXXXXX";
    std::unique_ptr<HostActivity> host_;
    uint64_t frame_ = 0;
    std::vector<std::string> lines_;
};

// Looks methods up by name and JNI signature together, as the game does. The equal sizes also
// catch a method added to the host but not listed here, and the "(I)V" lookups show that a name
// alone is not enough.
TEST_F(HostActivityTest, AnswersEveryMethodTheGameLooksUpWithItsSignature) {
    const std::string s = "Ljava/lang/String;";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"hideAd", "()V"},
        {"showAd", "()V"},
        {"isAvailAd", "()V"},
        {"loadAdmob", "()V"},
        {"loadChartboost", "()V"},
        {"setValueForCheckScreen", "(" + s + ")V"},
        {"showMoreApps", "(" + s + ")V"},
        {"loadApp", "(" + s + s + s + s + s + s + ")V"},
        {"SaveImageAndroidJNI", "()V"},
        {"ShareImageJNI", "()V"},
        {"loadAdcolony_Reward", "()V"},
        {"isConnected", "()Z"},
    };
    start();
    ASSERT_EQ(HostActivity::methods().size(), expected.size());
    for (const auto& [name, signature] : expected) {
        engine::HostMethodInfo info;
        ASSERT_TRUE(engine::HostBridge::getStaticMethodInfo(info, AppSettings::kHostClassPath, name.c_str(),
                                                            signature.c_str()))
            << name << signature;
        // The lookup hands out a local reference to the class, released here before info is used
        // again.
        info.env->deleteLocalRef(info.classID);
        // The same name with another signature is not there.
        EXPECT_FALSE(engine::HostBridge::getStaticMethodInfo(info, AppSettings::kHostClassPath, name.c_str(),
                                                             "(I)V"))
            << name;
    }
}

// No frame is run, so the loadApp call that the game makes once frames go by is not among the
// four. Quotes inside an argument are logged with a backslash before them.
TEST_F(HostActivityTest, EveryCallIsLoggedWithItsArguments) {
    start();
    AdmobHelper::hideAd();
    AdmobHelper::showMoreApps("https://store.example.com/a \"b\"");
    AdmobHelper::setValueForCheckScreen("later");
    AdmobHelper::isInternetConnected();
    EXPECT_TRUE(logged("host: hideAd()"));
    EXPECT_TRUE(logged("host: showMoreApps(\"https://store.example.com/a \\\"b\\\"\")"));
    EXPECT_TRUE(logged("host: setValueForCheckScreen(\"later\")"));
    EXPECT_TRUE(logged("host: isConnected()"));
    EXPECT_EQ(host_->calls().size(), 4u);
}

TEST_F(HostActivityTest, TheAdIdentifiersAreAskedForAtStartAndTheSignatureStaysOutOfTheLog) {
    start();
    frames(2);
    ASSERT_FALSE(host_->calls().empty());
    // rfind with position 0 matches only at the start, so this checks that the first call begins
    // with loadApp and the app identifier.
    EXPECT_EQ(host_->calls().front().rfind("loadApp(\"" + std::string(AppSettings::kAdMobAppId) + "\"", 0), 0u)
        << host_->calls().front();
    for (const auto& line : lines_) EXPECT_EQ(line.find(AppSettings::kChartboostSignature), std::string::npos);
    // The log tells the length of the signature in place of its text.
    EXPECT_TRUE(loggedContaining("(40 characters)"));
}

TEST_F(HostActivityTest, ConnectionFollowsTheOnlineSetting) {
    start({.online = false});
    // This answer is the call's own return value, so no frame has to pass.
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    start({.online = true});
    EXPECT_TRUE(AdmobHelper::isInternetConnected());
}

TEST_F(HostActivityTest, AdAvailabilityIsAnsweredTheFrameAfterTheQuestion) {
    for (bool ads : {true, false}) {
        start({.adsAvailable = ads});
        frames(2);
        // Starts from the opposite value, so that a match after the next frame can only have come
        // from the host.
        isAvail = !ads;
        AdmobHelper::isAvailAd();
        EXPECT_EQ(isAvail, !ads) << "answered inside the call";
        frames(1);
        EXPECT_EQ(isAvail, ads);
    }
}

// IsBannerShow reads the other way round from isBannerShown(): it is true while no network banner
// is up. With no ads available, showAd() leaves both as they were.
TEST_F(HostActivityTest, BannerStateIsKeptAndReportedThroughTheBannerEntries) {
    start();
    frames(2);
    EXPECT_TRUE(IsBannerShow) << "no network banner at start";
    AdmobHelper::showAd();
    frames(1);
    EXPECT_TRUE(host_->isBannerShown());
    EXPECT_FALSE(IsBannerShow);
    AdmobHelper::hideAd();
    frames(1);
    EXPECT_FALSE(host_->isBannerShown());
    EXPECT_TRUE(IsBannerShow);

    start({.adsAvailable = false});
    frames(2);
    AdmobHelper::showAd();
    frames(1);
    EXPECT_FALSE(host_->isBannerShown());
    EXPECT_TRUE(IsBannerShow);
}

// The request is granted 60 frames later, so it is still open after 59 and granted by 61.
// requestVideoItemIndex picks the stored key: index 2 sets V4VC_PlayVideo2.
TEST_F(HostActivityTest, ARewardedVideoIsGrantedOneSecondLaterOrDeclined) {
    start();
    frames(1);
    requestVideoItemIndex = 2;
    AdmobHelper::loadAdcolony_Reward();
    frames(59);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("V4VC_PlayVideo2"));
    frames(2);
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("V4VC_PlayVideo2"));

    start({.grantVideos = false});
    frames(1);
    requestVideoItemIndex = 3;
    AdmobHelper::loadAdcolony_Reward();
    // Twice the granting delay, so a late grant would be noticed.
    frames(120);
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("V4VC_PlayVideo3"));
    EXPECT_TRUE(loggedContaining("rewarded video declined"));
}

// "closeApp" only marks the next interstitial; it is the loadAdmob() after it that leads to the
// end. The first interstitial, without the mark, shows that the same three frames do not end the
// game by themselves.
TEST_F(HostActivityTest, CloseAppBeforeAnInterstitialEndsTheGameAfterIt) {
    start();
    frames(1);
    AdmobHelper::loadAdmob();
    frames(3);
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded()) << "a plain interstitial does not quit";
    AdmobHelper::setValueForCheckScreen("closeApp");
    AdmobHelper::loadAdmob();
    frames(3);
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
}

// With openLinks off even a web address stays closed. With it on, only http and https addresses
// reach the opener, while file, javascript, market and empty ones are turned down. The opener here
// just collects addresses, so no browser starts.
TEST_F(HostActivityTest, PagesOpenOnlyWhenAskedAndOnlyWebPages) {
    std::vector<std::string> opened;
    start({.openLinks = false}).setLinkOpener([&](const std::string& u) { opened.push_back(u); });
    AdmobHelper::showMoreApps("https://store.example.com/x");
    EXPECT_TRUE(opened.empty());

    start({.openLinks = true}).setLinkOpener([&](const std::string& u) { opened.push_back(u); });
    for (const char* url : {"https://store.example.com/x", "http://example.org/y", "file:///etc/passwd",
                            "javascript:alert(1)", "", "market://details?id=x"})
        AdmobHelper::showMoreApps(url);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example.com/x", "http://example.org/y"}));
    EXPECT_TRUE(loggedContaining("not opening \"file:///etc/passwd\""));
}

TEST_F(HostActivityTest, SaveAndShareLogThePicturesSize) {
    start();
    AdmobHelper::SaveImageAndroidJNI();
    EXPECT_TRUE(loggedContaining("nothing to save: RenderedImage.jpg is missing"));
    // The temporary stream is closed at the end of this statement, so the whole 1234 bytes are in
    // the file before its size is read.
    std::ofstream(std::string(dir_) + "/RenderedImage.jpg", std::ios::binary) << std::string(1234, 'x');
    AdmobHelper::SaveImageAndroidJNI();
    AdmobHelper::ShareImageJNI();
    EXPECT_TRUE(logged("host activity: save RenderedImage.jpg (1234 bytes)"));
    EXPECT_TRUE(logged("host activity: share RenderedImage.jpg (1234 bytes)"));
}

TEST_F(HostActivityTest, UninstallingRemovesTheHostClass) {
    start();
    EXPECT_TRUE(engine::HostBridge::hasClass(AppSettings::kHostClassPath));
    host_.reset();
    EXPECT_FALSE(engine::HostBridge::hasClass(AppSettings::kHostClassPath));
    // With the host class gone, the helper answers false.
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
}

// The first of five equal calls is logged at once and the other four are counted. showAd() brings
// out that count before its own line, and the later hideAd() starts a new series. Only the log is
// shortened: calls() grows by all seven.
TEST_F(HostActivityTest, ACallRepeatedUnchangedIsLoggedOnceWithItsCountWhenAnotherComes) {
    HostActivity& host = start();
    frames(2);
    // Drops the start-up lines, so that only the calls below are compared.
    lines_.clear();
    const size_t before = host.calls().size();
    for (int i = 0; i < 5; ++i) AdmobHelper::hideAd();
    AdmobHelper::showAd();
    AdmobHelper::hideAd();
    std::vector<std::string> hostLines;
    for (const auto& l : lines_)
        if (l.rfind("host: ", 0) == 0) hostLines.push_back(l);
    EXPECT_EQ(hostLines, (std::vector<std::string>{"host: hideAd()", "host: hideAd() again, 4 more times",
                                                   "host: showAd()", "host: hideAd()"}));
    EXPECT_EQ(host.calls().size() - before, 7u) << "every call is still recorded";
    AdmobHelper::hideAd();
    // Destroying the host leaves the reference `host` dangling, so only lines_ is read after this.
    host_.reset();  // the end of the run tells the repeats still untold
    EXPECT_EQ(lines_.back(), "host: hideAd() again, 1 more time");
}

}  // namespace
