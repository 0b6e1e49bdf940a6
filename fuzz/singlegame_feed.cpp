// Fuzz target: bytes read back as "singlegame.json", the featured game's feed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "feed_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkEntries(PromotionFeed::parseSingleGame(text), size, size);
    return 0;
}
