// Image: decoded RGBA8 pixels (row 0 at the top) and PNG/JPEG encoding.
// PNG decodes through libpng, JPEG through libjpeg-turbo (see PngDecoder, JpegDecoder).
//
// Decoding never trusts the bytes: truncated or garbage data, or a picture
// larger than kMaxSide on a side, fails with one log line and leaves the
// image empty.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Image : public Ref {
public:
    enum class Format { PNG, JPEG };
    /// Largest width or height accepted, in pixels.
    static constexpr int kMaxSide = 8192;
    /// JPEG quality used by save and encode (1..100).
    static constexpr int kJpegQuality = 90;

    Image() = default;
    /// Moves the pixels (the reference count is not moved: each object keeps its own).
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    /// Decodes a PNG or JPEG file found through FileUtils (a name, see FileUtils.h).
    bool initWithImageFile(const std::string& name);
    /// Decodes PNG or JPEG bytes (a downloaded image, for instance). A picture whose
    /// header declares a side above maxSide pixels is refused before any pixel is decoded.
    bool initWithImageData(const uint8_t* data, size_t size, int maxSide = kMaxSide);
    /// Copies width*height*4 bytes of RGBA8, row 0 at the top.
    bool initWithRawData(const uint8_t* rgba, int width, int height);

    bool isEmpty() const { return pixels_.empty(); }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& getData() const { return pixels_; }
    std::vector<uint8_t>& mutableData() { return pixels_; }
    /// Where the image was read from (full path), or "".
    const std::string& getFilePath() const { return filePath_; }

    /// PNG keeps alpha; JPEG drops it. Empty on failure.
    std::vector<uint8_t> encode(Format format) const;
    /// Saves into a file named through FileUtils (a plain name lands in the writable
    /// folder); the format follows the extension (.png, .jpg, .jpeg). False + log on failure.
    bool saveToFile(const std::string& name) const;
    /// As saveToFile, for a path the program chose on purpose (see FileUtils.h).
    bool saveToFullPath(const std::string& path) const;

    /// PNG or JPEG from a file name's extension; false when it is neither.
    static bool formatForName(const std::string& name, Format& format);

private:
    bool saveTo(const std::string& path, const std::string& label) const;

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string filePath_;
};

}  // namespace engine
