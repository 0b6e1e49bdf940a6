/*
 * Checks that the static AdmobHelper functions reach the right host method through HostBridge,
 * with the right signature and arguments, and give back the local references they take. One table
 * of cases drives both sides: registerHost() installs a recording method for each row, and the
 * tests call the row's function and compare what was recorded. Bridge, globals and log sink are
 * shared by the whole process, so the fixture resets the first two around each test, while a test
 * that sets a sink clears it itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AdmobHelper.h"
#include "app/AppSettings.h"
#include "app/Globals.h"
#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"

namespace {

// JNI signatures: each Ljava/lang/String; in the brackets is one string parameter, and the V after
// them is a void return. If one differs from what the helper asks for, the call is skipped and the
// test counts no call.
const char* const kString = "(Ljava/lang/String;)V";
const char* const kSixStrings =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Ljava/lang/String;)V";

struct HostCall {
    std::string method;
    std::vector<std::string> args;
};

struct BridgeCase {
    // The C++ function and the host method are kept apart because their names can differ:
    // loadChartBoost reaches a method spelled loadChartboost.
    const char* function;
    std::function<void()> call;
    const char* method;
    const char* signature;
    std::vector<std::string> args;
};

// The loadApp row uses six different letters, so two swapped arguments would fail the comparison.
const std::vector<BridgeCase>& bridgeCases() {
    static const std::vector<BridgeCase> cases = {
        {"hideAd", AdmobHelper::hideAd, "hideAd", "()V", {}},
        {"showAd", AdmobHelper::showAd, "showAd", "()V", {}},
        {"isAvailAd", AdmobHelper::isAvailAd, "isAvailAd", "()V", {}},
        {"loadAdmob", AdmobHelper::loadAdmob, "loadAdmob", "()V", {}},
        {"loadChartBoost", AdmobHelper::loadChartBoost, "loadChartboost", "()V", {}},
        {"setValueForCheckScreen", [] { AdmobHelper::setValueForCheckScreen("closeApp"); },
         "setValueForCheckScreen", kString, {"closeApp"}},
        {"showMoreApps", [] { AdmobHelper::showMoreApps("https://store.example.com/x?id=1"); }, "showMoreApps",
         kString, {"https://store.example.com/x?id=1"}},
        {"loadApp", [] { AdmobHelper::loadApp("a", "b", "c", "d", "e", "f"); }, "loadApp", kSixStrings,
         {"a", "b", "c", "d", "e", "f"}},
        {"SaveImageAndroidJNI", AdmobHelper::SaveImageAndroidJNI, "SaveImageAndroidJNI", "()V", {}},
        {"ShareImageJNI", AdmobHelper::ShareImageJNI, "ShareImageJNI", "()V", {}},
        {"loadAdcolony_Reward", AdmobHelper::loadAdcolony_Reward, "loadAdcolony_Reward", "()V", {}},
    };
    return cases;
}

class AdmobHelperTest : public ::testing::Test {
protected:
    // The baseline is taken last, so references that the resets drop or leave do not count as
    // leaks.
    void SetUp() override {
        engine::HostBridge::reset();
        resetGlobals();
        refsBefore_ = engine::HostBridge::getEnv()->liveLocalRefCount();
    }
    // The registered lambdas hold this, so they are dropped before the fixture object goes.
    void TearDown() override {
        engine::HostBridge::reset();
        resetGlobals();
    }

    /// A stand-in host activity with every method the helper calls.
    void registerHost() {
        for (const BridgeCase& c : bridgeCases()) {
            std::string method = c.method;
            engine::HostBridge::addStaticVoidMethod(AppSettings::kHostClassPath, method, c.signature,
                                                    [this, method](const engine::HostArgs& args) {
                                                        HostCall call{method, {}};
                                                        for (size_t i = 0; i < args.size(); ++i)
                                                            call.args.push_back(args.getString(i));
                                                        calls_.push_back(call);
                                                    });
        }
        // Answers with connected_ as it is at the time of the call, so a test can change the
        // answer after registering.
        engine::HostBridge::addStaticBooleanMethod(AppSettings::kHostClassPath, "isConnected", "()Z",
                                                   [this](const engine::HostArgs&) {
                                                       calls_.push_back({"isConnected", {}});
                                                       return connected_;
                                                   });
    }

    // Both counts are unsigned: should a call release more than it took, the difference wraps to a
    // huge number and the comparison with zero still fails.
    size_t leakedRefs() const { return engine::HostBridge::getEnv()->liveLocalRefCount() - refsBefore_; }

    std::vector<HostCall> calls_;
    bool connected_ = true;
    size_t refsBefore_ = 0;
};

TEST_F(AdmobHelperTest, EachFunctionReachesItsHostMethodWithItsArguments) {
    registerHost();
    for (const BridgeCase& c : bridgeCases()) {
        SCOPED_TRACE(c.function);
        calls_.clear();
        c.call();
        ASSERT_EQ(calls_.size(), 1u);
        EXPECT_EQ(calls_[0].method, c.method);
        EXPECT_EQ(calls_[0].args, c.args);
        EXPECT_EQ(leakedRefs(), 0u) << "class reference and strings released";
    }
}

TEST_F(AdmobHelperTest, ConnectionTestReportsTheHostAnswer) {
    registerHost();
    connected_ = true;
    EXPECT_TRUE(AdmobHelper::isInternetConnected());
    connected_ = false;
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    // Two questions, two entries: the helper asks the host afresh and keeps no earlier answer.
    EXPECT_EQ(calls_.size(), 2u);
    EXPECT_EQ(leakedRefs(), 0u);
}

// The host is looked up by class path: the connection test follows InternetClassName.
TEST_F(AdmobHelperTest, ConnectionTestAsksTheInternetClass) {
    engine::HostBridge::addStaticBooleanMethod("com/example/Net", "isConnected", "()Z",
                                               [](const engine::HostArgs&) { return true; });
    // Nothing but com/example/Net is registered, so with the start value of InternetClassName the
    // lookup finds no method and the answer is false.
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    InternetClassName = "com/example/Net";
    EXPECT_TRUE(AdmobHelper::isInternetConnected());
}

// Skipped quietly: the only line is the one the share call always writes.
TEST_F(AdmobHelperTest, HostWithoutTheMethodsIsSkipped) {
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    // The class exists but offers nothing the helper asks for, or not with its signature.
    engine::HostBridge::addStaticVoidMethod(AppSettings::kHostClassPath, "showMoreApps", "()V",
                                            [this](const engine::HostArgs&) { calls_.push_back({"wrong", {}}); });
    engine::HostBridge::addStaticVoidMethod(AppSettings::kHostClassPath, "isConnected", "()V",
                                            [this](const engine::HostArgs&) { calls_.push_back({"wrong", {}}); });
    // Each round through the table contains one ShareImageJNI call, so the two rounds give the two
    // log lines expected at the end.
    for (const BridgeCase& c : bridgeCases()) c.call();
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(leakedRefs(), 0u);

    engine::HostBridge::reset();  // no host class at all
    for (const BridgeCase& c : bridgeCases()) c.call();
    EXPECT_FALSE(AdmobHelper::isInternetConnected());
    EXPECT_EQ(leakedRefs(), 0u);
    // The sink refers to the local vector, so it must be removed before the vector goes out of
    // scope.
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"ComeToShar", "ComeToShar"}));
}

// The share line goes out before the lookup, so it shows even on a host that cannot share.
TEST_F(AdmobHelperTest, ShareLogsItsLineWithOrWithoutAHost) {
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    AdmobHelper::ShareImageJNI();
    registerHost();
    AdmobHelper::ShareImageJNI();
    AdmobHelper::SaveImageAndroidJNI();
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"ComeToShar", "ComeToShar"}));
    // The share call without a host recorded nothing, so the two entries are the second share and
    // the save; the save logged no line.
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].method, "ShareImageJNI");
}

TEST_F(AdmobHelperTest, ThousandsOfCallsLeaveNoLocalReference) {
    registerHost();
    // hideAd passes no string while showMoreApps hands one over per call, so both kinds of
    // reference are covered. A single reference lost per call would leave 22000 alive.
    for (int i = 0; i < 20000; ++i) AdmobHelper::hideAd();
    for (int i = 0; i < 2000; ++i) AdmobHelper::showMoreApps("https://store.example.com/apps");
    EXPECT_EQ(calls_.size(), 22000u);
    EXPECT_EQ(leakedRefs(), 0u);
}

}  // namespace
