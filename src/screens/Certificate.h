// Certificate: the photo screen. The picture the game last rendered
// ("RenderedImage.jpg" in the writable folder) sits in a white frame that
// spins in over the title background, with the title above it and four
// buttons along the bottom: home (the level map), more games, share and save.
//
// Save renders the background, the framed picture and a small title into a
// new "RenderedImage.jpg" and asks the host to save it to the device; share
// hands the file to the host as it is. The Back key does nothing here.
//
// LastScreen derives from it: the same look and buttons, with the hooks below
// answering differently.
#pragma once
#include <vector>

#include "engine/base/FinishCreate.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class EventListenerTouchAllAtOnce;
class FiniteTimeAction;
class Menu;
class MenuItemImage;
class Ref;
class Scene;
class Sprite;
class Touch;
}  // namespace engine

class Certificate : public engine::Layer {
public:
    /// The file the screen shows and save writes, in the writable folder.
    static constexpr const char* kPictureFile = "RenderedImage.jpg";
    static constexpr int kMenuDepth = 15;
    static constexpr int kFrameDepth = 12;
    static constexpr int kTitleDepth = 21;
    static constexpr int kMoreGamesDepth = 101;  ///< the more-games grid pop-up
    static constexpr int kMoreGamesTag = 1001;
    /// Seconds from set-up to the interstitial request.
    static constexpr float kAdsDelay = 1.5f;

    /// A new scene holding one photo screen; null when it cannot be made.
    static engine::Scene* createScene();
    /// A new photo screen (autoreleased); null when its set-up fails.
    static Certificate* create();
    bool init() override;
    const char* className() const override { return "Certificate"; }

    // --- input gate and the pop-up signal -----------------------------------------------
    /// Switches the touch listener and the menu together.
    void TouchStatus(bool on);
    /// Every frame: a pop-up's closed signal turns the touches back on.
    virtual void checkSchedule(float dt);

    // --- buttons --------------------------------------------------------------------------
    virtual void onHome(engine::Ref* sender);
    virtual void onMoreGame(engine::Ref* sender);
    virtual void onShare(engine::Ref* sender);
    virtual void onSavePhoto(engine::Ref* sender);
    /// The delayed part of home (0), share (1) and more games (2).
    void DelayTask(int n);

    // --- saving ---------------------------------------------------------------------------
    /// Renders background, framed photo and the small title into a new picture file.
    void GenerateImage();
    void WaitToSaveFile(float dt);
    void WaitToSaveFile2(float dt);

    // --- what the screen shows (tests, tools) ----------------------------------------------
    bool isTouchEnabled() const;
    engine::Sprite* getBackground() const { return background_; }
    engine::Sprite* getFrame() const { return frame_; }
    /// The picture inside the frame; null when there was none to show.
    engine::Sprite* getPhoto() const { return photo_; }
    /// The on-screen title; null unless FoodIndex is 1 or 3.
    engine::Sprite* getTitle() const { return title_; }
    engine::Menu* getMenu() const { return menu_; }
    engine::MenuItemImage* getHomeItem() const { return homeItem_; }
    engine::MenuItemImage* getMoreGamesItem() const { return moreGamesItem_; }
    engine::MenuItemImage* getShareItem() const { return shareItem_; }
    engine::MenuItemImage* getSaveItem() const { return saveItem_; }

protected:
    Certificate() = default;

    template <typename T>
    static T* finishCreate(T* layer) {
        return engine::finishCreate(layer);
    }
    static engine::Scene* sceneWith(engine::Layer* layer);

    // --- what LastScreen answers differently -------------------------------------------------
    /// Depth of the background and of the frame.
    virtual int backgroundDepth() const { return -1; }
    virtual int frameDepth() const { return kFrameDepth; }
    /// Whether the on-screen title is shown (FoodIndex 1 or 3).
    virtual bool showsTitle() const;
    /// Runs kAdsDelay after set-up: the host loads an interstitial.
    virtual void callAds(float dt);

    /// The more-games decision shared by the screen's two variants (after the pulse).
    void moreGamesChoice();
    /// Adds the more-games grid pop-up; null when it cannot open.
    virtual engine::Node* addMoreGamesGrid();
    /// The item runs scale-to 0.2 s to factor·minScale and back, then then (if any).
    void pulse(engine::MenuItemImage* item, float factor, engine::FiniteTimeAction* then = nullptr);
    static void playEffect(const char* file);
    static void stopEffects();

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float minScale = 1.0f;

    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    engine::Sprite* background_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* photo_ = nullptr;
    engine::Sprite* title_ = nullptr;
    engine::Sprite* pictureTitle_ = nullptr;  ///< the small title drawn only into saved pictures
    engine::Menu* menu_ = nullptr;
    engine::MenuItemImage* homeItem_ = nullptr;
    engine::MenuItemImage* moreGamesItem_ = nullptr;
    engine::MenuItemImage* shareItem_ = nullptr;
    engine::MenuItemImage* saveItem_ = nullptr;

private:
    void addPicture();
    void addMenuItem();
    void openMoreGamesGrid();
};
