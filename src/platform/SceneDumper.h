// SceneDumper: the running scene's node tree as text, one node a line,
// indented two spaces a level, children in drawing order.
#pragma once
#include <string>

namespace engine {
class Node;
}

namespace platform {

class SceneDumper {
public:
    /// One line for one node, without indent or newline:
    /// `Sprite "file.png" pos=(x,y) scale=(sx,sy) rot=deg visible=1 opacity=255 tag=-1 z=0`.
    static std::string describe(const engine::Node& node);
    /// The whole tree under root (root included), each line ending in '\n'.
    static std::string dump(const engine::Node* root);
};

}  // namespace platform
