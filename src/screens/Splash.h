// Splash: the title screen, shown at launch and whenever the player backs out
// of the level map. It opens under a loading screen whose bar fills in 1000
// ticks of 0.01 s, then plays the intro: the title drops in, its letters
// bounce into place, the Play box and the buttons appear. 5.4 s after the bar
// is full the screen is ready: Play (to the level map), Sound, more games,
// rate us, the social links and Back (the exit prompt) answer from then on.
//
// Visits alternate for the whole process: one visit asks the host for an
// interstitial, the next may show the web poster on top.
//
// Input is gated by TouchStatus, which switches the touch listener and the
// menu together; pop-ups report their closing through RingIndex, which the
// per-frame checkSchedule consumes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Layer.h"
#include "engine/base/Vec2.h"

namespace engine {
class Event;
class HttpResponse;
class EventListenerKeyboard;
class EventListenerTouchAllAtOnce;
class Menu;
class MenuItemImage;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class Splash : public engine::Layer {
public:
    // Depths (and tags) of what the screen lays over itself.
    static constexpr int kMenuDepth = 5;
    static constexpr int kLoadingDepth = 15;
    static constexpr int kPosterDepth = 102;  ///< the web poster pop-up
    static constexpr int kPosterTag = 102;
    static constexpr int kMoreGamesDepth = 101;  ///< the more-games grid pop-up
    static constexpr int kMoreGamesTag = 1001;
    static constexpr int kFeaturedGameDepth = 14;  ///< the featured-game frame

    /// Loading ticks until the bar is full, and the seconds between two.
    static constexpr int kLoadingTicks = 1000;
    static constexpr float kLoadingTickSeconds = 0.01f;
    /// Seconds from the full bar to the end of the intro (touches on, ready).
    static constexpr float kIntroSeconds = 5.4f;
    /// Seconds from the Play tap to the level map.
    static constexpr float kPlayToMapSeconds = 1.0f;
    /// Rate us answers at most one tap in this many seconds.
    static constexpr float kRateUsDebounceSeconds = 0.3f;

    /// A new scene holding one title screen; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new title screen (autoreleased); null when the layer's set-up fails.
    static Splash* create();

    ~Splash() override;
    bool init() override;
    void onExit() override;
    const char* className() const override { return "Splash"; }

    // --- set-up builders ----------------------------------------------------------------
    /// The Play box and the menu (Sound, more games, rate us, info), all hidden until the intro.
    void addMenuItem();
    /// Music, effects volume and the Sound item's image as the "isSound" setting says.
    void SoundChecking();
    /// The hidden preload of the more-games grid (online only).
    void ForMoreAlert();
    /// The loading layer with its bar; starts the loading ticks.
    void Generatebird();
    /// The featured-game frame and its download (online only).
    void requestNewGameIconWeb();

    // --- the featured game's download chain -----------------------------------------------
    void writeFileFromRequest(engine::HttpResponse* response, const char* fileName);
    void loadDataWithRapidJson(engine::HttpResponse* response);
    void getProfilePictureFromServer(const std::string& url);

    // --- timeline steps -----------------------------------------------------------------
    /// One loading tick: fills the bar by 0.1 %; the last one starts the intro.
    void updateLines(float dt);
    /// 1: the whoosh; 3: hearts on the Play box.
    void DelaySound(int n);
    /// 1: the screen is ready; 2: this app's store page (rate us).
    void DelayTask(int n);
    /// Leaves for the level map (scheduled 1 s after the Play tap).
    void Next_Wait(int unused);
    /// Switches the touch listener and the menu together.
    void TouchStatus(bool on);
    /// Every frame: pop-up closed signal and the web poster's states.
    void checkSchedule();

    // --- menu handlers ------------------------------------------------------------------
    void onSound(engine::Ref* sender);
    void onMoreGame(engine::Ref* sender);
    void onRateUs(engine::Ref* sender);
    void onSocial(engine::Ref* sender);

