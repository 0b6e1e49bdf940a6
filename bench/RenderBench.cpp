// Headless drawing cost of a full frame: a 1024 x 768 background and 100
// rotated, half-transparent 100 x 100 sprites, through our renderer and, for
// comparison, straight through SDL's software renderer.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "engine/scene/Director.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"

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

}  // namespace
