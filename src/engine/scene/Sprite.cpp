/*
 * Builds textured sprites and keeps their drawn rectangle and content size in step with the
 * texture. The create functions allocate, run an init method and autorelease only on success; a
 * failed init deletes the object instead. Both setTexture overloads, like initWithTexture, end in
 * applyTexture, which swaps the held texture and resets the rectangle.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite::Sprite() = default;

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create() {
    Sprite* sprite = new Sprite();
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create(const std::string& fileName) {
    Sprite* sprite = new Sprite();
    if (!sprite->initWithFile(fileName)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    Sprite* sprite = new Sprite();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite::init() { return initWithTexture(nullptr); }

// The empty init comes first so that Node and the anchor are set up before a texture is applied.
// Even a null texture from the cache does not fail the call; the sprite then has zero size.
bool Sprite::initWithFile(const std::string& fileName) {
    if (!initWithTexture(nullptr)) return false;
    setTexture(fileName);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    applyTexture(texture);
    return true;
}

void Sprite::setTexture(const std::string& fileName) {
    fileName_ = fileName;
    Texture2D* texture = TextureCache::getInstance().addImage(fileName);
    // The cache gives a placeholder for a missing file; null means it could not even do that.
    if (!texture) log("Sprite: no texture for \"%s\"", fileName.c_str());
    applyTexture(texture);
}

void Sprite::setTexture(Texture2D* texture) {
    // A texture handed in directly has no file name of ours.
    fileName_.clear();
    applyTexture(texture);
}

// A 64x32 texture gives the rectangle (0, 0, 64, 32) and content size 64x32. A part chosen earlier
// with setTextureRect is overwritten, so choose it after setting the texture.
void Sprite::applyTexture(Texture2D* texture) {
    assignRetained(texture_, texture);
    Size size = texture_ ? texture_->getContentSize() : Size::ZERO;
    setTextureRect(Rect(Vec2::ZERO, size));
}

void Sprite::setTextureRect(const Rect& r) {
    textureRect_ = r;
    setContentSize(r.size);
}

}  // namespace engine
