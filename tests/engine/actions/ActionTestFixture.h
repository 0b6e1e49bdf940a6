// ActionTestFixture: a running scene to put nodes in, and frame counting helpers
// for the action tests. Actions only step on nodes that are in the running scene.
#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/TestClock.h"

class ActionTestFixture : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        testing_support::runFrames(1);
        ASSERT_TRUE(scene_->isRunning());
    }

    /// A plain node in the running scene.
    engine::Node* addNode(const engine::Vec2& position = engine::Vec2::ZERO) {
        engine::Node* node = engine::Node::create();
        node->setPosition(position);
        scene_->addChild(node);
        return node;
    }

    /// A sprite of an image name (no such file is needed: the name is what the tests read).
    engine::Sprite* addSprite(const std::string& fileName) {
        engine::Sprite* sprite = engine::Sprite::create(fileName);
        scene_->addChild(sprite);
        return sprite;
    }

    /// Runs frames until done() holds, at most `limit`; returns the frames run (limit + 1 if never).
    static int framesUntil(const std::function<bool()>& done, int limit = 10000) {
        for (int frame = 1; frame <= limit; ++frame) {
            testing_support::runFrames(1);
            if (done()) return frame;
        }
        return limit + 1;
    }

    static size_t running(const engine::Node* node) { return node->getNumberOfRunningActions(); }

    engine::Scene* scene_ = nullptr;
};
