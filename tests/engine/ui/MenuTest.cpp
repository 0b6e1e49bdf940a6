/*
 * Drives a Menu of two items with simulated touches and checks which item answers, when its
 * callback runs and which image it shows. Callbacks made by makeItem append the item's name to
 * clicks, so one comparison checks both which items fired and in what order. The menu follows a
 * press from touch down to touch up and keeps to the item it began on. Item a covers x 60 to 140
 * and b covers x 260 to 340, both y 80 to 120, and the touch points are picked against these
 * edges. The last test needs no scene and resets the Director itself.
 */
#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/EventListener.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItemImage.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/UiTestScene.h"

using namespace engine;
using namespace testing_support;
using ui_testing::sizedSprite;

namespace {

// Two 80 x 40 items centred at (100, 100) and (300, 100), in a layer of the scene.
class MenuTest : public ui_testing::UiTest {
protected:
    // Items are placed before the menu takes them. Their positions are relative to the menu, and
    // since it sits at the origin they can be used as touch points directly.
    void SetUp() override {
        UiTest::SetUp();
        layer = Layer::create();
        scene->addChild(layer);
        a = makeItem("a");
        b = makeItem("b");
        a->setPosition(100, 100);
        b->setPosition(300, 100);
        menu = Menu::create(a, b);
        layer->addChild(menu);
    }

    // Each item gets two sprites of its own, as they become its children. The name is captured by
    // value because the callback runs long after the argument is gone.
    MenuItemSprite* makeItem(const std::string& name) {
        return MenuItemSprite::create(sizedSprite(80, 40), sizedSprite(80, 40),
                                      [this, name](Ref*) { clicks.push_back(name); });
    }

public:  // the case tables reach these
    // Public for the lambdas below, which get a MenuTest&: a test's derived class may not reach
    // protected members through it.
    Layer* layer = nullptr;
    Menu* menu = nullptr;
    MenuItemSprite* a = nullptr;
    MenuItemSprite* b = nullptr;
    std::vector<std::string> clicks;
};

using Clicks = std::vector<std::string>;

TEST_F(MenuTest, SitsAtTheOriginOverTheWholeScreen) {
    EXPECT_EQ(menu->getPosition(), Vec2::ZERO);
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getContentSize(), Director::getInstance()->getVisibleSize());
    EXPECT_STREQ(menu->className(), "Menu");
    EXPECT_STREQ(a->className(), "MenuItemSprite");
    EXPECT_EQ(a->getContentSize(), Size(80, 40));
}

TEST_F(MenuTest, ATapRunsTheCallbackOfTheItemUnderIt) {
    Ref* sender = nullptr;
    // Replaces the callback from makeItem, so a tap on a no longer adds to clicks and only b's
    // name is expected at the end.
    a->setCallback([&](Ref* s) { sender = s; });
    tap({70, 85});  // near a's bottom-left corner
    EXPECT_EQ(sender, a);
    // One unit below b's top edge at y 120.
    tap({300, 119});
    tap({200, 100});  // between the items
    EXPECT_EQ(clicks, (Clicks{"b"}));
}

