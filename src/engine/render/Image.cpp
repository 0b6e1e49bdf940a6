// Decoding goes through libpng and libjpeg-turbo; the stb writer only encodes
// pixels the program made itself.
#include "engine/render/Image.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/JpegDecoder.h"
#include "engine/render/PngDecoder.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

// The base is built with Ref() rather than from other, so the new object starts with its own
// reference count.
Image::Image(Image&& other) noexcept
    : Ref(), width_(other.width_), height_(other.height_), pixels_(std::move(other.pixels_)),
      filePath_(std::move(other.filePath_)) {
    // The sizes are plain ints that a move leaves unchanged, so they are zeroed by hand to agree
    // with the emptied pixels.
    other.width_ = other.height_ = 0;
    other.pixels_.clear();
}

Image& Image::operator=(Image&& other) noexcept {
    // Without this check a self-move would reach the clear() below and wipe the image.
    if (this != &other) {
        width_ = other.width_;
        height_ = other.height_;
        pixels_ = std::move(other.pixels_);
        filePath_ = std::move(other.filePath_);
        other.width_ = other.height_ = 0;
        other.pixels_.clear();
    }
    return *this;
}

bool Image::initWithImageFile(const std::string& name) {
    std::string path = FileUtils::getInstance().fullPathForFilename(name);
    std::vector<uint8_t> bytes;
    if (path.empty() || !FileUtils::readAtFullPath(path, bytes)) {
        log("Image: cannot open %s", name.c_str());
        pixels_.clear();
        width_ = height_ = 0;
        return false;
    }
    if (!initWithImageData(bytes.data(), bytes.size())) {
        log("Image: cannot decode %s", name.c_str());
        return false;
    }
    // Set last, because initWithImageData() clears filePath_ at its start. Images decoded from
    // memory therefore report an empty path.
    filePath_ = path;
    return true;
}

// Drops the old picture first, so each early return leaves an empty image rather than the previous
// one.
bool Image::initWithImageData(const uint8_t* data, size_t size, int maxSide) {
    pixels_.clear();
    width_ = height_ = 0;
    filePath_.clear();
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        log("Image: no image data (%zu bytes)", size);
        return false;
    }
    int w = 0, h = 0;
    std::string why;
    bool ok = false;
    // Zero, negative or oversized limits all become kMaxSide: 0 and 20000 both give 8192, while
    // 512 stays 512. A caller can tighten the limit but not raise it.
    if (maxSide <= 0 || maxSide > kMaxSide) maxSide = kMaxSide;
    // Only the formats the game ships; both decoders read the header first, so a
    // hostile size never reaches the allocator.
    if (PngDecoder::isPng(data, size)) {
        ok = PngDecoder::decode(data, size, maxSide, w, h, pixels_, why);
    } else if (JpegDecoder::isJpeg(data, size)) {
        ok = JpegDecoder::decode(data, size, maxSide, w, h, pixels_, why);
    } else {
        log("Image: not a PNG or JPEG image (%zu bytes)", size);
        return false;
    }
    if (!ok) {
        log("Image: decode failed (%s)", why.c_str());
        // The sizes went into the locals w and h, so width_ and height_ are still 0 here and
        // clearing the pixels is enough to leave the image empty.
        pixels_.clear();
        return false;
    }
    width_ = w;
    height_ = h;
    return true;
}

// The caller must supply the full width*height*4 bytes, as the buffer's length cannot be checked
// here. A 2x3 picture reads 24 bytes.
bool Image::initWithRawData(const uint8_t* rgba, int width, int height) {
    pixels_.clear();
    width_ = height_ = 0;
    filePath_.clear();
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        log("Image: refused raw pixels %dx%d", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

namespace {
// Callback for the stb writer, which may deliver its output in several pieces; each is appended to
// the vector passed as context.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* bytes = static_cast<uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> Image::encode(Format format) const {
    std::vector<uint8_t> out;
    if (isEmpty()) return out;
    int ok = 0;
    if (format == Format::PNG) {
        // The last argument is the row stride in bytes; rows are tightly packed, so it is four
        // times the width.
        ok = stbi_write_png_to_func(appendBytes, &out, width_, height_, 4, pixels_.data(), width_ * 4);
    } else {
        // JPEG has no alpha: pass RGB only so the colours stay as they are.
        std::vector<uint8_t> rgb(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 3);
        // The two indexes step at different rates to drop each fourth byte: the pixel at bytes
        // 8..11 has its first three copied to 6..8.
        for (size_t i = 0, j = 0; i < pixels_.size(); i += 4, j += 3) std::memcpy(&rgb[j], &pixels_[i], 3);
        ok = stbi_write_jpg_to_func(appendBytes, &out, width_, height_, 3, rgb.data(), kJpegQuality);
    }
    // Discards partial output, since an empty result is how saveTo() learns that encoding failed.
    if (!ok) out.clear();
    return out;
}

// Takes what follows the last dot, ignoring case: "shot.v2.PNG" gives "png". When it returns
// false, format is left untouched.
bool Image::formatForName(const std::string& name, Format& format) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    // The unsigned char parameter matters: tolower() is undefined for negative values, which a
    // plain char may hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "png") {
        format = Format::PNG;
        return true;
    }
    if (ext == "jpg" || ext == "jpeg") {
        format = Format::JPEG;
        return true;
    }
    return false;
}

bool Image::saveToFile(const std::string& name) const {
    std::string path = FileUtils::getInstance().writablePathForFilename(name);
    if (path.empty()) return false;
    return saveTo(path, name);
}

bool Image::saveToFullPath(const std::string& path) const { return saveTo(path, path); }

// Shared end of both save methods; label is the name used in log lines, path the real target. The
// file is written only after encoding succeeded, so a bad extension, an empty image or a failed
// encode leaves an existing file as it was.
bool Image::saveTo(const std::string& path, const std::string& label) const {
    Format format;
    if (!formatForName(path, format)) {
        log("Image: %s is neither .png nor .jpg, not saved", label.c_str());
        return false;
    }
    if (isEmpty()) {
        log("Image: nothing to save into %s", label.c_str());
        return false;
    }
    std::vector<uint8_t> bytes = encode(format);
    if (bytes.empty()) {
        log("Image: encoding %s failed", label.c_str());
        return false;
    }
    return FileUtils::writeAtFullPath(path, bytes.data(), bytes.size());
}

}  // namespace engine
