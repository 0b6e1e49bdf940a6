// Fuzz target: bytes handed to the image decoder, as a downloaded promotion
// picture or a damaged asset would be. Any sanitizer report, or pixels that do
// not match the size the decoder gives, is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine::Image image;
    if (image.initWithImageData(data, size)) {
        const size_t expected = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight()) * 4;
        if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getWidth() > engine::Image::kMaxSide ||
            image.getHeight() > engine::Image::kMaxSide || image.getData().size() != expected)
            std::abort();
    } else if (!image.isEmpty()) {
        std::abort();
    }
    return 0;
}
