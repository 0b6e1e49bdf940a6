// One frame of the level map with its whole town moving: about forty looping
// actions, three chimney smokes, the banner strip's tick and the map's own
// per-frame check. Measured as the frame update alone (no draw function) and
// as a whole frame drawn headless through our renderer.
//
// The town picture has its real size (1768 x 769); the other pictures are the
// texture cache's 64 x 64 stand-ins. The smoke is a small made-up emitter
// (about 40 live particles each), so the particle cost is in the numbers.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Globals.h"
#include "engine/scene/Director.h"
#include "engine/services/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/render/ParticleSystemQuad.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/render/TextureCache.h"
#include "engine/services/UserDefault.h"
#include "screens/LevelSelect.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

const char* const kSmokePlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>maxParticles</key><real>40</real>
  <key>particleLifespan</key><real>2</real>
  <key>particleLifespanVariance</key><real>0.5</real>
  <key>emissionRate</key><real>20</real>
  <key>duration</key><real>-1</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>15</real>
  <key>speed</key><real>30</real>
  <key>speedVariance</key><real>10</real>
  <key>gravityx</key><real>5</real>
  <key>gravityy</key><real>0</real>
  <key>startParticleSize</key><real>16</real>
  <key>finishParticleSize</key><real>40</real>
  <key>startColorRed</key><real>0.8</real>
  <key>startColorGreen</key><real>0.8</real>
  <key>startColorBlue</key><real>0.8</real>
  <key>startColorAlpha</key><real>0.7</real>
  <key>finishColorAlpha</key><real>0</real>
</dict></plist>
)";

/// A private asset and writable folder holding what the map's numbers depend on.
class MapFolder {
public:
    MapFolder() {
        char pattern[] = "/tmp/level-map-bench-XXXXXX";
        if (!mkdtemp(pattern)) return;
        root_ = pattern;
        const std::string assets = root_ + "/assets/";
        std::filesystem::create_directories(assets);
        auto& files = engine::FileUtils::getInstance();
        files.setSearchPaths({assets});
        files.setWritablePath(root_ + "/writable/");
        engine::UserDefault::getInstance()->setFolder(root_ + "/writable");
        // The hint has run its visits: the map stands still but for its town.
        engine::UserDefault::getInstance()->setIntegerForKey("isScrollTime", LevelSelect::kLastHintVisit + 1);
        std::vector<uint8_t> rgba(static_cast<size_t>(1768) * 769 * 4, 200);
        engine::Image town;
        town.initWithRawData(rgba.data(), 1768, 769);
        town.saveToFullPath(assets + "selection_bg.png");
        const std::string plist = kSmokePlist;
        engine::FileUtils::writeAtFullPath(assets + "cimney_smoke.plist",
                                           reinterpret_cast<const uint8_t*>(plist.data()), plist.size());
        engine::setLogSink([](const std::string&) {});
    }
    ~MapFolder() {
        engine::Director::getInstance()->reset();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::UserDefault::getInstance()->setFilePath("");
        engine::FileUtils::getInstance().reset();
        engine::setLogSink(nullptr);
        resetGlobals();
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }
    bool ok() const { return !root_.empty(); }

private:
    std::string root_;
};

/// Runs a fresh map and lets its town settle (smoke at full flow); the map, or null.
LevelSelect* startMap() {
    auto* director = engine::Director::getInstance();
    director->reset();
    engine::Scene* scene = LevelSelect::createScene();
    if (!scene) return nullptr;
    director->runWithScene(scene);
    for (int i = 0; i < 5 * 60; ++i) director->mainLoop(kFrame);
    return dynamic_cast<LevelSelect*>(scene->getChildren().front());
}

/// What one frame has to move, as counters beside the time.
void describe(benchmark::State& state, const LevelSelect* map) {
    size_t particles = 0, actions = 0;
    for (const engine::Node* n : map->getDecorations().getNodes()) {
        actions += n->getNumberOfRunningActions();
        if (auto* smoke = dynamic_cast<const engine::ParticleSystemQuad*>(n)) particles += smoke->getParticleCount();
    }
    state.counters["actions"] = static_cast<double>(actions);
    state.counters["particles"] = static_cast<double>(particles);
}

void BM_LevelMapUpdate(benchmark::State& state) {
    MapFolder folder;
    LevelSelect* map = folder.ok() ? startMap() : nullptr;
    if (!map) {
        state.SkipWithError("no level map");
        return;
    }
    describe(state, map);
    auto* director = engine::Director::getInstance();
    for (auto _ : state) director->mainLoop(kFrame);
}
BENCHMARK(BM_LevelMapUpdate)->Unit(benchmark::kMicrosecond);

void BM_LevelMapFrameDrawnHeadless(benchmark::State& state) {
    MapFolder folder;
    LevelSelect* map = folder.ok() ? startMap() : nullptr;
    if (!map) {
        state.SkipWithError("no level map");
        return;
    }
    describe(state, map);
    engine::Renderer renderer;
    if (!renderer.createHeadless(1024, 768)) {
        state.SkipWithError("no headless renderer");
        return;
    }
    renderer.installInDirector();
    auto* director = engine::Director::getInstance();
    director->mainLoop(kFrame);  // uploads the textures once
    for (auto _ : state) director->mainLoop(kFrame);
    renderer.detach();
}
BENCHMARK(BM_LevelMapFrameDrawnHeadless)->Unit(benchmark::kMicrosecond);

}  // namespace