TEST_F(MenuTest, ItemsThatCannotTakeATouchAreSkipped) {
    struct Case {
        const char* name;
        void (*arrange)(MenuTest& t);
    };
    const Case cases[] = {
        {"hidden item", [](MenuTest& t) { t.a->setVisible(false); }},
        {"hidden menu", [](MenuTest& t) { t.menu->setVisible(false); }},
        {"hidden ancestor", [](MenuTest& t) { t.layer->setVisible(false); }},
        {"disabled item", [](MenuTest& t) { t.a->setEnabled(false); }},
        {"disabled menu", [](MenuTest& t) { t.menu->setEnabled(false); }},
        {"scaled item, point outside its smaller rectangle", [](MenuTest& t) { t.a->setScale(0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        // Everything is put back before each case, so only the change made by arrange can stop the
        // tap.
        a->setVisible(true);
        a->setEnabled(true);
        a->setScale(1.0f);
        menu->setVisible(true);
        menu->setEnabled(true);
        layer->setVisible(true);
        c.arrange(*this);
        tap({70, 85});
        EXPECT_TRUE(clicks.empty());
    }
}

TEST_F(MenuTest, TheTopMostItemTakesTheTouchWhereItemsOverlap) {
    MenuItemSprite* over = makeItem("over");
    // Exactly over a. With no order given, the child added last lies on top.
    over->setPosition(100, 100);
    menu->addChild(over);
    tap({100, 100});
    over->setVisible(false);  // hidden, it lets the one under it have the touch
    tap({100, 100});
    EXPECT_EQ(clicks, (Clicks{"over", "a"}));
}

TEST_F(MenuTest, ShowsTheSelectedImageWhilePressed) {
    touchDown({100, 100});
    runFrames(1);
    EXPECT_TRUE(a->isSelected());
    // The two images swap: just one of them is visible at a time, and the release swaps them back.
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    EXPECT_EQ(menu->getSelectedItem(), a);
    touchUp({100, 100});
    runFrames(1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(a->getSelectedImage()->isVisible());
    EXPECT_TRUE(a->getNormalImage()->isVisible());
}

TEST_F(MenuTest, ReleasingOutsideThePressedItemCancels) {
    touchDown({100, 100});
    runFrames(1);
    // (300, 100) is the centre of b, so a press that changed items while sliding would show here.
    touchMove({300, 100});  // onto the other item: it does not take over
    runFrames(1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(b->isSelected());
    touchUp({300, 100});
    runFrames(1);
    EXPECT_TRUE(clicks.empty());

    // Out and back in again still counts.
    touchDown({100, 100});
    runFrames(1);
    touchMove({100, 300});
    runFrames(1);
    touchMove({110, 100});
    runFrames(1);
    EXPECT_TRUE(a->isSelected());
    touchUp({110, 100});
    runFrames(1);
    EXPECT_EQ(clicks, (Clicks{"a"}));
}

TEST_F(MenuTest, DisablingWhilePressedLetsGoWithoutACallback) {
    touchDown({100, 100});
    runFrames(1);
    menu->setEnabled(false);
    // Read without running a frame: setEnabled itself has to let go of the pressed item.
    EXPECT_FALSE(a->isSelected());
    touchUp({100, 100});
    runFrames(1);
    // The second half presses again and then disables only the item. The menu stays enabled and
    // the finger stays on a, so the item's own state has to stop the callback.
    menu->setEnabled(true);
    touchDown({100, 100});
    runFrames(1);
    a->setEnabled(false);  // e.g. the menu button turns its own items off
    touchUp({100, 100});
    runFrames(1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(MenuTest, SwallowsTheTouchesItClaimsOnly) {
    std::vector<std::string> below;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { below.push_back("began"); };
    l->onTouchesEnded = [&](const std::vector<Touch*>&, Event*) { below.push_back("ended"); };
    // The menu is a child of the layer, so it is offered touches before this listener.
    dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    tap({100, 100});
    EXPECT_TRUE(below.empty());
    // The menu covers the whole screen, yet a touch that hits no item must pass through to what
    // lies below.
    tap({500, 500});
    EXPECT_EQ(below, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(MenuTest, OpacityCascadesToItemsAndTheirImages) {
    menu->setOpacity(100);
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    // The item's own opacity was not touched; 100 is what comes down from the menu, and it must
    // reach the images a level further down too.
    EXPECT_EQ(a->getDisplayedOpacity(), 100);
    EXPECT_EQ(a->getNormalImage()->getDisplayedOpacity(), 100);
    // A replaced image comes in at the item's opacity.
    a->setNormalImage(sizedSprite(60, 30));
    EXPECT_EQ(a->getNormalImage()->getDisplayedOpacity(), 100);
}

TEST_F(MenuTest, ReplacedImagesTakeOverLookAndSize) {
    Sprite* oldNormal = a->getNormalImage();
    Sprite* newNormal = sizedSprite(60, 30);
    Sprite* newSelected = sizedSprite(60, 30);
    a->setSelectedImage(newSelected);
    a->setNormalImage(newNormal);
    EXPECT_EQ(a->getNormalImage(), newNormal);
    // Looked at before any frame runs: the item has let go of the old sprite, and the pool that
    // still holds it lets go when a frame is run.
    EXPECT_EQ(oldNormal->getParent(), nullptr);
    EXPECT_EQ(newNormal->getParent(), a);
    EXPECT_EQ(a->getContentSize(), Size(60, 30));
    // At 80 wide a reached x 140, at 60 wide it ends at 130, so 135 tells the two sizes apart.
    tap({135, 100});  // inside the old width, outside the new one
    EXPECT_TRUE(clicks.empty());
    touchDown({100, 100});
    runFrames(1);
    EXPECT_TRUE(newSelected->isVisible());
    EXPECT_FALSE(newNormal->isVisible());
    touchUp({100, 100});
    runFrames(1);
    EXPECT_EQ(clicks, (Clicks{"a"}));
}

TEST_F(MenuTest, ACallbackThatRemovesTheMenuIsSafe) {
    a->setCallback([this](Ref*) { layer->removeFromParent(); });
    // The tap takes the menu out along with the layer, so the pointer is cleared first and not
    // used again.
    menu = nullptr;
    tap({100, 100});
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    tap({100, 100});  // nothing left to answer
}

TEST(MenuItemImageTest, LoadsBothImagesByFileName) {
    // This test has no fixture, so it clears the shared Director before and after itself to keep
    // state from passing between tests.
    Director::getInstance()->reset();
    MenuItemImage* item = MenuItemImage::create("no-such-normal.png", "no-such-selected.png");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->className(), "MenuItemImage");
    ASSERT_NE(item->getNormalImage(), nullptr);
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_EQ(item->getNormalImage()->getFileName(), "no-such-normal.png");
    // The item takes its size from the normal image, whatever size that sprite has.
    EXPECT_EQ(item->getContentSize(), item->getNormalImage()->getContentSize());
    EXPECT_EQ(MenuItemImage::create("no-such-normal.png", "")->getSelectedImage(), nullptr);
    Director::getInstance()->reset();
}

}  // namespace
