// Layer: a full-screen container node (content size = visible size, anchor ignored).
#pragma once
#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* className() const override { return "Layer"; }

protected:
    Layer() = default;
};

}  // namespace engine
