/*
 * Builds the scene in two steps, allocation then initialisation, so a failure in either gives the
 * caller null and never a half-built scene.
 */
#include "app/PlaceholderScene.h"

#include <new>

#include "engine/scene/Layer.h"

engine::Scene* PlaceholderScene::createScene(const std::string& destination) {
    auto* scene = new (std::nothrow) PlaceholderScene();
    if (scene && scene->initWithDestination(destination)) {
        scene->autorelease();
        return scene;
    }
    // Also reached with a null scene when the allocation failed; deleting null does nothing.
    delete scene;
    return nullptr;
}

bool PlaceholderScene::initWithDestination(const std::string& destination) {
    if (!engine::Scene::init()) return false;
    className_ = "Placeholder:" + destination;
    engine::Layer* layer = engine::Layer::create();
    if (!layer) return false;
    addChild(layer);
    return true;
}
