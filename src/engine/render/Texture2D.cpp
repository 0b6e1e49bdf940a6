#include "engine/render/Texture2D.h"

#include "engine/render/Image.h"
#include "engine/base/Log.h"

namespace engine {
namespace {
// Each texture's version starts at its own serial number in the high bits, so a
// renderer-side cache keyed by address never mistakes a new texture that took a
// freed one's address for the old one.
uint64_t nextVersionBase() {
    static uint64_t serial = 0;
    return ++serial << 32;
}
}  // namespace

Texture2D* Texture2D::createWithSize(int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0 || widthPx > Image::kMaxSide || heightPx > Image::kMaxSide) {
        log("Texture2D: refused size %dx%d", widthPx, heightPx);
        return nullptr;
    }
    auto* t = new Texture2D();
    t->version_ = nextVersionBase();
    t->width_ = widthPx;
    t->height_ = heightPx;
    t->pixels_.assign(static_cast<size_t>(widthPx) * static_cast<size_t>(heightPx) * 4, 0);
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createWithImage(const Image& image) {
    if (image.isEmpty()) return nullptr;
    auto* t = new Texture2D();
    t->version_ = nextVersionBase();
    t->width_ = image.getWidth();
    t->height_ = image.getHeight();
    t->pixels_ = image.getData();
    t->path_ = image.getFilePath();
    t->autorelease();
    return t;
}

}  // namespace engine
