/*
 * Passes each message to the one handler held for the process, or to the log while none is set.
 */
#include "engine/services/MessageBox.h"

#include "engine/base/HandlerSlot.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Built on first use, so a handler can be set even during static initialization.
HandlerSlot<MessageBoxHandler>& handlerSlot() {
    static HandlerSlot<MessageBoxHandler> slot;
    return slot;
}

}  // namespace

void showMessageBox(const std::string& message, const std::string& title) {
    if (auto handler = handlerSlot().get()) {
        (*handler)(message, title);
        return;
    }
    log("Message box \"%s\": %s", title.c_str(), message.c_str());
}

void setMessageBoxHandler(MessageBoxHandler handler) { handlerSlot().set(std::move(handler)); }

}  // namespace engine
