// Sprite: a textured quad. Anchor defaults to the centre; content size is the
// texture rectangle's size.
#pragma once
#include <string>

#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class Sprite : public Node {
public:
    /// An empty sprite (no texture, zero size).
    static Sprite* create();
    /// A sprite of an image file; a missing file gives the placeholder texture.
    static Sprite* create(const std::string& fileName);
    static Sprite* createWithTexture(Texture2D* texture);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& fileName);
    virtual bool initWithTexture(Texture2D* texture);

    /// Takes the image's texture and its whole size as texture rectangle and content size.
    void setTexture(const std::string& fileName);
    /// Takes the texture and its whole size (the file name becomes empty).
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    /// The part of the texture drawn, in texture pixels (top-left origin); sets the content size.
    void setTextureRect(const Rect& r);
    const Rect& getTextureRect() const { return textureRect_; }
    /// The image file name given to create/setTexture (as given, not the full path).
    const std::string& getFileName() const { return fileName_; }

    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    const char* className() const override { return "Sprite"; }

protected:
    Sprite();

private:
    void applyTexture(Texture2D* texture);

    Texture2D* texture_ = nullptr;
    Rect textureRect_;
    std::string fileName_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
