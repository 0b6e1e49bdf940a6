// RingAlert_MoreGame: the more-games pop-up, a panel with a vertically
// scrolling grid of the maker's games, two a row; each entry shows the game's
// icon and name and opens its store page.
//
// The grid's feed and icons are downloaded once a process, icon after icon,
// by an unseen copy that the title screen lays out of sight; every later
// opening builds the grid at once from what the globals keep (webStrName,
// webStrMoregameURL, webTexture) without any network use.
//
// Mode (AlertIndex_MoreGame, read in set-up): MoreGamesGrid. Opening: turn your
// touches off, set the mode, add the pop-up at kDepth with kTag. Closing (or
// failing) writes RingIndex = PopupClosedSignal, isWebPosterLoaded =
// PosterDismissed and AlertIndex_MoreGame = 0.
#pragma once
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
class Button;
class Event;
class EventListenerTouchAllAtOnce;
class HttpResponse;
class Node;
class Ref;
class ScrollView;
class Sprite;
class Touch;
}  // namespace engine

class RingAlert_MoreGame : public engine::Layer {
public:
    static constexpr int kDepth = 101;
    static constexpr int kTag = 1001;
    static constexpr const char* kFeedFile = "moregame.json";
    /// Height of one row of the grid, in the panel's pixels.
    static constexpr float kRowHeight = 128.0f;

    /// The pop-up for the mode now in AlertIndex_MoreGame (autoreleased); null when set-up fails.
    static RingAlert_MoreGame* create();
    ~RingAlert_MoreGame() override;

    bool init() override;
    void onExit() override;
    const char* className() const override { return "RingAlert_MoreGame"; }

    /// Grid entries: CallCount, kept within 0..kFeedEntryCount.
    static int entryCount();

    // --- the download chain ----------------------------------------------------------------
    void writeFileFromRequest(engine::HttpResponse* response, const char* fileName);
    void loadDataWithRapidJson(engine::HttpResponse* response);
    void getProfilePictureFromServer(const std::string& url);

    void onwebMoreApp(engine::Ref* sender);
    void onwebClose(engine::Ref* sender);
    void onwebCloseDelay();
    /// Enables or disables the pop-up's touch listener.
    void TouchStatus(bool on);

    // --- what the pop-up shows (tests) ---------------------------------------------------------
    int getMode() const { return mode_; }
    engine::Sprite* getDim() const { return dim_; }
    engine::Sprite* getPanel() const { return panel_; }
    engine::ScrollView* getScrollView() const { return scrollView_; }
    const std::vector<engine::Button*>& getEntries() const { return entries_; }
    const std::vector<engine::Sprite*>& getIcons() const { return icons_; }
    engine::Button* getHeader() const { return header_; }
    engine::Button* getCloseButton() const { return close_; }
    engine::Node* getConnectingLayer() const { return connecting_; }
    /// Icons downloaded by this pop-up so far.
    int getIconCounter() const { return k_; }
    const std::string& getFeedPath() const { return feedPath_; }

protected:
    RingAlert_MoreGame() = default;

private:
    engine::Vec2 design(float x, float y) const { return {x * scaleX, y * scaleY}; }
    bool landscape() const;
    void buildGrid(bool visible);
    void addNames();
    void popIn();
    void addTouchListener();
    void addConnectingLayer();
    void removeConnectingLayer();
    void onFeedResponse(engine::HttpResponse* response);
    void onIconResponse(engine::HttpResponse* response);
    void closeOffline();

    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event);

    int mode_ = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float minScale = 1.0f;
    engine::Size visibleSize;
    engine::Vec2 origin;
    engine::Sprite* dim_ = nullptr;
    engine::Sprite* panel_ = nullptr;
    engine::ScrollView* scrollView_ = nullptr;
    std::vector<engine::Button*> entries_;
    std::vector<engine::Sprite*> icons_;
    engine::Button* header_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::Node* connecting_ = nullptr;
    engine::EventListenerTouchAllAtOnce* touchListener_ = nullptr;
    int k_ = 0;
    std::string feedPath_;
};
