// Headless drawing cost of a full frame: a 1024 x 768 background and 100
// rotated, half-transparent 100 x 100 sprites, through our renderer and, for
// comparison, straight through SDL's software renderer. Then the pieces the
// renderer shortcuts, each beside the SDL calls it stands for: the opaque
// background (blended copy / plain copy), the half-opaque dimming sheet
// (modulated blended copy / blended filled rectangle), and world transforms in
// a deep tree (kept / recomputed from every ancestor).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "engine/scene/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 100;
constexpr int kSide = 100;

std::vector<uint8_t> pattern(int w, int h, uint8_t tone) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x * 255 / w);
            p[1] = static_cast<uint8_t>(y * 255 / h);
            p[2] = tone;
            p[3] = 255;
        }
    return px;
}

engine::Texture2D* textureOf(int w, int h, uint8_t tone) {
    auto px = pattern(w, h, tone);
    engine::Image img;
    img.initWithRawData(px.data(), w, h);
    return engine::Texture2D::createWithImage(img);
}

float angleOf(int i) { return static_cast<float>(i * 37 % 360) + 15.0f; }
float xOf(int i) { return static_cast<float>(60 + (i % 10) * 100); }
float yOf(int i) { return static_cast<float>(60 + (i / 10) * 70); }

/// Scene with the background and `sprites` sprites at opacity 128; rotate = false keeps them upright.
engine::Scene* makeScene(bool rotate, int sprites) {
    auto* scene = engine::Scene::create();
    auto* bg = engine::Sprite::createWithTexture(textureOf(kWidth, kHeight, 40));
    bg->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(bg);
    engine::Texture2D* tile = textureOf(kSide, kSide, 200);
    for (int i = 0; i < sprites; ++i) {
        auto* s = engine::Sprite::createWithTexture(tile);
        s->setPosition(xOf(i), yOf(i));
        if (rotate) s->setRotation(angleOf(i));
        s->setOpacity(128);
        scene->addChild(s);
    }
    scene->retain();
    return scene;
}

void BM_RendererFrame(benchmark::State& state) {
    bool rotate = state.range(0) != 0;
    int sprites = static_cast<int>(state.range(1));
    bool rectCopies = state.range(2) != 0;
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setVisibleSize(engine::Size(kWidth, kHeight));
    engine::Renderer renderer;
    if (!renderer.createHeadless(kWidth, kHeight)) {
        state.SkipWithError("no headless renderer");
        return;
    }
    renderer.setRectCopies(rectCopies);
    engine::Scene* scene = makeScene(rotate, sprites);
    renderer.drawFrame(scene);  // uploads the textures once
    for (auto _ : state) renderer.drawFrame(scene);
    scene->release();
    engine::Director::getInstance()->reset();
}
// The reported time is milliseconds per frame. {rotated, sprites, rect copies}: the full
// frame, the same upright, and the background alone (subtract it for the cost of the
// sprites); with rect copies off every quad goes through SDL's triangle filler.
BENCHMARK(BM_RendererFrame)
    ->Args({1, kSprites, 1})
    ->Args({0, kSprites, 1})
    ->Args({0, 0, 1})
    ->Args({1, kSprites, 0})
    ->Args({0, kSprites, 0})
    ->ArgNames({"rotated", "sprites", "rectcopies"})
    ->Unit(benchmark::kMillisecond);

