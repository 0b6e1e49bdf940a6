/*
 * Draws a node tree with SDL, either to a renderer it is lent or to a memory surface it owns. A
 * tree is flattened into draw order, and each node's clip is set before its shape is turned into
 * quads or triangles in screen pixels. Triangles with the same texture and blend mode gather in
 * one batch, while a software renderer draws many quads at once as rectangle copies. Anything that
 * draws directly or changes the clip must flush the batch first, or the order on screen changes.
 * Uploaded textures are cached per Texture2D and dropped after long disuse.
 */
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/base/AffineTransform.h"
#include "engine/scene/Director.h"
#include "engine/scene/DrawOrder.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/ui/Label.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/render/ScreenBounds.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/TransitionFade.h"

namespace engine {
namespace {

// SDL textures not drawn for this many frames are given back.
constexpr uint64_t kTextureIdleFrames = 300;

// Multiplies two values on a 0..255 scale, rounded to nearest. 255 leaves the other value
// unchanged, and 200 with 100 gives (20000 + 127) / 255 = 78.
uint8_t mul255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// The renderer whose drawFrame the director calls, so only it takes the hook away again.
Renderer* g_installed = nullptr;

}  // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() { detach(); }

// Borrows the SDL renderer: owned_ stays false, so detach leaves it alive and the caller must keep
// it valid until then.
bool Renderer::attach(SDL_Renderer* renderer) {
    // Cached textures belong to the previous SDL renderer and cannot be used with another, so they
    // go first.
    detach();
    if (!renderer) {
        log("Renderer: no SDL renderer to attach");
        return false;
    }
    renderer_ = renderer;
    owned_ = false;
    SDL_RendererInfo info;
    textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
            // Takes the first listed format that has alpha and is not a FOURCC (such as YUV)
            // layout. If none fits, the ARGB8888 set above remains.
            if (SDL_ISPIXELFORMAT_ALPHA(info.texture_formats[i]) && !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[i])) {
                textureFormat_ = info.texture_formats[i];
                break;
            }
        }
    }
    return true;
}

bool Renderer::createHeadless(int widthPx, int heightPx) {
    detach();
    if (widthPx <= 0 || heightPx <= 0 || widthPx > Image::kMaxSide || heightPx > Image::kMaxSide) {
        log("Renderer: refused headless size %dx%d", widthPx, heightPx);
        return false;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, widthPx, heightPx, 32, SDL_PIXELFORMAT_ARGB8888);
    // The software renderer draws straight into surface_, which must therefore outlive it.
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log("Renderer: cannot make a %dx%d offscreen renderer: %s", widthPx, heightPx, SDL_GetError());
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = nullptr;
        return false;
    }
    owned_ = true;
    software_ = true;
    // Same layout as the target surface, so the software blitter copies without converting.
    textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
    return true;
}

