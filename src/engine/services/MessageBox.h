// showMessageBox: a message for the player in a box with a title. The platform
// decides how it looks (the desktop program shows or logs it); until it sets a
// handler the message only goes to the log.
#pragma once
#include <functional>
#include <string>

namespace engine {

using MessageBoxHandler = std::function<void(const std::string& message, const std::string& title)>;

/// Shows a message box (through the handler set by the platform; logged when there is none).
void showMessageBox(const std::string& message, const std::string& title);

/// Sets how message boxes are shown; null goes back to logging them. Thread-safe.
void setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace engine
