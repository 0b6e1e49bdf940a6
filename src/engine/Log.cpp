/*
 * Formats printf-style messages, writes each to stderr and then hands the same line to an optional
 * sink. The sink sits in a shared pointer: log copies that pointer under the lock, so setLogSink
 * can swap the sink during a call without destroying the one in use.
 */
#include "Log.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {
namespace {
using Sink = std::function<void(const std::string&)>;

// Lines may come from worker threads; the sink is swapped under a lock and
// called outside it, so a sink that logs does not deadlock.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Sink>& sinkSlot() {
    static std::shared_ptr<Sink> sink;
    return sink;
}

std::string format(const char* fmt, va_list args) {
    char small[512];
    // A va_list can be walked only once, so the first try uses a copy and leaves args for the
    // second.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0) return std::string("(bad log format) ") + fmt;
    // The returned length leaves out the terminator: 511 characters fit here, 512 need the larger
    // buffer.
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
    std::shared_ptr<Sink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = sinkSlot();
    }
    if (sink && *sink) (*sink)(line);
}

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    if (sink)
        sinkSlot() = std::make_shared<Sink>(std::move(sink));
    else
        sinkSlot().reset();
}

}  // namespace engine