    // --- what the screen shows (tests, tools) -------------------------------------------------
    /// True once the intro has finished.
    bool isReady() const { return ready_; }
    /// True when both the touch listener and the menu take input.
    bool isTouchEnabled() const;
    engine::Sprite* getBackground() const { return background_; }
    engine::Sprite* getTree(int i) const;
    engine::Sprite* getTitle() const { return title_; }
    /// Letters 1..5 of the title.
    engine::Sprite* getLetter(int n) const;
    engine::Sprite* getPlayBox() const { return playBox_; }
    engine::Sprite* getPlayInner() const { return playInner_; }
    engine::Menu* getMenu() const { return menu_; }
    engine::MenuItemImage* getSoundItem() const { return soundItem_; }
    engine::MenuItemImage* getMoreGamesItem() const { return moreGamesItem_; }
    engine::MenuItemImage* getRateUsItem() const { return rateUsItem_; }
    engine::MenuItemImage* getInfoItem() const { return infoItem_; }
    /// The loading layer while it is up (null once it has gone).
    engine::Node* getLoadingLayer() const { return loadingLayer_; }
    engine::ProgressTimer* getProgressBar() const { return progressBar_; }
    int getLoadingTickCount() const { return loadingTicks_; }
    /// Where the featured-game frame goes (layer point).
    const engine::Vec2& getFeaturedGamePosition() const { return featuredGamePosition_; }
    /// The featured-game frame and the icon inside it.
    engine::Sprite* getFeaturedFrame() const { return featuredFrame_; }
    engine::Sprite* getFeaturedIcon() const { return featuredIcon_; }
    /// Where the featured-game feed was written ("" before it came).
    const std::string& getFeedPath() const { return feedPath_; }
    /// True from the Play tap on: the screen is on its way to the level map.
    bool isLeaving() const { return leaving_; }

protected:
    Splash() = default;

private:
    /// Design point (1024 x 768 frame) to layer point.
    engine::Vec2 design(float x, float y) const { return {x * scaleX, y * scaleY}; }

    void addTrees();
    void addTitle();
    void openPosterOrInterstitial();
    void startIntro();
    void introTitle();
    void introLetters();
    void introPlayBox();
    void introMenu();

    // Promotion: each is reached only online.
    void openWebPoster();
    void openMoreGamesPreload();
    void openMoreGamesGrid();
    void tapFeaturedGame(const engine::Vec2& point);
    void onFeaturedFeedResponse(engine::HttpResponse* response);
    void onFeaturedIconResponse(engine::HttpResponse* response);

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onKeyReleased(engine::KeyCode code, engine::Event* event);
    void tapPlay();
    void pulse(engine::Node* item, float peak);

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float averageScale = 1.0f;
    float minScale = 1.0f;
    engine::Size visibleSize;
    engine::Vec2 origin;

    engine::Sprite* background_ = nullptr;
    std::array<engine::Sprite*, 5> trees_{};
    engine::Sprite* title_ = nullptr;
    std::array<engine::Sprite*, 5> letters_{};
    engine::Sprite* playBox_ = nullptr;
    engine::Sprite* playInner_ = nullptr;
    engine::Menu* menu_ = nullptr;
    engine::MenuItemImage* soundItem_ = nullptr;
    engine::MenuItemImage* moreGamesItem_ = nullptr;
    engine::MenuItemImage* rateUsItem_ = nullptr;
    engine::MenuItemImage* infoItem_ = nullptr;
    engine::Node* loadingLayer_ = nullptr;
    engine::ProgressTimer* progressBar_ = nullptr;
    int loadingTicks_ = 0;
    bool ready_ = false;
    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    engine::EventListenerKeyboard* keyListener_ = nullptr;
    engine::Vec2 featuredGamePosition_;
    engine::Sprite* featuredFrame_ = nullptr;
    engine::Sprite* featuredIcon_ = nullptr;
    std::string feedPath_;
    bool leaving_ = false;
};
