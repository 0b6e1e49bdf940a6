// Shared pieces of the input and widget tests: a running scene per test and
// sprites of a given size (no image files needed).
#pragma once
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "support/TestClock.h"

namespace ui_testing {

/// A sprite whose content size is w x h.
inline engine::Sprite* sizedSprite(int w, int h) {
    return engine::Sprite::createWithTexture(engine::Texture2D::createWithSize(w, h));
}

/// A fresh director running an empty scene.
class UiTest : public testing_support::DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
    }
    engine::EventDispatcher* dispatcher() { return engine::Director::getInstance()->getEventDispatcher(); }

    engine::Scene* scene = nullptr;
};

}  // namespace ui_testing