/// The same frame straight through SDL: background copy plus RenderCopyEx per sprite.
void BM_SdlSoftwareFrame(benchmark::State& state) {
    int sprites = static_cast<int>(state.range(0));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    auto upload = [&](int w, int h, uint8_t tone) {
        auto px = pattern(w, h, tone);
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    };
    SDL_Texture* bg = upload(kWidth, kHeight, 40);
    SDL_Texture* tile = upload(kSide, kSide, 200);
    SDL_SetTextureAlphaMod(tile, 128);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        for (int i = 0; i < sprites; ++i) {
            SDL_FRect dst{xOf(i) - kSide / 2.0f, kHeight - yOf(i) - kSide / 2.0f, kSide, kSide};
            SDL_RenderCopyExF(r, tile, nullptr, &dst, angleOf(i), nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderFlush(r);
    }
    SDL_DestroyTexture(tile);
    SDL_DestroyTexture(bg);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlSoftwareFrame)->Arg(kSprites)->Arg(0)->ArgName("sprites")->Unit(benchmark::kMillisecond);

// --- the shortcuts, beside SDL's own calls on the same frame ---------------------------

engine::Texture2D* solidTexture(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    engine::Image img;
    img.initWithRawData(px.data(), w, h);
    return engine::Texture2D::createWithImage(img);
}

/// Our renderer on the background alone (dim = 0) or with the "black_screen.png" sheet over
/// it at opacity 128 (dim = 1); shortcuts = 0 blends them as SDL would.
void BM_RendererShortcut(benchmark::State& state) {
    const bool dim = state.range(0) != 0;
    const bool shortcuts = state.range(1) != 0;
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setVisibleSize(engine::Size(kWidth, kHeight));
    engine::Renderer renderer;
    if (!renderer.createHeadless(kWidth, kHeight)) {
        state.SkipWithError("no headless renderer");
        return;
    }
    renderer.setCopyShortcuts(shortcuts);
    auto* scene = engine::Scene::create();
    scene->retain();
    auto* bg = engine::Sprite::createWithTexture(textureOf(kWidth, kHeight, 40));
    bg->setPosition(kWidth / 2.0f, kHeight / 2.0f);
    scene->addChild(bg);
    if (dim) {
        auto* sheet = engine::Sprite::createWithTexture(solidTexture(kWidth, kHeight, 0, 0, 0));
        sheet->setPosition(kWidth / 2.0f, kHeight / 2.0f);
        sheet->setOpacity(128);
        scene->addChild(sheet);
    }
    renderer.drawFrame(scene);
    for (auto _ : state) renderer.drawFrame(scene);
    scene->release();
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_RendererShortcut)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->ArgNames({"dim", "shortcuts"})
    ->Unit(benchmark::kMillisecond);

/// The same frames straight through SDL: clear, background copy (blend = 1 blended, 0 plain),
/// then (dim = 1) the sheet as a modulated blended copy, or (dim = 2) as a blended filled rectangle.
void BM_SdlShortcut(benchmark::State& state) {
    const int dim = static_cast<int>(state.range(0));
    const bool blend = state.range(1) != 0;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    auto upload = [&](const std::vector<uint8_t>& px) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
        SDL_UpdateTexture(t, nullptr, px.data(), kWidth * 4);
        return t;
    };
    SDL_Texture* bg = upload(pattern(kWidth, kHeight, 40));
    SDL_SetTextureBlendMode(bg, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    std::vector<uint8_t> black(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
    SDL_Texture* sheet = upload(black);
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(sheet, 128);
    for (auto _ : state) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_RenderCopy(r, bg, nullptr, nullptr);
        if (dim == 1) SDL_RenderCopy(r, sheet, nullptr, nullptr);
        if (dim == 2) {
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, 0, 0, 0, 128);
            SDL_RenderFillRect(r, nullptr);
        }
        SDL_RenderFlush(r);
    }
    SDL_DestroyTexture(sheet);
    SDL_DestroyTexture(bg);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlShortcut)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->ArgNames({"dim", "blend"})
    ->Unit(benchmark::kMillisecond);

/// World transforms of every node of a chain `depth` deep, the root moved before each pass
/// (moved = 1: every transform is stale) or left alone; kept = 0 recomputes each from every
/// ancestor, as drawing did before transforms were kept.
void BM_WorldTransforms(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    const bool moved = state.range(1) != 0;
    const bool kept = state.range(2) != 0;
    engine::Director::getInstance()->reset();
    std::vector<engine::Node*> chain;
    for (int i = 0; i < depth; ++i) {
        auto* n = engine::Sprite::create();
        n->setPosition(3.0f, 2.0f);
        n->setRotation(static_cast<float>(i));
        n->setScale(1.01f);
        if (chain.empty()) n->retain();
        else chain.back()->addChild(n);
        chain.push_back(n);
    }
    float x = 0.0f;
    for (auto _ : state) {
        if (moved) chain.front()->setPositionX(x += 1.0f);
        for (engine::Node* n : chain) {
            engine::AffineTransform t = kept ? n->getNodeToWorldTransform() : n->getNodeToParentTransform();
            if (!kept)
                for (const engine::Node* p = n->getParent(); p; p = p->getParent())
                    t = p->getNodeToParentTransform().concat(t);
            benchmark::DoNotOptimize(t);
        }
    }
    chain.front()->release();
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_WorldTransforms)
    ->Args({8, 1, 1})
    ->Args({8, 1, 0})
    ->Args({32, 1, 1})
    ->Args({32, 1, 0})
    ->Args({32, 0, 1})
    ->ArgNames({"depth", "moved", "kept"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
