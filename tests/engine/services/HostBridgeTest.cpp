/*
 * Tests a bridge that lets the engine call host methods by class path, name and JNI-style
 * signature. A test registers a closure, looks it up to get an environment, a class reference and
 * a method id, calls through the environment, and then deletes the references it holds.
 * Registrations are static state, so the fixture resets them around each test. It also compares
 * the count of live local references before and after, which makes a forgotten delete fail the
 * test that caused it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/services/HostBridge.h"
#include "engine/base/Log.h"

using engine::HostArgs;
using engine::HostBridge;
using engine::HostMethodInfo;
using engine::HostEnv;
using engine::HostStringRef;

namespace {

constexpr const char* kActivity = "com/example/app/AppActivity";

class HostBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears registrations left by earlier code before the test adds its own; the reference
        // count is taken after this.
        HostBridge::reset();
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        baseRefs = HostBridge::getEnv()->liveLocalRefCount();
    }
    void TearDown() override {
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        engine::setLogSink(nullptr);
        HostBridge::reset();
        // Compared with the starting count and not with zero, because the table belongs to the
        // thread and outlives a single test.
        EXPECT_EQ(HostBridge::getEnv()->liveLocalRefCount(), baseRefs) << "a test leaked local references";
    }

    std::vector<std::string> logLines;
    size_t baseRefs = 0;
};

TEST_F(HostBridgeTest, FailedLookupsLeaveNoReference) {
    // The one valid combination. Each case below departs from it in exactly one of class, name or
    // signature, so a failed lookup can be blamed on that part.
    ASSERT_TRUE(HostBridge::addStaticVoidMethod(kActivity, "showMoreApps", "(Ljava/lang/String;)V",
                                                [](const HostArgs&) {}));
    struct Case {
        const char* cls;
        const char* name;
        const char* sig;
    };
    const Case cases[] = {
        {"com/example/app/Other", "showMoreApps", "(Ljava/lang/String;)V"},  // unknown class
        {kActivity, "showMoreApp", "(Ljava/lang/String;)V"},                // unknown name
        {kActivity, "showMoreApps", "()V"},                                 // other signature
        {kActivity, "showMoreApps", "(Ljava/lang/String;)Z"},               // other result
        {"com.example.app.AppActivity", "showMoreApps", "(Ljava/lang/String;)V"},  // dotted path
        {nullptr, "showMoreApps", "(Ljava/lang/String;)V"},
        {kActivity, nullptr, "(Ljava/lang/String;)V"},
        {kActivity, "showMoreApps", nullptr},
    };
    for (const auto& c : cases) {
        HostMethodInfo info;
        EXPECT_FALSE(HostBridge::getStaticMethodInfo(info, c.cls, c.name, c.sig))
            << (c.cls ? c.cls : "null") << " " << (c.name ? c.name : "null") << " " << (c.sig ? c.sig : "null");
        EXPECT_FALSE(info.classID);
        // A lookup that made the class reference and then failed on the name or signature would
        // show up here as baseRefs + 1.
        EXPECT_EQ(HostBridge::getEnv()->liveLocalRefCount(), baseRefs);
    }
}

TEST_F(HostBridgeTest, LookupCreatesOneClassReferenceTheCallerDeletes) {
    HostBridge::addStaticVoidMethod(kActivity, "hideAd", "()V", [](const HostArgs&) {});
    HostMethodInfo info;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(info, kActivity, "hideAd", "()V"));
    EXPECT_EQ(info.env, HostBridge::getEnv());
    EXPECT_TRUE(info.classID);
    EXPECT_TRUE(info.methodID);
    // Only the class reference counts; the method id takes no place in the table and needs no
    // delete.
    EXPECT_EQ(info.env->liveLocalRefCount(), baseRefs + 1);
    EXPECT_EQ(info.env->classPathOf(info.classID), kActivity);
    info.env->deleteLocalRef(info.classID);
    EXPECT_EQ(info.env->liveLocalRefCount(), baseRefs);
}

TEST_F(HostBridgeTest, StringIntAndBoolArgumentsArriveInOrder) {
    std::vector<std::string> got;
    HostBridge::addStaticVoidMethod(kActivity, "mixed", "(Ljava/lang/String;IZLjava/lang/String;)V",
                                    [&](const HostArgs& a) {
                                        got = {a.getString(0), std::to_string(a.getInt(1)),
                                               a.getBool(2) ? "true" : "false", a.getString(3)};
                                    });
    HostMethodInfo t;
    ASSERT_TRUE(
        HostBridge::getStaticMethodInfo(t, kActivity, "mixed", "(Ljava/lang/String;IZLjava/lang/String;)V"));
    HostStringRef a = t.env->newStringUTF("https://example.com/app?id=1");
    HostStringRef b = t.env->newStringUTF("");
    // One class reference plus two strings. The empty string is a real reference, unlike the one
    // made from a null pointer.
    EXPECT_EQ(t.env->liveLocalRefCount(), baseRefs + 3);
    t.env->callStaticVoidMethod(t.classID, t.methodID, a, -7, true, b);
    t.env->deleteLocalRef(a);
    t.env->deleteLocalRef(b);
    t.env->deleteLocalRef(t.classID);
    // Checked after the references are deleted; got holds its own copies of the strings.
    EXPECT_EQ(got, (std::vector<std::string>{"https://example.com/app?id=1", "-7", "true", ""}));
}

TEST_F(HostBridgeTest, BooleanMethodReturnsTheHostAnswer) {
    bool answer = true;
    // The closure captures answer by reference, so the loop changes the host's reply without
    // registering again. Trying both values keeps a fixed result from passing.
    HostBridge::addStaticBooleanMethod(kActivity, "isConnected", "()Z", [&](const HostArgs&) { return answer; });
    for (bool expected : {true, false}) {
        answer = expected;
        HostMethodInfo t;
        ASSERT_TRUE(HostBridge::getStaticMethodInfo(t, kActivity, "isConnected", "()Z"));
        EXPECT_EQ(t.env->callStaticBooleanMethod(t.classID, t.methodID), expected);
        t.env->deleteLocalRef(t.classID);
    }
}

TEST_F(HostBridgeTest, MismatchedCallsLogAndCallNothing) {
    // Both closures raise the same counter, so a bad call that lands in either method is noticed.
    int calls = 0;
    HostBridge::addStaticVoidMethod(kActivity, "one", "(Ljava/lang/String;)V", [&](const HostArgs&) { ++calls; });
    HostBridge::addStaticVoidMethod("com/example/app/Other", "two", "()V", [&](const HostArgs&) { ++calls; });
    HostMethodInfo t, other;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(t, kActivity, "one", "(Ljava/lang/String;)V"));
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(other, "com/example/app/Other", "two", "()V"));
    HostEnv* env = t.env;
    HostStringRef s = env->newStringUTF("x");
    HostStringRef gone = env->newStringUTF("y");
    // The variable keeps its old id after the delete, which makes it a stale reference for the
    // calls below.
    env->deleteLocalRef(gone);

    // Each of the next eight calls has one fault. The bridge must check argument count, argument
    // types, live references, the owner of the method and the result type before it runs a
    // closure.
    env->callStaticVoidMethod(t.classID, t.methodID);                   // too few
    env->callStaticVoidMethod(t.classID, t.methodID, s, s);             // too many
    env->callStaticVoidMethod(t.classID, t.methodID, 5);                // int for string
    env->callStaticVoidMethod(t.classID, t.methodID, true);             // bool for string
    env->callStaticVoidMethod(t.classID, t.methodID, gone);             // deleted string
    env->callStaticVoidMethod(t.classID, t.methodID, HostStringRef{});  // null string
    env->callStaticVoidMethod(other.classID, t.methodID, s);            // method of another class
    // The refused call still has to return something, and that is false.
    EXPECT_FALSE(env->callStaticBooleanMethod(t.classID, t.methodID, s));  // void method called as boolean
    EXPECT_EQ(calls, 0);
    // Eight bad calls give eight lines, which also shows that the lookups and the valid delete
    // above logged nothing.
    EXPECT_EQ(logLines.size(), 8u);

    // The same ids still work after the refused calls, so a mismatch does not spoil them.
    env->callStaticVoidMethod(t.classID, t.methodID, s);
    EXPECT_EQ(calls, 1);
    env->deleteLocalRef(t.classID);
    // The method id and the string are still good here; the deleted class reference alone must
    // stop the call.
    env->callStaticVoidMethod(t.classID, t.methodID, s);  // class reference already deleted
    EXPECT_EQ(calls, 1);
    // The fixture counts references, so the two that remain have to be deleted even though the
    // checks are over.
    env->deleteLocalRef(s);
    env->deleteLocalRef(other.classID);
}

TEST_F(HostBridgeTest, DeletingAStaleReferenceLogsAndKeepsTheTable) {
    HostEnv* env = HostBridge::getEnv();
    HostStringRef s = env->newStringUTF("x");
    env->deleteLocalRef(s);
    // The second delete of the string is stale, and so is the class reference built next from the
    // same id. That makes two log lines, while the first delete logs none.
    env->deleteLocalRef(s);
    env->deleteLocalRef(engine::HostClassRef{s.id});
    EXPECT_EQ(logLines.size(), 2u);
    // A null pointer gives a null reference and adds no entry, so there is nothing to delete
    // afterwards.
    EXPECT_FALSE(env->newStringUTF(nullptr));
    EXPECT_EQ(env->liveLocalRefCount(), baseRefs);
}

TEST_F(HostBridgeTest, ThousandsOfCallsThatReleaseTheirReferencesLeaveNone) {
    int calls = 0;
    HostBridge::addStaticVoidMethod(kActivity, "hideAd", "()V", [&](const HostArgs&) { ++calls; });
    HostBridge::addStaticVoidMethod(kActivity, "showMoreApps", "(Ljava/lang/String;)V",
                                    [&](const HostArgs&) { ++calls; });
    // Each round creates two class references and one string and deletes all three. Losing just
    // one per round would leave the count at baseRefs + 5000.
    for (int i = 0; i < 5000; ++i) {
        HostMethodInfo t;
        ASSERT_TRUE(HostBridge::getStaticMethodInfo(t, kActivity, "hideAd", "()V"));
        t.env->callStaticVoidMethod(t.classID, t.methodID);
        t.env->deleteLocalRef(t.classID);
        ASSERT_TRUE(HostBridge::getStaticMethodInfo(t, kActivity, "showMoreApps", "(Ljava/lang/String;)V"));
        HostStringRef s = t.env->newStringUTF("https://example.com");
        t.env->callStaticVoidMethod(t.classID, t.methodID, s);
        t.env->deleteLocalRef(s);
        t.env->deleteLocalRef(t.classID);
    }
    // Two calls in each of the 5000 rounds.
    EXPECT_EQ(calls, 10000);
    EXPECT_EQ(HostBridge::getEnv()->liveLocalRefCount(), baseRefs);
}

TEST_F(HostBridgeTest, RegistrationRefusesSignaturesTheBridgeCannotCarry) {
    // Covers missing parts, argument types other than string, int and boolean, an int result,
    // extra text after the result, and an unclosed argument list.
    const char* bad[] = {"", "()", "V", "(J)V", "([B)V", "(Ljava/lang/Object;)V", "()I", "()VV", "(I"};
    for (const char* sig : bad) {
        EXPECT_FALSE(HostBridge::addStaticVoidMethod(kActivity, "m", sig, [](const HostArgs&) {})) << sig;
    }
    // These two signatures are well formed, but their result type contradicts the kind of method
    // being registered.
    EXPECT_FALSE(HostBridge::addStaticVoidMethod(kActivity, "m", "()Z", [](const HostArgs&) {}));
    EXPECT_FALSE(HostBridge::addStaticBooleanMethod(kActivity, "m", "()V", [](const HostArgs&) { return true; }));
    // A refused registration must not leave an empty class entry behind.
    EXPECT_FALSE(HostBridge::hasClass(kActivity));
}

TEST_F(HostBridgeTest, ReplacingOrRemovingAMethodRetiresOldIds) {
    // Separate counters show which of the two closures ran.
    int first = 0, second = 0;
    HostBridge::addStaticVoidMethod(kActivity, "hideAd", "()V", [&](const HostArgs&) { ++first; });
    HostMethodInfo old;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(old, kActivity, "hideAd", "()V"));
    // Registering the same class, name and signature again replaces the closure. The id in old
    // must then reach neither closure, so second goes to 1 only through the fresh lookup.
    HostBridge::addStaticVoidMethod(kActivity, "hideAd", "()V", [&](const HostArgs&) { ++second; });
    old.env->callStaticVoidMethod(old.classID, old.methodID);
    HostMethodInfo fresh;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(fresh, kActivity, "hideAd", "()V"));
    fresh.env->callStaticVoidMethod(fresh.classID, fresh.methodID);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    HostBridge::removeClass(kActivity);
    EXPECT_FALSE(HostBridge::hasClass(kActivity));
    fresh.env->callStaticVoidMethod(fresh.classID, fresh.methodID);
    EXPECT_EQ(second, 1);
    // Removing the class retires its methods, but references already handed out stay in the
    // caller's table until they are deleted.
    old.env->deleteLocalRef(old.classID);
    fresh.env->deleteLocalRef(fresh.classID);
}

TEST_F(HostBridgeTest, EachThreadHasItsOwnReferenceTable) {
    HostBridge::addStaticVoidMethod(kActivity, "hideAd", "()V", [](const HostArgs&) {});
    HostMethodInfo mine;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(mine, kActivity, "hideAd", "()V"));
    // A value that a working lookup would not give. If the lookup in the thread fails, otherCount
    // stays 99 and the check below fails.
    size_t otherCount = 99;
    engine::HostEnv* otherEnv = nullptr;
    // Joined at once, so the plain variables it writes can be read afterwards without a lock.
    std::thread([&] {
        HostMethodInfo t;
        if (HostBridge::getStaticMethodInfo(t, kActivity, "hideAd", "()V")) {
            otherEnv = t.env;
            otherCount = t.env->liveLocalRefCount();
            t.env->deleteLocalRef(t.classID);
        }
    }).join();
    EXPECT_NE(otherEnv, mine.env);
    // The new thread starts with an empty table and sees only its own class reference, although
    // this thread holds one at the same time.
    EXPECT_EQ(otherCount, 1u);
    EXPECT_EQ(mine.env->liveLocalRefCount(), baseRefs + 1);
    mine.env->deleteLocalRef(mine.classID);
}

TEST_F(HostBridgeTest, AHostMethodMayCallBackIntoTheBridge) {
    int inner = 0;
    HostBridge::addStaticVoidMethod(kActivity, "inner", "(I)V", [&](const HostArgs& a) { inner = a.getInt(0); });
    // The lookup and call inside happen while the outer call is still running. A bridge that held
    // a plain mutex while it ran a closure would deadlock here.
    HostBridge::addStaticVoidMethod(kActivity, "outer", "()V", [&](const HostArgs&) {
        HostMethodInfo t;
        if (!HostBridge::getStaticMethodInfo(t, kActivity, "inner", "(I)V")) return;
        t.env->callStaticVoidMethod(t.classID, t.methodID, 42);
        // The nested call shares this thread's table, so its class reference must be deleted here
        // or the fixture reports a leak.
        t.env->deleteLocalRef(t.classID);
    });
    HostMethodInfo t;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(t, kActivity, "outer", "()V"));
    t.env->callStaticVoidMethod(t.classID, t.methodID);
    t.env->deleteLocalRef(t.classID);
    EXPECT_EQ(inner, 42);
}

}  // namespace
