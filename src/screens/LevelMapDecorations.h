// LevelMapDecorations: the living town on the level map. Chimney smoke,
// swaying plants, rippling water with floating garbage, hopping bins and
// garbage bags, and trees that breathe out of step with each other.
//
// Everything is a child of the map's background, placed in the background's
// own pixels, so it scrolls and scales with it. Each piece runs plain engine
// actions started once here; nothing ticks per frame and nothing takes touches.
// The pieces are added in one fixed order (later over earlier), and the level
// buttons go in at their own place in that order.
#pragma once
#include <functional>
#include <vector>

namespace engine {
class Node;
}

class LevelMapDecorations {
public:
    /// Adds every decoration to background in draw order and calls addLevelButtons
    /// at the buttons' place in that order (between the street garbage and the dustbins).
    void build(engine::Node* background, const std::function<void()>& addLevelButtons);

    /// The decorations in the order they were added (owned by the background).
    const std::vector<engine::Node*>& getNodes() const { return nodes_; }
    /// Number of decorations added before the level buttons.
    size_t getCountBeforeButtons() const { return countBeforeButtons_; }
    /// The water sprite that carries the floating garbage, or null before build.
    engine::Node* getWater() const { return water_; }

private:
    std::vector<engine::Node*> nodes_;
    size_t countBeforeButtons_ = 0;
    engine::Node* water_ = nullptr;
};
