// Test helpers: scenes and nodes that write their life events into a journal,
// and a recorder for the touches and keys a node's listeners receive.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/input/Event.h"
#include "engine/input/EventListenerKeyboard.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/scene/Scene.h"
#include "engine/input/Touch.h"

namespace testing_support {

using Journal = std::vector<std::string>;

/// A scene that notes "enter <name>", "exit <name>" and, when freed, "free <name>".
class ProbeScene : public engine::Scene {
public:
    static ProbeScene* create(const std::string& name, Journal* journal) {
        auto* s = new ProbeScene();
        s->init();
        s->setName(name);
        s->journal_ = journal;
        s->autorelease();
        return s;
    }
    ~ProbeScene() override { note("free"); }
    void onEnter() override {
        note("enter");
        Scene::onEnter();
    }
    void onExit() override {
        note("exit");
        Scene::onExit();
    }

private:
    void note(const char* what) {
        if (journal_) journal_->push_back(std::string(what) + " " + getName());
    }
    Journal* journal_ = nullptr;
};

/// Listens on a node for touches and keys and notes each as "<tag> <phase> <id> <x>,<y>".
inline void recordInput(engine::Node* node, const std::string& tag, Journal* journal) {
    auto* touches = engine::EventListenerTouchAllAtOnce::create();
    auto note = [journal, tag](const char* phase) {
        return [journal, tag, phase](const std::vector<engine::Touch*>& ts, engine::Event*) {
            for (engine::Touch* t : ts) {
                char line[128];
                std::snprintf(line, sizeof line, "%s %s %d %g,%g", tag.c_str(), phase, t->getId(),
                              static_cast<double>(t->getLocation().x), static_cast<double>(t->getLocation().y));
                journal->push_back(line);
            }
        };
    };
    touches->onTouchesBegan = note("began");
    touches->onTouchesMoved = note("moved");
    touches->onTouchesEnded = note("ended");
    touches->onTouchesCancelled = note("cancelled");
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [journal, tag](engine::KeyCode, engine::Event*) { journal->push_back(tag + " key"); };
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, node);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, node);
}

}  // namespace testing_support
