// RingAlertExtra: the modal pop-up every screen and level lays over itself for
// its big moments: the story intro, level complete, the exit prompt, the
// rewarded-video offer, the social-links panel and the (unseen) loading screen
// that hands over to the next scene.
//
// How to open one (the opener's duty):
//   1. store the mode in AlertIndexEx (plus loadingScreenTag or
//      requestVideoItemIndex where the mode reads them);
//   2. turn your own touches off (TouchStatus(false)), except for the video offer;
//   3. RingAlertExtra::create() and add it as your child at the mode's depth
//      (and tag), e.g. with openOn(this, mode), which does 1, 3 and 4.
// The mode is read once, in set-up. When the pop-up closes it writes
// RingIndex = PopupClosedSignal; your per-frame check resets it to 0 and turns
// your touches back on.
#pragma once
#include <array>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/base/Vec2.h"

namespace engine {
class Event;
class EventListenerTouchAllAtOnce;
class Menu;
class MenuItemImage;
class ProgressTimer;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class RingAlertExtra : public engine::Layer {
public:
    // Depths (and tags) at which openers add the pop-up, by mode.
    static constexpr int kStoryDepth = 55;          ///< story intro and level complete
    static constexpr int kPromptDepth = 101;        ///< exit prompt and video offer
    static constexpr int kVideoOfferTag = 999;      ///< the video offer's tag
    static constexpr int kSocialLinksDepth = 105;   ///< social links
    static constexpr int kLoadingDepth = 110;       ///< loading screen
    static constexpr int kLoadingTag = 101;         ///< the loading screen's tag
    /// Tag of a poster pop-up that the loading screen takes away with the old scene.
    static constexpr int kPosterTag = 102;

    /// The pop-up for the mode now in AlertIndexEx; null when set-up fails.
    static RingAlertExtra* create();
    /// Stores mode in AlertIndexEx, creates the pop-up and adds it to parent at the
    /// mode's depth and tag. The caller turns its own touches off first. Null on failure.
    static RingAlertExtra* openOn(engine::Node* parent, int mode);
    /// Depth at which a pop-up of this mode is added.
    static int depthForMode(int mode);
    /// Tag of a pop-up of this mode (engine::Node::INVALID_TAG when none).
    static int tagForMode(int mode);

    bool init() override;
    const char* className() const override { return "RingAlertExtra"; }

    /// Enables or disables the pop-up's own touch listener; nothing else.
    void TouchStatus(bool on);
    /// Close and link actions: 1 close with the signal, 2 to the level map (no
    /// signal), 7 nothing, 8..11 open the Facebook, Twitter, YouTube and privacy pages.
    void closeRingAlertDelay(int code);
    /// Closes with the signal and clears AlertIndexEx (exit prompt, video offer).
    void someDelayToSet();
    /// 1: the pop-up's closing sound.
    void DelaySound(int n);
    /// Story blinks: 1 boy eyes shut, 2 boy open, 3 girl shut, 4 girl open.
    void changeTexture(int n);
    /// The story intro's exit animation; the pop-up closes 1.2 s later.
    void StoryDone();
    /// Asks the host for an interstitial.
    void loadAds();
    /// The exit prompt's buttons (other modes build nothing here).
    void addMenuItem();
    /// Video offer answers.
    void VideiAdTapYes(engine::Ref* sender);
    void VideiAdTapNo(engine::Ref* sender);
    /// The loading screen's tick: routes to the next scene on the first one.
    void updateLines(float dt);

    // --- what the pop-up shows (for its openers and tests) -----------------------------
    /// The mode read at set-up.
    int getMode() const { return mode_; }
    /// True for the exit prompt's title form (Yes, No).
    bool isTitleForm() const { return titleForm_; }
    bool isTouchEnabled() const;
    engine::Sprite* getDim() const { return dim_; }
    /// Main picture: exit / offer / social panel, or the story's first picture.
    engine::Sprite* getPanel() const { return panel_; }
    engine::Sprite* getSecondPicture() const { return secondPicture_; }
    engine::Sprite* getBoy() const { return boy_; }
    engine::Sprite* getGirl() const { return girl_; }
    /// Level complete: the panel sprite and its Done button.
    engine::Sprite* getLevelPanel() const { return levelPanel_; }
    engine::Sprite* getDoneButton() const { return done_; }
    /// No (title exit prompt) or close (in-level exit prompt, social panel).
    engine::Sprite* getFirstButton() const { return firstButton_; }
    /// Yes (title exit prompt) or Not now (in-level exit prompt).
    engine::Sprite* getSecondButton() const { return secondButton_; }
    engine::Sprite* getRateUsButton() const { return rateUs_; }
    /// Social links in the order Facebook, Twitter, YouTube, privacy.
    engine::Sprite* getLinkIcon(int i) const;
    engine::MenuItemImage* getYesItem() const { return yesItem_; }
    engine::MenuItemImage* getNoItem() const { return noItem_; }
    engine::Menu* getMenu() const { return menu_; }
    engine::Node* getLoadingLayer() const { return loadingLayer_; }
    engine::ProgressTimer* getProgressBar() const { return progressBar_; }

protected:
    RingAlertExtra() = default;

private:
    /// Design point (1024 x 768 frame) to layer point.
    engine::Vec2 design(float x, float y) const { return {x * scaleX, y * scaleY}; }
    engine::Sprite* addSprite(engine::Node* parent, const char* file, const engine::Vec2& pos, float scale,
                              int depth = 0);

    void buildStoryIntro();
    void buildLevelComplete();
    void buildExitPrompt();
    void buildVideoOffer();
    void buildSocialLinks();
    void buildLoadingScreen();
    void routeFromLoadingScreen();

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event);
    void tapLevelComplete(const engine::Vec2& glPoint);
    void tapExitPrompt(const engine::Vec2& glPoint);
    void tapSocialLinks(const engine::Vec2& glPoint);
    void onExitNo();
    void onExitYes();
    void onNotNow();
    void onRateUs();
    void onSocialClose();
    void onSocialLink(int i);

    static void click();
    static bool hits(const engine::Sprite* s, const engine::Vec2& p);

    int mode_ = 0;
    bool titleForm_ = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float minScale = 1.0f;
    engine::Size visibleSize;
    engine::Vec2 origin;

    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    engine::Sprite* dim_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::Node* panelLayer_ = nullptr;
    engine::Sprite* levelPanel_ = nullptr;
    engine::Sprite* done_ = nullptr;
    engine::Sprite* boy_ = nullptr;
    engine::Sprite* girl_ = nullptr;
    engine::Sprite* secondPicture_ = nullptr;
    engine::Sprite* firstButton_ = nullptr;
    engine::Sprite* secondButton_ = nullptr;
    engine::Sprite* rateUs_ = nullptr;
    std::array<engine::Sprite*, 4> linkIcons_{};
    engine::Menu* menu_ = nullptr;
    engine::MenuItemImage* yesItem_ = nullptr;
    engine::MenuItemImage* noItem_ = nullptr;
    engine::Node* loadingLayer_ = nullptr;
    engine::ProgressTimer* progressBar_ = nullptr;
    int loadingTicks_ = 0;
};
