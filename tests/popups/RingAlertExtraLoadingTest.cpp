// The loading screen: unseen, it routes through the router on its first tick.
#include <string>

#include "app/ScreenManager.h"
#include "popups/MyAds.h"
#include "popups/PopupTestFixture.h"

namespace popups_test {
namespace {

engine::Director* director() { return engine::Director::getInstance(); }

// One row of the routing table: the tag put into loadingScreenTag, the class name of the layer
// that must appear, and the state the router must leave behind.
struct Route {
    int tag;
    const char* destination;
    int levelNumber;  // after the router
    bool fades;
};

constexpr int kLevelBefore = 3;  // what LevelNumber held before routing

// Tags 0 to 7 store themselves in LevelNumber and arrive with a fade. Tag 100 goes to the
// certificate without a fade and leaves LevelNumber at kLevelBefore.
const Route kRoutes[] = {
    {0, "LevelSelect", 0, true},        {1, "HouseCleaning", 1, true},      {2, "WaterCleaning", 2, true},
    {3, "RoadCleaning", 3, true},       {4, "GarbageCollecting", 4, true},  {5, "GarbageShorting", 5, true},
    {6, "Fertilizer_making1", 6, true}, {7, "PlasticRecycle", 7, true},     {100, "Certificate", kLevelBefore, false},
};

class LoadingScreenTest : public PopupTest {
protected:
    // Sets the globals before opening, because the route is taken from them on the first tick
    // after that.
    RingAlertExtra* openLoading(int tag) {
        loadingScreenTag = tag;
        LevelNumber = kLevelBefore;
        indexScene = 1;
        return open(ExtraLoadingScreen);
    }
};

TEST_F(LoadingScreenTest, RoutesByTagOnItsFirstTick) {
    for (const Route& r : kRoutes) {
        SCOPED_TRACE(r.destination);
        // Each row gets its own fixture. The set-up the framework made is torn down first, and the
        // last SetUp in the loop is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        RingAlertExtra* alert = openLoading(r.tag);
        ASSERT_EQ(alert->getTag(), 101);
        ASSERT_EQ(alert->getLocalZOrder(), 110);
        indexScene = 0;  // shows that the router, not the pop-up, writes it
        runFrames(1);
        EXPECT_EQ(LevelNumber, r.levelNumber);
        EXPECT_EQ(indexScene, r.fades ? 1 : 0);
        // The pop-up leaves its mode as it was; only a level that opens its story from
        // set-up has set its own mode by now.
        EXPECT_TRUE(AlertIndexEx == ExtraLoadingScreen || AlertIndexEx == ExtraStoryIntro) << AlertIndexEx;
        // The fade is checked one frame after the router wrote its globals. The second that
        // follows gives it time to bring the destination in.
        runFrames(1);
        EXPECT_EQ(director()->isInTransition(), r.fades);
        runSeconds(1.0);
        EXPECT_TRUE(showsDestination(r.destination));
        EXPECT_EQ(RingIndex, 0) << "the scene change takes the pop-up away";
    }
}

TEST_F(LoadingScreenTest, NothingOfItIsSeenAndTheBannerStaysHidden) {
    RingAlertExtra* alert = openLoading(2);
    EXPECT_EQ(countOf("hideAd"), 1u);
    EXPECT_TRUE(AdManage);
    engine::Node* strip = alert->getChildByTag(MyAds::kTag);
    ASSERT_NE(strip, nullptr);
    EXPECT_STREQ(strip->className(), "MyAds");
    EXPECT_EQ(strip->getLocalZOrder(), MyAds::kDepth);
    ASSERT_NE(alert->getLoadingLayer(), nullptr);
    // A vertical scale of zero makes the layer and the dimming invisible while both stay in the
    // tree, where the test can still reach them.
    EXPECT_FLOAT_EQ(alert->getLoadingLayer()->getScaleY(), 0.0f);
    EXPECT_FLOAT_EQ(alert->getDim()->getScaleY(), 0.0f);
    EXPECT_EQ(alert->getLoadingLayer()->getGlobalZOrder(), 15.0f);

    engine::Node* layer = alert->getLoadingLayer();
    // The reference must be taken before the frames run: the layer removes itself, and its parent
    // is read afterwards.
    keep(layer);
    runFrames(2);
    EXPECT_EQ(layer->getParent(), nullptr) << "the loading layer removes itself";
}

TEST_F(LoadingScreenTest, PosterOnTheMapGoesOnTheFirstTick) {
    // The poster is found by its tag on the opener, so it has to be there before the first tick.
    // Having no running actions shows that it was also stopped, not just detached.
    engine::Node* poster = engine::Layer::create();
    opener_->addChild(poster, 102, RingAlertExtra::kPosterTag);
    keep(poster);
    openLoading(1);
    runFrames(1);
    EXPECT_EQ(poster->getParent(), nullptr);
    EXPECT_EQ(poster->getNumberOfRunningActions(), 0u);
}

// With tag 42 no scene change comes to take the pop-up away, so it must close itself and raise the
// closed signal. The opener's scene keeps running, and the unknown tag is named in the log.
TEST_F(LoadingScreenTest, UnknownRouteGivesTheMapItsTouchesBack) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    RingAlertExtra* alert = openLoading(42);
    runFrames(1);
    EXPECT_EQ(RingIndex, PopupClosedSignal);
    EXPECT_FALSE(isOpen(alert));
    runFrames(2);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_EQ(director()->getRunningScene(), scene_);
    bool logged = false;
    for (const std::string& l : lines) logged |= l.find("loadingScreenTag 42") != std::string::npos;
    EXPECT_TRUE(logged);
    // The sink holds a reference to the local lines, so it is cleared before they go out of scope.
    engine::setLogSink(nullptr);
}

}  // namespace
}  // namespace popups_test
