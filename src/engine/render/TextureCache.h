// TextureCache: textures by full path, shared by every sprite that names the same file.
#pragma once
#include <map>
#include <string>

namespace engine {

class Texture2D;

class TextureCache {
public:
    /// The director's cache.
    static TextureCache& getInstance();

    /// The texture of an image file (found through FileUtils), loading it on first use.
    /// A missing or broken file gives a checkered placeholder and one log line naming it. The
    /// placeholder is 64x64 pixels, or the size in "placeholder-size.txt" in an asset folder ("96" or "120x80").
    Texture2D* addImage(const std::string& fileName);
    /// Adds an already-made texture under a key.
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& key) const;
    /// Drops every texture that nothing but the cache references.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

    ~TextureCache();

private:
    std::map<std::string, Texture2D*> textures_;
};

}  // namespace engine
