#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/UiTestScene.h"

using namespace engine;
using namespace testing_support;

namespace {

// A horizontal 400 x 300 view at (100, 100) onto a 1000 x 300 container, with a
// 100 x 60 button centred at (150, 150) of the container: (250, 250) on screen.
class ScrollViewTest : public ui_testing::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        view = ScrollView::create();
        view->setDirection(ScrollView::Direction::HORIZONTAL);
        view->setPosition(100, 100);
        view->setContentSize(Size(400, 300));
        view->setInnerContainerSize(Size(1000, 300));
        view->setBounceEnabled(false);
        scene->addChild(view);
        button = Button::create("no-such-level-button.png");
        button->setContentSize(Size(100, 60));
        button->setPosition(150, 150);
        button->addClickEventListener([this](Ref*) { ++clicks; });
        view->addChild(button);
    }

    float containerX() const { return view->getInnerContainerPosition().x; }

public:  // the case tables reach these
    ScrollView* view = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainer) {
    EXPECT_EQ(button->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getInnerContainer()->getParent(), view);
    EXPECT_EQ(view->getInnerContainerSize(), Size(1000, 300));
    EXPECT_STREQ(view->className(), "ScrollView");
    view->removeChild(button);
    EXPECT_EQ(view->getInnerContainer()->getChildrenCount(), 0u);
    EXPECT_EQ(view->getChildrenCount(), 1u);  // the container itself stays
}

TEST_F(ScrollViewTest, ATapReachesTheButtonInside) {
    tap({250, 250});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(containerX(), 0.0f);
    // A little jitter under the threshold is still a tap.
    drag({250, 250}, {243, 253}, 3);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(containerX(), 0.0f);
}

TEST_F(ScrollViewTest, MovesToPointsNotFiniteAreIgnored) {
    const float inf = std::numeric_limits<float>::infinity();
    const Vec2 bad[] = {{inf, 250}, {-inf, 250}, {std::nanf(""), 250}, {250, inf}};
    for (const Vec2& at : bad) {
        SCOPED_TRACE(at.x);
        touchDown({450, 250});
        runFrames(1);
        touchMove({400, 250});
        runFrames(1);
        const float before = containerX();
        touchMove(at);
        runFrames(1);
        EXPECT_EQ(containerX(), before);
        touchUp(at);
        runFrames(1);
        // The view still answers: a later drag scrolls from where it is.
        drag({450, 250}, {430, 250}, 3);
        EXPECT_TRUE(std::isfinite(containerX()));
        EXPECT_FLOAT_EQ(containerX(), before - 20.0f);
        view->setInnerContainerPosition(Vec2(0, 0));
    }
}

TEST_F(ScrollViewTest, ADragScrollsAndTheButtonLetsGoWithoutAClick) {
    touchDown({250, 250});
    runFrames(1);
    EXPECT_TRUE(button->isHighlighted());
    touchMove({230, 250});
    runFrames(1);
    EXPECT_TRUE(view->isDragging());
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    touchMove({50, 262});  // vertical movement is ignored by a horizontal view
    runFrames(1);
    EXPECT_FLOAT_EQ(containerX(), -200.0f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y, 0.0f);
    touchUp({50, 262});
    runFrames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(view->isDragging());
    EXPECT_FLOAT_EQ(containerX(), -200.0f);  // no bounce: it stays put
    // The button moved with the container and takes taps where it now shows.
    drag({300, 150}, {400, 150});
    EXPECT_FLOAT_EQ(containerX(), -100.0f);
    tap({250, 250});
    EXPECT_EQ(clicks, 0);
    tap({150, 250});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, ADragOnEmptyContentScrollsToo) {
    drag({400, 150}, {300, 150});
    EXPECT_FLOAT_EQ(containerX(), -100.0f);
}

TEST_F(ScrollViewTest, WithoutBounceTheContainerStaysInItsLimits) {
    drag({200, 150}, {450, 150});  // past the left end
    EXPECT_FLOAT_EQ(containerX(), 0.0f);
    drag({450, 150}, {110, 150});
    drag({450, 150}, {110, 150});  // past the right end
    EXPECT_FLOAT_EQ(containerX(), -600.0f);
}

TEST_F(ScrollViewTest, WithBounceADragOverscrollsALittleAndSettlesBack) {
    view->setBounceEnabled(true);
    touchDown({200, 150});
    runFrames(1);
    touchMove({450, 150});
    runFrames(1);
    EXPECT_GT(containerX(), 0.0f);
    EXPECT_LE(containerX(), 400.0f * 0.2f);
    touchUp({450, 150});
    runFrames(1);
    runSeconds(ScrollView::kBounceBackSeconds + 2 * kFrame);
    EXPECT_FLOAT_EQ(containerX(), 0.0f);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, ScrollsToTheRightEndOverTheGivenTime) {
    view->setEnabled(false);  // the map's hint scrolls while touches are off
    view->scrollToRight(2.0f, false);
    runSeconds(1.0);
    EXPECT_NEAR(containerX(), -300.0f, 2 * 5.0f);  // 5 units a frame
    runFrames(58);
    EXPECT_GT(containerX(), -600.0f);
    runFrames(4);
    EXPECT_FLOAT_EQ(containerX(), -600.0f);
    EXPECT_FALSE(view->isAutoScrolling());
    view->scrollToLeft(0.0f, false);
    EXPECT_FLOAT_EQ(containerX(), 0.0f);
}

