// formatted: a printf pattern with one int field, as the numbered file names
// and settings keys use ("story%d.png", "V4VC_PlayVideo%d").
#pragma once
#include <cstdio>
#include <string>

namespace engine {

/// The pattern with its one int field filled in (at most 127 characters kept).
inline std::string formatted(const char* pattern, int n) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

}  // namespace engine
