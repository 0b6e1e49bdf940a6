/*
 * Checks that a new layer covers the director's visible size and is placed by its bottom-left
 * corner, while scaling still works about its centre.
 */
#include "engine/scene/Layer.h"

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/TestClock.h"

namespace {

using engine::Director;
using engine::Rect;
using engine::Size;

class LayerTest : public testing_support::DirectorTest {};

TEST_F(LayerTest, FillsTheVisibleSizeFromItsCorner) {
    // Set before create, so that the layer is made with this size to fill.
    Director::getInstance()->setVisibleSize(Size(1136, 640));
    engine::Layer* layer = engine::Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(1136, 640));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getBoundingBox(), Rect(0, 0, 1136, 640));
    layer->setPosition(10, 20);  // the anchor plays no part in placing it
    EXPECT_EQ(layer->getBoundingBox(), Rect(10, 20, 1136, 640));
    EXPECT_EQ(layer->className(), std::string("Layer"));
}

// The centre of 1024 x 768 is (512, 384). Half size leaves 512 x 384 around it, so the corner
// moves to (512 - 256, 384 - 192) = (256, 192), and a child at the layer's origin moves with it.
TEST_F(LayerTest, ScalesAboutItsCentre) {
    engine::Layer* layer = engine::Layer::create();
    layer->setScale(0.5f);
    EXPECT_EQ(layer->getBoundingBox(), Rect(256, 192, 512, 384));
    engine::Node* child = engine::Node::create();
    child->setPosition(0, 0);
    layer->addChild(child);
    EXPECT_EQ(child->convertToWorldSpace(engine::Vec2(0, 0)), engine::Vec2(256, 192));
}

}  // namespace
