// DrawOrder: the order in which a scene graph is drawn, shared by the
// renderer (back to front) and the event dispatcher (front to back).
//
// Within one parent: children with a negative local z-order come first, then
// the parent, then the other children; equal local z-orders keep the order in
// which they were added. Over the whole tree, a stable sort by global z-order
// follows, so a higher global z-order draws after everything of a lower one.
#pragma once
#include <vector>

namespace engine {

class Node;

/// Every node under root (root included), first drawn first. With visibleOnly,
/// a hidden node leaves out itself and its whole subtree. Null root: empty list.
/// The pointers are borrowed: valid while the tree is not changed.
std::vector<Node*> nodesInDrawOrder(Node* root, bool visibleOnly);

}  // namespace engine