TEST_F(ScrollViewTest, AScrollCutShortByACleanupCanStartAgain) {
    view->scrollToRight(1.0f, false);
    runFrames(10);
    view->retain();
    view->removeFromParent();  // with clean-up: its schedules end
    EXPECT_FALSE(view->isAutoScrolling());
    scene->addChild(view);
    view->release();
    view->scrollToRight(1.0f, false);
    runSeconds(1.0 + 2 * kFrame);
    EXPECT_FLOAT_EQ(containerX(), -600.0f);
}

TEST_F(ScrollViewTest, AnAttenuatedScrollEasesOut) {
    view->scrollToRight(1.0f, true);
    runSeconds(0.5);
    EXPECT_LT(containerX(), -300.0f - 100.0f);  // well past half way at half time
    runSeconds(0.5 + 2 * kFrame);
    EXPECT_FLOAT_EQ(containerX(), -600.0f);
}

TEST_F(ScrollViewTest, AViewThatCannotTakeTouchesBlocksItsButtons) {
    struct Case {
        const char* name;
        void (*arrange)(ScrollViewTest& t);
    };
    const Case cases[] = {
        {"disabled", [](ScrollViewTest& t) { t.view->setEnabled(false); }},
        {"touch disabled", [](ScrollViewTest& t) { t.view->setTouchEnabled(false); }},
        {"hidden", [](ScrollViewTest& t) { t.view->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        c.arrange(*this);
        tap({250, 250});
        drag({400, 150}, {300, 150});
        EXPECT_EQ(clicks, 0);
        EXPECT_FLOAT_EQ(containerX(), 0.0f);
        view->setEnabled(true);
        view->setTouchEnabled(true);
        view->setVisible(true);
    }
}

TEST_F(ScrollViewTest, DisablingTheViewWhileAButtonIsPressedStopsTheClick) {
    touchDown({250, 250});
    runFrames(1);
    view->setEnabled(false);
    touchUp({250, 250});
    runFrames(1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewAreNotClaimed) {
    int below = 0;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++below; };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    // The container scrolled so the button sits half outside the view's left edge.
    view->setInnerContainerPosition(Vec2(-150, 0));
    tap({90, 250});  // on the clipped-off half of the button
    EXPECT_EQ(clicks, 0);
    tap({110, 250});  // on the half that shows
    EXPECT_EQ(clicks, 1);
    drag({50, 150}, {20, 150});  // outside the view: no scroll
    EXPECT_FLOAT_EQ(containerX(), -150.0f);
    EXPECT_EQ(below, 2);
}

TEST_F(ScrollViewTest, DragsFollowTheFingerInsideAScaledParent) {
    // The more-games panel is scaled; content must stay under the finger.
    auto* panel = Layer::create();
    panel->setScale(0.5f);
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    view->retain();
    view->removeFromParentAndCleanup(false);
    panel->addChild(view);
    view->release();
    scene->addChild(panel);
    // The view now covers (50, 50) .. (250, 200) on screen.
    drag({200, 100}, {150, 100});
    EXPECT_FLOAT_EQ(containerX(), -100.0f);
}

TEST(ScrollViewLayoutTest, AVerticalViewStartsWithTheTopOfItsContentInSight) {
    Director::getInstance()->reset();
    ScrollView* v = ScrollView::create();
    v->setDirection(ScrollView::Direction::VERTICAL);
    v->setContentSize(Size(830, 580));
    v->setInnerContainerSize(Size(830, 1024));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 580 - 1024));
    v->scrollToBottom(0, false);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 0));
    v->scrollToTop(0, false);
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2(0, 580 - 1024));
    // Never smaller than the view.
    v->setInnerContainerSize(Size(10, 10));
    EXPECT_EQ(v->getInnerContainerSize(), Size(830, 580));
    EXPECT_EQ(v->getInnerContainerPosition(), Vec2::ZERO);
    // Flags the game sets and the renderer reads.
    EXPECT_TRUE(v->isScrollBarEnabled());
    v->setScrollBarEnabled(false);
    EXPECT_FALSE(v->isScrollBarEnabled());
    EXPECT_TRUE(v->isClippingEnabled());
    Director::getInstance()->reset();
}

}  // namespace
