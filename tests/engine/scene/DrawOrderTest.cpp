/*
 * Builds small node trees from tables and compares the list that nodesInDrawOrder returns, written
 * as a string of names, with the expected drawing order. The order comes from the tree first:
 * children with negative local z, then the parent, then the rest. A sort by global z follows that
 * keeps the tree order among equals. The tests ask once for the full list and once for visible
 * nodes, then cover changes after the tree is built and a missing root.
 */
#include "engine/scene/DrawOrder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "support/TestClock.h"

namespace {

using engine::Node;

class DrawOrderTest : public testing_support::DirectorTest {
protected:
    Node* make(const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        return n;
    }
    // Puts a space before a name unless it is the first, so an empty list gives an empty string
    // and a result can be compared with the table as text.
    static std::string names(const std::vector<Node*>& nodes) {
        std::string out;
        for (Node* n : nodes) out += (out.empty() ? "" : " ") + n->getName();
        return out;
    }
};

struct NodeSetup {
    const char* name;
    // Must be "root" or a name from an earlier entry: the lookup in the test's map would otherwise
    // insert a null parent and call addChild on it.
    const char* parent;
    int localZ;
    float globalZ;
    bool visible;
};

struct DrawCase {
    const char* title;
    std::vector<NodeSetup> nodes;  // added in this order
    const char* all;               // every node
    const char* visible;           // visible only
};

// For "equal global z keeps the tree order", local z alone gives b root c a. Global z then puts
// root and c, at 0, before b and a, at 2, and leaves each pair as it was: root c b a.
TEST_F(DrawOrderTest, OrdersByLocalThenGlobalZ) {
    const std::vector<DrawCase> cases = {
        {"children after parent, in arrival order",
         {{"a", "root", 0, 0, true}, {"b", "root", 0, 0, true}, {"c", "root", 0, 0, true}},
         "root a b c", "root a b c"},
        {"negative z draws behind the parent",
         {{"a", "root", 1, 0, true}, {"b", "root", -1, 0, true}, {"c", "root", 0, 0, true}},
         "b root c a", "b root c a"},
        {"lower z first whatever the arrival",
         {{"a", "root", 5, 0, true}, {"b", "root", 2, 0, true}, {"c", "root", -3, 0, true},
          {"d", "root", -7, 0, true}},
         "d c root b a", "d c root b a"},
        {"a subtree stays together",
         {{"a", "root", 0, 0, true}, {"a1", "a", 0, 0, true}, {"a0", "a", -1, 0, true},
          {"b", "root", 0, 0, true}},
         "root a0 a a1 b", "root a0 a a1 b"},
        {"global z lifts a node over everything",
         {{"a", "root", 0, 1, true}, {"b", "root", 0, 0, true}, {"b1", "b", 0, 0, true}},
         "root b b1 a", "root b b1 a"},
        {"global z below zero goes under the root",
         {{"a", "root", 0, 0, true}, {"b", "a", 0, -1, true}},
         "b root a", "b root a"},
        {"equal global z keeps the tree order",
         {{"a", "root", 0, 2, true}, {"b", "root", -1, 2, true}, {"c", "root", 0, 0, true}},
         "root c b a", "root c b a"},
        {"a hidden node hides its subtree",
         {{"a", "root", 0, 0, false}, {"a1", "a", 0, 0, true}, {"b", "root", 0, 0, true}},
         "root a a1 b", "root b"},
        {"a hidden child leaves its siblings",
         {{"a", "root", -1, 0, true}, {"b", "root", 0, 0, false}, {"c", "root", 1, 0, true}},
         "a root b c", "a root c"},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.title);
        // A fresh map for each case, since the cases use the same names for different nodes.
        std::map<std::string, Node*> byName;
        Node* root = make("root");
        byName["root"] = root;
        for (const NodeSetup& s : c.nodes) {
            Node* n = make(s.name);
            n->setGlobalZOrder(s.globalZ);
            n->setVisible(s.visible);
            byName[s.parent]->addChild(n, s.localZ);
            byName[s.name] = n;
        }
        // The same tree is read twice, so the cases with a hidden node show that it is left out of
        // the second list alone and keeps its place in the first.
        EXPECT_EQ(names(engine::nodesInDrawOrder(root, false)), c.all);
        EXPECT_EQ(names(engine::nodesInDrawOrder(root, true)), c.visible);
    }
}

// The list is asked for again after each change. Local z moves a node among its siblings, and
// below zero also past its parent, which is why c at -2 comes before root.
TEST_F(DrawOrderTest, FollowsReorderAtRunTime) {
    Node* root = make("root");
    Node* a = make("a");
    Node* b = make("b");
    Node* c = make("c");
    root->addChild(a);
    root->addChild(b);
    root->addChild(c);
    a->setLocalZOrder(1);  // past its siblings at 0
    EXPECT_EQ(names(engine::nodesInDrawOrder(root, false)), "root b c a");
    c->setLocalZOrder(-2);
    EXPECT_EQ(names(engine::nodesInDrawOrder(root, false)), "c root b a");
    root->reorderChild(b, 1);  // same z as a, later arrival: after a
    EXPECT_EQ(names(engine::nodesInDrawOrder(root, false)), "c root a b");
}

// A hidden root hides its whole tree, so the visible list is empty while the full one still has
// both nodes. A null root gives an empty list.
TEST_F(DrawOrderTest, HiddenRootAndNullRoot) {
    Node* root = make("root");
    root->addChild(make("a"));
    root->setVisible(false);
    EXPECT_TRUE(engine::nodesInDrawOrder(root, true).empty());
    EXPECT_EQ(engine::nodesInDrawOrder(root, false).size(), 2u);
    EXPECT_TRUE(engine::nodesInDrawOrder(nullptr, false).empty());
}

}  // namespace
