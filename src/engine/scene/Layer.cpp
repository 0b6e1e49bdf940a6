/*
 * Creates autoreleased layers, deleting one whose init fails, and fits each to the visible area
 * during init.
 */
#include "engine/scene/Layer.h"

namespace engine {

Layer* Layer::create() {
    Layer* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    coverVisibleArea();
    return true;
}

}  // namespace engine
