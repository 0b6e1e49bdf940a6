/*
 * Keeps one shared texture per key and holds one reference on each stored entry until it is
 * replaced or removed. Loading resolves the name to a full path, looks for an earlier result under
 * that path, and decodes the file when there is none. A failure yields a generated checkerboard,
 * stored under a prefixed key so that later requests find it too. Removal compares reference
 * counts, so code that keeps a texture across a purge must retain it.
 */
#include "engine/render/TextureCache.h"

#include <cstdio>

#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Missing art is keyed apart from real files (full paths always start with '/').
const char* const kMissingPrefix = "missing:";
// Marks a file that was found but gave no texture; its plain path stays free as a key.
const char* const kBrokenPrefix = "broken:";

// An asset folder may hold this file with one number ("96") or two ("120x80")
// to give the stand-in for missing art the size of the real pictures.
const char* const kPlaceholderSizeFile = "placeholder-size.txt";
constexpr int kDefaultPlaceholderSide = 64;
constexpr int kCheckerCell = 8;

void placeholderSize(int& width, int& height) {
    width = height = kDefaultPlaceholderSide;
    std::string text = FileUtils::getInstance().getStringFromFile(kPlaceholderSizeFile);
    if (text.empty()) return;
    int w = 0, h = 0;
    // Spaces in the format match any run of blanks, even none: "96" gives n = 1 and a 96x96
    // square, "120x80" and "120 x 80" both give n = 2.
    int n = std::sscanf(text.c_str(), "%d x %d", &w, &h);
    if (n == 1) h = w;
    // Zero, negative or oversized sides are refused as a pair, so the default 64x64 set at the top
    // stays in force.
    if (n >= 1 && w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide) {
        width = w;
        height = h;
    } else {
        log("TextureCache: ignoring %s (want \"64\" or \"64x48\")", kPlaceholderSizeFile);
    }
}

Texture2D* makePlaceholder() {
    int w, h;
    placeholderSize(w, h);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Cells are 8 pixels wide: pixel (9, 0) has cell sum 1 and is dark, (9, 9) has sum 2
            // and is light.
            bool light = ((x / kCheckerCell) + (y / kCheckerCell)) % 2 == 0;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = light ? 255 : 60;
            p[1] = light ? 0 : 60;
            p[2] = light ? 255 : 60;
            p[3] = 255;
        }
    }
    Image image;
    image.initWithRawData(rgba.data(), w, h);
    Texture2D* t = Texture2D::createWithImage(image);
    t->setPlaceholder(true);
    return t;
}

}  // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    std::string path = FileUtils::getInstance().fullPathForFilename(fileName);
    // An unresolved name has no path to stand for it, so the name itself goes into the key.
    std::string key = path.empty() ? kMissingPrefix + fileName : path;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    // A file that failed to decode before keeps its placeholder: no second attempt, no second log line.
    if (!path.empty())
        if (auto it = textures_.find(kBrokenPrefix + path); it != textures_.end()) return it->second;

    Texture2D* texture = nullptr;
    if (path.empty()) {
        log("TextureCache: missing image %s, drawing a placeholder", fileName.c_str());
    } else {
        Image image;
        if (image.initWithImageFile(path)) texture = Texture2D::createWithImage(image);
        if (!texture) {
            log("TextureCache: broken image %s, drawing a placeholder", fileName.c_str());
            key = kBrokenPrefix + path;
        }
    }
    if (!texture) texture = makePlaceholder();
    addTexture(key, texture);
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) return;
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        // Storing the same texture again must not release it first: the cache's reference could be
        // the last one.
        if (it->second == texture) return;
        it->second->release();
    }
    texture->retain();
    textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    // An absolute key was already tried as it stands; resolving helps just for relative names.
    if (FileUtils::isAbsolutePath(key)) return nullptr;
    std::string path = FileUtils::getInstance().fullPathForFilename(key);
    if (!path.empty())
        if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    return nullptr;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so releasing here frees the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [key, texture] : textures_) texture->release();
    textures_.clear();
}

}  // namespace engine
