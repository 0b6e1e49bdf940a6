// Texture2D: RGBA pixels in memory with their size in pixels, shared by sprites.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Size.h"

namespace engine {

class Image;

class Texture2D : public Ref {
public:
    /// A texture of the given size, pixels cleared (no image data needed).
    static Texture2D* createWithSize(int widthPx, int heightPx);
    /// A texture holding a copy of the image's RGBA pixels; null for an empty image.
    static Texture2D* createWithImage(const Image& image);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in design units (one pixel, one unit).
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    /// RGBA8, row 0 at the top; width*height*4 bytes.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() { ++version_; return pixels_; }
    /// Bumped whenever pixels change (renderer-side caches compare it).
    uint64_t getVersion() const { return version_; }

    /// The file the texture was loaded from (full path), or empty.
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& p) { path_ = p; }
    /// True for the checkered stand-in of a missing file.
    bool isPlaceholder() const { return placeholder_; }
    void setPlaceholder(bool p) { placeholder_ = p; }

protected:
    Texture2D() = default;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 0;
    std::string path_;
    bool placeholder_ = false;
};

}  // namespace engine
