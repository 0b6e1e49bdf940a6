// InputScript: reads a replay file of timed events, one a line:
//   <seconds> down|move|up <x> <y>     a touch of one finger, view pixels, top-left origin
//   <seconds> key                      a key release
// '#' starts a comment; blank lines are skipped. Events come back sorted by
// time, lines with the same time in file order. A number must be finite as a
// float (1e39 is a bad line).
#pragma once
#include <string>
#include <vector>

#include "platform/InputEvent.h"

namespace platform {

class InputScript {
public:
    /// Parses script text. On the first bad line returns false and sets `error` to
    /// "line N: why"; `events` is then left empty.
    static bool parse(const std::string& text, std::vector<InputEvent>& events, std::string& error);

    /// Largest script file read, in bytes.
    static constexpr size_t kMaxFileBytes = 16u << 20;

    /// Reads and parses a regular file of at most kMaxFileBytes; errors are "FILE: line N: why",
    /// "FILE: cannot read: ...", "FILE: not a regular file" or "FILE: larger than the size allowed".
    static bool load(const std::string& path, std::vector<InputEvent>& events, std::string& error);
};

}  // namespace platform
