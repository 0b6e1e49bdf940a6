/*
 * Checks that a new scene covers the director's visible size from the origin and is not running
 * merely because it was created. A scene built around a child becomes its parent, while a null
 * child gives no scene at all.
 */
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "support/TestClock.h"

namespace {

using engine::Rect;
using engine::Size;

class SceneTest : public testing_support::DirectorTest {};

TEST_F(SceneTest, CoversTheVisibleSize) {
    engine::Director::getInstance()->setVisibleSize(Size(800, 600));
    engine::Scene* scene = engine::Scene::create();
    EXPECT_EQ(scene->getContentSize(), Size(800, 600));
    EXPECT_EQ(scene->getBoundingBox(), Rect(0, 0, 800, 600));
    // A scene is the top of its own tree, so the lookup ends at itself.
    EXPECT_EQ(scene->getScene(), scene);
    EXPECT_FALSE(scene->isRunning());
    EXPECT_EQ(scene->className(), std::string("Scene"));
}

TEST_F(SceneTest, CreateWithHoldsItsChildOrIsNull) {
    engine::Node* child = engine::Node::create();
    engine::Scene* scene = engine::Scene::createWith(child);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(child->getParent(), scene);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(engine::Scene::createWith(nullptr), nullptr);
}

}  // namespace
