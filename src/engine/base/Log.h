// Log: printf-style debugging lines to standard error, one function for all.
#pragma once
#include <functional>
#include <string>

namespace engine {

/// Writes one line (a newline is added) to standard error.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Routes log lines to a sink as well (tests capture lines); null restores stderr only.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
