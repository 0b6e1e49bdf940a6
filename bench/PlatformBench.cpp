// Desktop program costs: headless start-up to the first frame, one frame of an
// idle scene through the director (update alone, and update with the headless
// software drawing), and the main road end to end, headless, as fast as it runs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "platform/DesktopProgram.h"
#include "platform/GameLoop.h"
#include "platform/HostActivity.h"
#include "platform/LaunchOptions.h"

namespace {

// The program logs a few lines per start; keep them out of the numbers' way.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(null);
    }
    ~QuietStderr() {
        dup2(saved_, 2);
        close(saved_);
    }

private:
    int saved_;
};

std::string tempFolder() {
    char dir[] = "/tmp/pellowick-bench-XXXXXX";
    return mkdtemp(dir) ? dir : "/tmp";
}

// Start-up (folders, host stand-in, init hook, offscreen view, launching finished),
// one frame, and the shut-down after it.
void BM_HeadlessStartToFirstFrame(benchmark::State& state) {
    platform::LaunchOptions options;
    options.headless = true;
    options.seconds = 1.0 / 60.0;
    options.dataDir = tempFolder();
    QuietStderr quiet;
    for (auto _ : state) {
        int status = platform::DesktopProgram::run(options);
        benchmark::DoNotOptimize(status);
    }
    std::system(("rm -rf '" + options.dataDir + "'").c_str());
}
BENCHMARK(BM_HeadlessStartToFirstFrame)->Unit(benchmark::kMillisecond);

engine::Scene* idleScene(int sprites) {
    auto* scene = engine::Scene::create();
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < sprites; ++i) {
        auto* s = engine::Sprite::create("bench_missing.png");  // the placeholder texture
        s->setPosition(static_cast<float>(i * 37 % 1024), static_cast<float>(i * 53 % 768));
        layer->addChild(s, i % 5);
    }
    return scene;
}

// One frame of a scene where nothing moves: the fixed cost the loop pays every 1/60 s.
void BM_IdleFrame(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    QuietStderr quiet;
    auto* director = engine::Director::getInstance();
    director->reset();
    director->setVisibleSize({1024, 768});
    engine::Renderer renderer;
    if (draw) {
        renderer.createHeadless(1024, 768);
        renderer.installInDirector();
    }
    director->runWithScene(idleScene(sprites));
    platform::HostActivity host({});
    host.install();
    platform::GameLoop::Hooks hooks;
    hooks.beforeStep = [&host](uint64_t f) { host.onFrame(f); };
    platform::GameLoop loop(hooks);
    uint64_t frames = 0;
    for (int i = 0; i < 10; ++i) director->mainLoop(1.0f / 60.0f);
    for (auto _ : state) {
        loop.setFrameLimit(++frames);
        loop.run();
    }
    renderer.detach();
    director->reset();
    state.SetLabel(std::to_string(sprites) + " sprites" + (draw ? ", drawn" : ", update only"));
}
BENCHMARK(BM_IdleFrame)
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMicrosecond);

// The e2e main road (106 s of game time) played headless on a fresh data folder with
// the placeholder art; times_real_time is game seconds per real second. drawn = 0 is
// the program's default (only frames a screenshot takes are drawn), 1 is
// --draw-every-frame.
void BM_MainRoad(benchmark::State& state) {
    const std::string source = PELLOWICK_SOURCE_DIR;
    const std::string work = tempFolder();
    if (std::system(("python3 '" + source + "/tools/make-placeholder-assets' --out '" + work +
                     "/assets' >/dev/null").c_str()) != 0) {
        state.SkipWithError("no placeholder art");
        return;
    }
    platform::LaunchOptions options;
    options.headless = true;
    options.seconds = 106.0;
    options.inputFile = source + "/tests/e2e/main_road.input";
    options.assetDirs = {work + "/assets"};
    options.dataDir = work + "/data";
    options.drawEveryFrame = state.range(0) != 0;
    QuietStderr quiet;
    for (auto _ : state) {
        state.PauseTiming();
        std::system(("rm -rf '" + options.dataDir + "'").c_str());  // the road starts on a fresh install
        state.ResumeTiming();
        int status = platform::DesktopProgram::run(options);
        if (status != 0) state.SkipWithError("the main road failed");
    }
    state.counters["times_real_time"] =
        benchmark::Counter(*options.seconds, benchmark::Counter::kIsIterationInvariantRate);
    std::system(("rm -rf '" + work + "'").c_str());
}
BENCHMARK(BM_MainRoad)->Arg(0)->ArgName("drawn")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainRoad)->Arg(1)->ArgName("drawn")->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
