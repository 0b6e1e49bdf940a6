// Scene: the root of a scene graph run by the director.
#pragma once
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    /// A new scene holding child (added at depth 0); null when child is null or the scene cannot be made.
    static Scene* createWith(Node* child);
    bool init() override;
    const char* className() const override { return "Scene"; }

protected:
    Scene() = default;
};

}  // namespace engine
