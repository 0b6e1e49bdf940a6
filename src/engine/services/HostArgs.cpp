/*
 * Reads one call argument by position and expected type, answering an empty string, 0 or false
 * instead of throwing when the index is past the end or the stored type differs.
 */
#include "engine/services/HostArgs.h"

namespace engine {

const std::string& HostArgs::getString(size_t i) const {
    static const std::string empty;
    if (i >= values_.size()) return empty;
    const auto* s = std::get_if<std::string>(&values_[i]);
    return s ? *s : empty;
}

int32_t HostArgs::getInt(size_t i) const {
    if (i >= values_.size()) return 0;
    const auto* v = std::get_if<int32_t>(&values_[i]);
    return v ? *v : 0;
}

bool HostArgs::getBool(size_t i) const {
    if (i >= values_.size()) return false;
    const auto* v = std::get_if<bool>(&values_[i]);
    return v ? *v : false;
}

}  // namespace engine