// Returns to the unattached state and may be called repeatedly. Destruction runs from dependent to
// owner: textures, then their renderer, then the surface it draws on. Queued triangles are
// discarded, not drawn.
void Renderer::detach() {
    // If another renderer was installed later, g_installed points to that one and its hook is left
    // in place.
    if (installed_ && g_installed == this) {
        Director::getInstance()->setDrawFunction(nullptr);
        g_installed = nullptr;
    }
    installed_ = false;
    for (auto& [key, cached] : textures_) SDL_DestroyTexture(cached.texture);
    textures_.clear();
    batchVertices_.clear();
    batchIndices_.clear();
    batchTexture_ = nullptr;
    clip_ = Clip();
    if (owned_ && renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
    owned_ = false;
    software_ = false;
}

int Renderer::getOutputWidth() const {
    if (!renderer_) return 0;
    int w = 0, h = 0;
    // A logical size, when set, is the coordinate system SDL draws in, so it takes precedence. SDL
    // reports zero when there is none, and the real output size is used instead.
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    if (w <= 0) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::getOutputHeight() const {
    if (!renderer_) return 0;
    int w = 0, h = 0;
    SDL_RenderGetLogicalSize(renderer_, &w, &h);
    if (h <= 0) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Renderer::installInDirector() {
    // The hook captures this pointer, so it must not outlive the renderer; detach, called by the
    // destructor, removes it.
    Director::getInstance()->setDrawFunction([this](Scene* scene) { drawFrame(scene); });
    installed_ = true;
    g_installed = this;
}

// Pixels per design unit on each axis: a 1024x768 view on a 2048x1536 output gives 2 and 2. An
// empty view gives 1 instead of a division by zero.
void Renderer::screenScale(float& sx, float& sy) const {
    sx = view_.size.width > 0.0f ? static_cast<float>(getOutputWidth()) / view_.size.width : 1.0f;
    sy = view_.size.height > 0.0f ? static_cast<float>(getOutputHeight()) / view_.size.height : 1.0f;
}

void Renderer::clear(const Color4B& c) {
    if (!renderer_) return;
    // Triangles still queued belong beneath the clear; flushed later they would appear on top of
    // it.
    flush();
    setClip(Clip());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
}

// Blends one colour over the whole target. The clip is dropped first, so the fill also covers
// areas outside the last node's scroll view; clip_ records this, and the next node sets its own
// clip again.
void Renderer::fill(const Color3B& c, uint8_t opacity) {
    if (!renderer_ || opacity == 0) return;
    flush();
    setClip(Clip());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, opacity);
    SDL_RenderFillRect(renderer_, nullptr);
}

void Renderer::drawFrame(Scene* scene) {
    if (!renderer_) return;
    Director* director = Director::getInstance();
    // Taken afresh each frame, so a change of the director's visible area takes effect at the next
    // frame.
    view_ = Rect(director->getVisibleOrigin(), director->getVisibleSize());
    // Counted before drawing, so textures used below are stamped with this frame's number.
    ++frame_;
    clear(clearColor_);
    if (auto* fade = dynamic_cast<TransitionFade*>(scene)) {
        // A fade shows one scene at a time under a layer of colour. The fill must follow drawTree,
        // as it covers what has been drawn so far.
        drawTree(fade->isShowingInScene() ? fade->getInScene() : fade->getOutScene());
        fill(fade->getFadeColor(), fade->getFadeOpacity());
    } else {
        drawTree(scene);
    }
    flush();
    // Comes after the flush, because the batch holds a raw pointer to an SDL texture that eviction
    // could destroy.
    evictOldTextures();
}

void Renderer::present() {
    // An owned renderer draws to a memory surface, so there is no window to show it in.
    if (renderer_ && !owned_) SDL_RenderPresent(renderer_);
}

// Draws root and its subtree without clearing, so several trees can be laid over each other. The
// final flush leaves nothing queued, so the target can be read back straight afterwards.
void Renderer::drawTree(Node* root) {
    if (!renderer_ || !root) return;
    for (Node* node : nodesInDrawOrder(root, true)) drawNode(node);
    flush();
}

void Renderer::drawNode(Node* node) {
    Clip clip = clipFor(node);
    // SDL applies the clip when geometry is submitted, so the batch has to go out under the old
    // clip before it changes. Neighbours with equal clips share a batch.
    if (!(clip == clip_)) {
        flush();
        setClip(clip);
    }
    // Inside a scroll view that is wholly cut away nothing can show, so the node's geometry is not
    // built.
    if (clip.on && (clip.w <= 0 || clip.h <= 0)) return;
    // The first matching type wins. Nodes of other types draw nothing themselves.
    if (auto* sprite = dynamic_cast<Sprite*>(node)) {
        drawSprite(sprite);
    } else if (auto* label = dynamic_cast<Label*>(node)) {
        drawLabel(label);
    } else if (auto* particles = dynamic_cast<ParticleSystemQuad*>(node)) {
        drawParticles(particles);
    } else if (auto* timer = dynamic_cast<ProgressTimer*>(node)) {
        drawProgressTimer(timer);
    }
}

// --- clipping -------------------------------------------------------------------

Renderer::Clip Renderer::clipFor(Node* node) const {
    Clip clip;
    float sx, sy;
    screenScale(sx, sy);
    const float outH = static_cast<float>(getOutputHeight());
    // Starts at the parent, so a scroll view is not clipped by its own rectangle, only by those
    // around it. The walk to the root intersects the rectangles of all clipping ancestors.
    for (Node* p = node->getParent(); p; p = p->getParent()) {
        auto* view = dynamic_cast<ScrollView*>(p);
        if (!view || !view->isClippingEnabled()) continue;
        Rect world = p->getNodeToWorldTransform().apply(Rect(Vec2::ZERO, p->getContentSize()));
        int x0 = static_cast<int>(std::lround((world.getMinX() - view_.origin.x) * sx));
        int x1 = static_cast<int>(std::lround((world.getMaxX() - view_.origin.x) * sx));
        // World y runs up and pixel y runs down, so the world's upper edge gives the smaller y.
        // With a 768 pixel output at scale 1 and origin 0, world y 100 to 300 becomes 468 to 668.
        int y0 = static_cast<int>(std::lround(outH - (world.getMaxY() - view_.origin.y) * sy));
        int y1 = static_cast<int>(std::lround(outH - (world.getMinY() - view_.origin.y) * sy));
        // Intersection with the clip so far: x 100 to 300 and x 200 to 500 leave 200 to 300, a
        // width of 100.
        if (clip.on) {
            x0 = std::max(x0, clip.x);
            y0 = std::max(y0, clip.y);
            x1 = std::min(x1, clip.x + clip.w);
            y1 = std::min(y1, clip.y + clip.h);
        }
        // Rectangles that do not meet would give a negative size; zero marks an empty clip, which
        // drawNode skips.
        clip = {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    return clip;
}

// Keeps clip_ and SDL's clip in step. Callers flush first, since queued triangles would otherwise
// be cut by the new rectangle.
void Renderer::setClip(const Clip& clip) {
    clip_ = clip;
    if (!renderer_) return;
    if (clip.on) {
        SDL_Rect r{clip.x, clip.y, clip.w, clip.h};
        SDL_RenderSetClipRect(renderer_, &r);
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
    }
}

// --- textures -------------------------------------------------------------------

namespace {

// Finds out whether all pixels have full alpha and whether they are all the same, which is what
// the copy shortcuts depend on. It needs at least one pixel, as the first is read unconditionally,
// and it stops as soon as both answers are no.
void scanPixels(const std::vector<uint8_t>& rgba, size_t pixels, bool& opaque, bool& oneColour, Color4B& colour) {
    opaque = true;
    oneColour = true;
    uint32_t first = 0;
    // Comparing four bytes as one integer is quick, and memcpy avoids reading the byte buffer
    // through a misaligned pointer.
    std::memcpy(&first, rgba.data(), 4);
    colour = {rgba[0], rgba[1], rgba[2], rgba[3]};
    for (size_t i = 0; i < pixels && (opaque || oneColour); ++i) {
        const uint8_t* p = &rgba[i * 4];
        uint32_t v = 0;
        std::memcpy(&v, p, 4);
        if (p[3] != 255) opaque = false;
        if (v != first) oneColour = false;
    }
}

}  // namespace

// Returns the SDL copy of a texture, uploading it when it is new or when its version or size has
// changed. Null means it has no pixels or SDL could not create it. Looking a texture up also
// counts as using it.
const Renderer::CachedTexture* Renderer::cachedFor(Texture2D* texture) {
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return nullptr;
    CachedTexture& cached = textures_[texture];
    cached.lastUsedFrame = frame_;
    int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
    // Equal versions alone do not suffice; the SDL texture's size is compared as well, since
    // source rectangles are given in texels.
    if (cached.texture && cached.version == texture->getVersion()) {
        int tw = 0, th = 0;
        SDL_QueryTexture(cached.texture, nullptr, nullptr, &tw, &th);
        if (tw == w && th == h) return &cached;
    }
    if (cached.texture) SDL_DestroyTexture(cached.texture);
    cached.texture = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STATIC, w, h);
    cached.version = texture->getVersion();
    // Both stay false unless the pixels are really scanned below, so unknown content takes the
    // ordinary blending path.
    cached.opaque = false;
    cached.oneColour = false;
    if (!cached.texture) {
        log("Renderer: cannot make a %dx%d texture: %s", w, h, SDL_GetError());
        // Removes the entry just made, so no entry with a null texture is left and the next use
        // tries again.
        textures_.erase(texture);
        return nullptr;
    }
    const std::vector<uint8_t>& rgba = texture->getPixels();
    const size_t pixels = static_cast<size_t>(w) * h;
    if (rgba.size() >= pixels * 4) {
        std::vector<uint8_t> converted(pixels * 4);
        // SDL_UpdateTexture expects the texture's own format, so the RGBA bytes are converted here
        // once per upload instead of during drawing.
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, textureFormat_, converted.data(), w * 4);
        SDL_UpdateTexture(cached.texture, nullptr, converted.data(), w * 4);
        // Scans the original RGBA bytes rather than the converted ones, whose channel order
        // depends on textureFormat_.
        scanPixels(rgba, pixels, cached.opaque, cached.oneColour, cached.colour);
    }
    ++stats_.textureUploads;
    return &cached;
}

SDL_Texture* Renderer::textureFor(Texture2D* texture) {
    const CachedTexture* cached = cachedFor(texture);
    return cached ? cached->texture : nullptr;
}

void Renderer::evictOldTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A texture last used in frame 100 survives through frame 400 and goes in frame 401, when
        // the difference is 301.
        if (frame_ - it->second.lastUsedFrame > kTextureIdleFrames) {
            SDL_DestroyTexture(it->second.texture);
            // erase returns the following entry, so the loop must not step forward here as well.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- batching -------------------------------------------------------------------

void Renderer::addTriangles(Texture2D* texture, bool additive, const AffineTransform& m, const Vertex* verts,
                            size_t count, const int* indices, size_t indexCount, Color4B color) {
    // Transforms vertices from node space to pixels and appends them to the batch. Indices count
    // from the start of verts. A fully transparent colour returns before the texture is looked up,
    // so it causes no upload.
    if (color.a == 0 || count == 0 || indexCount == 0) return;
    SDL_Texture* sdlTexture = textureFor(texture);
    // A null texture is allowed and gives plain coloured triangles. A texture that failed to
    // upload draws nothing instead of turning into a plain shape.
    if (texture && !sdlTexture) return;
    // One SDL geometry call takes a single texture and blend mode, so a change of either closes
    // the batch.
    if (sdlTexture != batchTexture_ || additive != batchAdditive_) {
        flush();
        batchTexture_ = sdlTexture;
        batchAdditive_ = additive;
    }
    const AffineTransform screen = toScreen(m);
    // Taken before the vertices are added, to shift the indices: with 4 vertices already queued,
    // the triangle 0, 1, 3 becomes 4, 5, 7.
    int base = static_cast<int>(batchVertices_.size());
    SDL_Color sdlColor{color.r, color.g, color.b, color.a};
    ScreenBounds bounds;
    for (size_t i = 0; i < count; ++i) {
        const Vertex& v = verts[i];
        SDL_Vertex out;
        Vec2 p = screen.apply(Vec2(v.x, v.y));
        out.position = {p.x, p.y};
        out.color = sdlColor;
        out.tex_coord = {v.u, v.v};
        batchVertices_.push_back(out);
        bounds.add(p.x, p.y);
    }
    // The shape is dropped by cutting the vertices back to the old count. No indices have been
    // added yet, so nothing refers to the removed ones.
    if (!bounds.drawableOn(static_cast<float>(getOutputWidth()), static_cast<float>(getOutputHeight()))) {
        batchVertices_.resize(static_cast<size_t>(base));
        return;
    }
    for (size_t i = 0; i < indexCount; ++i) batchIndices_.push_back(base + indices[i]);
    stats_.triangles += indexCount / 3;
}

// Adds scale, view origin and the flip to y-down pixels to a node-to-world transform. The terms
// that feed y are negated and measured from the bottom: at scale 1 with origin 0 and an output 768
// high, world (10, 20) lands on (10, 748).
AffineTransform Renderer::toScreen(const AffineTransform& m) const {
    float sx, sy;
    screenScale(sx, sy);
    const float outH = static_cast<float>(getOutputHeight());
    AffineTransform t;
    t.a = m.a * sx;
    t.b = -m.b * sy;
    t.c = m.c * sx;
    t.d = -m.d * sy;
    t.tx = (m.tx - view_.origin.x) * sx;
    t.ty = outH - (m.ty - view_.origin.y) * sy;
    return t;
}

bool Renderer::copyRotatedRect(Texture2D* texture, bool additive, const AffineTransform& m, const Vertex q[4],
                               Color4B color) {
    // Draws a quad as one SDL rectangle copy. True means it is dealt with, even if nothing was
    // visible; false means the caller must use triangles. Every false return comes before the
    // flush and any SDL state change, so falling back has nothing to undo.
    if (!texture) return false;
    const AffineTransform screen = toScreen(m);
    // Corners run bottom-left, bottom-right, top-right, top-left, so 0 to 1 is the bottom edge and
    // 0 to 3 the left edge.
    Vec2 p0 = screen.apply(Vec2(q[0].x, q[0].y)), p1 = screen.apply(Vec2(q[1].x, q[1].y));
    Vec2 p2 = screen.apply(Vec2(q[2].x, q[2].y)), p3 = screen.apply(Vec2(q[3].x, q[3].y));
    const float outW = static_cast<float>(getOutputWidth()), outH = static_cast<float>(getOutputHeight());
    ScreenBounds bounds;
    for (const Vec2& p : {p0, p1, p2, p3}) bounds.add(p.x, p.y);
    if (!bounds.drawableOn(outW, outH)) return true;  // nothing of it shows: drawn
    Vec2 across = p1 - p0, up = p3 - p0;
    float w = across.length(), h = up.length();
    // Edges below half a pixel give no reliable direction or size for a copy.
    if (w < 0.5f || h < 0.5f) return false;
    // SDL turns a copy through a surface of the copy's own size; larger than the target,
    // triangles (cut to the target) are cheaper.
    if (w > 2.0f * std::max(outW, outH) || h > 2.0f * std::max(outW, outH)) return false;
    // The dot product is compared relative to the area, so the test limits the cosine of the
    // corner angle to 0.001 whatever the quad's size.
    if (std::fabs(across.dot(up)) > 1e-3f * w * h) return false;  // skewed: not a rectangle

    // The texels the quad shows, with mirrorings, from its corner coordinates.
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    float uL = q[0].u * tw, uR = q[1].u * tw, vB = q[0].v * th, vT = q[3].v * th;
    // The texture edges must run parallel to the quad's edges, as a copy cannot turn or shear its
    // source. Exact comparison works because neighbouring corners are given the very same
    // coordinate.
    if (q[2].u * tw != uR || q[3].u * tw != uL || q[1].v * th != vB || q[2].v * th != vT) return false;
    auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
    // The source rectangle holds whole texels. On a texture 64 wide, u = 0.25 is texel 16 and
    // passes, while an edge at 16.5 goes to the triangles.
    if (!whole(uL) || !whole(uR) || !whole(vB) || !whole(vT)) return false;
    // Takes the smaller edge and the absolute length, so mirroring is lost here and has to come
    // back as flip flags. With uL 32 and uR 16 the source starts at 16, is 16 wide, and is
    // flipped.
    SDL_Rect src{static_cast<int>(std::lround(std::min(uL, uR))), static_cast<int>(std::lround(std::min(vB, vT))),
                 static_cast<int>(std::lround(std::fabs(uR - uL))), static_cast<int>(std::lround(std::fabs(vB - vT)))};
    if (src.w <= 0 || src.h <= 0) return false;
    int flip = SDL_FLIP_NONE;
    if (uL > uR) flip ^= SDL_FLIP_HORIZONTAL;
    // Rows run down from the top, so an upright quad has the larger v at its bottom; the reverse
    // means it is upside down.
    if (vT > vB) flip ^= SDL_FLIP_VERTICAL;

    // SDL turns clockwise on screen (y down); unmirrored, the quad's up edge is the
    // across edge turned a quarter counter-clockwise on screen.
    float angle = std::atan2(across.y, across.x);
    // For an unturned quad this is (0, -1), which points up on screen. If the real up edge points
    // the other way, the transform mirrors the quad; the exclusive-or lets that cancel a mirroring
    // already found in the texture coordinates.
    Vec2 expectedUp(std::sin(angle), -std::cos(angle));
    if (expectedUp.dot(up) < 0.0f) flip ^= SDL_FLIP_VERTICAL;
    Vec2 centre = (p0 + p2) * 0.5f;
    // The rectangle as it would lie unturned around the same centre. SDL turns it about its own
    // centre, because the copy below passes no pivot.
    SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};

    const CachedTexture* cached = cachedFor(texture);
    // Without an SDL texture the triangles could not be drawn either, so the quad counts as done.
    if (!cached) return true;
    SDL_Texture* sdlTexture = cached->texture;
    // This copy bypasses the batch, so what was queued earlier has to be drawn first to stay
    // beneath it.
    flush();
    double degrees = angle * 180.0 / std::numbers::pi;
    const bool unturned = std::fabs(degrees) < 1e-3;
    const bool upright = unturned && flip == SDL_FLIP_NONE;
    // Flips need no check here: mirroring a texture of one colour changes nothing.
    if (unturned && !additive && fillInsteadOfCopy(*cached, dst, color)) return true;
    // A blend of full-alpha pixels at full opacity is a copy; SDL's blend loop still costs
    // several times a copy. (Turned copies keep blending: their corners are transparent.)
    const bool plain = copyShortcuts_ && upright && !additive && cached->opaque && color.a == 255;
    SDL_SetTextureBlendMode(sdlTexture, additive ? SDL_BLENDMODE_ADD : plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(sdlTexture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(sdlTexture, color.a);
    if (plain) ++stats_.plainCopies;
    if (upright)
        SDL_RenderCopyF(renderer_, sdlTexture, &src, &dst);  // upright: a plain blit
    else
        SDL_RenderCopyExF(renderer_, sdlTexture, &src, &dst, degrees, nullptr, static_cast<SDL_RendererFlip>(flip));
    // Geometry batches take their colour from the vertices: leave the texture unmodulated.
    SDL_SetTextureColorMod(sdlTexture, 255, 255, 255);
    SDL_SetTextureAlphaMod(sdlTexture, 255);
    stats_.triangles += 2;
    ++stats_.drawCalls;
    return true;
}

// Replaces a copy of a single-colour, full-alpha texture by a filled rectangle. It returns false,
// having touched nothing, unless the fill gives the same colour as the tinted copy.
bool Renderer::fillInsteadOfCopy(const CachedTexture& cached, const SDL_FRect& dst, Color4B color) {
    if (!copyShortcuts_ || !cached.oneColour || cached.colour.a != 255) return false;
    // SDL tints a texel by c * tint / 255; only where that is exact whatever its rounding
    // (a channel of 0 or 255, or no tint on it) is the fill's colour the copy's colour.
    auto exact = [](uint8_t texel, uint8_t tint) { return texel == 0 || texel == 255 || tint == 255; };
    const Color4B& t = cached.colour;
    // Texel 255 with tint 100 is exactly 100 and qualifies. Texel 128 with tint 100 is about 50.2,
    // where the result depends on rounding, so that one stays a copy.
    if (!exact(t.r, color.r) || !exact(t.g, color.g) || !exact(t.b, color.b)) return false;
    // The texture is opaque, so the tint's alpha alone decides between overwriting and blending.
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, mul255(t.r, color.r), mul255(t.g, color.g), mul255(t.b, color.b), color.a);
    SDL_RenderFillRectF(renderer_, &dst);
    stats_.triangles += 2;
    ++stats_.drawCalls;
    ++stats_.filledRects;
    return true;
}

void Renderer::addQuad(Texture2D* texture, bool additive, const AffineTransform& m, const Vertex quad[4],
                       Color4B color) {
    if (color.a == 0) return;
    // Tried on software renderers, where a copy is cheaper than triangles. A false result falls
    // through to the batch below.
    if (software_ && rectCopies_ && copyRotatedRect(texture, additive, m, quad, color)) return;
    // This split (corners 0-1-3, 1-2-3) is the one SDL's software renderer maps correctly
    // onto its rectangle copy: exact for axis-aligned quads (and flips), and for quarter turns
    // it falls back to triangles. The other diagonal loses quarter turns.
    static const int kQuadIndices[6] = {0, 1, 3, 1, 2, 3};
    addTriangles(texture, additive, m, quad, 4, kQuadIndices, 6, color);
}

// Sends the queued triangles to SDL in one call and empties the queue. Batch texture and blend
// mode are kept, so later shapes of the same kind continue without another change.
void Renderer::flush() {
    if (!renderer_ || batchIndices_.empty()) {
        batchVertices_.clear();
        batchIndices_.clear();
        return;
    }
    // Set at submission rather than when the batch starts, because the blend mode belongs to the
    // SDL texture and a rectangle copy may have changed it since.
    if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, batchAdditive_ ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    if (SDL_RenderGeometry(renderer_, batchTexture_, batchVertices_.data(), static_cast<int>(batchVertices_.size()),
                           batchIndices_.data(), static_cast<int>(batchIndices_.size())) != 0) {
        // Logged once per run; a lasting failure would otherwise fill the log on every flush.
        static bool reported = false;
        if (!reported) log("Renderer: SDL_RenderGeometry failed: %s", SDL_GetError());
        reported = true;
    }
    ++stats_.drawCalls;
    batchVertices_.clear();
    batchIndices_.clear();
}

// --- node kinds -------------------------------------------------------------------

namespace {

// Edges are named as they appear on the quad, so after a flip left may be greater than right.
struct UvRect {
    float left, right, bottom, top;  // texture coordinates at the quad's left/right/bottom/top edge
};

UvRect spriteUv(const Sprite* sprite) {
    const Texture2D* t = sprite->getTexture();
    const Rect& r = sprite->getTextureRect();
    float w = static_cast<float>(t->getPixelsWide()), h = static_cast<float>(t->getPixelsHigh());
    // Texels divided by texture size. In a 64x64 texture, a rectangle 16 high starting at row 16
    // has top 16/64 = 0.25 and bottom 32/64 = 0.5.
    UvRect uv{r.getMinX() / w, r.getMaxX() / w, r.getMaxY() / h, r.getMinY() / h};  // rect rows run down
    // Flipping swaps coordinates and leaves the quad's corners alone, so the sprite stays in the
    // same place.
    if (sprite->isFlippedX()) std::swap(uv.left, uv.right);
    if (sprite->isFlippedY()) std::swap(uv.bottom, uv.top);
    return uv;
}

Color4B tint(const Color3B& c, uint8_t alpha) { return {c.r, c.g, c.b, alpha}; }

}  // namespace

void Renderer::drawSprite(Sprite* sprite) {
    Texture2D* texture = sprite->getTexture();
    const Rect& r = sprite->getTextureRect();
    if (!texture || r.size.width <= 0.0f || r.size.height <= 0.0f) return;
    UvRect uv = spriteUv(sprite);
    float w = r.size.width, h = r.size.height;
    // Node space starts at the lower left corner, and the quad is as large as the texture
    // rectangle; scaling comes from the node's transform.
    const Vertex quad[4] = {{0, 0, uv.left, uv.bottom}, {w, 0, uv.right, uv.bottom},
                            {w, h, uv.right, uv.top},   {0, h, uv.left, uv.top}};
    addQuad(texture, false, sprite->getNodeToWorldTransform(), quad,
            tint(sprite->getColor(), sprite->getDisplayedOpacity()));
}

void Renderer::drawLabel(Label* label) {
    Texture2D* texture = label->getTexture();
    if (!texture) return;
    float w = static_cast<float>(texture->getPixelsWide()), h = static_cast<float>(texture->getPixelsHigh());
    // The whole texture is shown, one unit per texel, with v = 1 at the bottom because row 0 is
    // the top.
    const Vertex quad[4] = {{0, 0, 0, 1}, {w, 0, 1, 1}, {w, h, 1, 0}, {0, h, 0, 0}};
    const Color4B& text = label->getTextColor();
    const Color3B& node = label->getColor();
    // Two colours apply: the text colour multiplied by the node's own. A white node leaves the
    // text colour unchanged.
    Color4B c{mul255(text.r, node.r), mul255(text.g, node.g), mul255(text.b, node.b),
              mul255(text.a, label->getDisplayedOpacity())};
    addQuad(texture, false, label->getNodeToWorldTransform(), quad, c);
}

// Draws the part of a sprite that matches the percentage, in the timer's own node space. The
// sprite supplies texture, rectangle, flips, colour and opacity; its own position and transform
// are not used.
void Renderer::drawProgressTimer(ProgressTimer* timer) {
    Sprite* sprite = timer->getSprite();
    if (!sprite || !sprite->getTexture()) return;
    const Rect& r = sprite->getTextureRect();
    float w = r.size.width, h = r.size.height;
    float p = std::clamp(timer->getPercentage() / 100.0f, 0.0f, 1.0f);
    // At zero percent nothing is drawn, which also keeps empty quads and fans out of the code
    // below.
    if (w <= 0.0f || h <= 0.0f || p <= 0.0f) return;
    UvRect uv = spriteUv(sprite);
    // A point given in fractions of the sprite's size, with its texture coordinate.
    auto at = [&](float fx, float fy) {
        return Vertex{fx * w, fy * h, uv.left + (uv.right - uv.left) * fx, uv.bottom + (uv.top - uv.bottom) * fy};
    };
    // The sprite's own opacity is multiplied in separately, on top of what the timer displays.
    Color4B color = tint(sprite->getColor(), mul255(timer->getDisplayedOpacity(), sprite->getOpacity()));
    AffineTransform m = timer->getNodeToWorldTransform();
    Vec2 mid(std::clamp(timer->getMidpoint().x, 0.0f, 1.0f), std::clamp(timer->getMidpoint().y, 0.0f, 1.0f));

    if (timer->getType() == ProgressTimer::Type::BAR) {
        // Along each axis the shown part is 1 - rate * (1 - p) long and grows out of the midpoint.
        Vec2 rate(std::clamp(timer->getBarChangeRate().x, 0.0f, 1.0f),
                  std::clamp(timer->getBarChangeRate().y, 0.0f, 1.0f));
        // A rate of 1 lets an axis follow the percentage, and 0 keeps it at full length. At 25
        // percent with rate (1, 0), ex is 0.25 and ey is 1.
        float ex = 1.0f - rate.x * (1.0f - p), ey = 1.0f - rate.y * (1.0f - p);
        // Shares the hidden part between both sides according to the midpoint. With ex 0.25,
        // midpoint 0 starts at 0, while midpoint 0.5 starts at 0.375 and ends at 0.625.
        float x0 = mid.x * (1.0f - ex), y0 = mid.y * (1.0f - ey);
        const Vertex quad[4] = {at(x0, y0), at(x0 + ex, y0), at(x0 + ex, y0 + ey), at(x0, y0 + ey)};
        addQuad(sprite->getTexture(), false, m, quad, color);
        return;
    }

    // Radial: a fan from the midpoint, sweeping clockwise from straight up by p * 360 degrees,
    // cut by the sprite's rectangle. Points are in fractions; the sweep is measured in pixels.
    auto edgePoint = [&](float radians) {
        float dx = std::sin(radians) * w, dy = std::cos(radians) * h;  // direction in fraction space
        float t = 1e9f;
        if (dx > 1e-6f) t = std::min(t, (1.0f - mid.x) / (dx / w));
        if (dx < -1e-6f) t = std::min(t, -mid.x / (dx / w));
        if (dy > 1e-6f) t = std::min(t, (1.0f - mid.y) / (dy / h));
        if (dy < -1e-6f) t = std::min(t, -mid.y / (dy / h));
        return Vec2(mid.x + dx / w * t, mid.y + dy / h * t);
    };
    // Angle (clockwise from up, in pixel space) of a point given in fractions.
    auto angleOf = [&](float fx, float fy) {
        float a = std::atan2((fx - mid.x) * w, (fy - mid.y) * h);
        return a < 0.0f ? a + 2.0f * std::numbers::pi_v<float> : a;
    };
    const float sweep = p * 2.0f * std::numbers::pi_v<float>;
    std::vector<std::pair<float, Vec2>> rim;
    rim.push_back({0.0f, edgePoint(0.0f)});
    for (Vec2 corner : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        float a = angleOf(corner.x, corner.y);
        // Corners the sweep has passed become rim points, so the fan fills out to the sprite's
        // corners. For a square sprite with a centred midpoint at 25 percent, just the upper right
        // corner at 45 degrees lies within the 90 degree sweep.
        if (a > 0.0f && a < sweep) rim.push_back({a, corner});
    }
    rim.push_back({sweep, edgePoint(sweep)});
    // The first and last entries are the fixed ends of the sweep and stay out of the sort; the
    // corners between them have to follow in order of angle, or triangles would overlap.
    std::sort(rim.begin() + 1, rim.end() - 1, [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Vertex> verts{at(mid.x, mid.y)};
    std::vector<int> indices;
    for (const auto& [angle, point] : rim) verts.push_back(at(point.x, point.y));
    // Vertex 0 is the midpoint and neighbouring rim points close each triangle: three rim points
    // give 0, 1, 2 and 0, 2, 3.
    for (int i = 1; i + 1 < static_cast<int>(verts.size()); ++i) indices.insert(indices.end(), {0, i, i + 1});
    // Kept out of a batch of quads so no fan triangle gets paired with a quad's.
    flush();
    addTriangles(sprite->getTexture(), false, m, verts.data(), verts.size(), indices.data(), indices.size(), color);
    flush();
}

// Builds one quad per particle in the system's node space, so all of them go through the node's
// single transform.
void Renderer::drawParticles(ParticleSystemQuad* system) {
    const auto& particles = system->getParticles();
    if (particles.empty()) return;
    AffineTransform m = system->getNodeToWorldTransform();
    // The node's transform is applied to the finished quad, so a stored world point is first taken
    // back through its inverse. The origin then lands where it was recorded, while the offset,
    // size and spin still follow the node's present scale and rotation.
    AffineTransform worldToNode = m.inverse();
    AffineTransform parentToNode = system->getParentToNodeTransform();
    Texture2D* texture = system->getTexture();
    const Color3B& tintColor = system->getColor();
    uint8_t opacity = system->getDisplayedOpacity();
    bool additive = system->getConfig().additive;
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    for (const auto& p : particles) {
        Vec2 centre = p.pos;
        switch (system->getPositionType()) {
            case ParticleSystemQuad::PositionType::FREE: centre += worldToNode.apply(p.origin); break;
            case ParticleSystemQuad::PositionType::RELATIVE: centre += parentToNode.apply(p.origin); break;
            case ParticleSystemQuad::PositionType::GROUPED: break;
        }
        float half = p.size * 0.5f;
        // Particles that have shrunk to nothing are skipped.
        if (half <= 0.0f) continue;
        // Spin is clockwise in a y-up space.
        float cs = std::cos(p.spin * kDegToRad), sn = std::sin(p.spin * kDegToRad);
        auto corner = [&](float x, float y, float u, float v) {
            // Turns the corner clockwise for positive spin: at 90 degrees the offset (0, 1)
            // becomes (1, 0), so up becomes right.
            return Vertex{centre.x + x * cs + y * sn, centre.y - x * sn + y * cs, u, v};
        };
        const Vertex quad[4] = {corner(-half, -half, 0, 1), corner(half, -half, 1, 1), corner(half, half, 1, 0),
                                corner(-half, half, 0, 0)};
        // Clamped before the cast, because a value above 255 would not fit in a byte. 0.5 becomes
        // 127.5 and rounds to 128.
        auto channel = [](float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
        Color4B c{mul255(channel(p.color.r), tintColor.r), mul255(channel(p.color.g), tintColor.g),
                  mul255(channel(p.color.b), tintColor.b), mul255(channel(p.color.a), opacity)};
        // Where quads go to the batch, particles of one system can share it, as texture and blend
        // mode are the same throughout.
        addQuad(texture, additive, m, quad, c);
    }
}

// --- reading back ---------------------------------------------------------------------

bool Renderer::readPixels(Image& out) const {
    // Copies the target's pixels into an image. Triangles still queued are not in it, so drawing
    // has to be flushed first, as drawTree and drawFrame do at their end.
    if (!renderer_) return false;
    int w = 0, h = 0;
    // Asks for the real output size, not the logical one, because reading back returns actual
    // pixels.
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    SDL_RenderSetClipRect(renderer_, nullptr);
    int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    // Puts SDL's clip back before the result is checked, so it matches clip_ even when reading
    // fails.
    if (clip_.on) {
        SDL_Rect r{clip_.x, clip_.y, clip_.w, clip_.h};
        SDL_RenderSetClipRect(renderer_, &r);
    }
    if (rc != 0) {
        log("Renderer: cannot read the frame: %s", SDL_GetError());
        return false;
    }
    return out.initWithRawData(rgba.data(), w, h);
}

bool Renderer::saveScreenshot(const std::string& path) const {
    Image frame;
    if (!readPixels(frame)) return false;
    Image::Format format;
    // A name without a known image extension is written as PNG, under the path exactly as given.
    if (!Image::formatForName(path, format)) format = Image::Format::PNG;
    std::vector<uint8_t> bytes = frame.encode(format);
    // An empty result means encoding failed, in which case no file is written.
    if (bytes.empty() || !FileUtils::writeAtFullPath(path, bytes.data(), bytes.size())) {
        log("Renderer: screenshot %s not written", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
