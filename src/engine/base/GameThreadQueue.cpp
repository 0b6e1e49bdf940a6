#include "engine/base/GameThreadQueue.h"

namespace engine {

void GameThreadQueue::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(work));
}

void GameThreadQueue::runPending() {
    // Taken out under the lock and run outside it: work may post more work.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& work : batch) work();
}

size_t GameThreadQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void GameThreadQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(pending_);
    }
}

}  // namespace engine
