// MyAds: the banner strip every scene lays over itself. It shows nothing; while
// AdManage is true it asks the host to hide the network banner ten times a
// second, so a banner another step showed is gone again within 0.1 s. Its
// touch listener only looks: it takes no touch from anyone.
//
// Opener's duty: AdmobHelper::hideAd() (or showAd()), AdManage = true, then
// MyAds::create() added at kDepth with kTag (addTo does the last two steps).
#pragma once
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerTouchAllAtOnce;
class Touch;
}  // namespace engine

class MyAds : public engine::Layer {
public:
    static constexpr int kDepth = 105;
    static constexpr int kTag = 500;
    /// Seconds between two hide requests.
    static constexpr float kHideInterval = 0.1f;

    /// A new strip; null when set-up fails.
    static MyAds* create();
    /// Creates a strip and adds it to parent at kDepth with kTag. Null on failure.
    static MyAds* addTo(engine::Node* parent);

    bool init() override;
    const char* className() const override { return "MyAds"; }

    /// The strip's tick: keeps the network banner hidden while AdManage is true.
    void checkSchedule();

protected:
    MyAds() = default;

private:
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);

    engine::Size visibleSize;
    engine::Vec2 origin;
    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
};
