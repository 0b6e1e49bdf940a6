// HandlerSlot: one settable function that any thread may call through (the log
// sink, the platform's message box and URL opener). Setting swaps it under a
// lock; a caller takes its own reference and calls outside the lock, so a
// handler that logs or sets another handler cannot deadlock, and one replaced
// while it runs finishes its call.
#pragma once
#include <memory>
#include <mutex>

namespace engine {

template <typename Function>
class HandlerSlot {
public:
    /// Replaces the handler; an empty function clears the slot. Thread-safe.
    void set(Function handler) {
        std::shared_ptr<const Function> next;
        if (handler) next = std::make_shared<const Function>(std::move(handler));
        std::lock_guard<std::mutex> lock(mutex_);
        handler_.swap(next);  // the old one goes after the lock is let go
    }

    /// The handler set now, or null; the copy stays callable whatever is set meanwhile. Thread-safe.
    std::shared_ptr<const Function> get() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return handler_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Function> handler_;
};

}  // namespace engine
