/*
 * Builds a scene in two steps, constructor then init(), and returns it autoreleased, so a caller
 * keeping it must retain it.
 */
#include "engine/scene/Scene.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

Scene* Scene::createWith(Node* child) {
    if (!child) return nullptr;
    Scene* scene = create();
    if (scene) scene->addChild(child);
    return scene;
}

bool Scene::init() {
    if (!Node::init()) return false;
    // Done within create(), so the scene is sized before createWith() adds the child.
    coverVisibleArea();
    return true;
}

}  // namespace engine
