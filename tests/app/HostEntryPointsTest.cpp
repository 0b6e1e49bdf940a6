/*
 * Calls the native entry points as the host does and checks their effects. An entry point queues
 * its work for the game thread, and the next frame carries it out, so the usual pattern is: call,
 * see that nothing has changed yet, run a frame, see the result. That lets the host call from its
 * own threads while globals, settings and director are changed on the game thread. A separate test
 * checks that the exported names are spelled as the host's runtime expects.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/AppSettings.h"
#include "app/AppTestFixture.h"
#include "app/Globals.h"
#include "app/HostEntryPoints.h"
#include "engine/scene/Director.h"
#include "engine/services/HostBridge.h"
#include "engine/services/MessageBox.h"
#include "engine/scene/Scene.h"

// Declared again with C linkage: should the header ever lose it, the names would be
// mangled out of the host's reach and this file would stop compiling.
extern "C" {
// By the JNI convention the first two arguments are the environment and the calling object or
// class. The tests pass null for both, so an entry that begins to use them would break here.
void Java_com_holvenart_pellowick_AppActivity_myCppFunction(void*, void*);
void Java_com_holvenart_pellowick_AppActivity_myInternetMessage(void*, void*);
void Java_com_holvenart_pellowick_AppActivity_NotAvailAd(void*, void*);
void Java_com_holvenart_pellowick_AppActivity_AvailAd(void*, void*);
void Java_com_holvenart_pellowick_AppActivity_initGameViaNative(void*, void*);
void Java_com_holvenart_pellowick_AppActivity_ShowBannerAd(void*, void*);
void Java_com_holvenart_pellowick_AppActivity_HideBannerAd(void*, void*);
void Java_com_holvenart_pellowick_Feedback_endGame(void*, void*);
}

namespace {

using testing_support::runFrames;

class HostEntryPointsTest : public AppTestFixture {};

// The name the host's runtime looks up for a native method of a class given in
// slash or dot form: "Java_", the class with '_' for each separator, "_", the method
// ('_' itself is written "_1").
std::string hostExportName(const std::string& classPath, const std::string& method) {
    std::string name = "Java_";
    for (const std::string& part : {classPath, std::string("/") + method}) {
        for (char c : part) {
            if (c == '/' || c == '.') name += '_';
            else if (c == '_') name += "_1";
            else name += c;
        }
    }
    return name;
}

// With C linkage the identifier is the exported symbol, so its spelling is what
// the host finds; naming the declared function keeps the test from passing on a
// name that is not there.
#define PELLOWICK_ENTRY(fn) (static_cast<void>(&fn), #fn)

TEST(HostEntryPointNames, FollowTheHostClassesAndMethods) {
    const std::string host = AppSettings::kHostClassPath;
    const std::string feedback = std::string(AppSettings::kPackageName) + ".Feedback";
    // PELLOWICK_ENTRY is a comma expression: it takes the function's address, discards it and
    // yields the spelled name. A name that is not declared fails to compile, and a declared one is
    // compared as text.
    const struct {
        const char* symbol;
        std::string expected;
    } cases[] = {
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_myCppFunction),
         hostExportName(host, "myCppFunction")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_myInternetMessage),
         hostExportName(host, "myInternetMessage")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_NotAvailAd), hostExportName(host, "NotAvailAd")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_AvailAd), hostExportName(host, "AvailAd")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_initGameViaNative),
         hostExportName(host, "initGameViaNative")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_ShowBannerAd),
         hostExportName(host, "ShowBannerAd")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_AppActivity_HideBannerAd),
         hostExportName(host, "HideBannerAd")},
        {PELLOWICK_ENTRY(Java_com_holvenart_pellowick_Feedback_endGame), hostExportName(feedback, "endGame")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.symbol, c.expected);
}

#undef PELLOWICK_ENTRY

TEST_F(HostEntryPointsTest, GrantedVideoUnlocksTheRequestedItemOnly) {
    // Item 3 is not the start value 1, so the key written must come from the index set here.
    requestVideoItemIndex = 3;
    Java_com_holvenart_pellowick_AppActivity_myCppFunction(nullptr, nullptr);
    EXPECT_FALSE(settings()->hasKey("V4VC_PlayVideo3")) << "waits for the game thread";
    runFrames(1);
    EXPECT_TRUE(settings()->getBoolForKey("V4VC_PlayVideo3"));
    EXPECT_FALSE(settings()->hasKey("V4VC_PlayVideo1"));
    EXPECT_FALSE(settings()->hasKey("V4VC_PlayVideo2"));
}

TEST_F(HostEntryPointsTest, GrantedVideoWithoutARequestUnlocksItemOne) {
    // The fixture has reset requestVideoItemIndex to 1, which is why item one is unlocked when
    // nothing was asked for.
    Java_com_holvenart_pellowick_AppActivity_myCppFunction(nullptr, nullptr);
    runFrames(1);
    EXPECT_TRUE(settings()->getBoolForKey("V4VC_PlayVideo1"));
    EXPECT_FALSE(settings()->hasKey("V4VC_PlayVideo2"));
    EXPECT_FALSE(settings()->hasKey("V4VC_PlayVideo3"));
}

struct FlagEntry {
    const char* name;
    void (*entry)(void*, void*);
    bool* flag;
    bool value;
};

TEST_F(HostEntryPointsTest, AdAndBannerEntriesSetTheirFlagOnTheNextFrame) {
    const FlagEntry entries[] = {
        {"AvailAd", Java_com_holvenart_pellowick_AppActivity_AvailAd, &isAvail, true},
        {"NotAvailAd", Java_com_holvenart_pellowick_AppActivity_NotAvailAd, &isAvail, false},
        {"ShowBannerAd", Java_com_holvenart_pellowick_AppActivity_ShowBannerAd, &IsBannerShow, false},
        {"HideBannerAd", Java_com_holvenart_pellowick_AppActivity_HideBannerAd, &IsBannerShow, true},
    };
    for (const FlagEntry& e : entries) {
        SCOPED_TRACE(e.name);
        *e.flag = !e.value;
        // The flag holds the opposite value at this point, so both the wait and the change can be
        // seen whichever value the entry sets.
        e.entry(nullptr, nullptr);
        EXPECT_EQ(*e.flag, !e.value);
        runFrames(1);
        EXPECT_EQ(*e.flag, e.value);
    }
}

// The host calls from its own threads; the work still lands on the game thread.
TEST_F(HostEntryPointsTest, CallsFromOtherThreadsRunInTheNextFrame) {
    std::vector<std::thread> hosts;
    // Eight threads make 100 calls each, 800 in all. After join() none is still being queued, so a
    // single frame must empty the queue.
    for (int i = 0; i < 8; ++i)
        hosts.emplace_back([] {
            for (int k = 0; k < 100; ++k) Java_com_holvenart_pellowick_AppActivity_AvailAd(nullptr, nullptr);
        });
    for (auto& t : hosts) t.join();
    // Still false although 800 calls have returned: none of them writes the flag on its own
    // thread.
    EXPECT_FALSE(isAvail);
    runFrames(1);
    EXPECT_TRUE(isAvail);
    EXPECT_EQ(engine::Director::getInstance()->getGameThreadQueue()->pendingCount(), 0u);
}

TEST_F(HostEntryPointsTest, InitGameHandsTheSixAdIdentifiersToTheHost) {
    std::vector<std::vector<std::string>> calls;
    engine::HostBridge::addStaticVoidMethod(
        AppSettings::kHostClassPath, "loadApp",
        "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
        "Ljava/lang/String;)V",
        [&calls](const engine::HostArgs& args) {
            std::vector<std::string> got;
            for (size_t i = 0; i < args.size(); ++i) got.push_back(args.getString(i));
            calls.push_back(got);
        });
    Java_com_holvenart_pellowick_AppActivity_initGameViaNative(nullptr, nullptr);
    runFrames(1);
    // Guards calls[0] below and shows that one entry call makes one host call.
    ASSERT_EQ(calls.size(), 1u);
    const std::vector<std::string> expected = {
        "ca-app-pub-3827415938261730~8172839405", "ca-app-pub-3827415938261730/9051847261",
        "ca-app-pub-3827415938261730/1580392657", "ca-app-pub-3827415938261730/3264051829",
        "a27e93d0b16f4c85e02d9a31",               "e8c27a4f09b3d6158ce4a70f2b96d1e3c5087fa2",
    };
    // Vectors compare element by element, so the order of the six parameters is checked as well as
    // their values.
    EXPECT_EQ(calls[0], expected);
}

TEST_F(HostEntryPointsTest, EndGameEndsTheDirectorOnTheNextFrame) {
    auto* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    // The director is given a scene and run first, so that the end is asked of a running director.
    runFrames(2);
    Java_com_holvenart_pellowick_Feedback_endGame(nullptr, nullptr);
    EXPECT_FALSE(director->hasEnded());
    runFrames(1);
    EXPECT_TRUE(director->hasEnded());
}

TEST_F(HostEntryPointsTest, NoAdMessageShowsTheBoxOnTheNextFrame) {
    std::vector<std::pair<std::string, std::string>> boxes;
    engine::setMessageBoxHandler([&boxes](const std::string& message, const std::string& title) {
        boxes.emplace_back(message, title);
    });
    Java_com_holvenart_pellowick_AppActivity_myInternetMessage(nullptr, nullptr);
    EXPECT_TRUE(boxes.empty());
    runFrames(1);
    // The handler refers to the local vector. It is removed before ASSERT_EQ, which can leave the
    // function early.
    engine::setMessageBoxHandler(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "");
    // Pairs hold the message first and the title second, so the wanted text is expected in the
    // title.
    EXPECT_EQ(boxes[0].second, "No Ad to show");
}

}  // namespace
