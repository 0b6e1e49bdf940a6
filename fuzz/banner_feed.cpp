// Fuzz target: bytes read back as "bannerFile.json", the poster feed, for
// every slot and both orientations (the first byte picks them).
#include <cstddef>
#include <cstdint>
#include <string>

#include "feed_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int slot = data[0] % 7;  // 0 and 6 lie outside the slots: nothing may come of them
    const bool landscape = (data[0] & 0x80) != 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto entries = PromotionFeed::parseBanner(text, slot, landscape);
    if ((slot < 1 || slot > PromotionFeed::kPosterSlots) && !entries.empty()) std::abort();
    checkEntries(entries, size, size);
    return 0;
}
