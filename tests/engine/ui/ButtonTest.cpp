/*
 * Drives a Button with simulated touches and checks when it clicks, highlights, scales and swaps
 * its images. SetUp gives every test its own scene, layer and button, and the click listener
 * appends the sender to senders, so a test can read both how many clicks came and from whom. What
 * follows from a touch is read after runFrames has run a frame, while the effect of a setter such
 * as setEnabled is read at once. Touch points are chosen against the button's rectangle, x 150 to
 * 250 and y 175 to 225.
 */
#include "engine/ui/Button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/UiTestScene.h"

using namespace engine;
using namespace testing_support;

namespace {

// A 100 x 50 button centred at (200, 200) in a layer of the scene.
class ButtonTest : public ui_testing::UiTest {
protected:
    // The base SetUp has to come first because scene is used right after it. The explicit size
    // replaces the one taken from the image, so the area the touches aim at does not depend on an
    // image file.
    void SetUp() override {
        UiTest::SetUp();
        layer = Layer::create();
        scene->addChild(layer);
        button = Button::create("no-such-button.png", "no-such-button-down.png");
        button->setContentSize(Size(100, 50));
        button->setPosition(200, 200);
        button->addClickEventListener([this](Ref* sender) { senders.push_back(sender); });
        layer->addChild(button);
    }

public:  // the case tables reach these
    // A test body belongs to a class derived from ButtonTest, and C++ does not let it reach
    // protected members through a plain ButtonTest&, which is what the table lambdas receive.
    Layer* layer = nullptr;
    Button* button = nullptr;
    std::vector<Ref*> senders;
};

TEST_F(ButtonTest, ClicksOnAReleaseInsideWithItselfAsSender) {
    // 5 units inside the left edge (150) and the bottom edge (175), so the whole rectangle has to
    // answer and not just its centre.
    tap({155, 180});
    ASSERT_EQ(senders.size(), 1u);
    EXPECT_EQ(senders[0], button);
    EXPECT_STREQ(button->className(), "Button");
}

TEST_F(ButtonTest, ReleasingOutsideDoesNotClick) {
    drag({200, 200}, {400, 200}, 3);
    EXPECT_TRUE(senders.empty());
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, GrowsByItsZoomScaleWhilePressedAndReturns) {
    struct Case {
        float zoom;
        float restScale;
    };
    // The zoom multiplies the resting scale: 0.75 with zoom 0.1 gives 0.75 * 1.1 = 0.825 while
    // pressed, and the release must bring back 0.75, not 1.
    const Case cases[] = {{0.1f, 1.0f}, {0.1f, 0.75f}, {0.001f, 1.0f}, {0.0f, 2.0f}};
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.1f);  // the default
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        button->setZoomScale(c.zoom);
        button->setScale(c.restScale);
        touchDown({200, 200});
        runFrames(1);
        EXPECT_TRUE(button->isHighlighted());
        EXPECT_FLOAT_EQ(button->getScaleX(), c.restScale * (1.0f + c.zoom));
        EXPECT_FLOAT_EQ(button->getScaleY(), c.restScale * (1.0f + c.zoom));
        touchUp({200, 200});
        runFrames(1);
        EXPECT_FLOAT_EQ(button->getScaleX(), c.restScale);
        EXPECT_FLOAT_EQ(button->getScaleY(), c.restScale);
    }
    // One click per case: each press is released in place and senders is not cleared between
    // cases.
    EXPECT_EQ(senders.size(), 4u);
}

TEST_F(ButtonTest, ShowsThePressedImageOnlyWhileTheFingerIsOnIt) {
    Sprite* normal = button->getNormalRenderer();
    Sprite* pressed = button->getPressedRenderer();
    ASSERT_NE(pressed, nullptr);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    touchDown({200, 200});
    runFrames(1);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    touchMove({200, 400});  // slid off: normal look and size again
    runFrames(1);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    touchMove({210, 200});  // and back on
    runFrames(1);
    EXPECT_TRUE(pressed->isVisible());
    // Sliding off did not end the press, so a release after coming back still counts as one click.
    touchUp({210, 200});
    runFrames(1);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(ButtonTest, WithoutAPressedImageTheNormalOneStays) {
    button->loadTextures("no-such-button.png", "");
    EXPECT_EQ(button->getPressedRenderer(), nullptr);
    touchDown({200, 200});
    runFrames(1);
    EXPECT_TRUE(button->getNormalRenderer()->isVisible());
    touchUp({200, 200});
    runFrames(1);
}

TEST_F(ButtonTest, TakesNoTouchWhenItCannot) {
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the fixture is handed
        // in as t.
        void (*arrange)(ButtonTest& t);
    };
    const Case cases[] = {
        {"touch disabled", [](ButtonTest& t) { t.button->setTouchEnabled(false); }},
        {"disabled", [](ButtonTest& t) { t.button->setEnabled(false); }},
        {"hidden", [](ButtonTest& t) { t.button->setVisible(false); }},
        {"hidden ancestor", [](ButtonTest& t) { t.layer->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        senders.clear();
        c.arrange(*this);
        tap({200, 200});
        EXPECT_TRUE(senders.empty());
        EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
        // All four switches are put back, whichever one the case turned, so the next case meets
        // only its own obstacle.
        button->setTouchEnabled(true);
        button->setEnabled(true);
        button->setVisible(true);
        layer->setVisible(true);
    }
}

TEST_F(ButtonTest, DisablingWhilePressedLetsGoWithoutAClick) {
    touchDown({200, 200});
    runFrames(1);
    button->setEnabled(false);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // Enabled again before the release, so the missing click shows that the press itself was
    // dropped, not that a disabled button ignored the release.
    button->setEnabled(true);
    touchUp({200, 200});
    runFrames(1);
    EXPECT_TRUE(senders.empty());
}

TEST_F(ButtonTest, SwallowsItsTouches) {
    int below = 0;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++below; };
    l->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { ++below; };
    // The listener has the priority of the layer, and the button is a child of that layer, so the
    // button is offered each touch first.
    dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    tap({200, 200});
    EXPECT_EQ(below, 0);
    tap({600, 600});
    // One began and one ended, both from the tap that missed the button.
    EXPECT_EQ(below, 2);
}

TEST_F(ButtonTest, TakesTheSizeOfItsNormalImage) {
    Button* b = Button::create("no-such-button.png");
    EXPECT_EQ(b->getContentSize(), b->getNormalRenderer()->getContentSize());
    EXPECT_EQ(b->getPressedRenderer(), nullptr);
    EXPECT_EQ(b->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
}

TEST_F(ButtonTest, AClickThatRemovesTheButtonIsSafe) {
    button->addClickEventListener([this](Ref*) { layer->removeFromParent(); });
    // The click takes the layer and the button out of the scene, so the fixture gives up its
    // pointer beforehand.
    button = nullptr;
    tap({200, 200});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

}  // namespace
