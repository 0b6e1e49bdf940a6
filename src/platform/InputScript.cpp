/*
 * Turns replay text into a time-sorted list of input events, all or nothing. load reads the file
 * under a size cap and hands the text to parse, which feeds it line by line to parseLine; that
 * appends at most one event per line. Errors travel back as text: parseLine gives the reason,
 * parse puts the line number before it, load puts the path before that.
 */
#include "platform/InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/services/FileUtils.h"

namespace platform {
namespace {

// Numbers end up as floats in the game (touch points): 1e39 is finite as a double
// but infinite as a float, and an infinite touch turns whatever it moves into NaN.
bool parseNumber(const std::string& token, double& out) {
    // from_chars stops at the first character it cannot use, so ptr must reach the end: 1.5s is
    // refused. It also reads inf and nan, and the comparison with the largest float is false for
    // both.
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    return ec == std::errc() && ptr == end && std::fabs(out) <= std::numeric_limits<float>::max();
}

struct KindName {
    const char* name;
    InputEvent::Kind kind;
    bool hasPoint;
};

constexpr KindName kKinds[] = {
    {"down", InputEvent::Kind::Down, true},
    {"move", InputEvent::Kind::Move, true},
    {"up", InputEvent::Kind::Up, true},
    {"key", InputEvent::Kind::Key, false},
};

// Returns an empty string when the line is good (or has nothing on it).
std::string parseLine(std::string line, std::vector<InputEvent>& events) {
    // Cut before splitting, so "2 key # jump" leaves only two tokens.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> tokens;
    for (std::string t; in >> t;) tokens.push_back(t);
    if (tokens.empty()) return {};

    InputEvent event;
    if (!parseNumber(tokens[0], event.time)) return "'" + tokens[0] + "' is not a time in seconds";
    if (event.time < 0.0) return "time " + tokens[0] + " is negative";
    if (tokens.size() < 2) return "missing event after the time (down, move, up or key)";

    const KindName* kind = nullptr;
    for (const auto& k : kKinds)
        if (tokens[1] == k.name) kind = &k;
    if (!kind) return "unknown event '" + tokens[1] + "' (down, move, up or key)";
    event.kind = kind->kind;

    // The counts include the time and the name: "1.5 down 10 20" has 4 tokens, "2 key" has 2. With
    // too many, tokens[expected] is the first extra one.
    size_t expected = kind->hasPoint ? 4 : 2;
    if (tokens.size() < expected) return std::string(kind->name) + " needs X and Y";
    if (tokens.size() > expected) return "unexpected '" + tokens[expected] + "' after " + kind->name;
    if (kind->hasPoint) {
        double x = 0.0, y = 0.0;
        if (!parseNumber(tokens[2], x)) return "'" + tokens[2] + "' is not an X coordinate";
        if (!parseNumber(tokens[3], y)) return "'" + tokens[3] + "' is not a Y coordinate";
        event.x = static_cast<float>(x);
        event.y = static_cast<float>(y);
    }
    // Reached only after all checks, so a refused line adds nothing.
    events.push_back(event);
    return {};
}

}  // namespace

bool InputScript::parse(const std::string& text, std::vector<InputEvent>& events, std::string& error) {
    events.clear();
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number matches the one in an editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string why = parseLine(line, events);
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            events.clear();
            return false;
        }
    }
    // The script may list times in any order. The sort must be stable, or a down and an up at the
    // same time could swap.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
    return true;
}

bool InputScript::load(const std::string& path, std::vector<InputEvent>& events, std::string& error) {
    events.clear();
    std::vector<uint8_t> bytes;
    int err = 0;
    using Status = engine::FileUtils::ReadStatus;
    Status status = engine::FileUtils::readRegularFile(path, kMaxFileBytes, bytes, err);
    if (status != Status::Ok) {
        error = path + ": " +
                (status == Status::Missing ? "cannot read: no such file" : engine::FileUtils::describe(status, err));
        return false;
    }
    if (!parse(std::string(bytes.begin(), bytes.end()), events, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace platform
