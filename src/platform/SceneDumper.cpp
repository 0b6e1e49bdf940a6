/*
 * Walks a node tree depth first and writes it as text: dump() starts the walk, each node adds its
 * own line before those of its children, and describe() words that line. The nodes are only read,
 * and nothing is kept between calls.
 */
#include "platform/SceneDumper.h"

#include <cstdio>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace platform {
namespace {

std::string number(float v) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 1.0 prints as 1 and 0.25 as
    // 0.25.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

void dumpInto(const engine::Node& node, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += SceneDumper::describe(node);
    out += '\n';
    for (const engine::Node* child : node.getChildren()) dumpInto(*child, depth + 1, out);
}

}  // namespace

std::string SceneDumper::describe(const engine::Node& node) {
    std::string line = node.className();
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(&node))
        line += " \"" + sprite->getFileName() + "\"";
    const auto& p = node.getPosition();
    line += " pos=(" + number(p.x) + "," + number(p.y) + ")";
    line += " scale=(" + number(node.getScaleX()) + "," + number(node.getScaleY()) + ")";
    line += " rot=" + number(node.getRotation());
    line += node.isVisible() ? " visible=1" : " visible=0";
    line += " opacity=" + std::to_string(node.getOpacity());
    line += " tag=" + std::to_string(node.getTag());
    line += " z=" + std::to_string(node.getLocalZOrder());
    return line;
}

std::string SceneDumper::dump(const engine::Node* root) {
    std::string out;
    // A null root gives an empty string.
    if (root) dumpInto(*root, 0, out);
    return out;
}

}  // namespace platform
