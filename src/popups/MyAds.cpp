/*
 * Runs a strip layer on a repeating timer and a touch listener, both set up in init(). The timer
 * calls checkSchedule(), which acts on the shared AdManage flag; the touch handlers change no
 * state, and only the one for ended touches logs.
 */
#include "popups/MyAds.h"

#include <new>

#include "app/AdmobHelper.h"
#include "app/Globals.h"
#include "engine/base/FinishCreate.h"
#include "engine/scene/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListenerTouchAllAtOnce.h"
#include "engine/base/Log.h"
#include "engine/input/Touch.h"

MyAds* MyAds::create() { return engine::finishCreate(new (std::nothrow) MyAds()); }

MyAds* MyAds::addTo(engine::Node* parent) {
    MyAds* strip = create();
    // With a null parent the strip is still returned, just not attached to anything.
    if (strip && parent) parent->addChild(strip, kDepth, kTag);
    return strip;
}

bool MyAds::init() {
    if (!engine::Layer::init()) return false;
    auto* director = engine::Director::getInstance();
    visibleSize = director->getVisibleSize();
    origin = director->getVisibleOrigin();

    // All-at-once listeners never swallow, so the scene below gets every touch too.
    touchListener_ = engine::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const auto& t, engine::Event* e) { onTouchesBegan(t, e); };
    touchListener_->onTouchesMoved = [this](const auto& t, engine::Event* e) { onTouchesMoved(t, e); };
    touchListener_->onTouchesEnded = [this](const auto& t, engine::Event* e) { onTouchesEnded(t, e); };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);

    // The timer keeps running whatever AdManage says. Each tick reads the flag afresh, so a change
    // takes effect at the next tick without rescheduling.
    schedule([this](float) { checkSchedule(); }, "checkSchedule", kHideInterval);
    return true;
}

void MyAds::checkSchedule() {
    if (AdManage) AdmobHelper::hideAd();
}

void MyAds::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void MyAds::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}

void MyAds::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // front() on an empty vector is undefined, so this test has to come first. Of several touches,
    // only the first is logged.
    if (touches.empty()) return;
    const engine::Vec2 p = touches.front()->getLocation();
    engine::log("Move: X= %f  and  Y=%f", p.x, p.y);
    engine::log("temp: X= %f  and  Y=%f", p.x, p.y);
}
