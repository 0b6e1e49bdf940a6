/*
 * Shows a message through the installed handler, or logs it when there is none. The handler is
 * copied out under the lock and called after unlocking, so it may show another box or install a
 * new handler without deadlocking.
 */
#include "MessageBox.h"

#include <memory>
#include <mutex>

#include "Log.h"

namespace engine {

namespace {

std::mutex& handlerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<MessageBoxHandler>& handlerSlot() {
    static std::shared_ptr<MessageBoxHandler> handler;
    return handler;
}

}  // namespace

void showMessageBox(const std::string& message, const std::string& title) {
    std::shared_ptr<MessageBoxHandler> handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex());
        handler = handlerSlot();
    }
    if (handler && *handler) {
        (*handler)(message, title);
        return;
    }
    log("Message box \"%s\": %s", title.c_str(), message.c_str());
}

void setMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    // An empty handler clears the slot, which brings back the log output.
    if (handler)
        handlerSlot() = std::make_shared<MessageBoxHandler>(std::move(handler));
    else
        handlerSlot().reset();
}

}  // namespace engine
