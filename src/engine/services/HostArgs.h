// HostArgs: the arguments of one host call, already converted for the host
// side: strings as std::string, ints, bools. The bridge checks them against the
// method's signature before the host sees them, so a host method can read
// argument i with the accessor its signature promises.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class HostArgs {
public:
    using Value = std::variant<std::string, int32_t, bool>;

    HostArgs() = default;
    explicit HostArgs(std::vector<Value> values) : values_(std::move(values)) {}

    size_t size() const { return values_.size(); }
    /// Argument i as a string; "" when it is not one (or out of range).
    const std::string& getString(size_t i) const;
    /// Argument i as an int; 0 when it is not one.
    int32_t getInt(size_t i) const;
    /// Argument i as a bool; false when it is not one.
    bool getBool(size_t i) const;
    const std::vector<Value>& values() const { return values_; }

private:
    std::vector<Value> values_;
};

}  // namespace engine
