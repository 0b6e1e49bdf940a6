// PngDecoder: PNG bytes to RGBA8 pixels through libpng, a decoder made for
// untrusted input. The header is read first, so a picture larger than the
// caller allows is refused before any pixel memory is taken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PngDecoder {
public:
    /// True when the bytes start with the PNG signature.
    static bool isPng(const uint8_t* data, size_t size);
    /// Decodes into width*height*4 bytes, row 0 at the top. False with `why` set when the
    /// data is damaged or a side exceeds maxSide pixels; rgba is then left empty.
    static bool decode(const uint8_t* data, size_t size, int maxSide, int& width, int& height,
                       std::vector<uint8_t>& rgba, std::string& why);
};

}  // namespace engine
