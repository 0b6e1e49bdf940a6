// ActionManager: the running actions of every node. Owned by the director.
//
// Retains each action while it runs, and its target during each step (so an
// action that removes its own node cannot free it under us). An action added
// during a frame first advances in the next frame. Safe against adding and
// removing actions (and nodes going away) from inside a step. Actions step
// in the order they were added; a finished action is stopped and dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/TargetIndex.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Retains the action and starts it on target; it first steps in the next frame.
    /// It starts paused when asked to or when the target's other actions are paused.
    /// An action that is already running is left alone (one action, one target).
    void addAction(Action* action, Node* target, bool paused);
    /// Stops and drops the action. Every removal stops the action it drops, so a
    /// composite removed from inside its own step runs nothing further.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    /// Drops the first action of target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Opens a new frame (the director calls it at the start of every frame,
    /// even a paused one). Without it, every update() opens its own frame.
    void beginFrame();
    /// Steps every running, unpaused action that was added before this frame.
    void update(float dt);
    uint64_t frame() const { return frame_; }

private:
    struct Entry {
        Action* action = nullptr;
        Node* target = nullptr;
        bool paused = false;
        bool dead = false;
        uint64_t addedFrame = 0;
    };
    void kill(Entry& e);
    void stopAndPurge(std::vector<Action*>& stopped);
    /// Drops dead entries: at once when forced, else only once they outnumber the live ones.
    void purgeDead(bool force);

    // Heap-allocated so entries stay put while steps add more; dead ones wait
    // here to be released in bulk.
    std::vector<std::unique_ptr<Entry>> entries_;
    // The live entries of each target in order, and each live action's entry:
    // a node going away touches only its own actions.
    TargetIndex<Node, Entry> liveByTarget_;
    std::unordered_map<const Action*, Entry*> liveActions_;
    size_t deadCount_ = 0;
    uint64_t frame_ = 0;
    bool frameOpen_ = false;
    bool updating_ = false;
};

}  // namespace engine
