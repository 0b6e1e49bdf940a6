// openURL: opens a web page outside the game (the system browser, a store
// page). Only http and https addresses go out: anything else (file:, custom
// app schemes, addresses with control characters) is refused with a log line,
// because the address often comes from a downloaded feed. The platform sets
// the handler that really opens it; until then the address is only logged.
#pragma once
#include <functional>
#include <string>

namespace engine {

/// Opens the address; true when the handler reports it opened.
using URLOpenHandler = std::function<bool(const std::string& url)>;

/// Opens an http or https address through the platform's handler. False when refused,
/// when no handler is set (the address is logged), or when the handler fails.
bool openURL(const std::string& url);

/// True for an address openURL lets through (http:// or https://, any case, no control characters).
bool isOpenableURL(const std::string& url);

/// Sets the platform's handler; null goes back to logging. Thread-safe.
void setURLOpenHandler(URLOpenHandler handler);

}  // namespace engine
