// InputScript: reads a replay file of timed events, one a line:
//   <seconds> down|move|up <x> <y>     a touch of one finger, view pixels, top-left origin
//   <seconds> key                      a key release
// '#' starts a comment; blank lines are skipped. Events come back sorted by
// time, lines with the same time in file order.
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

    /// Reads and parses a file; errors are "FILE: line N: why" or "FILE: cannot read".
    static bool load(const std::string& path, std::vector<InputEvent>& events, std::string& error);
};

}  // namespace platform
