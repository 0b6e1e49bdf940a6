// ActionManager: the running actions of every node. Owned by the director.
//
// Retains each action while it runs. An action added during a frame first
// advances in the next frame. Safe against adding and removing actions (and
// nodes going away) from inside a step.
#pragma once
#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Steps every running, unpaused action that was added before this frame.
    void update(float dt);

private:
    struct Entry {
        Action* action = nullptr;
        Node* target = nullptr;
        bool paused = false;
        bool dead = false;
        uint64_t addedFrame = 0;
    };
    std::vector<Entry> entries_;
    uint64_t frame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
