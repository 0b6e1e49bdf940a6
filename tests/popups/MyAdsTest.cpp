// The banner strip: keeps the network banner hidden and takes no touch from anyone.
#include <algorithm>
#include <string>
#include <vector>

#include "app/AdmobHelper.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItemImage.h"
#include "popups/MyAds.h"
#include "popups/PopupTestFixture.h"

namespace popups_test {
namespace {

class MyAdsTest : public PopupTest {};

TEST_F(MyAdsTest, BannerShownByAStepIsHiddenAgainOnTheStripsFirstTick) {
    // Brings the banner up first, so there is something for the strip to hide.
    AdmobHelper::showAd();
    AdManage = true;
    ASSERT_NE(MyAds::addTo(opener_), nullptr);
    ASSERT_TRUE(bannerShown_);
    // Counts frames until the banner is gone. The strip ticks every 0.1 s, and one frame either
    // way is allowed for rounding.
    const int hiddenAt = framesUntil([this] { return !bannerShown_; }, frames(1.0));
    EXPECT_NEAR(hiddenAt, frames(0.1), 1);
}

TEST_F(MyAdsTest, HidesTenTimesASecondPerStripOnlyWhileAdManageIsOn) {
    // Two strips on one parent, each with its own schedule: 10 calls a second from each makes the
    // 20 expected below, give or take 2.
    MyAds* first = MyAds::addTo(opener_);
    MyAds::addTo(opener_);
    EXPECT_EQ(first->getTag(), 500);
    EXPECT_EQ(first->getLocalZOrder(), 105);
    runSeconds(1.0);
    EXPECT_EQ(countOf("hideAd"), 0u) << "AdManage starts off";

    AdManage = true;
    runSeconds(1.0);
    EXPECT_NEAR(static_cast<double>(countOf("hideAd")), 20.0, 2.0);

    opener_->removeAllChildren();
    // Forgets the earlier calls, so only those made after the strips were removed are counted.
    calls_.clear();
    runSeconds(1.0);
    EXPECT_EQ(countOf("hideAd"), 0u) << "a strip's schedule ends with it";
}

TEST_F(MyAdsTest, TapsGoThroughToTheSceneAndDoNothingThemselves) {
    int began = 0, ended = 0, clicked = 0;
    // An all-at-once listener does not swallow touches, so it sees just what the menu leaves for
    // it.
    auto* listener = engine::EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [&](const auto&, engine::Event*) { ++began; };
    listener->onTouchesEnded = [&](const auto&, engine::Event*) { ++ended; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, opener_);
    auto* item = engine::MenuItemImage::create("BT_Menu.png", "BT_Menu.png", [&](engine::Ref*) { ++clicked; });
    item->setPosition(68, 700);
    // The menu sits at order 20 and the strip at 105, so the strip lies above the button.
    opener_->addChild(engine::Menu::create(item), 20);

    AdManage = true;
    MyAds* strip = MyAds::addTo(opener_);
    EXPECT_EQ(strip->getChildrenCount(), 0u) << "the strip shows nothing";
    std::vector<std::string> lines;
    // The sink holds a reference to the local list, so it must be taken off again before the test
    // ends.
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    // The first tap hits the button and the menu keeps it; the second lands on free ground. That
    // is why the click count and the scene's began and ended counts are 1 each after two taps.
    testing_support::tap(engine::Vec2(68, 700));
    testing_support::tap(engine::Vec2(512, 40));
    engine::setLogSink(nullptr);
    // The strip only logs where a finger left the glass.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Move: X= 512.000000  and  Y=40.000000"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "temp: X= 512.000000  and  Y=40.000000"), lines.end());
    EXPECT_EQ(clicked, 1) << "the menu under the strip still gets its tap";
    EXPECT_EQ(began, 1) << "the scene's own listener gets the tap beside the menu";
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(played_.empty());
}

}  // namespace
}  // namespace popups_test
