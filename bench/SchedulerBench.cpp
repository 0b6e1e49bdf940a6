// Scheduler and scene-graph costs per frame: many nodes each with a per-frame
// callback, fast timers that catch up several times a frame, and nodes made
// and freed with schedules on them (the clean-up a scene change pays).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/DrawOrder.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using engine::Node;

constexpr float kFrame = 1.0f / 60.0f;

// The director is one shared instance, so the reset drops whatever an earlier benchmark left
// running before the new scene starts. Each benchmark here resets it again at its end and never
// releases the returned scene itself.
engine::Scene* freshScene() {
    Director* d = Director::getInstance();
    d->reset();
    auto* scene = engine::Scene::create();
    d->runWithScene(scene);
    return scene;
}

void BM_PerFrameCallbacks(benchmark::State& state) {
    engine::Scene* scene = freshScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Node* node = Node::create();
        scene->addChild(node);
        // The callback captures a bare pointer, so the node has to outlive its schedule; nothing
        // is removed from the scene while frames run.
        node->schedule([node](float dt) { node->setPositionX(node->getPositionX() + dt); }, "move");
    }
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(kFrame);
    state.SetItemsProcessed(state.iterations() * n);
    d->reset();
}
BENCHMARK(BM_PerFrameCallbacks)->Arg(100)->Arg(1000)->Arg(10000);

void BM_CatchUpTimers(benchmark::State& state) {
    engine::Scene* scene = freshScene();
    const int n = static_cast<int>(state.range(0));
    // The timers hold this counter by reference, so the closing reset has to come before it goes
    // out of scope.
    long calls = 0;
    for (int i = 0; i < n; ++i) {
        Node* node = Node::create();
        scene->addChild(node);
        node->schedule([&calls](float) { ++calls; }, "fast", 0.004f);  // about four a frame
    }
    Director* d = Director::getInstance();
    for (auto _ : state) d->mainLoop(kFrame);
    // Counted, not computed: 1/60 s over 0.004 s is about 4.17, not a whole number of calls per
    // frame.
    state.SetItemsProcessed(calls);
    d->reset();
}
BENCHMARK(BM_CatchUpTimers)->Arg(100)->Arg(1000);

void BM_NodesWithSchedulesMadeAndFreed(benchmark::State& state) {
    engine::Scene* scene = freshScene();
    const int n = static_cast<int>(state.range(0));
    Director* d = Director::getInstance();
    for (auto _ : state) {
        Node* holder = Node::create();
        scene->addChild(holder);
        for (int i = 0; i < n; ++i) {
            Node* node = Node::create();
            holder->addChild(node);
            node->schedule([](float) {}, "tick");
            // One second is far longer than a frame, so this timer is still pending when its node
            // is removed.
            node->scheduleOnce([](float) {}, 1.0f, "later");
        }
        holder->removeFromParent();
        // Running a frame inside the timed loop charges the work that follows a removal to the
        // same iteration.
        d->mainLoop(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * n);
    d->reset();
}
BENCHMARK(BM_NodesWithSchedulesMadeAndFreed)->Arg(100)->Arg(1000);

void BM_DrawOrder(benchmark::State& state) {
    engine::Scene* scene = freshScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Node* node = Node::create();
        // Scatters the orders over -5 to 5 instead of adding nodes presorted: i = 0, 1, 2 give -5,
        // 2, -2, and they repeat every 11 nodes, so ties occur too.
        scene->addChild(node, (i * 7) % 11 - 5);
        node->addChild(Node::create(), -1);
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::nodesInDrawOrder(scene, true));
    // Doubled because each node has one child; the scene itself is not counted.
    state.SetItemsProcessed(state.iterations() * n * 2);
    Director::getInstance()->reset();
}
BENCHMARK(BM_DrawOrder)->Arg(100)->Arg(1000);

}  // namespace
