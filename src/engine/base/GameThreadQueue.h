// GameThreadQueue: work posted from any thread, run on the game thread at the
// start of the next frame, in the order posted.
#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class GameThreadQueue {
public:
    /// Thread-safe.
    void post(std::function<void()> work);
    /// Runs everything posted so far (work posted while running waits for the next call).
    void runPending();
    size_t pendingCount() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
