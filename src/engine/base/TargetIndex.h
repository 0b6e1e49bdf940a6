// TargetIndex: the live items of each target in the order they were added (a
// node's actions, its timers), so a target going away touches only its own
// items, however many others there are. Borrowed pointers: the owner keeps the items.
#pragma once
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace engine {

template <typename Target, typename Item>
class TargetIndex {
public:
    void add(const Target* target, Item* item) { byTarget_[target].push_back(item); }

    /// Forgets one item of target; a target left with none is forgotten too.
    void remove(const Target* target, const Item* item) {
        auto it = byTarget_.find(target);
        if (it == byTarget_.end()) return;
        std::vector<Item*>& items = it->second;
        auto found = std::find(items.begin(), items.end(), item);
        if (found != items.end()) items.erase(found);
        if (items.empty()) byTarget_.erase(it);
    }

    /// The target's items in order, or null when it has none. Valid until the next add or remove.
    const std::vector<Item*>* of(const Target* target) const {
        auto it = byTarget_.find(target);
        return it == byTarget_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<const Target*, std::vector<Item*>> byTarget_;
};

}  // namespace engine
