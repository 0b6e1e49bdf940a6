/*
 * Makes textures as pixel buffers in memory, either zero-filled at a requested size or filled from
 * an image, and returns them autoreleased.
 */
#include "Texture2D.h"

#include "Image.h"
#include "Log.h"

namespace engine {

Texture2D* Texture2D::createWithSize(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0 || widthPx > Image::kMaxSide || heightPx > Image::kMaxSide) {
        log("Texture2D: refused size %dx%d", widthPx, heightPx);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->width_ = widthPx;
    t->height_ = heightPx;
    // Widened to size_t before multiplying, so the product is not formed in int; 2x3 pixels give
    // 24 zeroed elements.
    t->pixels_.assign(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx) * 4, 0);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithImage(const Image& image) {
    if (image.isEmpty()) return nullptr;
    auto* t = new Texture2D();
    t->width_ = image.getWidth();
    t->height_ = image.getHeight();
    t->pixels_ = image.getData();
    t->path_ = image.getFilePath();
    t->autorelease();
    return t;
}

}  // namespace engine
