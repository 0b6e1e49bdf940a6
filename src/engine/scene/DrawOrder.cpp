/*
 * Flattens a node tree into a drawing list: a recursive walk applies visibility and local z-order,
 * then one sort over the whole list applies global z-order.
 */
#include "engine/scene/DrawOrder.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace engine {
namespace {

void appendInLocalOrder(Node* node, bool visibleOnly, std::vector<Node*>& out) {
    if (visibleOnly && !node->isVisible()) return;
    const std::vector<Node*>& children = node->getChildren();  // sorted by z, then arrival
    size_t i = 0;
    // The children are sorted, so the negative ones form a prefix: local orders -1, 0, 2 give
    // child -1, the parent, child 0, child 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        appendInLocalOrder(children[i], visibleOnly, out);
    out.push_back(node);
    for (; i < children.size(); ++i) appendInLocalOrder(children[i], visibleOnly, out);
}

}  // namespace

std::vector<Node*> nodesInDrawOrder(Node* root, bool visibleOnly) {
    std::vector<Node*> out;
    if (!root) return out;
    appendInLocalOrder(root, visibleOnly, out);
    // Stability matters: nodes with equal global z-order must keep the order of the walk.
    std::stable_sort(out.begin(), out.end(), [](const Node* a, const Node* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    });
    return out;
}

}  // namespace engine
