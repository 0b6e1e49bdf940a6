// RenderTexture: an offscreen picture that nodes are drawn into.
//
//   auto* rt = RenderTexture::create(1024, 768);
//   rt->begin(); rt->visit(background); rt->visit(frame); rt->end();
//   rt->saveToFile("RenderedImage.jpg", Image::Format::JPEG);
//
// A node is drawn with its subtree and its node-to-world transform; world
// point (0, 0) is the picture's bottom-left pixel, one unit one pixel. The
// picture starts transparent and keeps what was drawn until cleared. The
// result is the texture of getSprite(), a child centred in this node (whose
// content size is the picture's size), so adding the render texture to a scene shows it.
#pragma once
#include <memory>
#include <string>

#include "engine/render/Image.h"
#include "engine/scene/Node.h"

namespace engine {

class Renderer;
class Sprite;
class Texture2D;

class RenderTexture : public Node {
public:
    /// Sizes in whole pixels; null (with a log line) for a size that is not positive.
    static RenderTexture* create(int widthPx, int heightPx);
    ~RenderTexture() override;

    /// Starts drawing (what is already in the picture stays).
    void begin();
    /// Starts drawing on a picture cleared to the colour.
    void beginWithClear(const Color4B& color);
    /// Draws node and its visible subtree into the picture (between begin and end).
    void visit(Node* node);
    /// Finishes drawing; the texture shows the picture from now on.
    void end();
    /// Clears the picture at once (outside begin/end as well).
    void clear(const Color4B& color);

    /// Saves the picture into the writable folder (a name as in FileUtils.h). Synchronous:
    /// the file is complete when this returns true; false + log on failure.
    bool saveToFile(const std::string& name, Image::Format format);
    /// The format follows the extension (.png, .jpg, .jpeg).
    bool saveToFile(const std::string& name);
    /// The picture as an image (RGBA, row 0 at the top).
    bool newImage(Image& out) const;

    Sprite* getSprite() const { return sprite_; }
    Texture2D* getTexture() const { return texture_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }

    const char* className() const override { return "RenderTexture"; }

protected:
    RenderTexture();
    bool initWithSize(int widthPx, int heightPx);

private:
    void copyToTexture();

    int width_ = 0;
    int height_ = 0;
    bool drawing_ = false;
    std::unique_ptr<Renderer> renderer_;
    Texture2D* texture_ = nullptr;
    Sprite* sprite_ = nullptr;
};

}  // namespace engine
