// LastScreen: the closing variant of the photo screen. It looks the same
// without the title, and its buttons act at once instead of after their
// pulse; save hands the current picture to the host without rendering a new
// one. 1.5 s after set-up it shows the cached web poster of the last slot when
// there is one, and asks the host for an interstitial otherwise.
#pragma once
#include "screens/Certificate.h"

class LastScreen : public Certificate {
public:
    static constexpr int kPosterDepth = 102;  ///< the cached web poster pop-up
    static constexpr int kPosterTag = 102;
    /// The poster slots the settings keep ("isWebPosterLoadedInCache1" .. 5).
    static constexpr int kPosterSlots = 5;

    static engine::Scene* createScene();
    static LastScreen* create();
    bool init() override;
    const char* className() const override { return "LastScreen"; }

    void checkSchedule(float dt) override;
    void onHome(engine::Ref* sender) override;
    void onMoreGame(engine::Ref* sender) override;
    void onShare(engine::Ref* sender) override;
    void onSavePhoto(engine::Ref* sender) override;
    /// The cached poster of the last slot, or an interstitial.
    void CallIntertial();

protected:
    LastScreen() = default;

    int backgroundDepth() const override { return 0; }
    int frameDepth() const override { return 0; }
    bool showsTitle() const override { return false; }
    void callAds(float dt) override { CallIntertial(); }
    /// Adds the cached web poster pop-up; null when it cannot open.
    virtual engine::Node* addCachedPoster();
};
