/*
 * Keeps running actions in one ordered list, with two indexes, by target and by action, that hold
 * live entries only. Removal goes in three stages: kill() marks the entry and drops it from the
 * indexes, the action is stopped, and purgeDead() later erases the entry and releases the action.
 * While update() walks the list nothing is erased from it, so steps can add or remove actions
 * freely.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: null %s", action ? "target" : "action");
        return;
    }
    if (liveActions_.count(action)) {
        log("ActionManager::addAction: the action is already running");
        return;
    }
    // One paused action is enough to make the newcomer start paused, so it does not run ahead of
    // the others.
    bool targetPaused = false;
    if (const auto* mine = liveByTarget_.of(target))
        targetPaused = std::any_of(mine->begin(), mine->end(), [](const Entry* e) { return e->paused; });
    action->retain();
    auto e = std::make_unique<Entry>();
    e->action = action;
    e->target = target;
    e->paused = paused || targetPaused;
    e->addedFrame = frame_;
    liveByTarget_.add(target, e.get());
    liveActions_[action] = e.get();
    entries_.push_back(std::move(e));
    // Comes last because starting is a virtual call that may re-enter the manager; by then the
    // entry is in the list and both indexes.
    action->startWithTarget(target);
}

// The entry keeps its place and its reference to the action, so the index and the Entry reference
// held by update() stay valid. A second call does nothing, which keeps deadCount_ exact.
void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    ++deadCount_;
    liveActions_.erase(e.action);
    liveByTarget_.remove(e.target, &e);
}

void ActionManager::purgeDead(bool force) {
    if (deadCount_ == 0 || updating_) return;
    // Unforced purges are batched: 10 dead beside 20 live wait, while 5 dead beside 4 live, or 64
    // dead beside any number, are dropped now.
    if (!force && deadCount_ < 64 && deadCount_ <= liveActions_.size()) return;
    deadCount_ = 0;
    // Released after the list is settled: freeing an action may free a node,
    // whose destructor comes back here.
    std::vector<Action*> released;
    auto live = std::stable_partition(entries_.begin(), entries_.end(), [](const auto& e) { return !e->dead; });
    for (auto it = live; it != entries_.end(); ++it) released.push_back((*it)->action);
    entries_.erase(live, entries_.end());
    for (Action* a : released) a->release();
}

void ActionManager::stopAndPurge(std::vector<Action*>& stopped) {
    // Stopped after the lists are marked, so nothing a stop does can meet a
    // half-changed list; a stopped action no longer touches its node (which
    // may be on its way out). The entries still hold the actions until purged.
    for (Action* a : stopped) a->stop();
    purgeDead(false);
}

void ActionManager::removeAction(Action* action) {
    auto it = liveActions_.find(action);
    if (it == liveActions_.end()) return;
    kill(*it->second);
    std::vector<Action*> stopped{action};
    stopAndPurge(stopped);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    const auto* mine = liveByTarget_.of(target);
    if (!mine) return;
    // Copied because kill() takes entries out of the very list being walked.
    std::vector<Entry*> doomed = *mine;
    std::vector<Action*> stopped;
    for (Entry* e : doomed) {
        kill(*e);
        stopped.push_back(e->action);
    }
    stopAndPurge(stopped);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    const auto* mine = liveByTarget_.of(target);
    if (!mine) return;
    for (Entry* e : *mine) {
        if (e->action->getTag() == tag) {
            removeAction(e->action);
            // Must leave at once: the removal has just changed the list this loop iterates.
            return;
        }
    }
}

void ActionManager::removeAllActions() {
    std::vector<Action*> stopped;
    for (auto& e : entries_) {
        if (!e->dead) {
            kill(*e);
            stopped.push_back(e->action);
        }
    }
    // During an update the forced purge below returns early, and the one at the end of update()
    // does the work.
    for (Action* a : stopped) a->stop();
    purgeDead(true);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (const auto* mine = liveByTarget_.of(target))
        for (const Entry* e : *mine)
            if (e->action->getTag() == tag) return e->action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const auto* mine = liveByTarget_.of(target);
    return mine ? mine->size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const { return liveActions_.size(); }

void ActionManager::pauseTarget(Node* target) {
    if (const auto* mine = liveByTarget_.of(target))
        for (Entry* e : *mine) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (const auto* mine = liveByTarget_.of(target))
        for (Entry* e : *mine) e->paused = false;
}

void ActionManager::beginFrame() {
    ++frame_;
    frameOpen_ = true;
}

void ActionManager::update(float dt) {
    if (updating_) return;
    // If beginFrame() opened frame 5, an action added before this update carries 5 and is skipped;
    // it first steps in frame 6.
    if (!frameOpen_) ++frame_;
    frameOpen_ = false;
    updating_ = true;
    // Index loop: steps may add entries (appended, and skipped as new).
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (e.dead || e.paused || e.addedFrame >= frame_) continue;
        Action* action = e.action;
        Node* target = e.target;
        target->retain();
        action->retain();
        action->step(dt);
        // An entry killed during the step was already stopped by whoever removed it, so only a
        // live one is finished here.
        if (!e.dead && action->isDone()) {
            kill(e);
            action->stop();
        }
        action->release();
        target->release();
    }
    // Cleared before purging, since purgeDead() refuses to run while it is set.
    updating_ = false;
    purgeDead(true);
}

}  // namespace engine
