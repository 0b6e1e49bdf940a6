// Scene: the root of a scene graph run by the director.
#pragma once
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* className() const override { return "Scene"; }

protected:
    Scene() = default;
};

}  // namespace engine
