/*
 * Keeps one flat list of running actions and steps it once a frame. Removal has two phases: kill
 * marks an entry dead and corrects the lookup tables at once, while purgeDead erases it and drops
 * the manager's reference, waiting until update has left its loop. liveActions_ and liveByTarget_
 * must agree with the entries not marked dead, since most lookups trust them before scanning.
 */
#include "ActionManager.h"

#include <algorithm>

#include "Action.h"
#include "Log.h"
#include "Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s", action ? "target" : "action");
        return;
    }
    // An action object holds one target and one progress, so it cannot run twice at once. One that
    // was killed is no longer in this set and may be added again before the purge.
    if (liveActions_.count(action)) {
        log("ActionManager::addAction: the action is already running");
        return;
    }
    // A new action joins its node's pause: if a live action of the node is paused, this one starts
    // paused too.
    bool targetPaused = false;
    if (liveByTarget_.count(target)) {
        for (const Entry& e : entries_)
            if (!e.dead && e.target == target && e.paused) targetPaused = true;
    }
    action->retain();
    Entry e;
    e.action = action;
    e.target = target;
    e.paused = paused || targetPaused;
    e.addedFrame = frame_;
    entries_.push_back(e);
    ++liveByTarget_[target];
    liveActions_.insert(action);
    // Started last, once the entry is listed and counted, so a start that adds or removes actions
    // meets a consistent state.
    action->startWithTarget(target);
}

// The dead check keeps the count from dropping twice for one entry. A node's key is erased at
// zero, so the key's presence alone means the node has live actions.
void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    hasDead_ = true;
    liveActions_.erase(e.action);
    auto it = liveByTarget_.find(e.target);
    if (it != liveByTarget_.end() && --it->second == 0) liveByTarget_.erase(it);
}

void ActionManager::purgeDead() {
    // Erasing during update would shift entries under its index loop; update calls this again when
    // it is done.
    if (!hasDead_ || updating_) return;
    hasDead_ = false;
    // Released after the list is settled: freeing an action may free a node,
    // whose destructor comes back here.
    std::vector<Action*> released;
    // Stable, so the remaining actions are still stepped in the order they were added.
    auto live = std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; });
    for (auto it = live; it != entries_.end(); ++it) released.push_back(it->action);
    entries_.erase(live, entries_.end());
    for (Action* a : released) a->release();
}

void ActionManager::stopAndPurge(std::vector<Action*>& stopped) {
    // Stopped after the list is marked, so nothing a stop does can meet a half-changed list;
    // a stopped action no longer touches its node (which may be on its way out).
    for (Action* a : stopped) a->stop();
    purgeDead();
}

void ActionManager::removeAction(Action* action) {
    if (!action || !liveActions_.count(action)) return;
    std::vector<Action*> stopped;
    for (Entry& e : entries_) {
        if (!e.dead && e.action == action) {
            kill(e);
            stopped.push_back(action);
            break;
        }
    }
    stopAndPurge(stopped);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!liveByTarget_.count(target)) return;
    std::vector<Action*> stopped;
    for (Entry& e : entries_) {
        if (!e.dead && e.target == target) {
            kill(e);
            stopped.push_back(e.action);
        }
    }
    stopAndPurge(stopped);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!liveByTarget_.count(target)) return;
    std::vector<Action*> stopped;
    // Takes only the earliest added match; later actions with the same tag keep running.
    for (Entry& e : entries_) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            kill(e);
            stopped.push_back(e.action);
            break;
        }
    }
    stopAndPurge(stopped);
}

void ActionManager::removeAllActions() {
    std::vector<Action*> stopped;
    for (Entry& e : entries_) {
        if (!e.dead) {
            kill(e);
            stopped.push_back(e.action);
        }
    }
    stopAndPurge(stopped);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!liveByTarget_.count(target)) return nullptr;
    for (const Entry& e : entries_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = liveByTarget_.find(target);
    return it == liveByTarget_.end() ? 0 : it->second;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& entry : liveByTarget_) n += entry.second;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (!liveByTarget_.count(target)) return;
    for (Entry& e : entries_)
        if (e.target == target) e.paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (!liveByTarget_.count(target)) return;
    for (Entry& e : entries_)
        if (e.target == target) e.paused = false;
}

void ActionManager::beginFrame() {
    ++frame_;
    frameOpen_ = true;
}

void ActionManager::update(float dt) {
    if (updating_) return;
    // An action added at frame 5 is stepped by the next update, which moves the count to 6. If
    // beginFrame has already moved it to 6, an action added after that carries 6 and waits for the
    // following frame.
    if (!frameOpen_) ++frame_;
    frameOpen_ = false;
    updating_ = true;
    // Index loop, fields read afresh: steps may add entries and move the vector.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead || entries_[i].paused || entries_[i].addedFrame >= frame_) continue;
        Action* action = entries_[i].action;
        Node* target = entries_[i].target;
        // Both are held across the step, which may remove the action or drop the last other
        // reference to its node.
        target->retain();
        action->retain();
        action->step(dt);
        // If the step removed this action, the removal has already stopped it, so it must not be
        // stopped again.
        if (!entries_[i].dead && action->isDone()) {
            action->stop();
            kill(entries_[i]);
        }
        action->release();
        target->release();
    }
    updating_ = false;
    purgeDead();
}

}  // namespace engine
