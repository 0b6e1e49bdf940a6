// Cost of running actions: 10,000 actions on 1,000 nodes of a running scene, a
// mix of plain moves, scales, turns and fades, hops, sequences and endless loops
// (the level map alone keeps about forty loops going for as long as it shows).
// per_action is the time per action per frame.
#include <benchmark/benchmark.h>

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/scene/Director.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/scene/Scene.h"
#include "engine/actions/Sequence.h"

namespace {

using engine::Vec2;

constexpr int kNodes = 1000;
constexpr int kActionsPerNode = 10;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no plain action ends while the benchmark runs.
constexpr float kLong = 1.0e7f;

void runMix(engine::Node* node, int i) {
    const float phase = static_cast<float>(i % 7) * 0.1f;
    node->runAction(engine::MoveBy::create(kLong, Vec2(1000, 0)));
    node->runAction(engine::ScaleTo::create(kLong, 2.0f, 0.5f));
    node->runAction(engine::RotateBy::create(kLong, 360.0f));
    node->runAction(engine::FadeTo::create(kLong, 0));
    node->runAction(engine::JumpBy::create(kLong, Vec2(0, 0), 10.0f, 100000));
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(0.7f + phase, Vec2(0, 20)), engine::MoveTo::create(0.7f, Vec2(0, 0)))));
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360.0f)));
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(phase), engine::ScaleTo::create(0.5f, 1.1f), engine::ScaleTo::create(0.5f, 1.0f),
        engine::DelayTime::create(0.3f))));
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::RotateTo::create(0.25f, 4.0f), engine::RotateTo::create(0.25f, 0.0f),
        engine::RotateTo::create(0.25f, -4.0f), engine::RotateTo::create(0.25f, 0.0f),
        engine::CallFunc::create([] {}))));
    node->runAction(engine::Sequence::create(engine::DelayTime::create(kLong), engine::CallFunc::create([] {})));
}

/// A running scene with the mix on every node, settled for a frame.
engine::Scene* buildScene() {
    auto* director = engine::Director::getInstance();
    director->reset();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    for (int i = 0; i < kNodes; ++i) {
        auto* node = engine::Node::create();
        scene->addChild(node);
        runMix(node, i);
    }
    director->mainLoop(kFrame);
    return scene;
}

void reportPerAction(benchmark::State& state, size_t running) {
    state.counters["actions"] = static_cast<double>(running);
    state.counters["per_action"] = benchmark::Counter(
        static_cast<double>(running) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// The action manager's step alone.
void BM_ActionManagerFrame(benchmark::State& state) {
    buildScene();
    auto* manager = engine::Director::getInstance()->getActionManager();
    const size_t running = manager->getNumberOfRunningActions();
    for (auto _ : state) manager->update(kFrame);
    reportPerAction(state, running);
    engine::Director::getInstance()->reset();
}
BENCHMARK(BM_ActionManagerFrame)->Unit(benchmark::kMicrosecond);

/// A whole frame of the director (queued work, actions, schedules, pool), nothing drawn.
void BM_DirectorFrameWithActions(benchmark::State& state) {
    buildScene();
    auto* director = engine::Director::getInstance();
    const size_t running = director->getActionManager()->getNumberOfRunningActions();
    for (auto _ : state) director->mainLoop(kFrame);
    reportPerAction(state, running);
    director->reset();
}
BENCHMARK(BM_DirectorFrameWithActions)->Unit(benchmark::kMicrosecond);

/// Making the mix: factories, retains and starts (a scene's set-up cost).
void BM_CreateAndStartMix(benchmark::State& state) {
    auto* director = engine::Director::getInstance();
    director->reset();
    auto* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(kFrame);
    for (auto _ : state) {
        auto* node = engine::Node::create();
        scene->addChild(node);
        runMix(node, 3);
        state.PauseTiming();
        node->removeFromParent();
        director->mainLoop(kFrame);
        state.ResumeTiming();
    }
    state.counters["per_action"] = benchmark::Counter(
        static_cast<double>(kActionsPerNode) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    director->reset();
}
BENCHMARK(BM_CreateAndStartMix)->Unit(benchmark::kMicrosecond);

}  // namespace
