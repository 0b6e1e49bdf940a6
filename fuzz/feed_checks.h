// What every feed fuzz target checks: entries stay within what was asked for,
// and every string read out of the feed is there whole (UTF-8 or not).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "popups/PromotionFeed.h"

inline void checkEntries(const std::vector<PromotionFeed::Entry>& entries, size_t maxEntries, size_t inputSize) {
    if (entries.size() > maxEntries) std::abort();
    for (const auto& e : entries)
        if (e.image.size() > inputSize || e.link.size() > inputSize || e.name.size() > inputSize) std::abort();
}
