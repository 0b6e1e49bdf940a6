/*
 * Draws nodes into memory through a private software renderer and shows the result as an ordinary
 * sprite. Pixels exist twice: drawing changes the renderer's surface, and copyToTexture brings
 * them over to the texture that the sprite, newImage and saving use. Hence visits must be followed
 * by end before their result can be seen or saved. The drawing flag serves to log calls out of
 * order; it does not block them.
 */
#include "engine/render/RenderTexture.h"

#include <cstring>

#include "engine/services/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"

namespace engine {

RenderTexture::RenderTexture() = default;

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    auto* rt = new RenderTexture();
    if (!rt->initWithSize(widthPx, heightPx)) {
        delete rt;
        return nullptr;
    }
    rt->autorelease();
    return rt;
}

RenderTexture::~RenderTexture() {
    // This reference is separate from the one the parent-child link holds, so the pointer stays
    // valid even if the sprite is removed from this node.
    if (sprite_) sprite_->release();
    if (texture_) texture_->release();
}

// On failure create deletes the half-built node, so the destructor must cope with null members.
bool RenderTexture::initWithSize(int widthPx, int heightPx) {
    if (!Node::init()) return false;
    if (widthPx <= 0 || heightPx <= 0 || widthPx > Image::kMaxSide || heightPx > Image::kMaxSide) {
        log("RenderTexture: refused size %dx%d", widthPx, heightPx);
        return false;
    }
    renderer_ = std::make_unique<Renderer>();
    if (!renderer_->createHeadless(widthPx, heightPx)) return false;
    width_ = widthPx;
    height_ = heightPx;
    // The view has the picture's size, so the scale is 1 and one world unit covers one pixel.
    renderer_->setViewRect(Rect(0, 0, static_cast<float>(widthPx), static_cast<float>(heightPx)));
    renderer_->clear({0, 0, 0, 0});

    assignRetained(texture_, Texture2D::createWithSize(widthPx, heightPx));
    assignRetained(sprite_, Sprite::createWithTexture(texture_));
    if (!texture_ || !sprite_) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Size(static_cast<float>(widthPx), static_cast<float>(heightPx)));
    // The middle of the content box: a 100x60 picture puts the sprite at (50, 30).
    sprite_->setPosition(widthPx * 0.5f, heightPx * 0.5f);
    addChild(sprite_);
    return true;
}

void RenderTexture::begin() {
    if (drawing_) log("RenderTexture: begin called twice");
    drawing_ = true;
}

void RenderTexture::beginWithClear(const Color4B& color) {
    begin();
    renderer_->clear(color);
}

void RenderTexture::visit(Node* node) {
    if (!drawing_) {
        log("RenderTexture: visit outside begin/end, drawing anyway");
    }
    // The renderer flushes at the end of drawTree, so the surface is complete when this returns,
    // though the texture is still the old one.
    if (node && node->isVisible()) renderer_->drawTree(node);
}

void RenderTexture::end() {
    if (!drawing_) log("RenderTexture: end without begin");
    drawing_ = false;
    copyToTexture();
}

// Copies at once, so the cleared picture shows without a call to end.
void RenderTexture::clear(const Color4B& color) {
    renderer_->clear(color);
    copyToTexture();
}

void RenderTexture::copyToTexture() {
    Image picture;
    if (!renderer_->readPixels(picture)) return;
    std::vector<uint8_t>& pixels = texture_->mutablePixels();
    // Copies only when both buffers have the same size; otherwise, as when reading back fails, the
    // texture keeps its previous pixels.
    if (pixels.size() == picture.getData().size()) std::memcpy(pixels.data(), picture.getData().data(), pixels.size());
}

// Reads the texture, not the renderer, so drawing since the last end or clear is not included.
bool RenderTexture::newImage(Image& out) const {
    return out.initWithRawData(texture_->getPixels().data(), width_, height_);
}

bool RenderTexture::saveToFile(const std::string& name, Image::Format format) {
    Image::Format byName;
    // The format argument wins over the name: "shot.png" with JPEG is written as JPEG, and the
    // mismatch is just logged.
    if (!Image::formatForName(name, byName) || byName != format)
        log("RenderTexture: %s is saved as %s whatever its extension", name.c_str(),
            format == Image::Format::PNG ? "PNG" : "JPEG");
    Image picture;
    if (!newImage(picture)) {
        log("RenderTexture: no picture to save into %s", name.c_str());
        return false;
    }
    // Turns the name into a full path in the writable folder; an empty result means the name was
    // not accepted.
    std::string path = FileUtils::getInstance().writablePathForFilename(name);
    if (path.empty()) return false;
    std::vector<uint8_t> bytes = picture.encode(format);
    if (bytes.empty() || !FileUtils::writeAtFullPath(path, bytes.data(), bytes.size())) {
        log("RenderTexture: saving %s failed", name.c_str());
        return false;
    }
    return true;
}

bool RenderTexture::saveToFile(const std::string& name) {
    Image::Format format;
    if (!Image::formatForName(name, format)) {
        log("RenderTexture: %s is neither .png nor .jpg, not saved", name.c_str());
        return false;
    }
    // The format comes from the name here, so the mismatch message in the other overload cannot
    // appear.
    return saveToFile(name, format);
}

}  // namespace engine
