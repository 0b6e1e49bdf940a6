/*
 * Formats a printf-style line, writes it to standard error, then passes the same text, without the
 * newline, to a sink if one is set. The sink sits in one process-wide slot, and log holds its own
 * reference while calling it, so another thread may replace it meanwhile.
 */
#include "engine/base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "engine/base/HandlerSlot.h"

namespace engine {
namespace {
using Sink = std::function<void(const std::string&)>;

// Lines may come from worker threads; a sink that logs does not deadlock (see HandlerSlot).
HandlerSlot<Sink>& sinkSlot() {
    static HandlerSlot<Sink> slot;
    return slot;
}

std::string format(const char* fmt, va_list args) {
    char small[512];
    va_list copy;
    // Measuring uses up a va_list, so the first pass runs on a copy and args stays fresh for the
    // second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string("(bad log format) ") + fmt;
    // n leaves out the terminator: 511 characters still fit, 512 go to the heap buffer.
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, args);
    return std::string(big.data(), static_cast<size_t>(n));
}
}  // namespace

void log(const char* fmt, ...) {
    if (!fmt) return;
    va_list args;
    va_start(args, fmt);
    std::string line = format(fmt, args);
    va_end(args);

    std::fprintf(stderr, "%s\n", line.c_str());
    if (auto sink = sinkSlot().get()) (*sink)(line);
}

void setLogSink(std::function<void(const std::string&)> sink) { sinkSlot().set(std::move(sink)); }

}  // namespace engine
