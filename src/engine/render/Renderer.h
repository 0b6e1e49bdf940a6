// Renderer: draws a scene graph into an SDL renderer as textured triangles.
//
// Every visible sprite, label, progress timer and particle system is drawn
// in draw order (DrawOrder.h) with its node-to-world transform, displayed
// opacity, colour and flips. World space is y-up design units; the view
// rectangle (the director's visible origin and size, unless set) is stretched
// over the whole output, y flipped. Scroll views with clipping on clip their
// children to their rectangle.
//
// Use from the platform:
//   Renderer r; r.attach(sdlRenderer);   // or r.createHeadless(1024, 768)
//   r.installInDirector();               // the director's mainLoop now draws
//   director->mainLoop(dt); r.present(); // saveScreenshot(path) before present
//
// Game thread only. SDL textures are made per Texture2D on first use and
// remade when its version changes.
//
// On SDL's software renderer, a quad that stays a rectangle on screen (any
// rotation, no skew) goes through SDL_RenderCopyEx: there SDL rotates and
// blends a rectangle about twice as fast as it fills two blended triangles.
// Everything else (and every quad on a hardware renderer) is SDL_RenderGeometry.
// Two more shortcuts there skip blending work that cannot change a pixel: an
// upright copy of a texture with no transparent pixel, at full opacity, is a
// plain copy; an upright rectangle of one colour (the dimming sheet behind the
// pop-ups) is a filled rectangle of that colour and opacity. Both give the
// pixels the blended copy gives.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct SDL_FRect;

namespace engine {

class Image;
class Label;
class Node;
class ParticleSystemQuad;
class ProgressTimer;
class Scene;
class Sprite;
class Texture2D;
struct AffineTransform;

class Renderer {
public:
    struct Stats {
        size_t triangles = 0;
        size_t drawCalls = 0;
        size_t textureUploads = 0;
        size_t plainCopies = 0;  ///< opaque upright copies drawn without blending
        size_t filledRects = 0;  ///< single-colour upright quads drawn as filled rectangles
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws into a renderer someone else owns (the window's). False for null.
    bool attach(SDL_Renderer* renderer);
    /// Draws into an offscreen widthPx x heightPx surface through SDL's software renderer (owned).
    bool createHeadless(int widthPx, int heightPx);
    /// Drops the SDL textures and whatever this renderer owns.
    void detach();
    bool isReady() const { return renderer_ != nullptr; }
    SDL_Renderer* getSDLRenderer() const { return renderer_; }
    /// Output size in pixels (the logical size, when one is set on an attached renderer).
    int getOutputWidth() const;
    int getOutputHeight() const;

    /// Makes Director::mainLoop draw through this renderer. The last one installed wins; detach
    /// or destruction removes the hook if it is still this renderer's (Director::reset drops it too).
    void installInDirector();
    void setClearColor(const Color4B& c) { clearColor_ = c; }
    /// On a software renderer, rectangles go through SDL_RenderCopyEx (on by default);
    /// off draws every quad as triangles, as on a hardware renderer.
    void setRectCopies(bool on) { rectCopies_ = on; }
    bool isRectCopies() const { return rectCopies_; }
    /// On a software renderer with rect copies, the plain-copy and filled-rectangle
    /// shortcuts (on by default); off blends every copy, as SDL would.
    void setCopyShortcuts(bool on) { copyShortcuts_ = on; }

    /// One frame: clear, then the scene (for a fade, the scene shown now and the fade colour over it).
    void drawFrame(Scene* scene);
    /// Shows the frame on an attached renderer; nothing headless.
    void present();
    /// The frame drawn so far as RGBA (row 0 at the top). False when nothing can be read.
    bool readPixels(Image& out) const;
    /// Writes the frame drawn so far at a path chosen on purpose (FileUtils.h): JPEG for a
    /// .jpg or .jpeg name, PNG otherwise. On a window, call it before present().
    bool saveScreenshot(const std::string& path) const;

    // --- pieces of a frame (render textures use them) -----------------------------
    /// The world rectangle drawn over the whole output; drawFrame uses the visible rectangle.
    void setViewRect(const Rect& world) { view_ = world; }
    const Rect& getViewRect() const { return view_; }
    void clear(const Color4B& c);
    /// Draws root and its visible subtree in draw order (root's parents' visibility is not asked).
    void drawTree(Node* root);
    /// Covers the whole output with a colour (alpha blended).
    void fill(const Color3B& c, uint8_t opacity);

    const Stats& getStats() const { return stats_; }
    void resetStats() { stats_ = Stats(); }
    size_t cachedTextureCount() const { return textures_.size(); }

private:
    struct CachedTexture {
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        uint64_t lastUsedFrame = 0;
        bool opaque = false;   ///< no pixel below full alpha
        bool oneColour = false;  ///< every pixel the same
        Color4B colour;        ///< that colour, when oneColour
    };
    struct Clip {
        bool on = false;
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Clip& o) const {
            return on == o.on && (!on || (x == o.x && y == o.y && w == o.w && h == o.h));
        }
    };
    struct Vertex {
        float x, y, u, v;
    };

    void drawNode(Node* node);
    void drawSprite(Sprite* sprite);
    void drawLabel(Label* label);
    void drawProgressTimer(ProgressTimer* timer);
    void drawParticles(ParticleSystemQuad* system);
    /// Queues triangles in node space (indices into verts), mapped through the node's transform.
    void addTriangles(Texture2D* texture, bool additive, const AffineTransform& nodeToWorld,
                      const Vertex* verts, size_t count, const int* indices, size_t indexCount, Color4B color);
    void addQuad(Texture2D* texture, bool additive, const AffineTransform& nodeToWorld, const Vertex quad[4],
                 Color4B color);
    /// Draws a quad that is a rectangle on screen as one rotated copy; false when it is not one.
    bool copyRotatedRect(Texture2D* texture, bool additive, const AffineTransform& nodeToWorld, const Vertex quad[4],
                         Color4B color);
    /// Node space -> output pixels (y down).
    AffineTransform toScreen(const AffineTransform& nodeToWorld) const;
    void flush();
    /// The texture's SDL side, made or remade as needed; null when it cannot be had.
    const CachedTexture* cachedFor(Texture2D* texture);
    SDL_Texture* textureFor(Texture2D* texture);
    /// Draws an upright one-colour copy as a filled rectangle; false when that would change pixels.
    bool fillInsteadOfCopy(const CachedTexture& cached, const SDL_FRect& dst, Color4B color);
    void evictOldTextures();
    Clip clipFor(Node* node) const;
    void setClip(const Clip& clip);
    void screenScale(float& sx, float& sy) const;

    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless only
    bool owned_ = false;
    bool installed_ = false;
    uint32_t textureFormat_ = 0;
    bool software_ = false;
    bool rectCopies_ = true;
    bool copyShortcuts_ = true;
    Color4B clearColor_{0, 0, 0, 255};
    Rect view_;
    uint64_t frame_ = 0;
    std::unordered_map<const Texture2D*, CachedTexture> textures_;
    Stats stats_;

    // The batch being built: triangles sharing one texture, blend mode and clip.
    std::vector<SDL_Vertex> batchVertices_;
    std::vector<int> batchIndices_;
    SDL_Texture* batchTexture_ = nullptr;
    bool batchAdditive_ = false;
    Clip clip_;
};

}  // namespace engine
