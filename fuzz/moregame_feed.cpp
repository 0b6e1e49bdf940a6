// Fuzz target: bytes read back as "moregame.json", the more-games feed, read
// into at most 100 entries as the grid does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "feed_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkEntries(PromotionFeed::parseMoreGames(text, 100), 100, size);
    return 0;
}
