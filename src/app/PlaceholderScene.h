// PlaceholderScene: stands in for a screen or level that is not built yet, so
// every router entry has somewhere to go. A scene holding one empty layer;
// its class name names the destination ("Placeholder:Splash").
#pragma once
#include <string>

#include "engine/scene/Scene.h"

class PlaceholderScene : public engine::Scene {
public:
    /// An autoreleased scene for the named destination, or null on failure.
    static engine::Scene* createScene(const std::string& destination);
    const char* className() const override { return className_.c_str(); }

protected:
    PlaceholderScene() = default;

private:
    bool initWithDestination(const std::string& destination);

    std::string className_;
};
