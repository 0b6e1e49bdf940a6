// pellowick: the desktop program. For now, a headless run of an empty scene.
#include "engine/Director.h"
#include "engine/Scene.h"

int main() {
    auto* director = engine::Director::getInstance();
    director->runWithScene(engine::Scene::create());
    for (int frame = 0; frame < 120 && !director->hasEnded(); ++frame) director->mainLoop(1.0f / 60.0f);
    director->reset();
    return 0;
}
